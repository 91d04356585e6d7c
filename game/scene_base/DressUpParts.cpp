/*
 * Dresses a skeleton by putting part pictures on its named slots, and keeps the worn item numbers
 * in the settings store. setItemSelect writes a number; applyStoredType reads it back, lets the
 * catalogue turn it into slot names and paths, and hands these to applyParts. The free functions
 * keep no state of their own: the sparkle's debounce and the idle times live in shared services,
 * so both are common to all characters. showThoughtBubble needs jsonLayer to be set beforehand.
 */
#include "game/scene_base/DressUpParts.h"

#include "engine/io/SettingsStore.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/OutfitCatalogue.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/ThoughtBubble.h"
#include "game/shell/GameManager.h"
#include "game/shell/ShellLog.h"

namespace dressup {

namespace {
constexpr const char* kSparkleFile = "particles/change01.plist";
// The sparkle rises half the skeleton's box height above it, less this; drawn over the layout's nodes.
constexpr float kSparkleDrop = 40;
constexpr int kSparkleZOrder = 1000;
} // namespace

// These words are also part of the settings keys and of the catalogue lookups, so changing one
// loses the outfit stored under it.
const char* const kSlotTypes[4] = {"hat", "head", "cloth", "item"};

void applyParts(XKSkeletonAnimation* skeleton, const std::map<std::string, std::string>& slotToPath) {
    if (!skeleton) return;
    for (const auto& [slotName, path] : slotToPath) {
        const skel::Slot* slot = skeleton->findSlot(slotName);
        if (!slot || slot->data.attachmentName.empty()) continue;
        if (!skeleton->skeleton().getAttachment(slotName, slot->data.attachmentName)) continue;
        skeleton->setSlotTexture(slotName, path, "RGBA8888", false);
    }
}

void clearParts(XKSkeletonAnimation* skeleton, const std::vector<std::string>& fileNames) {
    if (!skeleton) return;
    for (const std::string& file : fileNames) {
        // The folder has to go first because getSlotName cuts at the first "_":
        // "image_small/hat03_hat.png" would give "small/hat03_hat" instead of "hat".
        const size_t slash = file.rfind('/');
        skeleton->clearSlotTexture(
            OutfitCatalogue::getSlotName(slash == std::string::npos ? file : file.substr(slash + 1)));
    }
}

bool playChangeSparkle(XKLayerJson* layout, XKSkeletonAnimation* skeleton, float scale) {
    // Asked before the null checks, so false means only a refused debounce; a missing layout or
    // skeleton answers true.
    if (!XKUtils::canClick("playChangeParticle", 500)) return false;
    if (!layout || !skeleton) return true;
    ParticleSystemQuadEx* sparkle = ParticleSystemQuadEx::create(kSparkleFile);
    if (!sparkle) {
        shellLog("playChangeParticle", std::string(kSparkleFile) + " not loaded");
        return true;
    }
    if (scale != 1) sparkle->setScale(scale);
    const eng::Vec2 at = skeleton->getPosition();
    // The skeleton's position is used unconverted, so it must be in the layout's coordinates. At y
    // 100 with a box 300 high the sparkle sits at 100 + 150 - 40 = 210.
    sparkle->setPosition(at.x, at.y + 0.5f * skeleton->getBoundingBox().size.height - kSparkleDrop);
    sparkle->setAutoRemoveOnFinish(true);
    layout->addChild(sparkle, kSparkleZOrder);
    return true;
}

bool isPlaying(XKSkeletonAnimation* skeleton, const char* prefix) {
    return skeleton && XKUtils::startWith(skeleton->getPlayingAnimationName(0), prefix);
}

IdleAges idleAges() {
    GameManager* progress = GameManager::getInstance();
    // Read once, so both ages and the returned time belong to the same instant; a caller can pass
    // that time on to markIdleVoice.
    const long long now = XKUtils::millisecond();
    return {static_cast<double>(now - progress->lastRandomDressTime),
            static_cast<double>(now - progress->lastIdleVoiceTime), now};
}

void markIdleVoice(long long now) { GameManager::getInstance()->lastIdleVoiceTime = now; }

} // namespace dressup

// ---- DressUpCharacter -----------------------------------------------------------------------------

DressUpCharacter::DressUpCharacter(OutfitCatalogue::Character who, const char* selectKeyPrefix, bool dressUp)
    : filePathMap(who, false), dressUpMode(dressUp), m_selectKeyPrefix(selectKeyPrefix) {}

bool DressUpCharacter::init() {
    if (!XKLayer::init()) return false;
    setContentSize(eng::Size(0, 0));
    return true;
}

int DressUpCharacter::getItemSelect(const std::string& type) const {
    return eng::SettingsStore::getInstance()->getInt(m_selectKeyPrefix + type, 0);
}

// Changes the store only; the skeleton keeps its pictures until applyStoredType runs for the type.
void DressUpCharacter::setItemSelect(const std::string& type, int item) {
    eng::SettingsStore::getInstance()->setInt(m_selectKeyPrefix + type, item);
}

void DressUpCharacter::storeNothingWorn() {
    for (const char* type : dressup::kSlotTypes)
        setItemSelect(type, 0);
}

void DressUpCharacter::applyStoredType(const std::string& type, const char* where) {
    const std::map<std::string, std::string> parts = getSlotPathMultiple(type);
    const int item = getItemSelect(type);
    // Item 0 without parts is a normal state and stays silent. With no parts applyParts changes
    // nothing, so pictures already on the slots remain.
    if (parts.empty() && item != 0) shellLog(where, "no parts for " + XKUtils::stringAddInt(type.c_str(), item, 2));
    dressup::applyParts(skeleton, parts);
}

std::vector<std::string> DressUpCharacter::getFilesListFromVector(const std::string& type) const {
    return filePathMap.getFilesListFromVector(type);
}

std::string DressUpCharacter::getSlotName(const std::string& fileName) {
    return OutfitCatalogue::getSlotName(fileName);
}

std::map<std::string, std::string> DressUpCharacter::getSlotPathMultiple(const std::string& type) const {
    return filePathMap.getSlotPathMultiple(type, getItemSelect(type));
}

void DressUpCharacter::showThoughtBubble(const char* placeName, const char* where) {
    ThoughtBubble* bubble = ThoughtBubble::create(0.6f);
    if (!bubble) {
        shellLog(where, "bubble not made");
        return;
    }
    bubble->setAnchorPoint(eng::Vec2(0, 0));
    bubble->setIgnoreAnchorPointForPosition(false);
    // Without the placeholder the bubble is still added and shown, at its default position.
    if (eng::Node* place = jsonLayer->getSubLayer(placeName))
        bubble->setPosition(place->getPosition());
    else
        shellLog(where, std::string("no layer \"") + placeName + "\"");
    addChild(bubble);
    m_thoughtBubble = bubble;
    bubble->setToughtContent(GameManager::getInstance()->getPemmyThoughtFilename());
    bubble->setFlipX(true);
    bubble->show();
}
