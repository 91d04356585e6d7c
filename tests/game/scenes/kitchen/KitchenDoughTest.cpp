// The dough stage through real touches: the mixer head's gestures, the three ingredients dragged
// into the bowl, the switch held while the bar fills, and the three moulds filled by tilting the
// bowl, to the hand-over to the oven.
#include "KitchenFixture.h"

#include "engine/scene/ProgressTimer.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/TipArrowSprite.h"

using eng::Vec2;
using kitchentest::centreOf;

class KitchenDough : public KitchenFixture {
  protected:
    void SetUp() override {
        KitchenFixture::SetUp();
        if (IsSkipped()) return;
        dough = enterStage(P003::kStageDough);
        ASSERT_NE(dough, nullptr);
    }

    P003* dough = nullptr;
};

TEST_F(KitchenDough, TheHeadLiftsOnlyUpAndLeftAndLowersOnlyAfterTheMixerHasArrived) {
    EXPECT_TRUE(dough->isArrowShown());
    dragHead(Vec2(0, 20)); // straight up: nothing
    stepSeconds(0.6f);
    EXPECT_EQ(sub("headLayer")->getTag(), P003::kHeadStart);
    EXPECT_FALSE(dough->isArrowShown()); // the first move step stops the arrow
    dragHead(Vec2(10, -10));             // lowering before lifting: nothing
    EXPECT_EQ(sub("headLayer")->getTag(), P003::kHeadStart);
    liftHead();
    EXPECT_EQ(sub("headLayer")->getTag(), P003::kHeadLifted);
    EXPECT_FLOAT_EQ(sub("headLayer")->getRotation(), -40);
    EXPECT_EQ(sub("plate")->getPosition(), sub("moldpos_plate")->getPosition());
    dragHead(Vec2(10, -10)); // the head takes no touch until the mixer is in the middle
    stepSeconds(0.6f);
    EXPECT_EQ(sub("headLayer")->getTag(), P003::kHeadLifted);
}

TEST_F(KitchenDough, IngredientsDroppedIntoTheBowlPourAndTheMixerMovesToTheMiddle) {
    liftHead();
    // One released away from the bowl goes back to its place.
    const Vec2 rest = sub("egg")->getPosition();
    dragSteps(centre("egg"), centre("egg") + Vec2(-60, 80), 6);
    stepSeconds(0.4f);
    EXPECT_EQ(sub("egg")->getPosition(), rest);
    EXPECT_EQ(dough->getPouredCount(), 0);

    pour("honeybattl");
    EXPECT_EQ(sub("honeybattl")->getParent(), sub("blenderLayer"));
    EXPECT_FALSE(sub("honeybattl")->isVisible()); // the honey skeleton showed the pour
    pour("egg");
    pour("flourbag");
    EXPECT_EQ(dough->getPouredCount(), 3);
    ASSERT_TRUE(stepUntil([this] { return dough->getMixBar() != nullptr; }, 200));
    EXPECT_EQ(sub("blenderLayer")->getPosition(), sub("blenderLayerPos")->getPosition());
    EXPECT_EQ(sub("plate")->getPosition(), static_cast<XKSprite*>(sub("plate"))->getSavedPosition());
    EXPECT_TRUE(dough->isArrowShown()); // the arrow hints at the head again
}

TEST_F(KitchenDough, HoldingTheSwitchFillsTheBarAndReleasingEarlyDrainsIt) {
    readyToMix();
    ASSERT_GT(layout()->getSubButton("switch")->getNumberOfRunningActions(), 0u); // blinking
    // Held: the bar slides in, then fills by 0.5 a frame; let go at 66.5 it drains.
    testtouch::down(centre("switch"));
    step(6);
    EXPECT_TRUE(dough->isMixerRunning());
    ASSERT_TRUE(stepUntil([this] { return dough->getMixPercentage() >= 30; }, 200));
    EXPECT_FLOAT_EQ(dough->getMixBar()->getPercentage(), dough->getMixPercentage());
    ASSERT_TRUE(stepUntil([this] { return dough->getMixPercentage() >= 66.5f; }, 200));
    EXPECT_FLOAT_EQ(dough->getMixPercentage(), 66.5f);
    testtouch::up(centre("switch"));
    step(1);
    EXPECT_TRUE(dough->isReleasedEarly());
    const float shakenX = sub("blenderLayer")->getPositionX();
    step(10);
    EXPECT_NEAR(dough->getMixPercentage(), 66.5f - 11 * 0.3f, 1e-3);
    EXPECT_FLOAT_EQ(sub("blenderLayer")->getPositionX(), shakenX); // no wobble while draining
    // Pressed again it fills on from the drained value.
    testtouch::down(centre("switch"));
    step(1);
    EXPECT_FALSE(dough->isReleasedEarly());
    EXPECT_GT(dough->getMixPercentage(), 60);
    ASSERT_TRUE(stepUntil([this] { return dough->getMixPercentage() >= 67; }, 200));
    testtouch::up(centre("switch"));
    step(1);
    EXPECT_FLOAT_EQ(dough->getMixPercentage(), 0);
    EXPECT_FALSE(dough->isMixerRunning());
    ASSERT_TRUE(stepUntil([this] { return dough->getDoughStep() == P003::kStepMoulding; }, 120));
    EXPECT_EQ(sub("blenderLayer")->getParent(), nullptr);
    EXPECT_EQ(sub("plate")->getParent(), nullptr);
    EXPECT_NE(dough->getMouldPot(), nullptr);
}

TEST_F(KitchenDough, ReleasedAtExactlySixtySevenTheMixingSucceeds) {
    readyToMix();
    holdSwitchUntil([this] { return dough->getMixPercentage() >= 67; });
    EXPECT_FLOAT_EQ(dough->getMixPercentage(), 0);
    EXPECT_FALSE(dough->isReleasedEarly());
}

TEST_F(KitchenDough, HeldToTheFullBarTheSwitchLetsGoByItselfAndTheBowlIsPictured) {
    readyToMix();
    // The mixing bowl at a point of its front, clear of the label.
    const Vec2 bowlPoint = worldOfPoint("bowlFront", Vec2(12, 12));
    EXPECT_TRUE(
        colorNear(GLFixture::readPixel(int(bowlPoint.x), int(bowlPoint.y)), eng::Rgba8(0xa0, 0xa8, 0xb8, 0xff), 3))
        << GLFixture::readPixel(int(bowlPoint.x), int(bowlPoint.y));
    testtouch::down(centre("switch"));
    ASSERT_TRUE(stepUntil([this] { return dough->getMixPercentage() >= 100; }, 400));
    step(2); // the touch ends by itself on the next frame: success
    EXPECT_FLOAT_EQ(dough->getMixPercentage(), 0);
    testtouch::up(centre("switch"));
    ASSERT_TRUE(stepUntil([this] { return dough->getDoughStep() == P003::kStepMoulding; }, 120));
}

TEST_F(KitchenDough, ThreeMouldsFilledByTiltingTheBowlLeadToTheOven) {
    readyToMix();
    holdSwitchUntil([this] { return dough->getMixPercentage() >= 100; });
    ASSERT_TRUE(stepUntil([this] { return dough->getDoughStep() == P003::kStepMoulding; }, 120));
    XKBase* bowl = dynamic_cast<XKBase*>(sub("bowlLayer"));

    // Mould 1: a first pour let go early keeps its value; the fill goes on at time scale 1.
    ASSERT_TRUE(untilBowlReady());
    EXPECT_EQ(dough->getMouldCount(), 1);
    pourMould(20);
    EXPECT_FALSE(dough->isPouring());
    const float kept = dough->getMouldBar()->getPercentage();
    ASSERT_TRUE(stepUntil([bowl] { return bowl->isEnabled(); }, 60)); // back after the 0.5 s turn
    EXPECT_FLOAT_EQ(dough->getMouldBar()->getPercentage(), kept);
    pourMould(kept + 0.5f, [this] { EXPECT_FLOAT_EQ(dough->getMouldPot()->getTimeScale(), 1); }); // continued
    ASSERT_TRUE(stepUntil([bowl] { return bowl->isEnabled(); }, 60));
    pourMould(66.8f);
    EXPECT_FLOAT_EQ(dough->getMouldPot()->getTimeScale(), 0); // paused on release
    EXPECT_EQ(dough->getMouldCount(), 1);                     // 66.8 is not full
    ASSERT_TRUE(stepUntil([bowl] { return bowl->isEnabled(); }, 60));
    pourMould(67);
    EXPECT_FLOAT_EQ(dough->getMouldBar()->getPercentage(), 0);
    // The full mould's bowl stays closed after its turn back, until the next mould has come.
    stepSeconds(0.7f);
    EXPECT_FLOAT_EQ(sub("bowlLayer")->getRotation(), 0);
    EXPECT_FALSE(bowl->isEnabled());
    ASSERT_TRUE(untilBowlReady());
    EXPECT_EQ(dough->getMouldCount(), 2);

    // Mould 2, held to 100: the touch ends by itself and the mould counts as full.
    const Vec2 at = centreOf(sub("bowlPic"));
    testtouch::down(at);
    step(1);
    testtouch::move(at + Vec2(3, 0));
    step(31);
    EXPECT_FLOAT_EQ(dough->getMouldPot()->getTimeScale(), 0.7f); // a fresh fill starts slower
    ASSERT_TRUE(stepUntil([this] { return dough->getMouldBar()->getPercentage() == 0; }, 700));
    testtouch::up(at);
    ASSERT_TRUE(untilBowlReady());
    EXPECT_EQ(dough->getMouldCount(), 3);

    // Mould 3: the filled mould pictured, then the bowl goes and the oven stage follows.
    pourMould(60);
    const Vec2 dough3 = dough->getMouldPot()->convertToWorldSpace(Vec2(0, 45));
    const eng::Rgba8 filled = GLFixture::readPixel(int(dough3.x), int(dough3.y));
    EXPECT_TRUE(colorNear(filled, eng::Rgba8(0xc0, 0x80, 0x40, 0xff), 6)) << filled;
    ASSERT_TRUE(stepUntil([bowl] { return bowl->isEnabled(); }, 60));
    pourMould(67);
    step(1);
    EXPECT_FALSE(bowl->isEnabled());
    stepSeconds(1.4f);
    EXPECT_EQ(kitchen(), dough);
    ASSERT_TRUE(untilStage(P003::kStageOven, 120));
}
