// The hint arrow: each kind's cycle on the virtual clock (moves, turns, pulses, fades, lengths),
// start delays, forever hints, stopping, the rest state and bad input.
#include "game/scene_base/TipArrowSprite.h"

#include "SceneBaseFixture.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <cmath>

using eng::Vec2;

namespace {

const char* const kArrow = "game/p000_general/arrowSmall.png";

class HintArrow : public SceneBaseFixture {
  protected:
    void SetUp() override {
        SceneBaseFixture::SetUp();
        if (!hasGL()) GTEST_SKIP() << "no GL";
    }
    TipArrowSprite* makeArrow(float rotation = 0, const Vec2& at = Vec2(500, 400), float scale = 1) {
        TipArrowSprite* arrow = TipArrowSprite::create(kArrow, at, rotation, scale);
        if (arrow) scene()->addChild(arrow);
        return arrow;
    }
    static bool near(const Vec2& a, const Vec2& b, float eps = 0.05f) {
        return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
    }
};

TEST_F(HintArrow, CreatedInvisibleAtItsRestState) {
    TipArrowSprite* arrow = makeArrow(30, Vec2(100, 200), 1.5f);
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_EQ(arrow->getOpacity(), 0);
    EXPECT_EQ(arrow->getSavedPosition(), Vec2(100, 200));
    EXPECT_FLOAT_EQ(arrow->getSavedRotation(), 30);
    EXPECT_FLOAT_EQ(arrow->getSavedScale(), 1.5f);
    EXPECT_FALSE(arrow->isPlayTipAni());

    eng::LogCapture log;
    EXPECT_EQ(TipArrowSprite::create("game/p000_general/none.png", Vec2(), 0, 1), nullptr);
    EXPECT_EQ(TipArrowSprite::create(nullptr), nullptr);
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(HintArrow, TapMovesTenPointsAlongThePictureThreeTimesThenRestsHidden) {
    TipArrowSprite* arrow = makeArrow(0);
    ASSERT_NE(arrow, nullptr);
    arrow->playTipAni(ZPAniTypeArrow(0), false, 0, 0);
    EXPECT_TRUE(arrow->isPlayTipAni());
    step(1);
    EXPECT_TRUE(arrow->isVisible());
    stepSeconds(0.15f);
    EXPECT_EQ(arrow->getOpacity(), 255);
    float minX = arrow->getPositionX(), maxX = minX, minY = arrow->getPositionY(), maxY = minY;
    for (int i = 0; i < 81; ++i) { // 1 + 9 + 81 frames: the 90 of 1.5 s and the one that starts it
        step(1);
        minX = std::min(minX, arrow->getPositionX());
        maxX = std::max(maxX, arrow->getPositionX());
        minY = std::min(minY, arrow->getPositionY());
        maxY = std::max(maxY, arrow->getPositionY());
    }
    EXPECT_NEAR(minX, 490, 0.05f);
    EXPECT_NEAR(maxX, 500, 0.05f);
    EXPECT_NEAR(minY, 400, 0.05f);
    EXPECT_NEAR(maxY, 400, 0.05f);
    EXPECT_FALSE(arrow->isPlayTipAni()) << "1.5 s in all";
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_EQ(arrow->getOpacity(), 0);
    EXPECT_TRUE(near(arrow->getPosition(), Vec2(500, 400)));
}

TEST_F(HintArrow, OneShotLengthsAndTheDirectionOfEachKind) {
    // The far end of a move or turn is sampled one frame before the jump back, so it falls short of
    // the full amount by one frame's share (`travel` seconds of travel).
    const struct {
        int kind;
        float rotation;
        bool mirrored;
        float seconds;  // one cycle
        Vec2 farthest;  // position offset at the far end of a move
        float turnedBy; // rotation at the far end of a turn
        float travel;
        float opaqueAt; // seconds into the first cycle: faded in and not yet out
    } cases[] = {
        {0, 0, false, 1.5f, Vec2(-10, 0), 0, 0.2f, 0.5f},
        {2, 90, false, 4.5f, Vec2(0, 50), 0, 1, 0.8f}, // rotated 90 degrees clockwise: slides upwards
        {2, 0, false, 4.5f, Vec2(-50, 0), 0, 1, 0.8f},
        {3, 20, false, 4.5f, Vec2(), 45, 1, 0.8f},
        {3, 20, true, 4.5f, Vec2(), -45, 1, 0.8f},
        {4, 0, false, 10.5f, Vec2(), 270, 3, 2.7f},
        {4, 0, true, 10.5f, Vec2(), -270, 3, 2.7f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " rotation " + std::to_string(c.rotation) +
                     (c.mirrored ? " mirrored" : ""));
        TipArrowSprite* arrow = makeArrow(c.rotation);
        ASSERT_NE(arrow, nullptr);
        arrow->setFlippedX(c.mirrored);
        arrow->playTipAni(ZPAniTypeArrow(c.kind), false, 0, 0);
        const int frames = static_cast<int>(std::lround(c.seconds * 60));
        Vec2 farthest;
        float turned = 0;
        int opacityThen = -1;
        for (int i = 0; i < frames - 1; ++i) {
            step(1);
            if (i + 1 == static_cast<int>(std::lround(c.opaqueAt * 60))) opacityThen = arrow->getOpacity();
            const Vec2 off = arrow->getPosition() - Vec2(500, 400);
            if (off.length() > farthest.length()) farthest = off;
            const float r = arrow->getRotation() - c.rotation;
            if (std::fabs(r) > std::fabs(turned)) turned = r;
            // Every cycle starts from the rest rotation: the turn never goes beyond one cycle's angle.
        }
        EXPECT_EQ(opacityThen, 255);
        EXPECT_TRUE(arrow->isPlayTipAni()) << "still running one frame before the end";
        step(2);
        EXPECT_FALSE(arrow->isPlayTipAni());
        const float oneFrame = 1.0f / (60 * c.travel) + 1e-3f;
        if (c.kind == 0 || c.kind == 2) {
            EXPECT_NEAR(farthest.x, c.farthest.x, std::fabs(c.farthest.x) * oneFrame + 0.05f);
            EXPECT_NEAR(farthest.y, c.farthest.y, std::fabs(c.farthest.y) * oneFrame + 0.05f);
        }
        if (c.kind >= 3) {
            EXPECT_NEAR(turned, c.turnedBy, std::fabs(c.turnedBy) * oneFrame);
        }
        EXPECT_NEAR(arrow->getRotation(), c.rotation, 1e-3f);
        EXPECT_TRUE(near(arrow->getPosition(), Vec2(500, 400)));
        EXPECT_FALSE(arrow->isVisible());
        arrow->removeFromParent();
    }
}

TEST_F(HintArrow, PulseScalesFromTheRestScaleAtRotationZeroAndRunsTheEndCall) {
    TipArrowSprite* arrow = makeArrow(35, Vec2(500, 400), 2);
    ASSERT_NE(arrow, nullptr);
    int ends = 0;
    arrow->playTipAni(ZPAniTypeArrow(1), false, 1, 0, eng::CallFunction::create([&] { ++ends; }));
    EXPECT_FLOAT_EQ(arrow->getRotation(), 0) << "at once, before the delay";
    stepSeconds(1);
    float maxScale = 0;
    for (int i = 0; i < 92; ++i) {
        step(1);
        maxScale = std::max(maxScale, arrow->getScaleX());
    }
    EXPECT_NEAR(maxScale, 2.2f, 1e-3f);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(arrow->getScaleX(), 2);
    EXPECT_FLOAT_EQ(arrow->getRotation(), 0) << "until the next restore";
    arrow->stopTipAni();
    EXPECT_FLOAT_EQ(arrow->getRotation(), 35);
}

TEST_F(HintArrow, RepeatedHintsWaitTheirDelayAndPauseBetweenCycles) {
    TipArrowSprite* arrow = makeArrow(0);
    ASSERT_NE(arrow, nullptr);
    arrow->playTipAniRapeat(ZPAniTypeArrow(0), 2);
    bool shown = false, tagged = false;
    for (int i = 0; i < 119; ++i) {
        step(1);
        shown = shown || arrow->isVisible();
        tagged = tagged || arrow->isPlayTipAni();
    }
    EXPECT_FALSE(shown) << "nothing shows during the 2 s delay";
    // Cycles of 1.5 s with 3 s between them: visible in [2, 3.5), [6.5, 8), [11, 12.5) s.
    std::vector<int> starts;
    bool was = false;
    for (int i = 119; i < 60 * 13; ++i) {
        step(1);
        tagged = tagged || arrow->isPlayTipAni();
        if (arrow->isVisible() && !was) starts.push_back(i + 1);
        was = arrow->isVisible();
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_NEAR(starts[0], 120, 2);
    EXPECT_NEAR(starts[1], 390, 2);
    EXPECT_NEAR(starts[2], 660, 2);
    EXPECT_FALSE(tagged) << "a forever hint runs an untagged repeat";

    // No pause between cycles: the next fade-in follows the fade-out at once (one cycle visible to
    // the next without a hidden frame), so count the fade-ins instead.
    arrow->playTipAniRapeatNotDelay(ZPAniTypeArrow(0), 0, nullptr);
    int fadeIns = 0;
    bool low = true;
    for (int i = 0; i < 60 * 4; ++i) {
        step(1);
        if (low && arrow->getOpacity() > 200) ++fadeIns;
        if (arrow->getOpacity() > 200) low = false;
        if (arrow->getOpacity() < 60) low = true;
    }
    EXPECT_EQ(fadeIns, 3) << "cycles start at 0, 1.5 and 3 s";
}

TEST_F(HintArrow, StoppingAndRestartingAlwaysReturnToTheRestState) {
    TipArrowSprite* arrow = makeArrow(0);
    ASSERT_NE(arrow, nullptr);

    // Stopped during the start delay: it never starts, and the held hint goes with the wait.
    arrow->playTipAni(ZPAniTypeArrow(2), false, 1, 0);
    stepSeconds(0.5f);
    arrow->stopTipAni();
    stepSeconds(3);
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_EQ(arrow->getNumberOfRunningActions(), 0u);

    // Stopped mid-slide: back at rest, hidden.
    arrow->playTipAni(ZPAniTypeArrow(2), false, 0, 0);
    stepSeconds(0.6f);
    EXPECT_NE(arrow->getPositionX(), 500);
    arrow->stopTipAni();
    EXPECT_EQ(arrow->getPosition(), Vec2(500, 400));
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_EQ(arrow->getOpacity(), 0);

    // A kind of 5 stops the running hint, restores and shows nothing.
    arrow->playTipAni(ZPAniTypeArrow(2), false, 0, 0);
    stepSeconds(0.6f);
    arrow->playTipAni(ZPAniTypeArrow(5), false, 0, 0);
    EXPECT_EQ(arrow->getPosition(), Vec2(500, 400));
    EXPECT_EQ(arrow->getNumberOfRunningActions(), 0u);
    stepSeconds(1);
    EXPECT_FALSE(arrow->isVisible());

    // A new rest position is where the next hint starts and ends.
    arrow->updatePosition(Vec2(200, 100));
    arrow->playTipAni(ZPAniTypeArrow(0), false, 0, 0);
    stepSeconds(0.25f);
    EXPECT_LT(arrow->getPositionX(), 200);
    EXPECT_GT(arrow->getPositionX(), 189);
    stepSeconds(1.4f);
    EXPECT_TRUE(near(arrow->getPosition(), Vec2(200, 100)));
    arrow->updateRotation(90);
    arrow->updateScale(3);
    EXPECT_FLOAT_EQ(arrow->getSavedRotation(), 90);
    EXPECT_FLOAT_EQ(arrow->getSavedScale(), 3);
}

TEST_F(HintArrow, FirstTimeNotWaitSkipsEveryDelayUntilCleared) {
    TipArrowSprite* arrow = makeArrow(0);
    ASSERT_NE(arrow, nullptr);
    arrow->setFirstTimeNotWait(true);
    EXPECT_TRUE(arrow->getFirstTimeNotWait());
    arrow->playTipAni(ZPAniTypeArrow(0), false, 5, 0);
    EXPECT_TRUE(arrow->isPlayTipAni());
    stepSeconds(2);
    arrow->playTipAni(ZPAniTypeArrow(0), false, 5, 0);
    EXPECT_TRUE(arrow->isPlayTipAni()) << "every hint, not only the first";
    arrow->setFirstTimeNotWait(false);
    arrow->playTipAni(ZPAniTypeArrow(0), false, 1, 0);
    EXPECT_FALSE(arrow->isPlayTipAni());
    stepSeconds(0.5f);
    EXPECT_FALSE(arrow->isVisible());
    stepSeconds(0.6f);
    EXPECT_TRUE(arrow->isPlayTipAni());
}

TEST_F(HintArrow, MadeFromASpriteItTakesItsPlaceAndEntersAtItsRest) {
    eng::Node* parent = eng::Node::create();
    scene()->addChild(parent);
    XKSprite* sprite = XKSprite::create(kArrow, true);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(321, 123);
    sprite->setRotation(45);
    sprite->setScale(0.5f);
    sprite->setName("hint");
    parent->addChild(sprite);

    TipArrowSprite* arrow = TipArrowSprite::create(sprite);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_EQ(arrow->getSpriteFileName(), kArrow);
    EXPECT_EQ(arrow->getName(), "hint");
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_EQ(arrow->getOpacity(), 0);
    EXPECT_EQ(arrow->getSavedPosition(), Vec2(321, 123));

    // Whatever it has when it enters the stage becomes the rest state.
    arrow->setPosition(10, 20);
    parent->addChild(arrow);
    EXPECT_EQ(arrow->getSavedPosition(), Vec2(10, 20));
    EXPECT_FLOAT_EQ(arrow->getSavedRotation(), 45);
    EXPECT_FLOAT_EQ(arrow->getSavedScale(), 0.5f);
}

} // namespace
