// The house map's heads-up display: the layout in the top-left corner and the three moments that
// show what was earned (the hearts flying in, the level-up popup, the first reveal of the card
// button). Contents: 1. building the HUD  2. hearts, level-up and the card button
#include "game/scenes/map_cards_title/P031.h"

#include "engine/actions/Actions.h"
#include "engine/text/Label.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/map_cards_title/HeartFlight.h"
#include "game/scenes/map_cards_title/HouseMapHud.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/ShellLog.h"

#include <string>

namespace {

constexpr float kNewMarkerDelay = 5.0f;
constexpr float kNewMarkerPause = 5.0f;
constexpr float kPopUpFactor = 0.3f;
constexpr float kGiftSoundDelay = 0.5f;
constexpr float kLevelUpRiseDelay = 0.5f;
constexpr float kLevelUpRiseSeconds = 1.5f;
constexpr float kLevelUpRise = 700.0f;

// A HUD button that leads to a scene.
void wireButton(XKButton* button, const std::function<void()>& onClick) {
    // Callers pass the result of getSubButton straight in, so a layout that lacks the button
    // simply leaves it unwired.
    if (!button) return;
    button->setClickAniType(XKButton::kClickAniPress);
    button->noClickMoveEffect();
    // The listener takes onClick by value because it outlives this call; the lambda a caller
    // passes in is a temporary that is gone once wireButton returns.
    button->setOnClick([onClick](eng::Node*, XKTouchEvent*) {
        Common::sound.play("Common:button");
        onClick();
    });
}

} // namespace

// ---- 1. building the HUD ---------------------------------------------------------------------------------

void P031::initHudLayer() {
    XKLayerJson* hud = XKLayerJson::create(kHudFile);
    if (!hud) {
        shellLog("P031::initHudLayer", std::string("the HUD layout cannot be read: ") + kHudFile);
        return;
    }
    // Stored at once because playHeartFlyAni and showCardButtonAni go by this pointer: while it is
    // null they skip their HUD work, so the map also runs without a HUD.
    m_hudJson = hud;
    hud->setIgnoreAnchorPointForPosition(false);
    // With the anchor at (0, 1) the position below names the layout's top-left corner. A visible
    // origin x of 40 and a visible top of 768 put that corner at (-40, 768).
    hud->setAnchorPoint(eng::Vec2(0, 1));
    hud->setPosition(eng::Vec2(-m_visibleOrigin.x, m_visibleRect.getMaxY()));
    m_topUILayer->addChild(hud, kHudZOrder);

    GameManager* manager = GameManager::getInstance();
    if (eng::Label* num = hud->getSubLabel("num")) num->setString(std::to_string(manager->getHeartNum()));
    if (XKSkeletonAnimation* heart = hud->getSubSkeleton("heart")) heart->playAnimation("aniIdle", true, 0);

    wireButton(hud->getSubButton("achieve"), [] { Loading::gotoScene(kP033Achieve, nullptr); });
    if (eng::Node* marker = hud->getSubNode("new")) {
        marker->setVisible(manager->isLevelUp());
        // The pulse starts under the same condition that makes the marker visible, so a hidden
        // marker runs no animation.
        if (manager->isLevelUp())
            InteractiveAnimation::tip(marker, ZPAniTypeTipPulse, kNewMarkerDelay, 0, true, kNewMarkerPause, 1, {}, {});
    }
    if (eng::Node* newCard = hud->getSubNode("newCard")) newCard->setVisible(false);

    XKButton* card = hud->getSubButton("card");
    // Wired even while the button is hidden, so showCardButtonAni has nothing to do but reveal it.
    wireButton(card, [] { Loading::gotoScene(kP032Card, nullptr); });
    if (card) {
        card->setVisible(manager->isShownCardIcon());
        // A button that is already on screen can start its tip at once, hence the 0; a first
        // reveal passes the time its entrance takes instead.
        if (manager->isShownCardIcon() && manager->canShowCardNew()) HouseMapHud::startCardTip(card, 0);
    }

    XKButton* read = hud->getSubButton("read");
    wireButton(read, [] { XKUtils::openPemmyStory(nullptr); });
    if (read) read->setVisible(HouseMapHud::isReadButtonShown());
}

// ---- 2. hearts, level-up and the card button ------------------------------------------------------------------

void P031::playHeartFlyAni() {
    if (!m_hudJson) return;
    HeartFlight::play(m_topUILayer, m_hudJson->getSubLabel("num"), m_sceneJson, m_hudJson->getSubNode("card"));
}

void P031::showAchieveDialog() {
    GameManager* manager = GameManager::getInstance();
    if (!manager->isShowLevelUpDialog()) return;
    XKLayerJson* popup = XKLayerJson::create(kLevelUpFile);
    // Leaving here keeps the "show level-up" flag set, because it is cleared further down, after
    // the popup has been built. A later call can then try again.
    if (!popup) {
        shellLog("P031::showAchieveDialog", std::string("the level-up popup cannot be read: ") + kLevelUpFile);
        return;
    }
    // RemoveSelf at the end of the exit takes the popup out of the scene but does not clear this
    // field, so a non-null pointer does not prove that the popup still shows.
    m_levelUpPopup = popup;
    popup->setIgnoreAnchorPointForPosition(false);
    popup->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    popup->setPosition(eng::Vec2(m_winSize.width / 2, m_winSize.height / 2));
    addChild(popup, kLevelUpZOrder);
    Common::sound.play("Common:getgift", 0, kGiftSoundDelay, false, nullptr, 1);
    manager->setNeedShowLevelUpDialog(false);

    XKSkeletonAnimation* medal = popup->getSubSkeleton("achieve");
    if (!medal) return;
    medal->playAnimation("animation", false, 0);
    // The exit starts when the medal's animation completes: 0.5 s of waiting, then 1.5 s of rising
    // by 700 units, so the popup removes itself 2 s after the animation.
    medal->completeListener = [popup](int, int) {
        popup->runAction(eng::Sequence::create(eng::Delay::create(kLevelUpRiseDelay),
                                               eng::MoveBy::create(kLevelUpRiseSeconds, eng::Vec2(0, kLevelUpRise)),
                                               eng::RemoveSelf::create()));
    };
    medal->setOnClick([popup](eng::Node*, XKTouchEvent*) {
        if (!XKUtils::canClick("achieve", 500)) return;
        // Ends a running wait or rise first; otherwise RemoveSelf could take the popup away while
        // the change to the next scene is under way.
        popup->stopAllActions();
        Loading::gotoScene(kP033Achieve, nullptr);
    });
}

void P031::showCardButtonAni() {
    // Set before the button is looked up, so the reveal counts as done even without a HUD, and the
    // next initHudLayer shows the button from the start.
    GameManager::getInstance()->setShownCardIcon(true);
    XKButton* card = m_hudJson ? m_hudJson->getSubButton("card") : nullptr;
    if (!card) return;
    // The value returned is used as the delay for both the tip and the particles, which keeps them
    // from starting before the button has popped in.
    const float appeared = InteractiveAnimation::show(card, ZPAniTypeShowPopIn, 0, 1, kPopUpFactor, {}, {});
    HouseMapHud::startCardTip(card, appeared);
    runActionDelay(appeared, [card] { PemmyUtils::playParticle(card, "particles/correct5.plist", eng::Vec2()); });
}
