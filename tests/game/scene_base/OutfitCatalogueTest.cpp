// The outfit part catalogues of the heroine and the dad, and the slot lookups built on them.
#include "game/scene_base/OutfitCatalogue.h"

#include <gtest/gtest.h>
#include <regex>

namespace {
using Character = OutfitCatalogue::Character;
using Slots = std::map<std::string, std::string>;

// The part types that a catalogue maps to file lists. The tests loop over this array instead of
// the map's own keys, so a type missing from the map still shows up as a failure.
const char* const kTypes[] = {"cloth", "hat", "head", "item"};

// Slot names of item n of the type, in list order.
std::vector<std::string> slotsOf(const OutfitCatalogue& c, const std::string& type, int n) {
    // Sixteen bytes hold the longest prefix used here, such as "cloth05_" with eight characters
    // and the terminator. A longer type would be cut off by snprintf, not written past the end.
    char prefix[16];
    // The number is padded to two digits and closed by the underscore, so item 5 of the cloth type
    // is looked up as "cloth05_", exactly as the entries are spelled.
    std::snprintf(prefix, sizeof prefix, "%s%02d_", type.c_str(), n);
    std::vector<std::string> out;
    // A search with rfind at position 0 can match only at the start of the name, which makes it a
    // prefix test. Matches are appended in catalogue order, so the comparisons below check the
    // order of slots as well as their presence.
    for (const std::string& name : c.getFilesListFromVector(type))
        if (name.rfind(prefix, 0) == 0) out.push_back(OutfitCatalogue::getSlotName(name));
    return out;
}
} // namespace

TEST(OutfitCatalogue, SizesAndNamesOfBothCatalogues) {
    struct Size {
        Character who;
        size_t cloth, hat, head, item;
    };
    // Since regex_match must consume the whole entry, a stray prefix, a third digit or a capital
    // letter fails. The slot part admits neither "_" nor ".", which is what makes the slot
    // unambiguous to cut out.
    const std::regex name(R"((cloth|hat|head|item)\d\d_[a-z0-9]+\.png)");
    // The totals agree with the per-item slots tested further down. The heroine's cloth is nine
    // full sets of 5 plus one of 3, which is 48; the dad's is 7 + 5 + 4 * 7 + 3 = 43. Adding a
    // piece means changing both tests.
    for (const Size& s : {Size{Character::Heroine, 48, 10, 11, 9}, Size{Character::Dad, 43, 6, 10, 35}}) {
        const OutfitCatalogue c(s.who, false);
        EXPECT_EQ(c.getFilePathMap().size(), 4u);
        EXPECT_EQ(c.getFilesListFromVector("cloth").size(), s.cloth);
        EXPECT_EQ(c.getFilesListFromVector("hat").size(), s.hat);
        EXPECT_EQ(c.getFilesListFromVector("head").size(), s.head);
        EXPECT_EQ(c.getFilesListFromVector("item").size(), s.item);
        // An unknown type yields an empty list, so callers can loop over the result without
        // checking the type first.
        EXPECT_TRUE(c.getFilesListFromVector("shoes").empty());
        for (const char* type : kTypes) {
            std::string previous;
            for (const std::string& entry : c.getFilesListFromVector(type)) {
                EXPECT_TRUE(std::regex_match(entry, name)) << entry;
                EXPECT_EQ(entry.rfind(type, 0), 0u) << entry;
                // Seven characters cover "cloth05" completely, and for the shorter types the
                // number still lies inside them. Equal prefixes are allowed because the slots of
                // one item follow each other. On the first entry the empty previous name sorts
                // before everything.
                EXPECT_LE(previous.substr(0, 7), entry.substr(0, 7)) << "item numbers ascend: " << entry;
                previous = entry;
                // The two ways of reading a slot name agree on every entry (one "_", one ".").
                const std::string slot = entry.substr(entry.rfind('_') + 1, entry.rfind('.') - entry.rfind('_') - 1);
                EXPECT_EQ(OutfitCatalogue::getSlotName(entry), slot);
            }
        }
    }
}

TEST(OutfitCatalogue, ItemsHaveTheirSlotsInOrder) {
    const OutfitCatalogue pemmy(Character::Heroine, false);
    const std::vector<std::string> fullCloth = {"arml", "armr", "body", "legl", "legr"};
    for (int n : {0, 1, 2, 3, 4, 6, 7, 8, 9})
        EXPECT_EQ(slotsOf(pemmy, "cloth", n), fullCloth) << n;
    // Item 5 is left out of the loop above because it has no leg slots.
    EXPECT_EQ(slotsOf(pemmy, "cloth", 5), (std::vector<std::string>{"arml", "armr", "body"}));
    for (int n = 0; n <= 9; ++n)
        EXPECT_EQ(slotsOf(pemmy, "hat", n), std::vector<std::string>{"hat"});
    EXPECT_EQ(slotsOf(pemmy, "head", 1), (std::vector<std::string>{"meimaol", "meimaor", "toudinh"}));
    for (int n : {2, 7})
        EXPECT_EQ(slotsOf(pemmy, "head", n), std::vector<std::string>{"neck"});
    for (int n : {3, 4, 5, 6, 8, 9})
        EXPECT_EQ(slotsOf(pemmy, "head", n), std::vector<std::string>{"toudinh"});
    EXPECT_EQ(slotsOf(pemmy, "item", 1), std::vector<std::string>{"pj"});
    for (int n : {2, 3, 4, 5, 6, 8})
        EXPECT_EQ(slotsOf(pemmy, "item", n), std::vector<std::string>{"arml2"});
    for (int n : {7, 9})
        EXPECT_EQ(slotsOf(pemmy, "item", n), std::vector<std::string>{"armr2"});

    const OutfitCatalogue dad(Character::Dad, false);
    EXPECT_EQ(slotsOf(dad, "cloth", 0),
              (std::vector<std::string>{"arml1", "arml2", "armr1", "armr2", "body", "pifengs", "pifengx"}));
    EXPECT_EQ(slotsOf(dad, "cloth", 1), (std::vector<std::string>{"arml1", "arml3", "armr1", "armr3", "body"}));
    for (int n = 2; n <= 5; ++n)
        EXPECT_EQ(slotsOf(dad, "cloth", n),
                  (std::vector<std::string>{"arml1", "arml2", "arml3", "armr1", "armr2", "armr3", "body"}));
    EXPECT_EQ(slotsOf(dad, "cloth", 6), (std::vector<std::string>{"arml1", "armr1", "body"}));
    // The dad's hats are numbered from 1, while the heroine's start at 0.
    EXPECT_TRUE(slotsOf(dad, "hat", 0).empty());
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(slotsOf(dad, "hat", n), std::vector<std::string>{"hat"});
    for (int n : {1, 2})
        EXPECT_EQ(slotsOf(dad, "head", n), (std::vector<std::string>{"head", "meil", "meir"}));
    for (int n = 3; n <= 6; ++n)
        EXPECT_EQ(slotsOf(dad, "head", n), std::vector<std::string>{"head"});
    for (int n = 0; n <= 6; ++n)
        EXPECT_EQ(slotsOf(dad, "item", n), (std::vector<std::string>{"item", "legl1", "legl2", "legr1", "legr2"}));
}

TEST(OutfitCatalogue, SlotPathsOfTheWornPiece) {
    const OutfitCatalogue pemmy(Character::Heroine, false);
    EXPECT_EQ(pemmy.getSlotPathMultiple("cloth", 5),
              (Slots{{"arml", "game/p004_pemmyroom/cloth/cloth/image/cloth05_arml.png"},
                     {"armr", "game/p004_pemmyroom/cloth/cloth/image/cloth05_armr.png"},
                     {"body", "game/p004_pemmyroom/cloth/cloth/image/cloth05_body.png"}}));
    // Number 0 has no uniform meaning: the heroine has no head piece 0, but her hat 0 is a real
    // piece with an image.
    EXPECT_TRUE(pemmy.getSlotPathMultiple("head", 0).empty());
    EXPECT_EQ(pemmy.getSlotPathMultiple("hat", 0),
              (Slots{{"hat", "game/p004_pemmyroom/cloth/hat/image/hat00_hat.png"}}));
    // Her hats end at 9, so 10 is the first number past the end. It, a negative number and an
    // unknown type all give an empty map instead of an error.
    EXPECT_TRUE(pemmy.getSlotPathMultiple("hat", 10).empty());
    EXPECT_TRUE(pemmy.getSlotPathMultiple("hat", -1).empty());
    EXPECT_TRUE(pemmy.getSlotPathMultiple("wings", 1).empty());

    const OutfitCatalogue dad(Character::Dad, false);
    const Slots item0 = dad.getSlotPathMultiple("item", 0);
    EXPECT_EQ(item0.size(), 5u);
    EXPECT_EQ(item0.at("legr2"), "game/p006_dadroom/cloth/item/image/item00_legr2.png");
    EXPECT_TRUE(dad.getSlotPathMultiple("hat", 0).empty());
    EXPECT_TRUE(dad.getSlotPathMultiple("head", 7).empty());

    // Made for the house map: the same slots, the small images.
    const OutfitCatalogue smallPemmy(Character::Heroine, true);
    const OutfitCatalogue smallDad(Character::Dad, true);
    EXPECT_EQ(smallPemmy.getSlotPathMultiple("head", 1).at("toudinh"),
              "game/p004_pemmyroom/cloth/head/image_small/head01_toudinh.png");
    EXPECT_EQ(smallDad.getSlotPathMultiple("cloth", 6).at("body"),
              "game/p006_dadroom/cloth/cloth/image_small/cloth06_body.png");
    for (const char* type : kTypes)
        for (int n = 0; n <= 9; ++n) {
            // Head 0 is among the pairs compared, so two empty maps count as agreement too.
            const Slots normal = pemmy.getSlotPathMultiple(type, n), small = smallPemmy.getSlotPathMultiple(type, n);
            // The sizes must match before the walk below, because only the first iterator is
            // checked against its end.
            ASSERT_EQ(normal.size(), small.size());
            for (auto a = normal.begin(), b = small.begin(); a != normal.end(); ++a, ++b)
                EXPECT_EQ(a->first, b->first);
        }
}
