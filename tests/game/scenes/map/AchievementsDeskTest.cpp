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
using roomtest::worldOf;

namespace {

class AchievementsDesk : public MapFixture {
  protected:
    P033* deskOnStage() { return onStage<P033>(kP033Achieve); }
    // The desk on stage, its glide stopped at one end.
    P033* deskStoppedAtAnEnd(bool left) {
        P033* desk = deskOnStage();
        if (!desk) return nullptr;
        desk->getParallax()->stopAllActions();
        desk->getParallax()->setPositionX(left ? desk->minParallaxX() : desk->maxParallaxX());
        step(1);
        return desk;
    }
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
    ASSERT_NE(findBelow<P042>(desk->getSceneJson()), nullptr);
    EXPECT_EQ(findBelow<P042>(desk->getSceneJson())->getPopupType(), kPopupTypeOk) << "a message, not a question";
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

// Opening a closed box, step by step: the desk stops gliding, the screen darkens and swallows
// touches, the box flies to 200 px below the centre and grows, bursts with its sounds, the medal
// rises, the box fades, and the holder jumps back onto its place as an open medal.
TEST_F(AchievementsDesk, OpeningABoxPlaysEveryStepAndTheScreenTakesNoOtherTouch) {
    // The last achievement's first level: reached, not new, at the desk's right end where the
    // first visit starts and glides from.
    store()->setInt("clear03_achievment", 1);
    P033* desk = deskOnStage();
    ASSERT_NE(desk, nullptr);
    eng::Node* holder = holderOf(desk, 13, 1);
    ASSERT_NE(holder, nullptr);
    auto* top = dynamic_cast<XKSkeletonAnimation*>(holder->getChildByName("boxTop"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getPlayingAnimationName(0), "aniIdle");
    const Vec2 home = worldOf(holder);
    EXPECT_GT(holder->getLocalZOrder(), place(desk, 13, 1)->getLocalZOrder()) << "the box in front of its place";
    EXPECT_NEAR(home.x, worldOf(place(desk, 13, 1)).x, 0.5f);
    EXPECT_NEAR(home.y, worldOf(place(desk, 13, 1)).y - 20, 0.5f);

    // Tapped while the desk glides: the glide stops there.
    stepSeconds(0.5f);
    ASSERT_NE(desk->getParallax()->getNumberOfRunningActions(), 0u);
    testtouch::tap(top->convertToWorldSpace(Vec2(0, 50)));
    const float stoppedAt = desk->getParallax()->getPositionX();
    EXPECT_TRUE(store()->getBool(P033::openedKey(12, 1), false));
    EXPECT_EQ(Common::sound.conParams.count("P033:sfx_02"), 1u);
    EXPECT_EQ(holder->getParent(), desk->getSceneJson());
    EXPECT_EQ(holder->getLocalZOrder(), P033::kOpeningZOrder);
    XKLayer* mask = desk->getMaskLayer();
    EXPECT_TRUE(mask->isVisible());

    // 0.45 s: 200 px below the middle of the window, full size, the screen dark.
    stepSeconds(0.45f);
    EXPECT_FLOAT_EQ(desk->getParallax()->getPositionX(), stoppedAt);
    const Vec2 flown = worldOf(holder);
    EXPECT_NEAR(flown.x, 1363.0f / 2, 1.0f);
    EXPECT_NEAR(flown.y, 768.0f / 2 - 200, 1.0f);
    EXPECT_NEAR(holder->getScale(), 1.0f, 1e-3f);
    // The dark screen takes the touches: a tap on a locked place.
    eng::clock::advanceMs(600);
    testtouch::tap(centreOf(place(desk, 13, 2)));
    EXPECT_EQ(findBelow<P042>(desk->getSceneJson()), nullptr);

    // 0.9 s: the screen dark, the burst with its smog; the medal rises 200 px 1.3 s after the burst.
    stepSeconds(0.5f);
    EXPECT_EQ(mask->getOpacity(), P033::kMaskOpacity);
    EXPECT_EQ(top->getPlayingAnimationName(0), "aniAction1");
    EXPECT_EQ(Common::sound.conParams.count("Effect:smog"), 1u);
    eng::Node* metal = holder->getChildByName("metalLayer");
    eng::Node* medalTop = metal->getChildByName("metalTop");
    const float medalFrom = XKBase::convertToXKBase(medalTop)->getSavedPosition().y;
    stepSeconds(1.55f);
    EXPECT_NEAR(metal->getPositionY(), medalFrom + 200, 0.5f);
    // The box fades away 1 s after its burst has played, in 0.5 s; then the jump home: on its place
    // again, the medal lowered and small, the screen light again.
    EXPECT_EQ(Common::sound.conParams.count("P033:sfx_04"), 0u);
    ASSERT_TRUE(until([&] { return !top->isVisible(); }, 10 * 60));
    stepSeconds(0.6f);
    EXPECT_EQ(Common::sound.conParams.count("P033:sfx_04"), 1u);
    EXPECT_EQ(holder->getParent(), place(desk, 13, 1)->getParent());
    EXPECT_NEAR(worldOf(holder).x, worldOf(place(desk, 13, 1)).x, 0.5f);
    EXPECT_NEAR(worldOf(holder).y, worldOf(place(desk, 13, 1)).y - 20, 0.5f);
    EXPECT_NEAR(metal->getPositionY(), -P033::medalOffset(1), 0.5f);
    EXPECT_NEAR(metal->getScale(), 0.7f, 1e-3f);
    stepSeconds(0.6f);
    EXPECT_FALSE(mask->isVisible());
}

// One touch at a time: a held locked place is pressed in and refuses a second finger, and a box
// refuses a touch while another finger holds a place.
TEST_F(AchievementsDesk, PlacesAndBoxesTakeOneTouchAtATime) {
    store()->setInt("clear03_achievment", 1);
    P033* desk = deskStoppedAtAnEnd(true);
    ASSERT_NE(desk, nullptr);
    XKSprite* first = place(desk, 12, 1);
    XKSprite* second = place(desk, 12, 2);
    eng::Node* holder = holderOf(desk, 13, 1);
    ASSERT_NE(holder, nullptr);
    auto* top = dynamic_cast<XKSkeletonAnimation*>(holder->getChildByName("boxTop"));
    const float saved = XKBase::convertToXKBase(first)->getSavedScale();
    const Vec2 onBox = top->convertToWorldSpace(Vec2(0, 50));

    testtouch::down(centreOf(first), 1);
    EXPECT_NEAR(first->getScale(), 0.95f * saved, 1e-4f);
    testtouch::down(centreOf(second), 2);
    EXPECT_NEAR(second->getScale(), saved, 1e-4f);
    EXPECT_TRUE(desk->isTouchBusy());
    testtouch::down(onBox, 3);
    EXPECT_TRUE(desk->isTouchBusy());
    testtouch::up(onBox, 3);
    EXPECT_FALSE(store()->getBool(P033::openedKey(12, 1), false));
    // Dragged away, the place comes back out; released, nothing was tapped.
    testtouch::move(centreOf(first) + Vec2(0, 30), 1);
    EXPECT_NEAR(first->getScale(), saved, 1e-4f);
    testtouch::up(centreOf(first) + Vec2(0, 30), 1);
    testtouch::up(centreOf(second), 2);
    EXPECT_EQ(findBelow<P042>(desk->getSceneJson()), nullptr);
    EXPECT_FALSE(desk->isTouchBusy());

    // With every finger up, the box opens.
    eng::clock::advanceMs(600);
    testtouch::tap(onBox);
    EXPECT_TRUE(store()->getBool(P033::openedKey(12, 1), false));
}

// Every closed box keeps idling, now and then with its second idle, at most four at a time.
TEST_F(AchievementsDesk, ClosedBoxesKeepIdlingAndAtMostFourPlayTheSecondIdle) {
    for (int i = 0; i < 13; ++i)
        store()->setInt(std::string(achievementShortName(static_cast<AchievementEnum>(i))) + "_achievment",
                        P033::threshold(i, 1));
    P033* desk = deskOnStage();
    ASSERT_NE(desk, nullptr);
    std::vector<XKSkeletonAnimation*> boxes;
    for (int n = 1; n <= 13; ++n) {
        eng::Node* holder = holderOf(desk, n, 1);
        ASSERT_NE(holder, nullptr) << n;
        boxes.push_back(dynamic_cast<XKSkeletonAnimation*>(holder->getChildByName("boxTop")));
    }
    int most = 0;
    bool second = false;
    for (int frame = 0; frame < 20 * 60; ++frame) {
        step(1);
        int playing = 0;
        for (XKSkeletonAnimation* box : boxes) {
            const std::string name = box->getPlayingAnimationName(0);
            ASSERT_TRUE(name == "aniIdle" || name == "aniIdle2") << "frame " << frame << ": " << name;
            playing += name == "aniIdle2";
        }
        most = std::max(most, playing);
        second = second || playing > 0;
    }
    EXPECT_TRUE(second);
    EXPECT_LE(most, 4);
}

// What the child sees of a box and of open medals: the closed box in front of its place, 20 px
// below it; each open medal's plate its level's offset lower again, at 0.7 of its size.
TEST_F(AchievementsDesk, BoxesAndMedalsStandWhereTheirLevelPutsThem) {
    store()->setInt("p001_achievment", 45);
    for (int d = 1; d <= 3; ++d)
        store()->setBool(P033::openedKey(0, d), true);
    store()->setInt("p002_achievment", 10);
    P033* desk = deskStoppedAtAnEnd(false);
    ASSERT_NE(desk, nullptr);
    eng::Node* root = eng::Director::getInstance()->getRunningScene();
    const eng::Rgba8 box(0xd0, 0x30, 0x40, 0xff);
    const Vec2 closedAt = worldOf(place(desk, 2, 1)) - Vec2(0, 20);
    EXPECT_TRUE(colorNear(GLFixture::drawnPixel(root, closedAt + Vec2(22, 4)), box, 3))
        << GLFixture::drawnPixel(root, closedAt + Vec2(22, 4));
    EXPECT_FALSE(colorNear(GLFixture::drawnPixel(root, closedAt + Vec2(22, -4)), box, 3));

    const eng::Rgba8 plates[] = {{0xb0, 0x70, 0x40, 0xff}, {0xc0, 0xc0, 0xd0, 0xff}, {0xff, 0xd0, 0x40, 0xff}};
    const float offsets[] = {15, 10, 8};
    for (int d = 1; d <= 3; ++d) {
        SCOPED_TRACE(d);
        const Vec2 plate = worldOf(place(desk, 1, d)) - Vec2(0, 20 + offsets[d - 1]) + Vec2(36, 0);
        EXPECT_TRUE(colorNear(GLFixture::drawnPixel(root, plate + Vec2(0, 3)), plates[d - 1], 3))
            << GLFixture::drawnPixel(root, plate + Vec2(0, 3));
        EXPECT_FALSE(colorNear(GLFixture::drawnPixel(root, plate + Vec2(0, -3)), plates[d - 1], 3));
        // 0.7 of the plate's 120 px: 42 px either side of the middle.
        EXPECT_FALSE(colorNear(GLFixture::drawnPixel(root, plate + Vec2(9, 3)), plates[d - 1], 3));
    }
}

// A new box waits hidden until the entry has finished and takes no touch while it drops.
TEST_F(AchievementsDesk, ANewBoxWaitsHiddenAndTakesNoTouchWhileItDrops) {
    store()->setInt("p005_achievment", 12);
    store()->setBool("isNewUnlockp0051", true);
    {
        eng::RefPtr<eng::Node> made(PLoader::getLoader(kP033Achieve)->getCreateSceneSelector()(nullptr));
        auto* offStage = dynamic_cast<P033*>(made.get());
        ASSERT_NE(offStage, nullptr);
        ASSERT_EQ(offStage->getNewBoxes().size(), 1u);
        EXPECT_FALSE(offStage->getNewBoxes().front()->isVisible());
    }
    store()->setBool("isNewUnlockp0051", true);
    P033* desk = deskOnStage();
    ASSERT_NE(desk, nullptr);
    ASSERT_EQ(desk->getNewBoxes().size(), 1u);
    eng::Node* box = desk->getNewBoxes().front().get();
    auto* top = dynamic_cast<XKSkeletonAnimation*>(box->getChildByName("boxTop"));
    ASSERT_NE(top, nullptr);
    stepSeconds(0.75f);
    ASSERT_TRUE(box->isVisible());
    eng::clock::advanceMs(600);
    testtouch::tap(top->convertToWorldSpace(Vec2(0, 50)));
    EXPECT_FALSE(store()->getBool("p005_achievment1", false));
    EXPECT_FALSE(desk->getMaskLayer()->isVisible());
}

// The back wall follows the desk at 0.6 of its move; a drag never takes the desk past an end, also
// while the finger is still down; a drag that starts on a locked place moves the desk too; the
// first visit's glide takes 3.5 s; a release settles in 0.5 s.
TEST_F(AchievementsDesk, TheBackWallFollowsAtSixTenthsAndTheDeskKeepsWithinItsEnds) {
    P033* desk = deskOnStage();
    ASSERT_NE(desk, nullptr);
    eng::ParallaxNode* parallax = desk->getParallax();
    const float lo = desk->minParallaxX(), hi = desk->maxParallaxX();
    const float glideFrom = lo + 100, glideTo = lo / 2 + 400;
    stepSeconds(1.75f);
    EXPECT_NEAR(parallax->getPositionX(), (glideFrom + glideTo) / 2, 3.0f);
    stepSeconds(1.9f);
    // The parallax places its layers when it is drawn.
    eng::Node* root = eng::Director::getInstance()->getRunningScene();
    GLFixture::drawnPixel(root, Vec2(0, 0));

    eng::Node* bg = desk->getSceneJson()->getSubNode("bg");
    eng::Node* deskNode = desk->getSceneJson()->getSubNode("desk");
    const float bgBefore = worldOf(bg).x, deskBefore = worldOf(deskNode).x;
    // From a locked place of the desk's first row.
    XKSprite* locked = place(desk, 5, 1);
    const Vec2 from = centreOf(locked);
    ASSERT_GT(from.x, 200.0f);
    ASSERT_LT(from.x, 1163.0f);
    testtouch::drag(from, from + Vec2(-150, 0), 30);
    stepSeconds(0.6f);
    GLFixture::drawnPixel(root, Vec2(0, 0));
    const float moved = worldOf(deskNode).x - deskBefore;
    EXPECT_LT(moved, -100.0f);
    EXPECT_NEAR(worldOf(bg).x - bgBefore, 0.6f * moved, 1.0f);

    // Past the right end with the finger down, then released: settles at the end in 0.5 s.
    const Vec2 sky(681, 730);
    testtouch::down(sky);
    for (int i = 1; i <= 30; ++i) {
        testtouch::stepFrame();
        testtouch::move(sky + Vec2(80.0f * i, 0));
    }
    EXPECT_FLOAT_EQ(parallax->getPositionX(), hi);
    testtouch::stepFrame();
    testtouch::up(sky + Vec2(2400, 0));
    // A quick flick left from near the left end: past it while gliding, never.
    parallax->stopAllActions();
    parallax->setPositionX(lo + 150);
    testtouch::drag(sky, sky + Vec2(-100, 0), 5);
    stepSeconds(0.1f);
    EXPECT_GT(parallax->getPositionX(), lo + 1.0f) << "a release settles over 0.5 s";
    for (int frame = 0; frame < 30; ++frame) {
        step(1);
        EXPECT_GE(parallax->getPositionX(), lo - 0.01f);
    }
    EXPECT_FLOAT_EQ(parallax->getPositionX(), lo);
    // A flick of 45 px in about 80 ms still counts: twice its distance more.
    parallax->setPositionX(-900);
    testtouch::drag(sky, sky + Vec2(45, 0), 5);
    const float released = parallax->getPositionX();
    stepSeconds(0.6f);
    EXPECT_NEAR(parallax->getPositionX(), released + 90, 0.5f);
}
