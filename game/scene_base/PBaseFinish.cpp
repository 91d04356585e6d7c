// The end of every room game: cheers over the scene, the finish music, the layout stops taking
// touches, the banner goes, and two seconds later the reward popup opens above the UI layers.
// Everything delayed is an action of the scene, so it pauses with the scene and dies with it.
#include "game/scene_base/PBase.h"

#include "framework/core/XKLayerJson.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/P034.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/shell/Common.h"

namespace {

constexpr const char* kCheerFile = "particles/cheer1.plist";
constexpr const char* kFinishMusicKey = "BGM:finish";

struct Cheer {
    float delay;        // seconds after the call
    eng::Vec2 position; // design units, inside the scene
};
// The last one is at the centre of the design area.
constexpr Cheer kCheers[] = {
    {0.0f, {900, 600}}, {0.2f, {900, 150}}, {0.4f, {450, 600}}, {0.8f, {450, 150}}, {1.0f, {681, 384}},
};

} // namespace

void PBase::finishGame(int hearts, int amount) {
    PemmyUtils::playParticleInNode(this, kCheerFile, kCheers[0].position);
    for (size_t i = 1; i < sizeof(kCheers) / sizeof(kCheers[0]); ++i) {
        const eng::Vec2 position = kCheers[i].position;
        runActionDelay(kCheers[i].delay,
                       [this, position] { PemmyUtils::playParticleInNode(this, kCheerFile, position); });
    }
    XKUtils::stopBackgroundMusic();
    Common::sound.play(kFinishMusicKey);
    if (m_sceneJson) m_sceneJson->setEnabled(false, true);
    XKUtils::hideAds();
    runActionDelay(kFinishPopupDelaySeconds, [this, hearts, amount] { showFinishPopup(hearts, amount); });
}

void PBase::showFinishPopup(int hearts, int amount) {
    P034* popup = P034::create(hearts, amount, getGameNumber());
    if (!popup) return; // the scene stays as it is; the back button still leads out
    const int z = (m_topUILayer ? m_topUILayer->getLocalZOrder() : kZUILayer) + 1;
    popup->show(this, z);
}
