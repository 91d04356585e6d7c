// The wrong moves of the dining room: what goes back, what stays without a cheer, and the swipes
// and pours that do nothing.
#include "DiningFixture.h"

#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "game/scenes/dining_dadroom/HNpcModle.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using eng::Vec2;

TEST_F(DiningFixture, AFoodOffThePlatesGoesBackAndAWrongOneStaysWithoutACheer) {
    ASSERT_TRUE(enterAndPlayTo(Point::FoodTray));
    XKSprite* tray = sprite("plates");
    XKSprite* first = sprite("food_p1");
    XKSprite* second = sprite("food_p2");
    XKSprite* plate = sprite("plate02");
    ASSERT_TRUE(first && second && plate);
    const Vec2 home = first->getPosition();

    // One food moves at a time: while the first flies back from a miss, a touch on another food
    // takes nothing.
    const Vec2 secondHome = second->getPosition();
    drag(centre(first), Vec2(400, 640));
    drag(centre(second), centre(plate), 10, 1);
    step(30);
    EXPECT_EQ(room->getPlacedCount(), 0);
    EXPECT_EQ(second->getPosition(), secondHome);
    EXPECT_LT(first->getPosition().distance(home), 1);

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

// For each dish, on its first and its second line: a swipe shorter than 50 px, one against the
// line's direction, for the round cake one upwards, and for the ham one more than 40 px beside the
// line cut nothing.
TEST_F(DiningFixture, ShortWrongWayAndOffTheLineSwipesCutNothing) {
    ASSERT_TRUE(forEachDish([&](int type) {
        XKSprite* tray = sprite("plates");
        XKSprite* whole = sprite(("cake" + std::to_string(type)).c_str());
        ASSERT_NE(whole, nullptr);
        for (int line = 0; line < 2; ++line) {
            const Vec2 a = tray->convertToWorldSpace(room->getLineStart());
            const Vec2 b = tray->convertToWorldSpace(room->getLineEnd());
            std::vector<Vec2> positions;
            for (int k = 1; k <= P005::kSeats; ++k)
                positions.push_back(room->cakePiece(k)->getPosition());
            const bool wholeShown = whole->isVisible();
            const auto nothingCut = [&](const char* what) {
                EXPECT_EQ(room->getCutIndex(), line) << what << ", dish " << type << ", line " << line;
                EXPECT_EQ(whole->isVisible(), wholeShown) << what << ", dish " << type << ", line " << line;
                for (int k = 1; k <= P005::kSeats; ++k)
                    EXPECT_EQ(room->cakePiece(k)->getPosition(), positions[k - 1])
                        << what << ", dish " << type << ", line " << line << ", piece " << k;
            };
            drag(a, a + (b - a).normalized() * 45);
            nothingCut("45 px");
            drag(b, a);
            nothingCut("backwards");
            if (type == 1) {
                // Across the same width but upwards: a diagonal must be cut downwards.
                drag(Vec2(a.x, b.y), Vec2(b.x, a.y));
                nothingCut("upwards");
            }
            if (type == 3) {
                drag(a + Vec2(45, 0), b + Vec2(45, 0));
                nothingCut("45 px beside the line");
            }
            drag(a, b);
            EXPECT_EQ(room->getCutIndex(), line + 1 == (type == 3 ? 3 : 2) ? 0 : line + 1) << "dish " << type;
        }
    }));
}

TEST_F(DiningFixture, PouringStopsWhenTheBottleDriftsAndNeedsTwentyNewFrames) {
    ASSERT_TRUE(enterAndPlayTo(Point::BottleReady));
    XKSprite* bottle = sprite("bottle");
    const Vec2 to = holdBottleOver(node("touch_1"));
    // Lifted from its place on the tray, the bottle is smaller, 0.8 of its size at the least (the
    // pouring place becomes its place).
    EXPECT_LT(bottle->getScale(), 0.99f);
    EXPECT_GE(bottle->getScale(), 0.8f);
    ASSERT_TRUE(until([&]() { return bottle->getRotation() == -60; }, 30));
    EXPECT_EQ(room->getPourGlass(), 0);

    // 41 px sideways from the pouring place: the pour stops and the bottle stands under the finger.
    testtouch::move(to + Vec2(41, 0));
    testtouch::stepFrame();
    EXPECT_EQ(room->getPourGlass(), -1);
    EXPECT_EQ(bottle->getRotation(), 0);
    EXPECT_TRUE(room->isBottleIdle());
    EXPECT_NE(room->getGlass(0)->getTag(), 999);
    EXPECT_LT(roomtest::worldOf(bottle).distance(to + Vec2(41, 0)), 1);

    // The next move counts anew: the pour starts on the twentieth frame over the glass.
    testtouch::move(to + Vec2(40, 0));
    int frames = 0;
    while (bottle->getRotation() != -60 && frames < 40) {
        testtouch::stepFrame();
        ++frames;
    }
    EXPECT_EQ(frames, 20);
    EXPECT_TRUE(until([&]() { return room->getGlass(0)->getTag() == 999; }, 600));
    // A full glass is never poured again, also when the bottle comes back over it.
    testtouch::move(to + Vec2(39, 0));
    testtouch::stepFrame(30);
    EXPECT_EQ(bottle->getRotation(), 0);
    EXPECT_EQ(room->getPourGlass(), -1);
    testtouch::move(to + Vec2(39, -250));
    testtouch::stepFrame(5);
    testtouch::move(to + Vec2(39, 0));
    testtouch::stepFrame(30);
    EXPECT_EQ(bottle->getRotation(), 0);
    EXPECT_EQ(room->getPourGlass(), -1);
    testtouch::up(to + Vec2(39, 0));
    testtouch::stepFrame();

    // Lifting the finger while pouring stops the pour and starts the bottle's hint again; the glass
    // fills no further.
    const Vec2 over = holdBottleOver(node("touch_2"));
    ASSERT_TRUE(until([&]() { return bottle->getRotation() == -60; }, 30));
    testtouch::up(over);
    testtouch::stepFrame();
    EXPECT_EQ(room->getPourGlass(), -1);
    EXPECT_EQ(bottle->getRotation(), 0);
    EXPECT_GT(bottle->getNumberOfRunningActions(), 0u);
    stepSeconds(3);
    EXPECT_NE(room->getGlass(1)->getTag(), 999);

    // 31 px down or 6 px up from the pouring place stops the pour as well.
    for (const Vec2& drift : {Vec2(0, -31), Vec2(0, 6)}) {
        const Vec2 at = holdBottleOver(node("touch_3"));
        ASSERT_TRUE(until([&]() { return bottle->getRotation() == -60; }, 30)) << drift.y;
        testtouch::move(at + drift);
        testtouch::stepFrame();
        EXPECT_EQ(room->getPourGlass(), -1) << drift.y;
        EXPECT_EQ(bottle->getRotation(), 0) << drift.y;
        testtouch::up(at + drift);
        testtouch::stepFrame();
        EXPECT_NE(room->getGlass(2)->getTag(), 999) << drift.y;
    }

    // Held near the top of the screen, the bottle is at its smallest.
    const Vec2 from = roomtest::worldOf(bottle);
    testtouch::down(from);
    testtouch::stepFrame(kSettleFrames);
    for (int i = 1; i <= 10; ++i) {
        testtouch::move(from + (Vec2(from.x, 740) - from) * (i / 10.0f));
        testtouch::stepFrame();
    }
    EXPECT_FLOAT_EQ(bottle->getScale(), 0.8f);
    testtouch::up(Vec2(from.x, 740));
    testtouch::stepFrame();
}

TEST_F(DiningFixture, APieceOnATakenPlateSwapsWithoutACheerOrACount) {
    ASSERT_TRUE(enterAndPlayTo(Point::CakeTray));
    ASSERT_TRUE(cutTheDish());
    XKSprite* first = room->cakePiece(1);
    XKSprite* second = room->cakePiece(2);
    XKSprite* plate = sprite("plate01");
    XKSprite* tray = sprite("plates");
    const Vec2 home = first->getSavedPosition();
    // Dropped between the plates, a piece flies back to its place on the tray.
    drag(centre(first), Vec2(400, 640));
    step(30);
    EXPECT_EQ(room->getPlacedCount(), 0);
    EXPECT_LT(first->getPosition().distance(home), 1);
    // On a free plate: the guest cheers and the plate counts.
    drag(centre(first), centre(plate));
    step(20);
    ASSERT_EQ(room->getPlacedCount(), 1);
    EXPECT_EQ(room->getGuest(0)->getAnimationName(0), "aniHappy01");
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

// A piece is picked up only where its picture is: a touch on a clear corner leaves it.
TEST_F(DiningFixture, APieceIsTakenOnlyByItsPicture) {
    ASSERT_TRUE(enterAndPlayTo(Point::CakeTray));
    ASSERT_TRUE(cutTheDish());
    XKSprite* piece = room->cakePiece(3);
    // A round picture, clear in its corners.
    piece->loadSpriteTexture("test/scenes/bite_disc_16.png", false, true);
    const Vec2 home = piece->getPosition();
    drag(piece->convertToWorldSpace(Vec2(1, 1)), centre(sprite("plate02")));
    step(30);
    EXPECT_EQ(room->getPlacedCount(), 0);
    EXPECT_EQ(piece->getPosition(), home);
    drag(centre(piece), centre(sprite("plate02")));
    step(30);
    EXPECT_EQ(room->getPlacedCount(), 1);
}
