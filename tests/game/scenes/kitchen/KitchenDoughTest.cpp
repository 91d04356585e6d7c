// The dough stage through real touches: the mixer head's gestures, the three ingredients dragged
// into the bowl, the switch held while the bar fills, and the three moulds filled by tilting the
// bowl, to the hand-over to the oven.
#include "KitchenFixture.h"

#include "engine/scene/ProgressTimer.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/TipArrowSprite.h"
#include "skeleton/Attachment.h"
#include "skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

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

    // A layout node's position in the layout's own space (the arrow's parent).
    Vec2 inLayout(const char* name) const {
        eng::Node* n = sub(name);
        return layout()->convertToNodeSpace(n->getParent()->convertToWorldSpace(n->getPosition()));
    }
    // Mixed to the full bar: the moulding step has begun.
    void untilMoulding() {
        readyToMix();
        holdSwitchUntil([this] { return dough->getMixPercentage() >= 100; });
        ASSERT_TRUE(stepUntil([this] { return dough->getDoughStep() == P003::kStepMoulding; }, 120));
    }
    // The small arrow's offset from its rest place over `seconds`, sampled every frame, and whether
    // it showed at all.
    struct ArrowTrace {
        float lowest = 0, highest = 0, sideways = 0;
        bool shown = false;
    };
    ArrowTrace traceArrow(float seconds) {
        ArrowTrace trace;
        TipArrowSprite* arrow = dough->getArrow();
        for (int i = 0, n = int(seconds * 60); i < n; ++i) {
            step(1);
            if (!arrow->isVisible() || arrow->getOpacity() == 0) continue;
            trace.shown = true;
            const Vec2 off = arrow->getPosition() - arrow->getSavedPosition();
            trace.lowest = std::min(trace.lowest, off.y);
            trace.highest = std::max(trace.highest, off.y);
            trace.sideways = std::max(trace.sideways, std::abs(off.x));
        }
        return trace;
    }
    bool arrowShows() const { return dough->getArrow()->isVisible() && dough->getArrow()->getOpacity() > 0; }

    P003* dough = nullptr;
};

// The small arrow rests beside the mixer head and slides up, then over the bowl taps down while an
// ingredient is held, then rests above the head and slides down onto it; each after its own wait.
TEST_F(KitchenDough, TheSmallArrowHintsAtTheHeadTheBowlAndTheHeadAgainInItsPlacesAndTimes) {
    TipArrowSprite* arrow = dough->getArrow();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getParent(), layout());
    EXPECT_EQ(arrow->getLocalZOrder(), 1000);
    EXPECT_TRUE(arrow->isFlippedY());
    EXPECT_FLOAT_EQ(arrow->getSavedRotation(), 90);
    const eng::Size head = sub("blenderHead")->getContentSize();
    const Vec2 besideHead = inLayout("headLayer") + Vec2(head.width * 0.5f + 30, head.height + 10);
    EXPECT_EQ(arrow->getSavedPosition(), besideHead);
    // First slide 1 s after the entry, 50 px up over 1 s; the next after the 4.5 s cycle and 3 s.
    EXPECT_FALSE(traceArrow(0.9f).shown);
    ArrowTrace first = traceArrow(1.2f);
    EXPECT_TRUE(first.shown);
    EXPECT_NEAR(first.highest, 50 * 1.1f / 1.0f - 50 * 0.1f, 6); // 1.1 s in: about 50 px up
    EXPECT_FLOAT_EQ(first.lowest, 0);
    EXPECT_FLOAT_EQ(first.sideways, 0);
    stepSeconds(3.5f);                    // to 5.6 s: the cycle is over
    EXPECT_FALSE(traceArrow(2.8f).shown); // the pause to 8.4 s
    EXPECT_TRUE(traceArrow(0.5f).shown);

    // Over the bowl while an ingredient is held: taps of 10 px toward the bowl after 2 s.
    liftHead();
    const Vec2 blenderPos = sub("blenderLayerPos")->getPosition();
    testtouch::down(centre("egg"));
    step(1);
    EXPECT_EQ(sub("egg")->getLocalZOrder(), 102); // held above its neighbours
    EXPECT_EQ(arrow->getSavedPosition(), blenderPos + Vec2(0, 180));
    EXPECT_FLOAT_EQ(arrow->getSavedRotation(), -90);
    EXPECT_FALSE(traceArrow(1.85f).shown);
    const ArrowTrace taps = traceArrow(1.2f);
    EXPECT_TRUE(taps.shown);
    EXPECT_NEAR(taps.lowest, -10, 1);
    EXPECT_FLOAT_EQ(taps.highest, 0);
    testtouch::up(centre("egg"));
    step(1);
    EXPECT_FALSE(arrowShows()); // let go: the hint stops

    // The mixer in the middle: above the head, sliding down onto it after 0.5 s, then every 3 s.
    pourAll();
    ASSERT_TRUE(stepUntil([this] { return dough->getMixBar() != nullptr; }, 200));
    EXPECT_EQ(arrow->getSavedPosition(), blenderPos + Vec2(200, 380));
    EXPECT_FLOAT_EQ(arrow->getSavedRotation(), -90);
    EXPECT_FALSE(traceArrow(0.4f).shown);
    const ArrowTrace down = traceArrow(1.2f);
    EXPECT_TRUE(down.shown);
    EXPECT_LT(down.lowest, -40);
    EXPECT_FLOAT_EQ(down.highest, 0);
    stepSeconds(3.9f);                    // to 5.5 s
    EXPECT_FALSE(traceArrow(2.4f).shown); // the pause to 7.9 s
    EXPECT_TRUE(traceArrow(0.6f).shown);
}

// The bent arrow waits 3 s inside the bowl, then turns while fading in; a touch stops it and a
// release starts it again.
TEST_F(KitchenDough, TheBentArrowTurnsInTheBowlThreeSecondsAfterItArrivesAndAfterEachRelease) {
    untilMoulding();
    ASSERT_TRUE(
        stepUntil([this] { return dough->getArrow() && dough->getArrow()->getParent() == sub("bowlLayer"); }, 400));
    TipArrowSprite* arrow = dough->getArrow();
    EXPECT_EQ(arrow->getPosition(), Vec2(20, 40));
    EXPECT_FLOAT_EQ(arrow->getScaleX(), 0.3f);
    EXPECT_TRUE(arrow->isFlippedX());
    for (int round = 0; round < 2; ++round) {
        stepSeconds(2.9f);
        EXPECT_FLOAT_EQ(arrow->getRotation(), 0) << round;
        EXPECT_EQ(arrow->getOpacity(), 0) << round;
        stepSeconds(0.2f);
        EXPECT_LT(arrow->getRotation(), -5) << round; // turning the way the bowl tilts
        EXPECT_GT(arrow->getOpacity(), 0) << round;
        // A touch on the bowl stops it; the release (short of a full mould) starts the wait again.
        const Vec2 at = centreOf(sub("bowlPic"));
        testtouch::down(at);
        step(1);
        EXPECT_FALSE(arrowShows()) << round;
        testtouch::up(at);
        step(1);
    }
}

// The bars of both steps fill from their start (the mixing bar from the left, the mould bar from
// the bottom) and never reach past the ends of their frames.
TEST_F(KitchenDough, BothBarsFillFromTheirStartAndStayInsideTheirFrames) {
    const eng::Rgba8 green(0x40, 0xd0, 0x40, 0xff);
    auto isFill = [&](const Vec2& p) { return colorNear(pixelAt(p), green, 24); };
    // Beyond either end of the frame along the bar, and on the bar's middle line.
    auto checkEnds = [&](const char* frameName, float percent) {
        eng::Node* frame = sub(frameName);
        const eng::Size f = frame->getContentSize();
        for (float x : {-30.0f, -8.0f, f.width + 8, f.width + 30}) {
            const Vec2 p = frame->convertToWorldSpace(Vec2(x, f.height / 2));
            EXPECT_FALSE(isFill(p)) << frameName << " at " << percent << "%, " << x << " along: " << pixelAt(p);
        }
        // Just inside the frame's start the fill shows: it lies in its frame, not beside it.
        const Vec2 start = frame->convertToWorldSpace(Vec2(f.width * 0.05f, f.height / 2));
        EXPECT_TRUE(isFill(start)) << frameName << " at " << percent << "%: " << pixelAt(start);
    };
    auto checkFill = [&](eng::ProgressTimer* bar, float percent) {
        const eng::Size b = bar->getContentSize();
        const Vec2 filled = bar->convertToWorldSpace(Vec2(b.width * percent / 200, b.height / 2));
        const Vec2 empty = bar->convertToWorldSpace(Vec2(b.width * (percent + 100) / 200, b.height / 2));
        EXPECT_TRUE(isFill(filled)) << percent << "%: " << pixelAt(filled);
        EXPECT_FALSE(isFill(empty)) << percent << "%: " << pixelAt(empty);
    };

    readyToMix();
    testtouch::down(centre("switch"));
    ASSERT_TRUE(stepUntil([this] { return dough->getMixPercentage() >= 40; }, 300));
    checkEnds("bar3", 40);
    checkFill(dough->getMixBar(), dough->getMixPercentage());
    ASSERT_TRUE(stepUntil([this] { return dough->getMixPercentage() >= 97.5f; }, 300));
    checkEnds("bar3", 97.5f); // four frames, short of 100
    ASSERT_TRUE(stepUntil([this] { return dough->getDoughStep() == P003::kStepMoulding; }, 200));
    testtouch::up(centre("switch"));

    // The mould bar stands upright: its start is at the bottom.
    ASSERT_TRUE(untilBowlReady());
    const Vec2 finger = tiltBowl();
    stepSeconds(0.6f); // tilted, the bar faded in
    eng::ProgressTimer* bar = dough->getMouldBar();
    const Vec2 bottom = bar->convertToWorldSpace(Vec2(0, 0)),
               top = bar->convertToWorldSpace(Vec2(bar->getContentSize().width, 0));
    EXPECT_LT(bottom.y, top.y);
    for (float percent : {12.0f, 50.0f, 98.0f}) { // short of 100, where the mould would count as full
        bar->setPercentage(percent);
        checkEnds("bar31", percent);
        bar->setPercentage(percent);
        checkFill(bar, percent);
    }
    testtouch::up(finger);
    step(1);
}

// With nothing poured the highlight pulses each ingredient once, 4 s after the tray came and then
// every 8.6 s, and stops for good after the third.
TEST_F(KitchenDough, WithNoPoursTheHighlightPulsesEachIngredientOnceAndThenStops) {
    dragHead(Vec2(-10, 10));
    ASSERT_TRUE(stepUntil(
        [this] {
            return sub("plate")->getNumberOfRunningActions() == 0 &&
                   sub("plate")->getPosition() == sub("moldpos_plate")->getPosition();
        },
        120));
    std::vector<std::string> pulsed;
    for (int frame = 0; frame < 60 * 30; ++frame) {
        for (const char* name : {"honeybattl", "egg", "flourbag"}) {
            auto* s = static_cast<XKSprite*>(sub(name));
            if (s->getScaleX() > s->getSavedScaleX() * 1.05f && (pulsed.empty() || pulsed.back() != name)) {
                pulsed.push_back(name);
                // 4 s after the tray came, then one cycle (4 + 0.6 + 4 s) each.
                EXPECT_NEAR(frame / 60.0f, 4 + 8.6f * (pulsed.size() - 1) + 0.1f, 0.2f) << name;
            }
        }
        step(1);
    }
    ASSERT_EQ(pulsed.size(), 3u);
    EXPECT_EQ(std::set<std::string>(pulsed.begin(), pulsed.end()).size(), 3u);
}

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
    // While the honey pours, another ingredient refuses the finger.
    startPour("honeybattl");
    const Vec2 eggAt = sub("egg")->getPosition();
    dragSteps(centre("egg"), centre("egg") + Vec2(-80, 0), 6);
    EXPECT_EQ(sub("egg")->getPosition(), eggAt);
    EXPECT_EQ(sub("egg")->getLocalZOrder(), static_cast<XKSprite*>(sub("egg"))->getSavedZOrder());
    ASSERT_TRUE(stepUntil([this] { return !dough->isPourBusy(); }, 400));
    EXPECT_EQ(sub("honeybattl")->getParent(), sub("blenderLayer"));
    EXPECT_FALSE(sub("honeybattl")->isVisible()); // the honey skeleton showed the pour
    // The poured honey is out of the highlight's bag, and the highlight goes on with another (one
    // number at most was drawn before, on the lift).
    EXPECT_TRUE(dough->getIngredientBag().filterList[0].used);
    EXPECT_TRUE(stepUntil(
        [this] {
            for (const char* name : {"egg", "flourbag"})
                if (sub(name)->getScaleX() > static_cast<XKSprite*>(sub(name))->getSavedScaleX() * 1.05f) return true;
            return false;
        },
        int(4.3f * 60)));
    stepSeconds(0.7f);

    // One released away from the bowl goes back to its place.
    const Vec2 rest = sub("egg")->getPosition();
    dragSteps(centre("egg"), centre("egg") + Vec2(-60, 80), 6);
    stepSeconds(0.4f);
    EXPECT_EQ(sub("egg")->getPosition(), rest);
    EXPECT_EQ(dough->getPouredCount(), 1);

    pour("egg");
    pour("flourbag");
    EXPECT_EQ(dough->getPouredCount(), 3);
    // The bag tilts and pours below the pour place and stays, faded, in the mixer.
    EXPECT_EQ(sub("flourbag")->getPosition(), sub("moveLayer")->getPosition() + Vec2(0, -100));
    EXPECT_FLOAT_EQ(sub("flourbag")->getRotation(), -45);
    EXPECT_EQ(sub("flourbag")->getOpacity(), 0);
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
    EXPECT_FLOAT_EQ(dough->getMixPercentage(), 0); // the bar is still sliding in
    EXPECT_EQ(layout()->getSubSkeleton("blenderB")->getAnimationName(0), "aniWhipstart");
    ASSERT_TRUE(stepUntil([this] { return dough->getMixPercentage() >= 30; }, 200));
    EXPECT_TRUE(Common::sound.isPlaying("P003:sfx_06")); // the mixer's hum, started 0.5 s after the press
    EXPECT_EQ(sub("progressLayer1")->getPosition(), sub("bar1_pos")->getPosition());
    EXPECT_FLOAT_EQ(dough->getMixBar()->getPercentage(), dough->getMixPercentage());
    // Still up to 50 %, then shaking about 15 px each way.
    const float restX = sub("blenderLayer")->getPositionX();
    float left = restX, right = restX;
    while (dough->getMixPercentage() < 66.5f) {
        if (dough->getMixPercentage() <= 50) {
            EXPECT_FLOAT_EQ(sub("blenderLayer")->getPositionX(), restX);
        }
        left = std::min(left, sub("blenderLayer")->getPositionX());
        right = std::max(right, sub("blenderLayer")->getPositionX());
        step(1);
        ASSERT_LT(dough->getMixPercentage(), 67);
    }
    EXPECT_NEAR(right - left, 15, 1);
    EXPECT_FLOAT_EQ(dough->getMixPercentage(), 66.5f);
    testtouch::up(centre("switch"));
    step(1);
    EXPECT_TRUE(dough->isReleasedEarly());
    EXPECT_FALSE(Common::sound.isPlaying("P003:sfx_06"));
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
    EXPECT_EQ(Common::sound.conParams.count("Pemmy:tone"), 1u);
    // The switch is dead once the mixing has succeeded.
    testtouch::tap(centre("switch"));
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
    const eng::Rgba8 bowlColour = pixelAt(bowlPoint);
    EXPECT_TRUE(colorNear(bowlColour, eng::Rgba8(0xa0, 0xa8, 0xb8, 0xff), 3)) << bowlColour;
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

    // Each mould stands below the bowl with its own look; the pot sits just behind the bowl.
    auto attachment = [this](const char* slotName) {
        skel::Slot* slot = dough->getMouldPot()->findSlot(slotName);
        return slot && slot->attachment() ? slot->attachment()->name() : std::string();
    };
    auto checkMouldArrived = [&](int count) {
        XKSkeletonAnimation* pot = dough->getMouldPot();
        EXPECT_EQ(pot->getPosition(), sub("moldpos_pos")->getPosition() + Vec2(-100, -40)) << count;
        EXPECT_FLOAT_EQ(pot->getScaleX(), 0.6f) << count;
        EXPECT_EQ(pot->getLocalZOrder(), sub("bowlLayer")->getLocalZOrder() - 1) << count;
        EXPECT_EQ(sub("bowlLayer")->getPosition(), sub("moldpos_bow")->getPosition() + Vec2(0, -4)) << count;
        static const char* const looks[3][2] = {{"7", "3"}, {"7-2", "2"}, {"7-1", "1"}};
        EXPECT_EQ(attachment("7"), looks[count - 1][0]) << count;
        EXPECT_EQ(attachment("1"), looks[count - 1][1]) << count;
    };

    // Mould 1: a first pour let go early keeps its value; the fill goes on at time scale 1.
    ASSERT_TRUE(untilBowlReady());
    EXPECT_EQ(dough->getMouldCount(), 1);
    checkMouldArrived(1);
    {
        // The first move step tilts the bowl to -45 over 0.5 s; only then the pour runs, 0.18 a frame.
        const Vec2 finger = tiltBowl();
        step(1);
        EXPECT_FALSE(bowl->isEnabled());
        stepSeconds(0.45f);
        EXPECT_FLOAT_EQ(dough->getMouldBar()->getPercentage(), 0);
        stepSeconds(0.1f);
        EXPECT_FLOAT_EQ(sub("bowlLayer")->getRotation(), -45);
        EXPECT_TRUE(sub("blenderAmn")->isVisible()); // the dough runs
        EXPECT_EQ(dough->getMouldPot()->getAnimationName(0), "aniFlow1");
        const float before = dough->getMouldBar()->getPercentage();
        step(10);
        EXPECT_NEAR(dough->getMouldBar()->getPercentage() - before, 1.8f, 1e-3);
        testtouch::up(finger);
        step(1);
        EXPECT_FALSE(sub("blenderAmn")->isVisible());
        ASSERT_TRUE(stepUntil([bowl] { return bowl->isEnabled(); }, 60));
    }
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
    // The full mould's bowl stays closed after its turn back, until the next mould has come; the
    // full mould leaves along its own height.
    stepSeconds(0.7f);
    EXPECT_FLOAT_EQ(sub("bowlLayer")->getRotation(), 0);
    EXPECT_FALSE(bowl->isEnabled());
    stepSeconds(0.1f);
    EXPECT_LT(dough->getMouldPot()->getPositionX(), sub("moldpos_pos")->getPositionX() - 100);
    EXPECT_FLOAT_EQ(dough->getMouldPot()->getPositionY(), sub("moldpos_pos")->getPositionY() - 40);
    ASSERT_TRUE(untilBowlReady());
    EXPECT_EQ(dough->getMouldCount(), 2);
    checkMouldArrived(2);

    // Mould 2, held to 100: the touch ends by itself and the mould counts as full.
    const Vec2 at = tiltBowl();
    step(31);
    EXPECT_FLOAT_EQ(dough->getMouldPot()->getTimeScale(), 0.7f); // a fresh fill starts slower
    EXPECT_EQ(dough->getMouldPot()->getAnimationName(0), "aniFlow2");
    ASSERT_TRUE(stepUntil([this] { return dough->getMouldBar()->getPercentage() == 0; }, 700));
    testtouch::up(at);
    ASSERT_TRUE(untilBowlReady());
    EXPECT_EQ(dough->getMouldCount(), 3);
    checkMouldArrived(3);

    // Mould 3: the filled mould pictured, then the bowl goes and the oven stage follows.
    pourMould(60);
    const Vec2 dough3 = dough->getMouldPot()->convertToWorldSpace(Vec2(0, 45));
    const eng::Rgba8 filled = pixelAt(dough3);
    EXPECT_TRUE(colorNear(filled, eng::Rgba8(0xc0, 0x80, 0x40, 0xff), 6)) << filled;
    ASSERT_TRUE(stepUntil([bowl] { return bowl->isEnabled(); }, 60));
    pourMould(67);
    step(1);
    EXPECT_FALSE(bowl->isEnabled());
    stepSeconds(1.4f);
    EXPECT_EQ(kitchen(), dough);
    ASSERT_TRUE(untilStage(P003::kStageOven, 120));
}
