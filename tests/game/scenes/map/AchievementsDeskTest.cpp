// The achievements desk from the demo pack, headless on the virtual clock: the first visit with
// every place locked, a newly reached box dropping in and tapped open with its medal, the stored
// opened flag on the next visit, the locked place's and the medal's texts with their thresholds,
// and the desk's drag and flick stopping at its ends.
#include "MapFixture.h"

#include "engine/scene/ParallaxNode.h"
#include "engine/text/Label.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "game/scene_base/P042.h"
#include "game/scenes/map_cards_title/P033.h"

#include <cmath>

using eng::Vec2;
using mapfixture::centreOf;
using mapfixture::findBelow;
using mapfixture::store;

namespace {

class AchievementsDesk : public MapFixture {
  protected:
    P033* deskOnStage() { return onStage<P033>(kP033Achieve); }
    void leave() {
        eng::Director::getInstance()->getRunningScene()->removeAllChildren();
        step(1);
    }
    static XKSprite* place(P033* desk, int achievement, int level) {
        return desk->getSceneJson()->getSubSprite(XKUtils::stringAddInt("box", achievement, 2) + std::to_string(level));
    }
    // The box holder made for a place: the layer beside it with the place's level as its tag.
    static eng::Node* holderOf(P033* desk, int achievement, int level) {
        XKSprite* p = place(desk, achievement, level);
        for (eng::Node* child : p->getParent()->getChildren())
            if (child->getChildByName("metalLayer") &&
                child->getChildByName("metalLayer")->getChildByName("metalTop") &&
                child->getChildByName("metalLayer")->getChildByName("metalTop")->getTag() == 10 * achievement + level)
                return child;
        return nullptr;
    }
    static std::string popupText(P033* desk) {
        P042* popup = findBelow<P042>(desk->getSceneJson());
        if (!popup) return "";
        eng::Label* label = popup->getLayout()->getSubLabel("textImage");
        return label ? label->getString() : "";
    }
};

} // namespace

TEST_F(AchievementsDesk, FirstVisitEveryPlaceLockedAndTheDeskGlidesFromItsRightEnd) {
    P033* desk = deskOnStage();
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->getGameNumber(), kP033Achieve);
    EXPECT_NE(desk->getBackButton(), nullptr);
    ASSERT_NE(desk->getParallax(), nullptr);
    int places = 0;
    for (int n = 1; n <= 13; ++n)
        for (int d = 1; d <= 3; ++d) {
            XKSprite* p = place(desk, n, d);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->getTag(), 10 * n + d);
            EXPECT_EQ(holderOf(desk, n, d), nullptr);
            ++places;
        }
    EXPECT_EQ(places, 39);
    const float lo = desk->minParallaxX();
    EXPECT_FLOAT_EQ(lo, 1363.0f - 2800.0f);
    EXPECT_NEAR(desk->getParallax()->getPositionX(), lo + 100, 1.0f);
    EXPECT_EQ(Common::sound.conParams.count("Pemmy:achieve_intro"), 1u);
    stepSeconds(3.6f);
    EXPECT_NEAR(desk->getParallax()->getPositionX(), lo / 2 + 400, 1.0f);
}

TEST_F(AchievementsDesk, ANewlyReachedBoxDropsInOpensWithItsMedalAndStaysOpen) {
    store()->setInt("p005_achievment", 12);
    store()->setBool("isNewUnlockp0051", true);
    GameManager::getInstance()->setLastLevelUpKey(kAchieveP005);
    GameManager::getInstance()->setNeedLevelUp(true);
    P033* desk = deskOnStage();
    ASSERT_NE(desk, nullptr);
    EXPECT_FALSE(store()->getBool("isNewUnlockp0051", true));
    EXPECT_FALSE(GameManager::getInstance()->isLevelUp());
    EXPECT_EQ(Common::sound.conParams.count("Pemmy:achieve_new"), 1u);
    ASSERT_EQ(desk->getNewBoxes().size(), 1u);
    eng::Node* holder = desk->getNewBoxes().front().get();
    EXPECT_EQ(holder, holderOf(desk, 5, 1));
    // The desk starts with the new box toward the middle (here its left end clamps it).
    const float wanted = 1363.0f / 2 - holder->getPositionX();
    EXPECT_NEAR(desk->getParallax()->getPositionX(), std::min(std::max(wanted, desk->minParallaxX()), 0.0f), 1.0f);
    // The other levels of the same achievement are still locked.
    EXPECT_EQ(holderOf(desk, 5, 2), nullptr);

    // Above its place, disabled, then the drop with its sound at 0.5 s.
    const Vec2 saved = XKBase::convertToXKBase(holder)->getSavedPosition();
    EXPECT_TRUE(holder->isVisible());
    EXPECT_GT(holder->getPositionY(), saved.y + 100);
    EXPECT_EQ(Common::sound.conParams.count("P033:sfx_01") && Common::sound.conParams["P033:sfx_01"].effectId >= 0,
              false);
    stepSeconds(0.55f);
    EXPECT_GE(Common::sound.conParams["P033:sfx_01"].effectId, 0);
    stepSeconds(0.8f);
    EXPECT_NEAR(holder->getPositionY(), saved.y, 0.5f);
    EXPECT_FLOAT_EQ(holder->getScale(), 0.5f);

    auto* top = dynamic_cast<XKSkeletonAnimation*>(holder->getChildByName("boxTop"));
    ASSERT_NE(top, nullptr);
    // Its medal does not open it.
    eng::Node* medal = holder->getChildByName("metalLayer")->getChildByName("metalTop");
    testtouch::tap(centreOf(medal));
    EXPECT_EQ(findBelow<P042>(desk->getSceneJson()), nullptr);
    eng::clock::advanceMs(600);
    testtouch::tap(top->convertToWorldSpace(Vec2(0, 90)));
    EXPECT_TRUE(store()->getBool("p005_achievment1", false));
    EXPECT_TRUE(desk->getMaskLayer()->isVisible());
    EXPECT_EQ(holder->getParent(), desk->getSceneJson());
    stepSeconds(0.95f);
    EXPECT_NEAR(holder->getScale(), 1.0f, 1e-3f);
    EXPECT_EQ(top->getPlayingAnimationName(0), "aniAction1");
    // The burst (1 s), then 1.5 s until the box is back on its place as an open medal.
    stepSeconds(1.0f + 2.2f);
    EXPECT_EQ(holder->getParent(), place(desk, 5, 1)->getParent());
    EXPECT_FALSE(top->isVisible());
    EXPECT_NEAR(holder->getChildByName("metalLayer")->getScale(), 0.7f, 1e-3f);
    EXPECT_FALSE(desk->getMaskLayer()->isVisible());
    // The open medal tells what was achieved.
    testtouch::tap(centreOf(medal));
    EXPECT_EQ(popupText(desk), "Made the Pemmy's family have 12 cakes!");
    leave();

    // Open from the start on the next visit.
    desk = deskOnStage();
    holder = holderOf(desk, 5, 1);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(desk->getNewBoxes().empty());
    EXPECT_EQ(holder->getChildByName("boxTop"), nullptr);
    EXPECT_FLOAT_EQ(holder->getScale(), 1.0f);
    EXPECT_NEAR(holder->getChildByName("metalLayer")->getScale(), 0.7f, 1e-3f);
}

TEST_F(AchievementsDesk, TextsCarryTheLevelThreshold) {
    // The third level of "p007" shows 70; every text of the table takes its level's threshold.
    EXPECT_EQ(P033::placeText("p033:achieve", 73), "Set off 70 clusters of fireworks to get this gift!");
    EXPECT_EQ(P033::placeText("p033:done", 102), "Collected 4 Christmas cards!");
    EXPECT_EQ(P033::placeText("p033:achieve", 111), "Complete the dining room game once to get this gift!");
    EXPECT_EQ(P033::placeText("p033:achieve", 990), "");

    P033* desk = deskOnStage();
    stepSeconds(3.6f);
    XKSprite* locked = place(desk, 7, 3);
    desk->getParallax()->setPositionX(1363.0f / 2 - locked->getPositionX());
    step(1);
    testtouch::tap(centreOf(locked));
    EXPECT_EQ(popupText(desk), "Set off 70 clusters of fireworks to get this gift!");
    EXPECT_FALSE(desk->isTouchBusy());
}

TEST_F(AchievementsDesk, DragAndFlickStopAtTheDesksEnds) {
    P033* desk = deskOnStage();
    ASSERT_NE(desk, nullptr);
    eng::ParallaxNode* parallax = desk->getParallax();
    const float lo = desk->minParallaxX(), hi = desk->maxParallaxX();
    const Vec2 sky(681, 730); // above the desk: only the layout takes it
    // A long slow drag each way ends at the ends.
    testtouch::drag(sky, sky + Vec2(-1200, 0), 40);
    testtouch::drag(sky, sky + Vec2(-1200, 0), 40);
    stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(parallax->getPositionX(), lo);
    testtouch::drag(sky, sky + Vec2(1200, 0), 40);
    testtouch::drag(sky, sky + Vec2(1200, 0), 40);
    stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(parallax->getPositionX(), hi);

    // Flicks of 100 px: the further glide is (200 / ms) x 100 px.
    struct Flick {
        int frames;
        float extra;
    };
    for (const Flick& f : {Flick{9, 100}, Flick{5, 200}, Flick{15, 0}, Flick{18, 0}}) {
        SCOPED_TRACE(f.frames);
        parallax->setPositionX(-900);
        testtouch::drag(sky, sky + Vec2(100, 0), f.frames);
        const float released = parallax->getPositionX();
        stepSeconds(0.6f);
        EXPECT_NEAR(parallax->getPositionX(), std::min(std::max(released + f.extra, lo), hi), 0.5f);
    }
    // A flick past an end stops there.
    parallax->setPositionX(-50);
    testtouch::drag(sky, sky + Vec2(100, 0), 5);
    stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(parallax->getPositionX(), hi);
}

TEST_F(AchievementsDesk, NewBoxesDropInOneAfterAnotherAndTheRestStayClosed) {
    store()->setInt("p001_achievment", 12);
    store()->setInt("p002_achievment", 25);
    store()->setBool("isNewUnlockp0011", true);
    store()->setBool("isNewUnlockp0022", true);
    P033* desk = deskOnStage();
    ASSERT_NE(desk, nullptr);
    ASSERT_EQ(desk->getNewBoxes().size(), 2u);
    eng::Node* first = desk->getNewBoxes()[0].get();
    eng::Node* second = desk->getNewBoxes()[1].get();
    EXPECT_EQ(first, holderOf(desk, 1, 1));
    EXPECT_EQ(second, holderOf(desk, 2, 2));
    // Reached earlier and not new: closed at its place from the start.
    eng::Node* closed = holderOf(desk, 2, 1);
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE(closed->isVisible());
    EXPECT_FLOAT_EQ(closed->getScale(), 0.5f);
    EXPECT_NE(closed->getChildByName("boxTop"), nullptr);
    // Not reached: locked, no box.
    EXPECT_EQ(holderOf(desk, 2, 3), nullptr);

    const Vec2 firstAt = XKBase::convertToXKBase(first)->getSavedPosition();
    const Vec2 secondAt = XKBase::convertToXKBase(second)->getSavedPosition();
    stepSeconds(1.15f);
    EXPECT_NEAR(first->getPositionY(), firstAt.y, 0.5f);
    EXPECT_GT(std::abs(second->getPositionY() - secondAt.y), 1.0f); // still bouncing
    stepSeconds(0.35f);
    EXPECT_NEAR(second->getPositionY(), secondAt.y, 0.5f);
    EXPECT_TRUE(XKBase::convertToXKBase(second)->isEnabled());
}
