// The wrong moves of the dining room: what goes back, what stays without a cheer, and the swipes
// and pours that do nothing.
#include "DiningFixture.h"

#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "game/scenes/dining_dadroom/HNpcModle.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

using eng::Vec2;

TEST_F(DiningFixture, AFoodOffThePlatesGoesBackAndAWrongOneStaysWithoutACheer) {
    ASSERT_TRUE(enterAndPlayTo(Point::FoodTray));
    XKSprite* tray = sprite("plates");
    XKSprite* first = sprite("food_p1");
    XKSprite* second = sprite("food_p2");
    XKSprite* plate = sprite("plate02");
    ASSERT_TRUE(first && second && plate);
    const Vec2 home = first->getPosition();

    drag(centre(first), Vec2(400, 640));
    step(30);
    EXPECT_EQ(room->getPlacedCount(), 0);
    EXPECT_EQ(first->getParent(), tray);
    EXPECT_LT(first->getPosition().distance(home), 1);

    // Seat 1 wishes for another food (the four wishes differ): it stays, uncheered, and counts.
    drag(centre(first), centre(plate));
    step(20);
    EXPECT_EQ(room->getPlacedCount(), 1);
    EXPECT_NE(first->getParent(), tray);
    EXPECT_NE(room->getGuest(1)->getAnimationName(0), "aniHappy01");
    auto* record = dynamic_cast<P005::CrashStatus*>(plate->getUserObject());
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->right);

    // The right food on the taken plate: the wrong one flies home, the count stays, the guest cheers.
    drag(centre(second), centre(plate));
    step(30);
    EXPECT_EQ(room->getPlacedCount(), 1);
    EXPECT_EQ(first->getParent(), tray);
    EXPECT_LT(first->getPosition().distance(home), 1);
    EXPECT_EQ(room->getGuest(1)->getAnimationName(0), "aniHappy01");
    record = dynamic_cast<P005::CrashStatus*>(plate->getUserObject());
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->right);
    EXPECT_EQ(record->trayIndex, 2);
}

TEST_F(DiningFixture, ShortWrongWayAndOffTheLineSwipesCutNothing) {
    ASSERT_TRUE(enterAndPlayTo(Point::CakeTray));
    const int type = room->getCakeType();
    XKSprite* tray = sprite("plates");
    XKSprite* whole = sprite(("cake" + std::to_string(type)).c_str());
    ASSERT_NE(whole, nullptr);
    const Vec2 a = tray->convertToWorldSpace(room->getLineStart());
    const Vec2 b = tray->convertToWorldSpace(room->getLineEnd());
    const auto nothingCut = [&](const char* what) {
        EXPECT_EQ(room->getCutIndex(), 0) << what << ", dish " << type;
        EXPECT_TRUE(whole->isVisible()) << what << ", dish " << type;
        EXPECT_FALSE(sprite("food20")->isVisible()) << what << ", dish " << type;
    };
    drag(a, a + (b - a).normalized() * 45);
    nothingCut("45 px");
    drag(b, a);
    nothingCut("backwards");
    if (type == 3) {
        drag(a + Vec2(45, 0), b + Vec2(45, 0));
        nothingCut("45 px beside the line");
    }
    drag(a, b);
    EXPECT_EQ(room->getCutIndex(), 1) << "dish " << type;
}

TEST_F(DiningFixture, PouringStopsWhenTheBottleDriftsAndNeedsTwentyNewFrames) {
    ASSERT_TRUE(enterAndPlayTo(Point::BottleReady));
    XKSprite* bottle = sprite("bottle");
    const Vec2 to = holdBottleOver(node("touch_1"));
    ASSERT_TRUE(until([&]() { return bottle->getRotation() == -60; }, 30));
    EXPECT_EQ(room->getPourGlass(), 0);

    // 41 px sideways from the pouring place: the pour stops and the bottle stands under the finger.
    testtouch::move(to + Vec2(41, 0));
    testtouch::stepFrame();
    EXPECT_EQ(room->getPourGlass(), -1);
    EXPECT_EQ(bottle->getRotation(), 0);
    EXPECT_TRUE(room->isBottleIdle());
    EXPECT_NE(room->getGlass(0)->getTag(), 999);

    // The next move counts anew: the pour starts on the twentieth frame over the glass.
    testtouch::move(to + Vec2(40, 0));
    int frames = 0;
    while (bottle->getRotation() != -60 && frames < 40) {
        testtouch::stepFrame();
        ++frames;
    }
    EXPECT_EQ(frames, 20);
    EXPECT_TRUE(until([&]() { return room->getGlass(0)->getTag() == 999; }, 600));
    // A full glass is never poured again.
    testtouch::move(to + Vec2(39, 0));
    testtouch::stepFrame(30);
    EXPECT_EQ(bottle->getRotation(), 0);
    EXPECT_EQ(room->getPourGlass(), -1);
    testtouch::up(to + Vec2(39, 0));
    testtouch::stepFrame();

    // Lifting the finger while pouring stops the pour and starts the bottle's hint again.
    const Vec2 over = holdBottleOver(node("touch_2"));
    ASSERT_TRUE(until([&]() { return bottle->getRotation() == -60; }, 30));
    testtouch::up(over);
    testtouch::stepFrame();
    EXPECT_EQ(room->getPourGlass(), -1);
    EXPECT_EQ(bottle->getRotation(), 0);
    EXPECT_GT(bottle->getNumberOfRunningActions(), 0u);
    EXPECT_NE(room->getGlass(1)->getTag(), 999);
}

TEST_F(DiningFixture, APieceOnATakenPlateSwapsWithoutACheerOrACount) {
    ASSERT_TRUE(enterAndPlayTo(Point::CakeTray));
    ASSERT_TRUE(cutTheDish());
    XKSprite* first = room->cakePiece(1);
    XKSprite* second = room->cakePiece(2);
    XKSprite* plate = sprite("plate01");
    XKSprite* tray = sprite("plates");
    const Vec2 home = first->getSavedPosition();
    drag(centre(first), centre(plate));
    step(20);
    ASSERT_EQ(room->getPlacedCount(), 1);
    stepSeconds(1); // the guest's cheer is over
    drag(centre(second), centre(plate));
    step(30);
    EXPECT_EQ(room->getPlacedCount(), 1);
    EXPECT_NE(room->getGuest(0)->getAnimationName(0), "aniHappy01");
    EXPECT_EQ(room->getGuest(0)->getUserTag(), 2);
    EXPECT_EQ(first->getParent(), tray);
    EXPECT_LT(first->getPosition().distance(home), 1);
    auto* record = dynamic_cast<P005::CrashStatus*>(plate->getUserObject());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->trayIndex, 2);
}
