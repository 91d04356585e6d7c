#include "game/scene_base/DressUpParts.h"

#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/OutfitCatalogue.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/shell/GameManager.h"
#include "game/shell/ShellLog.h"

namespace dressup {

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
        const size_t slash = file.rfind('/');
        skeleton->clearSlotTexture(
            OutfitCatalogue::getSlotName(slash == std::string::npos ? file : file.substr(slash + 1)));
    }
}

bool playChangeSparkle(XKLayerJson* layout, XKSkeletonAnimation* skeleton, float scale) {
    if (!XKUtils::canClick("playChangeParticle", 500)) return false;
    if (!layout || !skeleton) return true;
    ParticleSystemQuadEx* sparkle = ParticleSystemQuadEx::create("particles/change01.plist");
    if (!sparkle) {
        shellLog("playChangeParticle", "particles/change01.plist not loaded");
        return true;
    }
    if (scale != 1) sparkle->setScale(scale);
    const eng::Vec2 at = skeleton->getPosition();
    sparkle->setPosition(at.x, at.y + 0.5f * skeleton->getBoundingBox().size.height - 40);
    sparkle->setAutoRemoveOnFinish(true);
    layout->addChild(sparkle, 1000);
    return true;
}

bool isPlaying(XKSkeletonAnimation* skeleton, const char* prefix) {
    return skeleton && XKUtils::startWith(skeleton->getPlayingAnimationName(0), prefix);
}

IdleAges idleAges() {
    GameManager* progress = GameManager::getInstance();
    const long long now = XKUtils::millisecond();
    return {static_cast<double>(now - progress->lastRandomDressTime),
            static_cast<double>(now - progress->lastIdleVoiceTime), now};
}

void markIdleVoice(long long now) { GameManager::getInstance()->lastIdleVoiceTime = now; }

} // namespace dressup
