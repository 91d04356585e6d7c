// The fireplace played through touches on the virtual clock: logs dragged onto their places (a wrong
// place sends a log back), the match struck along the strip, a burning match dropped outside the
// fireplace (no fire) and then carried in, the way back to the hall with the record; a seeded break
// that brings a new match; the back key that leaves once and silences the match.
#include "HallPlays.h"

#include "engine/particles/ParticleSystem.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/widgets/XKButton.h"
#include "game/scenes/lobby_hall/P002.h"
#include "game/scenes/lobby_hall/P0021.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    eng::RefPtr<XKSprite> matchBox(fire->getSceneJson()->getSubSprite("matchBox"));
    const Vec2 lastFinger = strike(fire, 1.2f);
    EXPECT_EQ(fire->getUseMatch(), P0021::kMatchBurningInHand);
    EXPECT_TRUE(played("P002:sfx_03"));
    // The lit stroke ended the touch: the finger moving on carries nothing, and lifting it changes nothing.
    eng::Node* struck = fire->getSceneJson()->getChildByName("struckMatch");
    ASSERT_NE(struck, nullptr);
    const float struckX = struck->getPositionX();
    moveFinger(lastFinger, lastFinger + Vec2(-100, 0), 4);
    EXPECT_EQ(struck->getPositionX(), struckX);
    testtouch::up(lastFinger + Vec2(-100, 0));
    step(1);
    EXPECT_EQ(fire->getUseMatch(), P0021::kMatchBurningInHand);
    stepSeconds(3.6f);
    // The match box has faded away and the room is sharp again.
    EXPECT_TRUE(!matchBox->isVisible() || !matchBox->getParent());
    EXPECT_EQ(fire->getBlurSprite()->getOpacity(), 0);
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
        P0021* fire = enterFireplaceAtTheMatch(0.1f, 30, 60);
        ASSERT_NE(fire, nullptr);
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
            P0021::Tuning lit = fire->getTuning();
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
    ASSERT_TRUE(sounding("P002:sfx_03"));
    fire->onBackClick();
    fire->onBackClick();
    EXPECT_TRUE(fire->hasLeft());
    EXPECT_FALSE(sounding("P002:sfx_03"));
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
    // Carried into the band along the top of the window (160 px), it stays where it was.
    const Vec2 lying = centreOf(burning);
    testtouch::down(lying);
    stepSeconds(0.2f);
    const Vec2 kept = burning->getPosition();
    testtouch::move(Vec2(lying.x, GLFixture::kHeight - 100));
    step(1);
    EXPECT_EQ(burning->getPosition(), kept);
    testtouch::up(Vec2(lying.x, GLFixture::kHeight - 100));
    step(1);
    clearStage();
}

TEST_F(Fireplace, HintsShowALogsWayThenTheHeldLogsPlaceAndTheWayAgainAfterTheDrop) {
    P0021* fire = enterFireplace();
    ASSERT_NE(fire, nullptr);
    stepSeconds(1.1f);
    EXPECT_NEAR(fire->getSceneJson()->getSubLayer("boardBox")->getPositionY(), 5.0f, 0.5f);
    XKSprite* hand = fire->getHand();
    ASSERT_NE(hand, nullptr);
    // 3 s without a touch: the hand goes from a log on the board to that log's place.
    stepSeconds(1.7f);
    EXPECT_FALSE(hand->isVisible());
    stepSeconds(0.4f);
    EXPECT_TRUE(hand->isVisible());
    stepSeconds(1.2f);
    int atPlace = 0;
    for (eng::Node* p : fire->getSceneJson()->getSubLayer("hint")->getChildren())
        atPlace += hall::nodePointInWorld(hand).distance(hall::nodePointInWorld(p)) < 1.0f;
    EXPECT_EQ(atPlace, 1);

    // A log held 2 s: a faint copy of it blinks on its own place; dropped, the way hint is back.
    XKSprite* log = fire->getLogs()[0].get();
    const Vec2 at = centreOf(log);
    testtouch::down(at);
    stepSeconds(2.1f);
    XKSprite* ghost = nullptr;
    for (eng::Node* child : fire->getSceneJson()->getChildren())
        if (child->getLocalZOrder() == P0021::kZGhost && child->getName() == log->getName())
            ghost = dynamic_cast<XKSprite*>(child);
    ASSERT_NE(ghost, nullptr);
    EXPECT_LT(hall::nodePointInWorld(ghost).distance(hall::nodePointInWorld(place(fire, 1))), 1.0f);
    stepSeconds(0.3f);
    EXPECT_TRUE(ghost->isVisible());
    EXPECT_GT(ghost->getOpacity(), 0);
    testtouch::up(at);
    step(1);
    EXPECT_EQ(ghost->getParent(), nullptr);
    EXPECT_EQ(fire->getTipStep(), P0021::kTipsLog);
    clearStage();
}

TEST_F(Fireplace, AStrokeThatTookTooLongStartsOverAndTheNextOneDecides) {
    P0021* fire = enterFireplaceAtTheMatch(0.1f, 0.2f, 0.8f);
    ASSERT_NE(fire, nullptr);
    // Held 1.2 s on the strip, then rubbed: older than MaxMakeFireTime, the stroke is thrown away.
    const Vec2 finger = strike(fire, 1.2f);
    EXPECT_EQ(fire->getUseMatch(), P0021::kMatchInHand);
    ASSERT_NE(fire->getNewMatch(), nullptr);
    EXPECT_LT(fire->getRubTime(), 0.2f);
    // The head taken off the strip forgets the stroke and stops the smoke.
    XKSprite* copy = fire->getNewMatch();
    auto* smoke = dynamic_cast<eng::ParticleSystem*>(copy->getChildByName("smokeAndFire"));
    ASSERT_NE(smoke, nullptr);
    stepSeconds(0.3f);
    moveFinger(finger, finger + Vec2(0, -150), 4);
    step(1);
    EXPECT_EQ(fire->getRubTime(), 0.0f);
    EXPECT_FALSE(smoke->isActive());
    moveFinger(finger + Vec2(0, -150), finger, 4);
    // It starts again from there: rubbed on past MinMakeFireTime, it lights.
    stepSeconds(0.3f);
    moveFinger(finger, finger - Vec2(60, 0), 6);
    EXPECT_EQ(fire->getUseMatch(), P0021::kMatchBurningInHand);
    testtouch::up(finger - Vec2(60, 0));
    step(2);
    clearStage();
}

TEST_F(Fireplace, TheMatchHintsShowTheStrokeThenTheWayToTheFireplaceAndALetGoMatchLiesOut) {
    P0021* fire = enterFireplaceAtTheMatch(0.5f, 1.0f, 4.0f);
    ASSERT_NE(fire, nullptr);
    XKSprite* hand = fire->getHand();
    // Taken from the hand and held still off the box: 1 s later the hand shows the stroke.
    XKSprite* match = fire->getSceneJson()->getSubSprite("match");
    const Vec2 take = centreOf(match);
    testtouch::down(take);
    stepSeconds(0.9f);
    EXPECT_FALSE(hand->isVisible());
    stepSeconds(0.3f);
    EXPECT_TRUE(hand->isVisible());
    // Let go: the match lies where it was left, the hand with the box stays away.
    testtouch::up(take);
    step(1);
    EXPECT_EQ(fire->getUseMatch(), P0021::kMatchOut);
    XKSprite* lying = fire->getNewMatch();
    ASSERT_NE(lying, nullptr);
    EXPECT_TRUE(lying->isVisible());
    EXPECT_FALSE(match->isVisible());

    // Taken again and rubbed to and fro on the strip, too little to decide: the smoke starts again
    // at most every 0.15 s, so it builds up between the restarts, and fully while the head rests.
    const Vec2 again = centreOf(lying);
    testtouch::down(again);
    stepSeconds(0.2f);
    const Vec2 onStrip = fingerForHead(lying, centreOf(fire->getSceneJson()->getSubSprite("strip1")));
    moveFinger(again, onStrip + Vec2(0, 60), 10); // from above, so the stroke starts near the middle
    moveFinger(onStrip + Vec2(0, 60), onStrip, 4);
    auto* smoke = dynamic_cast<eng::ParticleSystem*>(lying->getChildByName("smokeAndFire"));
    ASSERT_NE(smoke, nullptr);
    int most = 0;
    for (int i = 0; i < 30; ++i) {
        testtouch::move(onStrip + Vec2(i % 2 ? 10.0f : -10.0f, 0));
        step(1);
        most = std::max(most, smoke->getParticleCount());
    }
    EXPECT_GE(most, 4);
    EXPECT_LE(most, 8);
    stepSeconds(0.6f);
    EXPECT_GT(smoke->getParticleCount(), 12);
    // Then rubbed far enough, older than MinMakeFireTime: it lights.
    moveFinger(onStrip, onStrip - Vec2(60, 0), 6);
    testtouch::up(onStrip - Vec2(60, 0));
    ASSERT_EQ(fire->getUseMatch(), P0021::kMatchBurningInHand);
    // Once the burning match is back in the hand, the hint shows the way to the fireplace.
    stepSeconds(3.6f);
    ASSERT_TRUE(waitFor([&] { return hand->isVisible(); }, 60 * 4));
    stepSeconds(1.3f);
    EXPECT_LT(hall::nodePointInWorld(hand).distance(
                  hall::nodePointInWorld(fire->getSceneJson()->getSubLayer("fireplaceBox"))),
              1.0f);
    clearStage();
}
