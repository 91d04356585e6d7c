// The fireplace played through touches on the virtual clock: logs dragged onto their places (a wrong
// place sends a log back), the match struck along the strip, a burning match dropped outside the
// fireplace (no fire) and then carried in, the way back to the hall with the record; a seeded break
// that brings a new match; the back key that leaves once and silences the match.
#include "HallPlays.h"

#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/widgets/XKButton.h"
#include "game/scenes/lobby_hall/P002.h"
#include "game/scenes/lobby_hall/P0021.h"

#include <gtest/gtest.h>

#include <cstdlib>

using eng::Vec2;

namespace {

class Fireplace : public HallPlays {};

} // namespace

TEST_F(Fireplace, PlayedFromNoRecordToTheLitFireAndBackToTheHall) {
    const int live = hall::RecordHolder::liveRecords();
    P0021* fire = enterFireplace();
    ASSERT_NE(fire, nullptr);
    HallData* record = fire->getRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->introPending);
    EXPECT_EQ(record->hearts, 1);
    stepSeconds(1.1f);
    EXPECT_EQ(fire->getUseMatch(), P0021::kMatchInHand);
    ASSERT_EQ(fire->getLogs().size(), 4u);

    // A log dropped on another log's place wobbles and comes back to the board.
    XKSprite* first = fire->getLogs()[0].get();
    const Vec2 home = first->getPosition();
    dropLogOn(first, place(fire, 2));
    EXPECT_FALSE(first->isVisible());
    stepSeconds(1.5f);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isEnabled());
    EXPECT_EQ(first->getPosition(), home);
    EXPECT_TRUE(place(fire, 2)->isVisible());

    placeAllLogs(fire);
    EXPECT_EQ(fire->getPlacedLogs().size(), 4u);
    EXPECT_TRUE(played("P002:sfx_01"));
    for (int n = 1; n <= 4; ++n)
        EXPECT_FALSE(place(fire, n)->isVisible());
    stepSeconds(2.6f);
    ASSERT_NE(fire->getBlurSprite(), nullptr);
    EXPECT_GT(fire->getBlurSprite()->getOpacity(), 200);
    XKSprite* match = fire->getSceneJson()->getSubSprite("match");
    EXPECT_TRUE(match->isEnabled());
    EXPECT_TRUE(fire->getSceneJson()->getSubSprite("matchBox")->isVisible());

    // Held past MinMakeFireTime, then rubbed far enough: it lights, and the touch ends with it.
    const Vec2 lastFinger = strike(fire, 1.2f);
    EXPECT_EQ(fire->getUseMatch(), P0021::kMatchBurningInHand);
    EXPECT_TRUE(played("P002:sfx_03"));
    testtouch::up(lastFinger);
    stepSeconds(3.6f);
    EXPECT_TRUE(match->isVisible());
    EXPECT_TRUE(match->isEnabled());
    ASSERT_NE(match->getChildByName("smokeAndFire"), nullptr);

    // The burning match let go beside the fireplace lights nothing and lies there.
    const Vec2 take = centreOf(match);
    testtouch::down(take);
    stepSeconds(0.2f);
    XKSprite* burning = fire->getNewMatch();
    ASSERT_NE(burning, nullptr);
    EXPECT_TRUE(burning->isVisible());
    const Vec2 beside = fingerForHead(burning, Vec2(1150, 500));
    moveFinger(take, beside, 8);
    testtouch::up(beside);
    step(2);
    EXPECT_EQ(fire->getUseMatch(), P0021::kMatchBurningOut);
    EXPECT_EQ(fire->getSceneJson()->getChildByName("fire"), nullptr);

    // Taken again and carried into the fireplace: the fire starts in the frame the head enters.
    const Vec2 again = centreOf(burning);
    testtouch::down(again);
    stepSeconds(0.2f);
    const Vec2 inside =
        fingerForHead(burning, hall::nodePointInWorld(fire->getSceneJson()->getSubLayer("fireplaceBox")));
    moveFinger(again, inside, 10);
    testtouch::up(inside);
    stepSeconds(0.3f);
    EXPECT_NE(fire->getSceneJson()->getChildByName("fire"), nullptr);
    EXPECT_FALSE(fire->getBackButton()->isVisible() && fire->getBackButton()->isEnabled());
    EXPECT_FALSE(record->fireDone);
    stepSeconds(3.6f);
    EXPECT_TRUE(record->fireDone);
    EXPECT_TRUE(record->cameBack);

    P002* hall = waitForScene<P002>(kP002Hall);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->getRecord(), record);
    EXPECT_EQ(stateOf("P002:sfx_04"), ConParam::Settled);
    stepSeconds(1.0f);
    ASSERT_NE(hall->getFireSkeleton(), nullptr);
    EXPECT_NEAR(hall->getFireSkeleton()->getScaleX(), 0.5f, 0.01f);
    EXPECT_FALSE(hall->getThing(P002::kTouchFire)->isEnabled());
    EXPECT_TRUE(hall->getThing(P002::kTouchNote)->getChildByName("correct01")->isVisible());
    clearStage();
    EXPECT_EQ(hall::RecordHolder::liveRecords(), live);
}

TEST_F(Fireplace, ABrokenMatchIsReplacedByANewOneFromTheHand) {
    // Past MinRiveMatchTime and short of MinMakeFireTime a stroke is a coin toss: seeds are tried
    // until one breaks the match, and what follows is read back.
    bool broke = false;
    for (unsigned seed = 1; seed <= 8 && !broke; ++seed) {
        P0021* fire = enterFireplace();
        ASSERT_NE(fire, nullptr);
        P0021::Tuning tuning = fire->getTuning();
        tuning.minRiveMatchTime = 0.1f;
        tuning.minMakeFireTime = 30;
        tuning.maxMakeFireTime = 60;
        fire->setTuning(tuning);
        stepSeconds(1.1f);
        placeAllLogs(fire);
        stepSeconds(2.6f);
        std::srand(seed);
        const Vec2 finger = strike(fire, 0.3f);
        if (fire->getUseMatch() == P0021::kMatchInHand && !fire->getNewMatch()) {
            broke = true;
            auto* broken = dynamic_cast<XKSprite*>(fire->getSceneJson()->getChildByName("brokenMatch"));
            ASSERT_NE(broken, nullptr);
            EXPECT_EQ(broken->getSpriteFileName(), "game/p002_hall/p002_hall_02/matchbreak.png");
            XKSprite* match = fire->getSceneJson()->getSubSprite("match");
            EXPECT_FALSE(match->isEnabled());
            testtouch::up(finger);
            stepSeconds(0.5f);
            EXPECT_EQ(fire->getSceneJson()->getChildByName("brokenMatch"), nullptr);
            stepSeconds(0.6f);
            EXPECT_TRUE(match->isVisible());
            EXPECT_TRUE(match->isEnabled());
            // The new match can be struck again.
            P0021::Tuning lit = tuning;
            lit.minMakeFireTime = 0.2f;
            lit.minRiveMatchTime = 0.2f; // no coin toss: past 0.2 s it lights
            fire->setTuning(lit);
            const Vec2 second = strike(fire, 0.4f);
            EXPECT_EQ(fire->getUseMatch(), P0021::kMatchBurningInHand);
            testtouch::up(second);
        } else {
            testtouch::up(finger);
        }
        step(2);
        clearStage();
    }
    EXPECT_TRUE(broke);
}

TEST_F(Fireplace, BackLeavesOnceWithTheRecordUnchangedAndSilencesTheMatch) {
    HallData* record = new HallData();
    record->introPending = false;
    P0021* fire = enterFireplace(record);
    ASSERT_NE(fire, nullptr);
    stepSeconds(1.1f);
    placeAllLogs(fire);
    stepSeconds(2.6f);
    const Vec2 finger = strike(fire, 1.2f);
    testtouch::up(finger);
    ASSERT_EQ(fire->getUseMatch(), P0021::kMatchBurningInHand);
    fire->onBackClick();
    fire->onBackClick();
    EXPECT_TRUE(fire->hasLeft());
    EXPECT_EQ(stateOf("P002:sfx_03"), ConParam::Settled);
    P002* hall = waitForScene<P002>(kP002Hall);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->getRecord(), record);
    EXPECT_FALSE(record->fireDone);
    EXPECT_FALSE(record->cameBack);
    // The catch-fire sound's end no longer starts the burning match in the hall.
    stepSeconds(1.5f);
    EXPECT_NE(stateOf("P002:sfx_22"), ConParam::Timed);
    EXPECT_FALSE(played("P002:sfx_22"));
    clearStage();
}

TEST_F(Fireplace, TakenThingsFinishTheirShortMoveUnderTheFingerAndTheStruckMatchDropsEvenly) {
    P0021* fire = enterFireplace();
    ASSERT_NE(fire, nullptr);
    stepSeconds(1.1f);
    // A log taken and moved at once still finishes its 0.1 s move to where it was taken.
    XKSprite* log = fire->getLogs()[0].get();
    const Vec2 taken = centreOf(log);
    takeAndMoveOnAtOnce(log, taken, Vec2(0, 150),
                        [&] { return log->getParent()->convertToNodeSpace(taken) + Vec2(-40, 30); });

    placeAllLogs(fire);
    stepSeconds(2.6f);
    const Vec2 finger = strike(fire, 1.2f);
    testtouch::up(finger);
    ASSERT_EQ(fire->getUseMatch(), P0021::kMatchBurningInHand);
    // The struck match drops off the bottom at an even pace once its 2 s are over.
    eng::Node* struck = fire->getSceneJson()->getChildByName("struckMatch");
    ASSERT_NE(struck, nullptr);
    const float rest = struck->getPositionY();
    ASSERT_TRUE(waitFor([&] { return struck->getPositionY() < rest; }, 150));
    std::vector<float> steps;
    for (int i = 0; i < 10; ++i) {
        const float before = struck->getPositionY();
        step(1);
        steps.push_back(before - struck->getPositionY());
    }
    for (float s : steps)
        EXPECT_NEAR(s, steps[4], steps[4] * 0.05f);

    // The burning match taken from the hand and moved at once also finishes its short move.
    stepSeconds(3.6f);
    XKSprite* match = fire->getSceneJson()->getSubSprite("match");
    XKSprite* burning = fire->getNewMatch();
    ASSERT_NE(burning, nullptr);
    const Vec2 take = centreOf(match);
    takeAndMoveOnAtOnce(burning, take, Vec2(-150, 0),
                        [&] { return fire->getSceneJson()->convertToNodeSpace(take + Vec2(-35, 35)); });
    clearStage();
}
