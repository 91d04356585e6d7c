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
    eng::Node* area = node("touch_1");
    const Vec2 from = bottle->getParent()->convertToWorldSpace(bottle->getPosition());
    const Vec2 to = from + (centre(area) - centre(node("top")));
    testtouch::down(from);
    testtouch::stepFrame(kSettleFrames);
    for (int i = 1; i <= 10; ++i) {
        testtouch::move(from + (to - from) * (i / 10.0f));
        testtouch::stepFrame();
    }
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
    testtouch::up(to + Vec2(40, 0));
    testtouch::stepFrame();
}
