/*
 * Holds the fixed part image lists of two dress-up characters and works out which image goes on
 * which skeleton slot for a given item. The constructor stores the character and the image size,
 * then has setFilePathMap copy that character's four static lists into a map keyed by slot type. A
 * lookup by item number finds the type's list in the map, picks the entries whose names start with
 * the item's prefix and joins each to the folder that getFolder builds. The lookups only read the
 * map, so they can be called in any order once the object exists.
 */
#include "game/scene_base/OutfitCatalogue.h"

#include "framework/services/XKUtils.h"

#include <cstdio>

namespace {

// clang-format off
// heroine cloth: 48 parts, one item per line
const char* const kHeroineCloth[] = {
    "cloth00_arml.png", "cloth00_armr.png", "cloth00_body.png", "cloth00_legl.png", "cloth00_legr.png",
    "cloth01_arml.png", "cloth01_armr.png", "cloth01_body.png", "cloth01_legl.png", "cloth01_legr.png",
    "cloth02_arml.png", "cloth02_armr.png", "cloth02_body.png", "cloth02_legl.png", "cloth02_legr.png",
    "cloth03_arml.png", "cloth03_armr.png", "cloth03_body.png", "cloth03_legl.png", "cloth03_legr.png",
    "cloth04_arml.png", "cloth04_armr.png", "cloth04_body.png", "cloth04_legl.png", "cloth04_legr.png",
    "cloth05_arml.png", "cloth05_armr.png", "cloth05_body.png",
    "cloth06_arml.png", "cloth06_armr.png", "cloth06_body.png", "cloth06_legl.png", "cloth06_legr.png",
    "cloth07_arml.png", "cloth07_armr.png", "cloth07_body.png", "cloth07_legl.png", "cloth07_legr.png",
    "cloth08_arml.png", "cloth08_armr.png", "cloth08_body.png", "cloth08_legl.png", "cloth08_legr.png",
    "cloth09_arml.png", "cloth09_armr.png", "cloth09_body.png", "cloth09_legl.png", "cloth09_legr.png",
};
// heroine hat: 10 parts, one item per line
const char* const kHeroineHat[] = {
    "hat00_hat.png",
    "hat01_hat.png",
    "hat02_hat.png",
    "hat03_hat.png",
    "hat04_hat.png",
    "hat05_hat.png",
    "hat06_hat.png",
    "hat07_hat.png",
    "hat08_hat.png",
    "hat09_hat.png",
};
// heroine head: 11 parts, one item per line
const char* const kHeroineHead[] = {
    "head01_meimaol.png", "head01_meimaor.png", "head01_toudinh.png",
    "head02_neck.png",
    "head03_toudinh.png",
    "head04_toudinh.png",
    "head05_toudinh.png",
    "head06_toudinh.png",
    "head07_neck.png",
    "head08_toudinh.png",
    "head09_toudinh.png",
};
// heroine item: 9 parts, one item per line
const char* const kHeroineItem[] = {
    "item01_pj.png",
    "item02_arml2.png",
    "item03_arml2.png",
    "item04_arml2.png",
    "item05_arml2.png",
    "item06_arml2.png",
    "item07_armr2.png",
    "item08_arml2.png",
    "item09_armr2.png",
};

// dad cloth: 43 parts, one item per line
const char* const kDadCloth[] = {
    "cloth00_arml1.png", "cloth00_arml2.png", "cloth00_armr1.png", "cloth00_armr2.png", "cloth00_body.png", "cloth00_pifengs.png", "cloth00_pifengx.png",
    "cloth01_arml1.png", "cloth01_arml3.png", "cloth01_armr1.png", "cloth01_armr3.png", "cloth01_body.png",
    "cloth02_arml1.png", "cloth02_arml2.png", "cloth02_arml3.png", "cloth02_armr1.png", "cloth02_armr2.png", "cloth02_armr3.png", "cloth02_body.png",
    "cloth03_arml1.png", "cloth03_arml2.png", "cloth03_arml3.png", "cloth03_armr1.png", "cloth03_armr2.png", "cloth03_armr3.png", "cloth03_body.png",
    "cloth04_arml1.png", "cloth04_arml2.png", "cloth04_arml3.png", "cloth04_armr1.png", "cloth04_armr2.png", "cloth04_armr3.png", "cloth04_body.png",
    "cloth05_arml1.png", "cloth05_arml2.png", "cloth05_arml3.png", "cloth05_armr1.png", "cloth05_armr2.png", "cloth05_armr3.png", "cloth05_body.png",
    "cloth06_arml1.png", "cloth06_armr1.png", "cloth06_body.png",
};
// dad hat: 6 parts, one item per line
const char* const kDadHat[] = {
    "hat01_hat.png",
    "hat02_hat.png",
    "hat03_hat.png",
    "hat04_hat.png",
    "hat05_hat.png",
    "hat06_hat.png",
};
// dad head: 10 parts, one item per line
const char* const kDadHead[] = {
    "head01_head.png", "head01_meil.png", "head01_meir.png",
    "head02_head.png", "head02_meil.png", "head02_meir.png",
    "head03_head.png",
    "head04_head.png",
    "head05_head.png",
    "head06_head.png",
};
// dad item: 35 parts, one item per line
const char* const kDadItem[] = {
    "item00_item.png", "item00_legl1.png", "item00_legl2.png", "item00_legr1.png", "item00_legr2.png",
    "item01_item.png", "item01_legl1.png", "item01_legl2.png", "item01_legr1.png", "item01_legr2.png",
    "item02_item.png", "item02_legl1.png", "item02_legl2.png", "item02_legr1.png", "item02_legr2.png",
    "item03_item.png", "item03_legl1.png", "item03_legl2.png", "item03_legr1.png", "item03_legr2.png",
    "item04_item.png", "item04_legl1.png", "item04_legl2.png", "item04_legr1.png", "item04_legr2.png",
    "item05_item.png", "item05_legl1.png", "item05_legl2.png", "item05_legr1.png", "item05_legr2.png",
    "item06_item.png", "item06_legl1.png", "item06_legl2.png", "item06_legr1.png", "item06_legr2.png",
};
// clang-format on

template <size_t N> std::vector<std::string> toList(const char* const (&names)[N]) {
    // N is deduced from the array, so a name added to a list above needs no count changed here. A
    // plain pointer would not match the parameter and fails to compile.
    return std::vector<std::string>(names, names + N);
}

} // namespace

OutfitCatalogue::OutfitCatalogue(Character character, bool forHouseMap)
    : m_character(character), m_forHouseMap(forHouseMap) {
    // m_character has to be set before this call, because setFilePathMap chooses the lists by it.
    setFilePathMap();
}

void OutfitCatalogue::setFilePathMap() {
    // emplace leaves an existing key alone, so without this clear a second call would keep the old
    // lists instead of putting the fresh ones in.
    m_filePathMap.clear();
    if (m_character == Character::Heroine) {
        m_filePathMap.emplace("cloth", toList(kHeroineCloth));
        m_filePathMap.emplace("hat", toList(kHeroineHat));
        m_filePathMap.emplace("head", toList(kHeroineHead));
        m_filePathMap.emplace("item", toList(kHeroineItem));
    } else {
        m_filePathMap.emplace("cloth", toList(kDadCloth));
        m_filePathMap.emplace("hat", toList(kDadHat));
        m_filePathMap.emplace("head", toList(kDadHead));
        m_filePathMap.emplace("item", toList(kDadItem));
    }
}

std::vector<std::string> OutfitCatalogue::getFilesListFromVector(const std::string& type) const {
    // Uses find rather than operator[], which would add an empty list for an unknown type and is
    // not allowed on a const map.
    auto it = m_filePathMap.find(type);
    return it == m_filePathMap.end() ? std::vector<std::string>() : it->second;
}

// Cuts at the first underscore, so it needs a name without its folder: "cloth02_arml3.png" gives
// "arml3", while a full path would already be cut inside "p004_pemmyroom".
std::string OutfitCatalogue::getSlotName(const std::string& fileName) {
    std::string slot = fileName;
    const size_t png = slot.find(".png");
    if (png != std::string::npos) slot.erase(png, 4);
    const size_t underscore = slot.find('_');
    if (underscore != std::string::npos) slot.erase(0, underscore + 1);
    return slot;
}

// The type goes into the path as given, without a check against the catalogue; getSlotPathMultiple
// asks for the folder only after it has found the type.
std::string OutfitCatalogue::getFolder(const std::string& type) const {
    const char* pattern =
        m_character == Character::Heroine
            ? (m_forHouseMap ? "game/p004_pemmyroom/cloth/%s/image_small/" : "game/p004_pemmyroom/cloth/%s/image/")
            : (m_forHouseMap ? "game/p006_dadroom/cloth/%s/image_small/" : "game/p006_dadroom/cloth/%s/image/");
    // The longest pattern has 39 characters besides the type, so a type name of up to 88
    // characters fits with the terminator. snprintf cuts anything longer instead of writing past
    // the buffer.
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, type.c_str());
    return buf;
}

std::map<std::string, std::string> OutfitCatalogue::getSlotPathMultiple(const std::string& type, int itemNumber) const {
    std::map<std::string, std::string> slots;
    auto it = m_filePathMap.find(type);
    if (it == m_filePathMap.end()) return slots;
    const std::string folder = getFolder(type);
    // The prefix must have the form of the list names, the type and two digits: "cloth" and 5 have
    // to give "cloth05" for the comparison below to find anything.
    const std::string prefix = XKUtils::stringAddInt(type.c_str(), itemNumber, 2);
    for (const std::string& entry : it->second) {
        // The whole list is scanned, so an item's parts need not stand together. Heroine cloth 5
        // matches three entries and yields arml, armr and body; it has no leg parts, so those
        // slots are absent from the result.
        if (!XKUtils::startWith(entry, prefix)) continue;
        std::string slot = entry;
        // The extension is cut at the last dot and the item part at the last underscore, which
        // leaves "pifengs" of "cloth00_pifengs.png".
        const size_t dot = slot.rfind('.');
        if (dot != std::string::npos) slot.erase(dot);
        const size_t underscore = slot.rfind('_');
        if (underscore != std::string::npos) slot.erase(0, underscore + 1);
        slots.emplace(slot, folder + entry); // a slot already present keeps its first path
    }
    // Still empty when no entry matched, as for the dad's hat 0, since his hats start at 01.
    return slots;
}
