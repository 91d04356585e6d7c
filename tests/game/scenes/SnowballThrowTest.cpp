// The child's snowball: swipes that throw and releases that do not, the aim and its clamps, the arc
// with its top and landing, the splat and the way back by gift type, and the random utility.
#include "game/scenes/attic_snow_ski/PalyerBall.h"
#include "game/scenes/attic_snow_ski/RandomInt.h"

#include "engine/actions/Actions.h"
#include "engine/base/RefCounted.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TouchHelpers.h"

#include <cmath>
#include <memory>
#include <set>

using eng::Vec2;

namespace {

// The layout's ball is saved at (600, 200): parked 200 lower, it rises to rest at y 87.
const Vec2 kRest(600, 87);
const Vec2 kPark(600, 0);

class SnowballThrowTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        m_layout = XKLayerJson::create("game/json/test/snowball_throw.json");
        ASSERT_TRUE(m_layout);
        m_layout->setPosition(Vec2(0, 0));
        scene()->addChild(m_layout.get());
        m_ball = std::make_unique<PalyerBall>();
        ASSERT_TRUE(m_ball->init(m_layout.get()));
        ASSERT_TRUE(m_ball->createSnowBallBody());
        m_ball->setCallFun([this] { ++m_ends; });
        // The scene's frame: the flight step first.
        scene()->schedule([this](float dt) { m_ball->updateBall(dt); }, 0.0f, "ball");
        ASSERT_FLOAT_EQ(ball()->getPositionY(), kPark.y);
        m_ball->resetBallStatus();
        stepSeconds(0.6f); // up to the rest spot; the zero-length flight there ends at once
        ASSERT_EQ(m_ends, 1);
    }
    void TearDown() override {
        if (scene()) scene()->unschedule("ball");
        m_ball.reset();
        if (m_layout) m_layout->removeFromParent();
        m_layout.reset();
        AppFixture::TearDown();
    }

    XKSprite* ball() const { return m_ball->getBall(); }
    // A swipe between two layout points (the ball's parent space), given to the screen.
    void swipe(const Vec2& from, const Vec2& to) {
        testtouch::drag(m_layout->convertToWorldSpace(from), m_layout->convertToWorldSpace(to), 6);
    }
    // Frames until the ball stops flying (a bounded number).
    int flyOut() {
        int frames = 0;
        while (m_ball->getIsUpdateBall() && frames < 200) {
            step();
            ++frames;
        }
        return frames;
    }

    eng::RefPtr<XKLayerJson> m_layout;
    std::unique_ptr<PalyerBall> m_ball;
    int m_ends = 0;
};

TEST_F(SnowballThrowTest, RisesToItsRestSpotAndTakesTouches) {
    EXPECT_TRUE(ball()->isVisible());
    EXPECT_FLOAT_EQ(ball()->getPositionX(), kRest.x);
    EXPECT_FLOAT_EQ(ball()->getPositionY(), kRest.y);
    EXPECT_EQ(ball()->getLocalZOrder(), 9999);
    EXPECT_FLOAT_EQ(ball()->getUserTag(), 100);
    ASSERT_NE(m_ball->getSplat(), nullptr);
    EXPECT_EQ(m_ball->getSplat()->getParent(), ball()->getParent());
    EXPECT_EQ(m_ball->getSplat()->getOpacity(), 0);
    EXPECT_TRUE(m_ball->getIsBallStop());
}

TEST_F(SnowballThrowTest, ThrowEndsTheSwipeHint) {
    XKSprite* finger = XKSprite::create("test/scenes/eraser_8.png");
    ASSERT_NE(finger, nullptr);
    m_layout->addChild(finger, 1000000);
    m_layout->addSubNode("m_fingerArrow", finger);
    finger->runAction(
        eng::RepeatForever::create(eng::Sequence::create({eng::FadeIn::create(0.2f), eng::FadeOut::create(0.2f)})));
    swipe(kRest, kRest + Vec2(0, 200));
    EXPECT_FALSE(finger->isVisible());
    EXPECT_FALSE(finger->isEnabled());
    EXPECT_EQ(finger->getNumberOfRunningActions(), 0u);
}

TEST_F(SnowballThrowTest, ReleaseBelowTenPointsUpIsNoThrow) {
    swipe(kRest, kRest + Vec2(0, 9));
    EXPECT_FALSE(m_ball->getIsUpdateBall());
    EXPECT_TRUE(m_ball->getIsBallStop());
    // Still touchable: 10 points up throws.
    swipe(kRest, kRest + Vec2(0, 10));
    EXPECT_TRUE(m_ball->getIsUpdateBall());
    EXPECT_FALSE(m_ball->getIsBallStop());
    EXPECT_FLOAT_EQ(m_ball->getSpeedY(), 2300.0f);
    EXPECT_NEAR(m_ball->getFlightTime(), 2.0 * 2300.0 / 5120.0, 1e-4);
}

TEST_F(SnowballThrowTest, AimFollowsTheSwipeAndIsClamped) {
    struct Case {
        Vec2 to;
        float aimX;
    };
    // Straight up keeps the ball's x; a flat swipe far left or right meets y 480 beyond the clamps.
    const Case cases[] = {{kRest + Vec2(0, 200), kRest.x},
                          {kRest + Vec2(-300, 30), -100},
                          {kRest + Vec2(500, 30), 1000},
                          {kRest + Vec2(100, 393), kRest.x + 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.to.x << "," << c.to.y);
        swipe(kRest, c.to);
        ASSERT_TRUE(m_ball->getIsUpdateBall());
        const float t = m_ball->getFlightTime();
        EXPECT_NEAR(m_ball->getSpeedX() * t, c.aimX - kRest.x, 0.05f);
        // Back to rest for the next row (the scene's reset after a hit).
        m_ball->setIsFirst();
        m_ball->createGift();
        stepSeconds(0.6f);
    }
}

TEST_F(SnowballThrowTest, ReleaseLevelWithTheBallStillGivesAFiniteThrow) {
    // Begun 10 points below the ball's centre, released level with it.
    swipe(kRest - Vec2(0, 10), Vec2(kRest.x + 100, kRest.y));
    ASSERT_TRUE(m_ball->getIsUpdateBall());
    EXPECT_TRUE(std::isfinite(m_ball->getSpeedX()));
    // Lifted 20 points: the line to (700, 107) crosses y 480 far right, clamped to 1000.
    EXPECT_NEAR(m_ball->getSpeedX() * m_ball->getFlightTime(), 1000 - kRest.x, 0.05f);
    flyOut();
    EXPECT_TRUE(std::isfinite(ball()->getPositionX()));
}

TEST_F(SnowballThrowTest, ReleaseInTheTouchsOwnMillisecondThrowsAtTheBaseSpeed) {
    XKTouchEvent e;
    e.x = kRest.x;
    e.y = kRest.y;
    ASSERT_TRUE(m_ball->onBallTouchAbe(ball(), &e));
    e.y = kRest.y + 200;
    m_ball->onBallTouchEnded(ball(), &e); // no frame in between: the same virtual millisecond
    ASSERT_TRUE(m_ball->getIsUpdateBall());
    // Counted as 1 ms: 200 points in 1 ms add 0.0033 px/s to the base speed.
    EXPECT_NEAR(m_ball->getSpeedY(), 2300.0f, 0.01f);
    EXPECT_TRUE(std::isfinite(m_ball->getFlightTime()));
}

TEST_F(SnowballThrowTest, FirstLandingSplatsButDoesNotBringTheBallBack) {
    swipe(kRest, kRest + Vec2(0, 200));
    bool passedTop = false;
    float lowestAfterTop = 1e9f, scale = ball()->getScaleX();
    for (int i = 0; i < 200 && m_ball->getIsUpdateBall(); ++i) {
        step();
        passedTop = passedTop || m_ball->getBallPassHigest();
        if (m_ball->getBallPassHigest()) lowestAfterTop = std::min(lowestAfterTop, ball()->getPositionY());
        EXPECT_LE(ball()->getScaleX(), scale);
        scale = ball()->getScaleX();
    }
    EXPECT_TRUE(passedTop);
    EXPECT_GE(lowestAfterTop, 480.0f); // the last frame above the line; the landing frame stops it
    EXPECT_FALSE(m_ball->getIsUpdateBall());
    EXPECT_FALSE(ball()->isVisible());
    EXPECT_GE(ball()->getScaleX(), 0.2f);
    EXPECT_EQ(m_ends, 1); // only the fresh ball's zero-length flight ended through the callback
    stepSeconds(1.0f);
    EXPECT_FALSE(ball()->isVisible()); // the practice flow brings it back, not the landing
    EXPECT_FALSE(m_ball->getIsFirst());
}

TEST_F(SnowballThrowTest, LaterLandingBringsTheBallBackTouchable) {
    m_ball->setIsFirst();
    swipe(kRest, kRest + Vec2(0, 200));
    eng::Node* tail = ball()->getChildByTag(PalyerBall::kTailTag);
    ASSERT_NE(tail, nullptr);
    EXPECT_FLOAT_EQ(tail->getScaleX(), 2.0f);
    flyOut();
    // Splat (0.09 s), then 0.5 s up to the rest spot.
    stepSeconds(0.2f);
    EXPECT_TRUE(ball()->isVisible());
    EXPECT_LT(ball()->getPositionY(), kRest.y);
    EXPECT_GT(ball()->getPositionY(), kPark.y);
    stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(ball()->getPositionX(), kRest.x);
    EXPECT_FLOAT_EQ(ball()->getPositionY(), kRest.y);
    EXPECT_TRUE(m_ball->getIsBallStop());
    EXPECT_FLOAT_EQ(ball()->getScaleX(), 0.4f);
    EXPECT_EQ(ball()->getChildByTag(PalyerBall::kTailTag), nullptr);
    EXPECT_GE(m_ends, 2); // the returned ball's zero-length flight reports its end
    // Touchable again.
    swipe(kRest, kRest + Vec2(0, 200));
    EXPECT_TRUE(m_ball->getIsUpdateBall());
}

TEST_F(SnowballThrowTest, BigBallComesBackDoubleAndThePlainResetHalvesIt) {
    m_ball->setIsFirst();
    m_ball->setGitfType(kGitfBigBall);
    m_ball->createGift();
    EXPECT_EQ(m_ball->getGitfType(), kGitfPlain);
    EXPECT_FLOAT_EQ(ball()->getSavedScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(ball()->getPositionY(), 200 - 400);
    stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(ball()->getPositionY(), kRest.y);
    EXPECT_FLOAT_EQ(ball()->getScaleX(), 0.8f);

    swipe(kRest, kRest + Vec2(0, 200));
    flyOut();
    stepSeconds(0.7f);
    EXPECT_FLOAT_EQ(ball()->getSavedScaleX(), 0.4f);
    EXPECT_FLOAT_EQ(ball()->getScaleX(), 0.4f);
    EXPECT_FLOAT_EQ(ball()->getPositionY(), kRest.y);
}

TEST_F(SnowballThrowTest, GunBoxAndEndOfMatchKeepTheBallAway) {
    m_ball->setIsFirst();
    for (GitfType type : {kGitfWaterGun, kGitfBox}) {
        m_ball->setGitfType(type);
        m_ball->createGift();
        stepSeconds(0.7f);
        EXPECT_FALSE(ball()->isVisible()) << type;
        EXPECT_EQ(m_ball->getGitfType(), kGitfPlain);
        m_ball->resetBallStatus(); // the scene brings it back itself
        stepSeconds(0.6f);
        EXPECT_TRUE(ball()->isVisible());
    }
    m_ball->setStopBallUp(true);
    swipe(kRest, kRest + Vec2(0, 200));
    flyOut();
    stepSeconds(1.0f);
    EXPECT_FALSE(ball()->isVisible());
    EXPECT_TRUE(m_ball->getIsBallStop());
}

TEST(RandomIntTest, StaysInRangeBothEndsIncluded) {
    EXPECT_EQ(PemmyUnits::RandomInt::getRandomNum(0), 0);
    EXPECT_EQ(PemmyUnits::RandomInt::getRandomNum(-3), 0);
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        const int v = PemmyUnits::RandomInt::getRandomNum(3);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 4u);
}

} // namespace
