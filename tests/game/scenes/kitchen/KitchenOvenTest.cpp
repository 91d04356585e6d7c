// The oven stage: the moulds fly in, one press of the blinking switch, the countdown on the
// virtual clock with the glow, the heat and the browning, the baking time and the packing stage.
#include "KitchenFixture.h"

#include "engine/particles/ParticleSystemQuad.h"
#include "engine/text/Label.h"
#include "framework/widgets/XKButton.h"
#include "game/shell/Common.h"

using eng::Vec2;

class KitchenOven : public KitchenFixture {
  protected:
    void SetUp() override {
        KitchenFixture::SetUp();
        if (IsSkipped()) return;
        oven = enterStage(P003::kStageOven);
        ASSERT_NE(oven, nullptr);
    }
    P003* oven = nullptr;
};

TEST_F(KitchenOven, TheMouldsFlyInAndTheSwitchBlinksAfterTheDoorHasClosed) {
    ASSERT_NE(glow(), nullptr);
    EXPECT_EQ(glow()->getOpacity(), 0); // no glow before the oven is on
    for (eng::ParticleSystemQuad* heat : oven->getHeatParticles())
        EXPECT_FALSE(heat->isActive());
    EXPECT_EQ(oven->getHeatParticles().size(), 3u);
    // The door opens after 1 s; the first mould leaves its place at 2 s, in front of the oven.
    XKSkeletonAnimation* ovenSkeleton = layout()->getSubSkeleton("roasterSpine");
    eng::Node* first = sub("gingermold01");
    const Vec2 mouldFrom = first->getPosition();
    stepSeconds(0.9f);
    EXPECT_NE(ovenSkeleton->getAnimationName(0), "aniOpen");
    stepSeconds(0.2f);
    EXPECT_EQ(ovenSkeleton->getAnimationName(0), "aniOpen");
    stepSeconds(0.8f);
    EXPECT_EQ(first->getPosition(), mouldFrom);
    stepSeconds(0.2f);
    EXPECT_NE(first->getPosition(), mouldFrom);
    EXPECT_EQ(first->getLocalZOrder(), ovenSkeleton->getLocalZOrder() + 5);
    stepSeconds(2.4f);
    EXPECT_EQ(button()->getNumberOfRunningActions(), 0u);
    untilSwitchBlinks();
    const int ovenZ = sub("roasterSpine")->getLocalZOrder();
    for (const char* n : {"1", "2", "3"}) {
        eng::Node* mould = sub((std::string("gingermold0") + n).c_str());
        EXPECT_EQ(mould->getPosition(), sub((std::string("ginger_pos") + n).c_str())->getPosition()) << n;
        EXPECT_EQ(mould->getLocalZOrder(), ovenZ - 5) << n;
    }
    EXPECT_EQ(layout()->getSubSkeleton("roasterSpine")->getAnimationName(0), "aniClose");
}

TEST_F(KitchenOven, OnePressBakesForFiveSecondsAndTheBakingTimeIsTakenWhenTheGlowIsOut) {
    untilSwitchBlinks();
    // The dough stage started 40 s ago on this clock.
    P003::kitchenStartTime = XKUtils::millisecond() - 40000;
    const int64_t pressedAt = XKUtils::millisecond();
    press();
    EXPECT_TRUE(oven->isOvenRunning());
    EXPECT_FALSE(button()->isEnabled());
    press(); // a second press changes nothing
    step(1);
    // The fan turns 4 degrees a frame in the first second; the biscuits brown with the glow.
    const float fanAt = sub("roasterfan")->getRotation();
    step(1);
    EXPECT_FLOAT_EQ(sub("roasterfan")->getRotation() - fanAt, 4);
    EXPECT_TRUE(Common::sound.isPlaying("P003:sfx_08"));
    stepSeconds(0.5f);
    EXPECT_EQ(sub("gingerfin01")->getOpacity(), glow()->getOpacity());
    EXPECT_GT(glow()->getOpacity(), 20);
    for (eng::ParticleSystemQuad* heat : oven->getHeatParticles())
        EXPECT_TRUE(heat->isActive());
    int highest = 0, lowest = 9;
    while (!oven->isCountdownDone()) {
        const std::string text = shown();
        ASSERT_EQ(text.substr(0, 4), "00:0");
        highest = std::max(highest, text[4] - '0');
        lowest = std::min(lowest, text[4] - '0');
        step(1);
        ASSERT_LT(XKUtils::millisecond() - pressedAt, 6000);
    }
    EXPECT_EQ(highest, 5);
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(shown(), "00:00"); // on the frame that ends the countdown
    EXPECT_GE(XKUtils::millisecond() - pressedAt, 5000);
    EXPECT_EQ(glow()->getOpacity(), 255);
    EXPECT_EQ(sub("gingerfin01")->getOpacity(), 255); // browned
    // The first frame after the countdown: the ding, the baking hum stops; the glow fades 3 a frame
    // while the fan slows from 10 degrees a frame.
    step(1);
    EXPECT_EQ(Common::sound.conParams.count("P003:sfx_09"), 1u);
    EXPECT_FALSE(Common::sound.isPlaying("P003:sfx_08"));
    const float fanCooling = sub("roasterfan")->getRotation();
    const int glowBefore = glow()->getOpacity();
    step(1);
    EXPECT_EQ(glowBefore - glow()->getOpacity(), 3);
    EXPECT_FLOAT_EQ(sub("roasterfan")->getRotation() - fanCooling, 10);
    // The glow fades at 3 a frame; when it is out the time is taken and the oven opens.
    ASSERT_TRUE(stepUntil([this] { return !oven->isOvenRunning(); }, 120));
    EXPECT_EQ(glow()->getOpacity(), 0);
    EXPECT_FLOAT_EQ(P003::kitchenElapsedSeconds, (XKUtils::millisecond() - P003::kitchenStartTime) / 1000.0f);
    EXPECT_GT(P003::kitchenElapsedSeconds, 46);
    for (eng::ParticleSystemQuad* heat : oven->getHeatParticles())
        EXPECT_TRUE(heat->isActive());
    stepSeconds(2.9f);
    EXPECT_EQ(kitchen(), oven);
    ASSERT_TRUE(untilStage(P003::kStagePacking, 120));
}

TEST_F(KitchenOven, APauseInTheBackgroundShortensTheCountdown) {
    untilSwitchBlinks();
    press();
    stepSeconds(1);
    EXPECT_EQ(shown(), "00:04");
    eng::clock::advanceUs(int64_t(30) * 1000000); // the app was away for 30 s
    step(1);
    EXPECT_EQ(shown(), "00:00");
    EXPECT_TRUE(oven->isCountdownDone());
    ASSERT_TRUE(stepUntil([this] { return !oven->isOvenRunning(); }, 120));
}
