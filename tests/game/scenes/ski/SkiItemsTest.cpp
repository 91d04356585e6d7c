// What the step does at the road's items and in the air: a ramp makes her jump (the board grows to
// its peak and back, steering is off while she flies), a speed pad speeds her up to 1.5 times the
// cruising speed and the extra speed fades, a flag turns green and scores. The board is put on the
// item by moving its body there, as the road would bring it.
#include "SkiFixture.h"

#include "engine/text/Label.h"

#include <box2d/box2d.h>

using eng::Vec2;
using namespace skitest;

namespace {

class SkiItems : public SkiFixture {
  protected:
    // A run at cruising speed on a road with at least one ramp and one pad ahead.
    P009* cruisingWithRampAndPad() {
        for (unsigned seed = 1; seed < 40; ++seed) {
            std::srand(seed);
            P009* ski = enterSki();
            if (!ski) return nullptr;
            if (firstItem(ski->getTrack()->rampSprites) && firstItem(ski->getTrack()->padSprites)) {
                untilRunning(ski);
                stepUntil([ski] { return ski->getForwardSpeed() >= ski->getTuning().maxVelocityY; }, 60 * 5);
                return ski;
            }
            ski->removeFromParent();
        }
        return nullptr;
    }
    static XKSprite* firstItem(const std::vector<XKSprite*>& items) {
        for (XKSprite* item : items)
            if (item->getTag() == 1 && item->getUserData()) return item;
        return nullptr;
    }
    // The board's body just above the item, so the next step brings them together.
    static b2Vec2 bodyPosition(XKSprite* item) { return static_cast<b2Body*>(item->getUserData())->GetPosition(); }
    static void putBoardAt(P009* ski, const b2Vec2& at) {
        ski->getBoardBody()->SetTransform(b2Vec2(at.x, at.y + 1.0f), 0);
    }
    static void putBoardOn(P009* ski, XKSprite* item) { putBoardAt(ski, bodyPosition(item)); }
};

} // namespace

TEST_F(SkiItems, ARampMakesHerJumpAndLandWithoutSteering) {
    P009* ski = cruisingWithRampAndPad();
    ASSERT_NE(ski, nullptr);
    XKSprite* ramp = firstItem(ski->getTrack()->rampSprites);
    putBoardOn(ski, ramp);
    forget("P009:sfx_05");
    ASSERT_LE(stepUntil([ski] { return ski->isJumping(); }, 10), 10);
    const SkiTuning& tuning = ski->getTuning();
    EXPECT_EQ(ramp->getTag(), 2);
    EXPECT_EQ(ramp->getUserData(), nullptr) << "its body is gone";
    EXPECT_GE(ski->getForwardSpeed(), tuning.minJumpVelocityY);
    EXPECT_EQ(ski->getSkier()->getAnimationName(0), "aniJump");
    EXPECT_TRUE(played("P009:sfx_05"));
    EXPECT_TRUE(played("P009:pemmy_jump"));

    // In the air a drag steers nothing and the shadow stays on the ground.
    testtouch::down(Vec2(600, 300));
    testtouch::move(Vec2(700, 300));
    step(1);
    EXPECT_FALSE(ski->isSteeringRight());
    EXPECT_FLOAT_EQ(ski->getSideSpeed(), 0);
    float peak = 0;
    forget("P009:sfx_06");
    const int landed = stepUntil(
        [&] {
            peak = std::max(peak, ski->getBoard()->getScale());
            EXPECT_NEAR(ski->getShadow()->getPositionY(),
                        ski->getBoard()->getPositionY() - (ski->getBoard()->getScale() - 1) * 100, 0.01f);
            return !ski->isJumping() && !ski->isLanding();
        },
        60 * 10);
    EXPECT_LT(landed, 60 * 10);
    EXPECT_GE(peak, 2.0f) << "the peak is never below twice the size";
    EXPECT_FLOAT_EQ(ski->getBoard()->getScale(), ski->getBoard()->getSavedScale());
    EXPECT_EQ(ski->getSkier()->getPlayingAnimationName(0), "aniJumpend");
    EXPECT_TRUE(played("P009:sfx_06"));
    testtouch::up(Vec2(700, 300));
}

TEST_F(SkiItems, ASpeedPadGivesHalfAgainTheCruiseWhichFadesBack) {
    P009* ski = cruisingWithRampAndPad();
    ASSERT_NE(ski, nullptr);
    XKSprite* pad = firstItem(ski->getTrack()->padSprites);
    const float cruise = ski->getTuning().maxVelocityY;
    putBoardOn(ski, pad);
    ASSERT_LE(stepUntil([pad] { return pad->getTag() == 2; }, 10), 10);
    EXPECT_FLOAT_EQ(ski->getForwardSpeed(), cruise * 1.5f);
    EXPECT_TRUE(played("P009:sfx_09"));
    EXPECT_EQ(ski->getSkier()->getAnimationName(0), "aniSpeedupStart");
    EXPECT_EQ(pad->getUserData(), nullptr);
    stepSeconds(1);
    const float fade = ski->getTuning().accelY * 0.3f;
    EXPECT_NEAR(ski->getForwardSpeed(), cruise * 1.5f - fade, fade * 0.05f);
    // The camera lowers the board towards its rest while she is fast.
    EXPECT_LT(ski->getCameraOffset(), 1.0f);
}

TEST_F(SkiItems, AFlagTurnsGreenScoresOnceAndSilencesTheReminder) {
    P009* ski = cruisingWithRampAndPad();
    ASSERT_NE(ski, nullptr);
    XKSprite* flag = firstItem(ski->getTrack()->flagSprites);
    ASSERT_NE(flag, nullptr);
    const b2Vec2 at = bodyPosition(flag);
    putBoardAt(ski, at);
    ASSERT_LE(stepUntil([ski] { return ski->getFlagsPassed() == 1; }, 10), 10);
    auto* skeleton = dynamic_cast<XKSkeletonAnimation*>(flag->getUserRef());
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->getAnimationName(0), "aniFlaghit");
    ASSERT_NE(skeleton->skeleton().skin(), nullptr);
    EXPECT_EQ(skeleton->skeleton().skin()->name(), "green");
    EXPECT_EQ(ski->getScoreLabel()->getString(), "1");
    EXPECT_TRUE(played("P009:sfx_08"));
    EXPECT_EQ(flag->getUserData(), nullptr);
    putBoardAt(ski, at);
    step(10);
    EXPECT_EQ(ski->getFlagsPassed(), 1) << "a passed flag counts once";
    // The praise voice comes at the latest with the third flag since the last one.
    forget("Pemmy:tone");
    for (int n = 2; n <= 4 && !played("Pemmy:tone"); ++n) {
        stepUntil([ski] { return firstItem(ski->getTrack()->flagSprites) != nullptr; }, 60 * 10);
        XKSprite* next = firstItem(ski->getTrack()->flagSprites);
        ASSERT_NE(next, nullptr) << "a flag ahead with its body";
        putBoardAt(ski, bodyPosition(next));
        ASSERT_LE(stepUntil([ski, n] { return ski->getFlagsPassed() == n; }, 10), 10);
    }
    EXPECT_TRUE(played("Pemmy:tone"));
    stepSeconds(6);
    EXPECT_FALSE(played("P009:pemmy_intro02"));
}
