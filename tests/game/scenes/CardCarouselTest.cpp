// The card wheel on the real engine, headless: where the cards stand, which card is at the front,
// the turn animation and its events, prices and buying with hearts. Touches go through the real
// dispatcher; each card gets a touch area around its origin since the test has no card layout.
#include "game/scenes/map_cards_title/CardLayer.h"
#include "game/scenes/map_cards_title/CardSprite.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/io/SettingsStore.h"
#include "framework/core/XKTouchEvent.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "support/AppFixture.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Builds a wheel of eight cards inside a running scene and steps the engine by hand, so a turn
// moves on only when a test asks for frames. The fixture resets the stored purchases and hearts,
// fills the wheel, then counts start and stop events through two listeners. Tests act by
// scrollCard or by touches at points from cardAt, let runTurn play the motion out, and read the
// angle, the front tag and the counters. A step is a quarter of pi: offset -pi has card 5 in
// front, -2 pi has card 1.
constexpr float kPi = 3.1415927f;

class CardCarouselTest : public AppFixture {
  protected:
    // The Card01Buy to Card08Buy flags must be cleared before the cards are made, because a card
    // takes its unlocked state from the store. Without this, a purchase in one test would leave
    // card 3 unlocked in the next.
    void SetUp() override {
        AppFixture::SetUp();
        for (int i = 1; i <= 8; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "Card%02dBuy", i);
            eng::SettingsStore::getInstance()->setBool(key, false);
        }
        GameManager::getInstance()->setHeartNum(0);
        wheel = CardLayer::create();
        ASSERT_NE(wheel, nullptr);
        wheel->setEllipseRadius(340, 125);
        wheel->setPosition(680, 400);
        for (int i = 1; i <= 8; ++i) {
            CardSprite* card = CardSprite::create(i);
            ASSERT_NE(card, nullptr);
            card->setCustomizeTouchRect(eng::Rect(-40, -40, 80, 80));
            wheel->addCard(card);
        }
        scene()->addChild(wheel);
        auto* d = eng::Director::getInstance()->getEventDispatcher();
        startListener = d->addCustomEventListener("cardStartEvent", [this](eng::EventCustom*) { ++starts; });
        stopListener = d->addCustomEventListener("cardStopEvent", [this](eng::EventCustom*) { ++stops; });
    }
    void TearDown() override {
        // The listeners capture this fixture and sit in the Director's dispatcher, so they are
        // removed before the base teardown.
        auto* d = eng::Director::getInstance()->getEventDispatcher();
        d->removeEventListener(startListener);
        d->removeEventListener(stopListener);
        GameManager::destroy();
        AppFixture::TearDown();
    }
    // World point of the card with this tag.
    eng::Vec2 cardAt(int tag) { return wheel->convertToWorldSpace(wheel->getChildByTag(tag)->getPosition()); }
    // Answers -1 when there is no front card, a value outside the tags 1 to 8.
    int frontTag() {
        CardSprite* c = wheel->getCurrentCard();
        return c ? c->getTag() : -1;
    }
    // Runs until the turn ends; answers the seconds it took.
    float runTurn() {
        // This first step is unconditional: right after a tap isTurning() is still false, and the
        // loop would end at once.
        step(); // a release reaches the card a frame after the finger lifts
        int frames = 1;
        // The cap of 600 frames, ten seconds, keeps a turn that never ends from hanging the test.
        while (wheel->isTurning() && frames < 600) {
            step();
            ++frames;
        }
        return frames / 60.0f;
    }

    CardLayer* wheel = nullptr;
    eng::EventListenerCustom* startListener = nullptr;
    eng::EventListenerCustom* stopListener = nullptr;
    int starts = 0, stops = 0;
};

TEST_F(CardCarouselTest, NewWheelShowsCardFiveInFrontAndScrollBringsCardOne) {
    EXPECT_EQ(frontTag(), 5);
    eng::Node* front = wheel->getChildByTag(5);
    // Positions are relative to the wheel's centre, so the front card stands at the bottom of the
    // ellipse, its vertical radius of 125 below.
    EXPECT_NEAR(front->getPosition().x, 0, 0.01);
    EXPECT_NEAR(front->getPosition().y, -125, 0.01);
    EXPECT_FLOAT_EQ(front->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(wheel->getChildByTag(1)->getScale(), 0.6f);
    for (int t = 1; t <= 8; ++t)
        if (t != 5) {
            EXPECT_LT(wheel->getChildByTag(t)->getLocalZOrder(), front->getLocalZOrder()) << t;
        }

    // Step -8 is an absolute target, not a distance: -8 times pi/4 is -2 pi, four steps from the
    // starting -pi.
    wheel->scrollCard(-8);
    EXPECT_EQ(starts, 1);
    const float took = runTurn();
    EXPECT_NEAR(took, 1.8f, 2.0f / 60);
    EXPECT_FLOAT_EQ(wheel->getAngleOffset(), static_cast<float>(-2 * 3.14159265358979323846));
    EXPECT_EQ(frontTag(), 1);
    EXPECT_EQ(stops, 1);
}

TEST_F(CardCarouselTest, ZeroTurnStillEndsOnTheNextFrame) {
    wheel->scrollCard(-4); // -pi: where it already is
    EXPECT_TRUE(wheel->isTurning());
    step();
    // The turn's length follows its distance, so an empty turn ends in one frame, yet it still
    // sends the stop event.
    EXPECT_FALSE(wheel->isTurning());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(frontTag(), 5);
}

TEST_F(CardCarouselTest, TapOnFrontCardSnapsAndTurnsNothing) {
    testtouch::tap(cardAt(5));
    // One frame delivers the release to the card, the second ends the turn of no length.
    step(2);
    EXPECT_FALSE(wheel->isTurning());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(frontTag(), 5);
    EXPECT_FLOAT_EQ(wheel->getAngleOffset(), -kPi);
}

TEST_F(CardCarouselTest, TapOnOppositeCardTurnsFourStepsBack) {
    step();
    testtouch::tap(cardAt(1));
    const float took = runTurn();
    EXPECT_NEAR(took, 1.8f, 3.0f / 60);
    EXPECT_EQ(frontTag(), 1);
    // Card 1 is also in front at offset 0, equally far from -pi, so this pins the direction of the
    // tie: backward.
    EXPECT_NEAR(wheel->getAngleOffset(), -2 * kPi, 1e-4);
}

// The turn eases out, and the cards move and grow on every frame of it: halfway round, the leaving
// and the coming card stand alike, both grown most of the way.
TEST_F(CardCarouselTest, TapOnNeighbourTurnsOneStep) {
    step();
    Common::sound.conParams.erase("Common:movecard");
    const float from = wheel->getAngleOffset(), to = from + 2 * kPi / 8;
    const eng::Vec2 start4 = wheel->getChildByTag(4)->getPosition();
    testtouch::tap(cardAt(4));
    EXPECT_EQ(Common::sound.conParams.count("Common:movecard"), 1u);
    step();
    ASSERT_TRUE(wheel->isTurning());
    // A third of the way in time is halfway round: sin(pi / 6) = 0.5.
    const float took = std::fabs(to - from) / 1.7453293f;
    stepSeconds(took / 3 - 1.0f / 60);
    EXPECT_NEAR(wheel->getAngleOffset(), (from + to) / 2, 0.02f);
    EXPECT_NE(wheel->getChildByTag(4)->getPosition(), start4);
    const float halfway = 1.0f + 0.4f * (-1.0f + std::cos(kPi / 8)) / 0.29289321881345254f;
    EXPECT_NEAR(wheel->getChildByTag(4)->getScale(), halfway, 0.03f);
    EXPECT_NEAR(wheel->getChildByTag(5)->getScale(), halfway, 0.03f);
    runTurn();
    EXPECT_EQ(frontTag(), 4);
}

// A finger on the wheel stops its turn where it is; a tap then snaps it to the nearest step at once.
// At step 2 the front card is 7, and a tap on it turns nothing.
TEST_F(CardCarouselTest, ATouchStopsATurnAndATapSnapsToTheNearestStep) {
    wheel->scrollCard(2);
    runTurn();
    ASSERT_EQ(frontTag(), 7);
    testtouch::tap(cardAt(7));
    step(2);
    EXPECT_FALSE(wheel->isTurning());
    EXPECT_EQ(frontTag(), 7);

    wheel->scrollCard(-2);
    stepSeconds(0.5f);
    ASSERT_TRUE(wheel->isTurning());
    const eng::Vec2 p = cardAt(frontTag());
    testtouch::down(p);
    const float held = wheel->getAngleOffset();
    step(10);
    EXPECT_FLOAT_EQ(wheel->getAngleOffset(), held);
    testtouch::up(p);
    step();
    const float s = std::round(held * 8 / (2 * kPi));
    EXPECT_FLOAT_EQ(wheel->getAngleOffset(), static_cast<float>(2.0 * 3.14159265358979323846 * s / 8));
}

TEST_F(CardCarouselTest, SlowDragTurnsWheelAndSnapsBack) {
    const eng::Vec2 p = cardAt(5);
    testtouch::down(p);
    for (int i = 1; i <= 40; ++i)
        testtouch::move(p + eng::Vec2(2.0f * i, 0));
    // Checked while the finger is still down: forty moves make one drag and send a single start
    // event.
    EXPECT_EQ(starts, 1);
    EXPECT_GT(wheel->getAngleOffset(), -kPi); // moving right turns the wheel forward
    testtouch::up(p + eng::Vec2(80, 0));
    runTurn();
    EXPECT_EQ(stops, 1);
    const float a = wheel->getAngleOffset();
    // Turns the angle into steps; a whole number means the wheel rests with a card exactly in
    // front, whichever card that is.
    const float steps = a * 8 / (2 * kPi);
    EXPECT_NEAR(steps, std::round(steps), 1e-4);
}

// A drag as fast as a fling but longer than 300 ms is no fling: the wheel only settles on the
// nearest step, slowly, at 50 degrees a second, and silently.
TEST_F(CardCarouselTest, ALongDragSettlesSlowlyOnTheNearestStep) {
    const eng::Vec2 p = cardAt(5);
    testtouch::down(p);
    for (int i = 1; i <= 24; ++i) {
        testtouch::stepFrame();
        testtouch::move(p + eng::Vec2(20.0f * i, 0));
    }
    Common::sound.conParams.erase("Common:movecard");
    const float released = wheel->getAngleOffset();
    testtouch::up(p + eng::Vec2(480, 0));
    const float took = runTurn();
    const float settled = wheel->getAngleOffset();
    EXPECT_LE(std::fabs(settled - released), kPi / 8 + 1e-4f);
    EXPECT_NEAR(took, std::fabs(settled - released) / 0.87266463f, 3.0f / 60);
    EXPECT_EQ(Common::sound.conParams.count("Common:movecard"), 0u);
}

// A fling turns the nearest step plus distance / milliseconds steps, at most 5.
TEST_F(CardCarouselTest, FlingTurnsBySpeed) {
    struct Case {
        float distance;
        int front;
    };
    const Case cases[] = {{150, 4}, {600, 6}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        starts = stops = 0;
        const eng::Vec2 p = cardAt(5);
        testtouch::down(p);
        for (int i = 1; i <= 6; ++i) {
            testtouch::stepFrame();
            testtouch::move(p + eng::Vec2(c.distance * i / 6, 0));
        }
        Common::sound.conParams.erase("Common:movecard");
        testtouch::up(p + eng::Vec2(c.distance, 0));
        runTurn();
        EXPECT_EQ(Common::sound.conParams.count("Common:movecard"), 1u) << c.distance;
        EXPECT_EQ(frontTag(), c.front) << c.distance;
        EXPECT_EQ(stops, 1) << c.distance;
    }
}

TEST_F(CardCarouselTest, PricesAndBuying) {
    for (int i = 1; i <= 8; ++i) {
        auto* card = static_cast<CardSprite*>(wheel->getChildByTag(i));
        EXPECT_EQ(card->getPrice(), 5 * i);
        EXPECT_FALSE(card->isUnlocked());
    }
    auto* card3 = static_cast<CardSprite*>(wheel->getChildByTag(3));
    GameManager* gm = GameManager::getInstance();
    // Card 3 costs 5 * 3 = 15, so 14 is one short: the refusal must leave the hearts, the card and
    // the stored flag as they were.
    gm->setHeartNum(14);
    EXPECT_FALSE(card3->unlockCard());
    EXPECT_EQ(gm->getHeartNum(), 14);
    EXPECT_FALSE(card3->isUnlocked());
    EXPECT_FALSE(eng::SettingsStore::getInstance()->getBool("Card03Buy", false));

    // Compared as a difference, so the test does not depend on the count it starts from.
    const int collected = gm->getAchievement(kAchieveCollect);
    // Exactly the price is enough and leaves zero.
    gm->setHeartNum(15);
    EXPECT_TRUE(card3->unlockCard());
    EXPECT_EQ(gm->getHeartNum(), 0);
    EXPECT_TRUE(card3->isUnlocked());
    EXPECT_TRUE(eng::SettingsStore::getInstance()->getBool("Card03Buy", false));
    EXPECT_EQ(gm->getAchievement(kAchieveCollect), collected + 1);
    EXPECT_TRUE(CardSprite::create(3)->isUnlocked()); // read back from the store
}

TEST_F(CardCarouselTest, BadCardNumbersGiveNull) {
    EXPECT_EQ(CardSprite::create(0), nullptr);
    EXPECT_EQ(CardSprite::create(9), nullptr);
    wheel->addCard(nullptr); // ignored
    EXPECT_EQ(frontTag(), 5);
}

} // namespace
