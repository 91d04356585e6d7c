// The preset animations on the virtual clock: the lengths they answer against what runs, their tags,
// where they leave the node, the hints' counts, restarts and stops, and the refusals.
#include "game/scene_base/InteractiveAnimation.h"

#include "SceneBaseFixture.h"
#include "engine/actions/Action.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"
#include "framework/core/XKLayer.h"
#include "framework/core/XKSprite.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using IA = InteractiveAnimation;
using eng::Vec2;

namespace {

// One step of the virtual clock. The tests allow 2.5 of these, about 0.042 s, where they compare a
// counted number of frames with a length in seconds.
constexpr float kFrame = 1.0f / 60.0f;

// Puts a node with known numbers on stage. Scale 2 and rotation 10 differ from the defaults, so a
// preset that went back to 1 or 0 instead of to the saved values would be noticed.
class Presets : public SceneBaseFixture {
  protected:
    // A framework image node on stage at (200, 300), 40 x 60, saved scale 2 and rotation 10.
    XKSprite* addSprite() {
        XKSprite* s = XKSprite::create();
        s->setContentSize(eng::Size(40, 60));
        s->setPosition(200, 300);
        s->setScale(2);
        s->setRotation(10);
        // Must come after the scale and rotation are set: the saved values are what the bounce,
        // the entrances, the idles and the stops return to.
        s->saveCurrentProperties();
        scene()->addChild(s);
        return s;
    }
};

// ---- lengths ------------------------------------------------------------------------------------

TEST_F(Presets, AnsweredLengthsAreWhatRunsUnderTheFamilyTag) {
    struct Case {
        const char* what;
        // Seconds from the call to the end call, delay included. The factor stretches the run but
        // not the delay: bounce with delay 0.2 and d 2 gives 0.2 + 2 * 0.37 = 0.94. For moves, a
        // speed of 2 likewise doubles the time: the drop-in takes 0.2 + 2 * 0.55 = 1.3, and the
        // slow glide 0.3 + 2 * 0.4 = 1.1.
        float expected;
        int tag;
        std::function<float(eng::Node*, const IA::Callback&)> start;
    };
    const Vec2 none(-9999, -9999);
    const std::vector<Case> cases = {
        {"change press", 0.37f, IA::kTagChange,
         [](eng::Node* n, const IA::Callback& e) { return IA::change(n, ZPAniTypeChangePress, 0, 1, e); }},
        {"change bounce, delay 0.2, d 2", 0.94f, IA::kTagChange,
         [](eng::Node* n, const IA::Callback& e) { return IA::change(n, ZPAniTypeChangeBounce, 0.2f, 2, e); }},
        {"show pop in, delay 0.5", 0.8f, IA::kTagShow,
         [](eng::Node* n, const IA::Callback& e) {
             return IA::show(n, ZPAniTypeShowPopIn, 0.5f, 1, 0.3f, nullptr, e);
         }},
        {"show fade in", 0.3f, IA::kTagShow,
         [](eng::Node* n, const IA::Callback& e) { return IA::show(n, ZPAniTypeShowFadeIn, 0, 1, 0.3f, nullptr, e); }},
        {"show settle, delay 0.1", 0.3f, IA::kTagShow,
         [](eng::Node* n, const IA::Callback& e) {
             return IA::show(n, ZPAniTypeShowSettle, 0.1f, 1, 0.3f, nullptr, e);
         }},
        {"hide shrink", 0.5f, IA::kTagHide,
         [none](eng::Node* n, const IA::Callback& e) {
             return IA::hide(n, ZPAniTypeHideShrink, 0, 1, none, false, nullptr, e);
         }},
        {"hide fade out, delay 0.25", 0.75f, IA::kTagHide,
         [none](eng::Node* n, const IA::Callback& e) {
             return IA::hide(n, ZPAniTypeHideFadeOut, 0.25f, 1, none, false, nullptr, e);
         }},
        {"hide burst", 0.5f, IA::kTagHide,
         [none](eng::Node* n, const IA::Callback& e) {
             return IA::hide(n, ZPAniTypeHideBurst, 0, 1, none, false, nullptr, e);
         }},
        {"move glide", 0.2f, IA::kTagMove,
         [](eng::Node* n, const IA::Callback& e) {
             return IA::moveWithEndFunc(n, ZPAniTypeMoveGlide, Vec2(10, 10), e);
         }},
        {"move slow glide", 0.5f, IA::kTagMove,
         [](eng::Node* n, const IA::Callback& e) {
             return IA::moveWithEndFunc(n, ZPAniTypeMoveSlowGlide, Vec2(10, 10), e);
         }},
        {"move snap", 0.1f, IA::kTagMove,
         [](eng::Node* n, const IA::Callback& e) {
             return IA::moveWithEndFunc(n, ZPAniTypeMoveSnap, Vec2(10, 10), e);
         }},
        {"move medium glide", 0.3f, IA::kTagMove,
         [](eng::Node* n, const IA::Callback& e) {
             return IA::moveWithEndFunc(n, ZPAniTypeMoveMediumGlide, Vec2(10, 10), e);
         }},
        {"move drop in", 0.55f, IA::kTagMove,
         [](eng::Node* n, const IA::Callback& e) {
             return IA::moveWithEndFunc(n, ZPAniTypeMoveDropIn, Vec2(10, 10), e);
         }},
        {"move back out", 0.5f, IA::kTagMove,
         [](eng::Node* n, const IA::Callback& e) {
             return IA::moveWithEndFunc(n, ZPAniTypeMoveBackOut, Vec2(10, 10), e);
         }},
        {"move back in", 0.5f, IA::kTagMove,
         [](eng::Node* n, const IA::Callback& e) {
             return IA::moveWithEndFunc(n, ZPAniTypeMoveBackIn, Vec2(10, 10), e);
         }},
        {"move drop in, delay 0.2, speed 2 (duration ignored)", 1.3f, IA::kTagMove,
         [](eng::Node* n, const IA::Callback& e) {
             return IA::move(n, ZPAniTypeMoveDropIn, Vec2(10, 10), 0.2f, 9, Vec2(), 2, nullptr, e);
         }},
        {"move slow glide, duration 0.4, speed 2, delay 0.3", 1.1f, IA::kTagMove,
         [](eng::Node* n, const IA::Callback& e) {
             return IA::move(n, ZPAniTypeMoveSlowGlide, Vec2(10, 10), 0.3f, 0.4f, Vec2(), 2, nullptr, e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh node for each row, since presets leave scale, opacity or position changed and a
        // press even rewrites the saved scale.
        XKSprite* node = addSprite();
        bool ended = false;
        const float length = c.start(node, [&] { ended = true; });
        EXPECT_NEAR(length, c.expected, 1e-4f);
        // Looked up before any frame has run, also for rows with a delay. In these four families
        // the delay is therefore part of the tagged action, unlike hints and idles, which wait
        // under kTagDelayedStart.
        eng::Action* running = node->getActionByTag(c.tag);
        ASSERT_NE(running, nullptr);
        const int frames = framesUntil([&] { return ended; });
        // Tells an end call that never came apart from one that came at the wrong time.
        EXPECT_TRUE(ended);
        EXPECT_NEAR(frames * kFrame, c.expected, 2.5f * kFrame);
        node->removeFromParent();
    }
}

// ---- where they leave the node ------------------------------------------------------------------------

TEST_F(Presets, PressRecordsTheScaleAndBounceReturnsToIt) {
    XKSprite* node = addSprite();
    // The extra 0.1 s carries the clock safely past the last frame. A press shrinks to 0.9 of the
    // current scale, 2 * 0.9 = 1.8, and stores the scale it started from.
    stepSeconds(IA::changeDefault(node, ZPAniTypeChangePress) + 0.1f);
    EXPECT_NEAR(node->getScale(), 1.8f, 1e-4f);
    EXPECT_FLOAT_EQ(node->getSavedScale(), 2.0f);
    // The bounce takes no scale from its caller. It ends at the one the press stored, so the two
    // work as a pair.
    stepSeconds(IA::changeDefault(node, ZPAniTypeChangeBounce) + 0.1f);
    EXPECT_NEAR(node->getScale(), 2.0f, 1e-4f);
    // Two presses compound: the second records the reduced scale.
    stepSeconds(IA::changeDefault(node, ZPAniTypeChangePress) + 0.1f);
    // With no bounce in between, this press starts from 1.8, stores that and ends at 1.8 * 0.9 =
    // 1.62. The first scale of 2 is then lost to a later bounce.
    stepSeconds(IA::changeDefault(node, ZPAniTypeChangePress) + 0.1f);
    EXPECT_NEAR(node->getSavedScale(), 1.8f, 1e-4f);
    EXPECT_NEAR(node->getScale(), 1.62f, 1e-4f);
}

TEST_F(Presets, ShowsEndAtTheSavedScaleAndTheStartCallComesBeforeOrAfterTheDelay) {
    const struct {
        ZPAniTypeShow type;
        // All three rows use a delay of 0.5 s. Pop-in and fade-in report their start once it is
        // over, while settle reports at once.
        float startAt; // seconds after the call
    } cases[] = {{ZPAniTypeShowPopIn, 0.5f}, {ZPAniTypeShowFadeIn, 0.5f}, {ZPAniTypeShowSettle, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        XKSprite* node = addSprite();
        node->setVisible(false);
        // A scale unlike the saved 2 shows which entrances set it: pop-in and settle end at 2,
        // while the fade-in touches only opacity and stays at 0.3.
        node->setScale(0.3f);
        node->setOpacity(100); // every entrance ends opaque
        // The counter lives outside the loop because the start call reads it by reference to note
        // the frame in which it ran.
        int startFrame = -1, frame = 0;
        const float length = IA::show(
            node, c.type, 0.5f, 1, 0.3f, [&] { startFrame = frame; }, nullptr);
        for (; frame < static_cast<int>((length + 0.1f) * 60); ++frame)
            step(1);
        EXPECT_NEAR(startFrame * kFrame, c.startAt, 2.5f * kFrame);
        EXPECT_TRUE(node->isVisible());
        EXPECT_NEAR(node->getScale(), c.type == ZPAniTypeShowFadeIn ? 0.3f : 2.0f, 1e-4f);
        EXPECT_EQ(node->getOpacity(), 255);
        node->removeFromParent();
    }
}

// A button popped in takes taps like any other: the pop-in leaves its depth scale alone.
TEST_F(Presets, APoppedInNodeKeepsItsDepthScaleAndTakesATap) {
    XKSprite* node = addSprite();
    int clicks = 0;
    node->setOnClick([&clicks](eng::Node*, XKTouchEvent*) { ++clicks; });
    const float depth = node->getScaleZ();
    // Without this, the later comparisons could pass with a depth scale that was 0 from the start.
    ASSERT_NE(depth, 0.0f);
    const float length = IA::show(node, ZPAniTypeShowPopIn, 0, 1, 0.3f, nullptr, nullptr);
    // The pop-in sets its zero width within the call, before the first frame. Only the flat scale
    // may go to 0: a node left with a depth scale of 0 has a transform that cannot be inverted.
    EXPECT_EQ(node->getScaleX(), 0.0f);
    EXPECT_EQ(node->getScaleZ(), depth);
    stepSeconds(length + 0.1f);
    EXPECT_EQ(node->getScaleZ(), depth);
    // (20, 30) is the middle of the 40 x 60 node in its own space. The conversion takes in its
    // position, scale 2 and rotation 10.
    testtouch::tap(node->convertToWorldSpace(Vec2(20, 30)));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Presets, HideShrinksInPlaceOrTowardsTheTargetThenHidesAndRemoves) {
    // Three of the four hides take their node off the stage, which drops the parent's reference.
    // These pointers keep the nodes alive so that their final state can be read.
    eng::RefPtr<XKSprite> inPlace(addSprite());
    eng::RefPtr<XKSprite> towards(addSprite());
    eng::RefPtr<XKSprite> kept(addSprite());
    eng::RefPtr<XKSprite> withEnd(addSprite());
    // The longest of the four: a delay of 0.2 s and a shrink of 0.5 s end at 0.7 s, before the
    // checks at 0.85 s.
    IA::hideDelay(inPlace.get(), ZPAniTypeHideShrink, 0.2f);
    IA::hide(towards.get(), ZPAniTypeHideShrink, 0, 1, Vec2(50, 60), true, nullptr, nullptr);
    IA::hideNotCleanUp(kept.get(), ZPAniTypeHideFadeOut);
    bool parentAtEnd = false;
    // Records whether the node still has its parent when the end call runs, which fixes the order:
    // end call first, removal second.
    IA::hideWithEndFunc(withEnd.get(), ZPAniTypeHideBurst, [&] { parentAtEnd = withEnd->getParent() != nullptr; });
    stepSeconds(0.25f); // halfway through the shrink towards the target
    // Halfway from 200 to 50 is 125. The node covers 150 points in 30 frames, 5 a frame, so a
    // tolerance of 6 allows for one frame either way.
    EXPECT_NEAR(towards->getPosition().x, 125, 6);
    stepSeconds(0.6f);
    EXPECT_EQ(inPlace->getPosition(), Vec2(200, 300));
    EXPECT_FLOAT_EQ(inPlace->getScale(), 0);
    EXPECT_EQ(inPlace->getParent(), nullptr);
    EXPECT_EQ(towards->getPosition(), Vec2(50, 60));
    EXPECT_EQ(towards->getParent(), nullptr);
    EXPECT_EQ(kept->getParent(), scene());
    EXPECT_FALSE(kept->isVisible());
    EXPECT_EQ(kept->getOpacity(), 0);
    EXPECT_TRUE(parentAtEnd); // removed after the end call
    EXPECT_EQ(withEnd->getParent(), nullptr);
    // The burst grows instead of shrinking: it ends at 1.5 times the scale of 2.
    EXPECT_NEAR(withEnd->getScale(), 3.0f, 1e-4f);
}

TEST_F(Presets, MovesReachTargetPlusOffsetAndTheDropInStartsAboveTheWindow) {
    for (ZPAniTypeMove type : {ZPAniTypeMoveGlide, ZPAniTypeMoveSlowGlide, ZPAniTypeMoveSnap, ZPAniTypeMoveMediumGlide,
                               ZPAniTypeMoveDropIn, ZPAniTypeMoveBackOut, ZPAniTypeMoveBackIn}) {
        SCOPED_TRACE(type);
        XKSprite* node = addSprite();
        // The offset is added to the target: (400 + 5, 100 - 5) gives (405, 95).
        const float length = IA::move(node, type, Vec2(400, 100), 0, 0, Vec2(5, -5), 1);
        if (type == ZPAniTypeMoveDropIn) {
            // Checked before any frame, since the call itself moves the node to its starting
            // place. It is already at the final x, and its height is 768 plus 30, half of the
            // node's unscaled 60, plus 10.
            EXPECT_EQ(node->getPosition(), Vec2(405, 768 + 30 + 10));
        }
        stepSeconds(length + 0.05f);
        EXPECT_NEAR(node->getPosition().x, 405, 1e-3f);
        EXPECT_NEAR(node->getPosition().y, 95, 1e-3f);
        node->removeFromParent();
    }
}

TEST_F(Presets, SnapPlaysItsSoundWhenTheDelayHasPassedBeforeTheStartCall) {
    XKSprite* node = addSprite();
    std::vector<std::string> atStart;
    int id = -1;
    // The sounds are read inside the start call, so finding the key there proves that the snap had
    // played it first. Reading them after the steps would not show the order.
    IA::move(node, ZPAniTypeMoveSnap, Vec2(0, 0), 0.5f, 0, Vec2(), 1, [&] {
        atStart = soundKeys();
        id = soundId("Common:sfx_02");
    });
    stepSeconds(0.4f);
    // 0.4 s is still within the delay of 0.5 s: the sound waits along with the move.
    EXPECT_TRUE(soundKeys().empty());
    stepSeconds(0.2f);
    EXPECT_EQ(atStart, std::vector<std::string>{"Common:sfx_02"});
    EXPECT_NE(id, -1);
}

// ---- hints -----------------------------------------------------------------------------------------------

class Hints : public Presets {
  protected:
    // A sprite showing "star.png" with a "star_blink.png" beside it (needs GL).
    XKSprite* addBlinkSprite() {
        // Four bytes a pixel: 4 x 4 pixels need 64 bytes and 2 x 2 need 16. The differing sizes
        // let a test tell from the content width which picture is showing.
        const std::vector<uint8_t> red(4 * 4 * 4, 0xff),
            blue = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
        const std::string plain = writeImage("star.png", 4, 4, red);
        writeImage("star_blink.png", 2, 2, blue);
        XKSprite* s = XKSprite::create(plain.c_str());
        // Null when the picture cannot be loaded; the callers assert on it before use.
        if (!s) return nullptr;
        s->saveCurrentProperties();
        scene()->addChild(s);
        return s;
    }
    // The texture blink needs a picture with a blink partner on disk. The other types need only
    // the known scale and rotation of the plain sprite.
    XKSprite* nodeFor(ZPAniTypeTip type) { return type == ZPAniTypeTipTextureBlink ? addBlinkSprite() : addSprite(); }
};

TEST_F(Hints, CountZeroRunsThreeOrFourTimesUnderEachTypesTag) {
    const struct {
        ZPAniTypeTip type;
        int tag;
        // Some types add a lead-in and a lead-out around the repeats. The shake runs 0.06 + 4 *
        // 0.22 + 0.06 = 1 s and the blinks 0.5 + 3 * 2 + 0.5 = 7 s.
        float length; // d = 1, count 0
    } cases[] = {
        {ZPAniTypeTipPulse, IA::kTagTipPulse, 3 * 0.3f},
        {ZPAniTypeTipBlinkFromHidden, IA::kTagTipBlinkFromHidden, 0.5f + 3 * 2 + 0.5f},
        {ZPAniTypeTipTextureBlink, IA::kTagTipTextureBlink, 3 * 1.0f},
        {ZPAniTypeTipBlinkFromShown, IA::kTagTipBlinkFromShown, 0.5f + 3 * 2 + 0.5f},
        {ZPAniTypeTipShake, IA::kTagTipShake, 0.06f + 4 * 0.22f + 0.06f},
        {ZPAniTypeTipSwing, IA::kTagTipSwing, 0.5f + 4 * 2 + 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Passes over this one row instead of skipping the test, so the other types are still
        // checked without GL.
        if (c.type == ZPAniTypeTipTextureBlink && !hasGL()) continue;
        XKSprite* node = nodeFor(c.type);
        ASSERT_NE(node, nullptr);
        bool ended = false;
        // The 5 s pause is given here too but adds nothing to the expected lengths, as the hint
        // does not repeat.
        IA::tip(node, c.type, 0, 0, false, 5, 1, nullptr, [&] { ended = true; });
        EXPECT_NE(node->getActionByTag(c.tag), nullptr);
        EXPECT_NEAR(framesUntil([&] { return ended; }) * kFrame, c.length, 2.5f * kFrame);
        node->removeFromParent();
    }
}

TEST_F(Hints, ASingleShakeSoundsTheErrorFirstARepeatingOneIsSilent) {
    XKSprite* node = addSprite();
    std::vector<std::string> atStart;
    int id = -1;
    IA::tipWithFunc(node, ZPAniTypeTipShake, [&] {
        atStart = soundKeys();
        id = soundId("Common:error");
    });
    // A single shake lasts 1 s, so it is over by now and the rotation can be checked against the
    // saved 10.
    stepSeconds(1.1f);
    EXPECT_EQ(atStart, std::vector<std::string>{"Common:error"});
    EXPECT_NE(id, -1);
    // The same id as in the start call means that the shake's four swings did not play the sound
    // again.
    EXPECT_EQ(soundId("Common:error"), id); // once
    EXPECT_NEAR(node->getRotation(), 10, 1e-3f);

    // Clears what the single shake played, so an empty list after 12 s can only mean that the
    // repeating one was silent.
    Common::sound.unloadAll();
    IA::tipRepeat(node, ZPAniTypeTipShake);
    stepSeconds(12);
    EXPECT_TRUE(soundKeys().empty());
}

TEST_F(Hints, RepeatingStartsEveryCycleAfterTheFiveSecondPauseAndNeverEnds) {
    XKSprite* node = addSprite();
    std::vector<int> starts;
    int frame = 0;
    bool ended = false;
    IA::tip(
        node, ZPAniTypeTipPulse, 0, 0, true, 5, 1, [&] { starts.push_back(frame); }, [&] { ended = true; });
    // 13 s hold exactly three starts, at about 0, 5.9 and 11.8 s, as the fourth would come at 17.7
    // s. A cycle is three pulses of 0.3 s and the pause of 5 s.
    for (; frame < 13 * 60; ++frame)
        step(1);
    ASSERT_EQ(starts.size(), 3u); // cycles of 0.9 s + 5 s
    EXPECT_NEAR((starts[1] - starts[0]) * kFrame, 5.9f, 2.5f * kFrame);
    EXPECT_NEAR((starts[2] - starts[1]) * kFrame, 5.9f, 2.5f * kFrame);
    EXPECT_FALSE(ended);
}

TEST_F(Hints, TextureBlinkSwapsToTheBlinkImageAndBack) {
    if (!hasGL()) GTEST_SKIP() << "no GL";
    XKSprite* node = addBlinkSprite();
    ASSERT_NE(node, nullptr);
    const std::string plain = node->getSpriteFileName();
    // A count of 1 gives a single blink of 1 s: the other picture shows at 0.6 s, and the first is
    // back by 1.1 s.
    IA::tip(node, ZPAniTypeTipTextureBlink, 0, 1, false, 5, 1, nullptr, nullptr);
    stepSeconds(0.6f);
    EXPECT_EQ(node->getSpriteFileName(), testenv::sandbox() + "star_blink.png");
    // The node takes on the size of the picture it shows, so its content width goes from 4 to 2
    // during the blink.
    EXPECT_FLOAT_EQ(node->getContentSize().width, 2);
    stepSeconds(0.5f);
    EXPECT_EQ(node->getSpriteFileName(), plain);
    // Not an image node: nothing starts.
    XKLayer* layer = XKLayer::create();
    // On stage, so a wrongly started action would be counted below.
    scene()->addChild(layer);
    IA::tip(layer, ZPAniTypeTipTextureBlink, 0, 1, false, 5, 1, nullptr, nullptr);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
}

TEST_F(Hints, StopTipPutsTheHintsPropertyBack) {
    const struct {
        ZPAniTypeTip type;
        // What the node must look like after the stop. The two blinks differ: one rests hidden at
        // opacity 0, the other shown at 255. Scale and rotation are compared exactly because the
        // stop sets the saved values and does not ease towards them.
        std::function<bool(XKSprite*)> atRest;
    } cases[] = {
        {ZPAniTypeTipPulse, [](XKSprite* n) { return n->getScaleX() == 2 && n->getScaleY() == 2; }},
        {ZPAniTypeTipBlinkFromHidden, [](XKSprite* n) { return n->getOpacity() == 0; }},
        {ZPAniTypeTipTextureBlink,
         [](XKSprite* n) { return n->getSpriteFileName().find("_blink") == std::string::npos; }},
        {ZPAniTypeTipBlinkFromShown, [](XKSprite* n) { return n->getOpacity() == 255; }},
        {ZPAniTypeTipShake, [](XKSprite* n) { return n->getRotation() == 10; }},
        {ZPAniTypeTipSwing, [](XKSprite* n) { return n->getRotation() == 10; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        if (c.type == ZPAniTypeTipTextureBlink && !hasGL()) continue;
        XKSprite* node = nodeFor(c.type);
        ASSERT_NE(node, nullptr);
        IA::tipRepeat(node, c.type);
        stepSeconds(0.7f); // mid-way: scaled, faded, turned or showing the blink image
        // Proves that the hint has really changed the property. Otherwise a stop that did nothing
        // would pass as well.
        ASSERT_FALSE(c.atRest(node));
        IA::stopTip(node);
        step(2); // the instant fades run in the next frames
        EXPECT_TRUE(c.atRest(node));
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        node->removeFromParent();
    }
}

// ---- idle and the shared delayed start ---------------------------------------------------------------------

TEST_F(Presets, IdleBreathesAroundTheSavedScaleAndRestartsFromIt) {
    XKSprite* node = addSprite();
    int cycles = 0;
    IA::idleWithFunc(node, ZPAniTypeIdleBreathe, [&] { ++cycles; });
    EXPECT_NE(node->getActionByTag(IA::kTagIdle), nullptr);
    // A breath lasts 3 s and swings 5 % around the saved 2: up to 2.1 at its middle and down to
    // 1.9 at its end.
    stepSeconds(1.5f);
    EXPECT_NEAR(node->getScale(), 2.1f, 0.01f);
    stepSeconds(1.5f);
    EXPECT_NEAR(node->getScale(), 1.9f, 0.01f);
    // Brings the clock to 6.1 s, just after the second cycle's end. The function given to an idle
    // runs once per cycle, not once in all.
    stepSeconds(3.1f);
    EXPECT_EQ(cycles, 2); // at 3 s and 6 s
    // A restart halfway through a cycle starts from the saved scale.
    stepSeconds(0.7f);
    // The new idle first resets both axes to the saved scale, visible before any frame. Without
    // that, each restart would breathe around whatever scale the last one had reached.
    IA::idle(node, ZPAniTypeIdleWobble, 0, 1);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2);
    stepSeconds(0.5f);
    EXPECT_NEAR(node->getScaleX(), 2.0f, 0.01f);
    // The wobble stretches the axes separately: after 0.5 s the height is at 2 * 1.04 = 2.08 while
    // the width is back at 2.
    EXPECT_NEAR(node->getScaleY(), 2.08f, 0.01f);
    IA::stopIdle(node);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2);
    EXPECT_EQ(node->getActionByTag(IA::kTagIdle), nullptr);
}

TEST_F(Presets, DelayedStartsShareOneTagThatEitherStopCancels) {
    XKSprite* node = addSprite();
    IA::tipDelay(node, ZPAniTypeTipPulse, 2);
    // While the delay runs, the node carries only the shared waiting tag. The hint's own tag
    // appears when the hint starts, so code that looks for a running hint by its type's tag does
    // not find a waiting one.
    EXPECT_NE(node->getActionByTag(IA::kTagDelayedStart), nullptr);
    EXPECT_EQ(node->getActionByTag(IA::kTagTipPulse), nullptr);
    stepSeconds(1);
    // A scale that no preset set: it shows that stopIdle writes the saved scale back even though
    // no idle was running.
    node->setScale(3);
    IA::stopIdle(node); // cancels the pending hint and resets the scale
    EXPECT_FLOAT_EQ(node->getScale(), 2);
    // 3 s after the call, well past the delay of 2 s, so a hint that had survived the stop would
    // be running now.
    stepSeconds(2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    IA::idle(node, ZPAniTypeIdleBreathe, 1, 1);
    EXPECT_NE(node->getActionByTag(IA::kTagDelayedStart), nullptr);
    // Waiting hints and waiting idles share one tag, so a stop of either family also drops a
    // pending start of the other. Keep this in mind when a node uses both.
    IA::stopTip(node); // and the other way round
    stepSeconds(2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // Uncancelled, the waiting action starts when the delay is over.
    IA::tip(node, ZPAniTypeTipShake, 0.5f, 1, false, 5, 1, nullptr, nullptr);
    // Checked at 0.4 and 0.6 s, on either side of the delay of 0.5 s.
    stepSeconds(0.4f);
    EXPECT_EQ(node->getActionByTag(IA::kTagTipShake), nullptr);
    stepSeconds(0.2f);
    EXPECT_NE(node->getActionByTag(IA::kTagTipShake), nullptr);
}

TEST_F(Presets, ACancelledDelayedStartReleasesTheWaitingAction) {
    XKSprite* node = addSprite();
    // The token is copied into the hint's start call, while the weak pointer only watches it. Once
    // the test drops its own copy, the token lives exactly as long as the call-back that holds it,
    // so an expired watch proves that the waiting action was destroyed and not merely stopped.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    IA::tip(
        node, ZPAniTypeTipPulse, 2, 0, false, 5, 1, [token] {}, nullptr);
    IA::idle(node, ZPAniTypeIdleBreathe, 0, 1); // its stop cancels the pending hint
    token.reset();
    step(1);
    // Objects handed to the pool are held until it drains, so without this the watch could still
    // be alive for a harmless reason.
    eng::AutoreleasePool::instance().drain();
    EXPECT_TRUE(watch.expired()); // the hint's call-backs went with it

    token = std::make_shared<int>(0);
    watch = token;
    IA::idle(node, ZPAniTypeIdleBreathe, 2, 1, [token] {});
    token.reset();
    // No stop is called here: removal from the stage alone must free the waiting idle. The node is
    // not used again after this line.
    node->removeFromParent(); // the node goes, and with it the wait
    step(1);
    eng::AutoreleasePool::instance().drain();
    EXPECT_TRUE(watch.expired());
}

// ---- score ----------------------------------------------------------------------------------------------------

TEST_F(Presets, ScoreLabelsRiseHalfASecondApartAndRemoveThemselves) {
    if (!hasGL()) GTEST_SKIP() << "no GL";
    eng::Node* parent = eng::Node::create();
    scene()->addChild(parent);
    int calls = 0;
    IA::score(parent, Vec2(100, 100), ZPAniTypeScoreRise, "fonts/num.fnt", "+1", 3, [&] { ++calls; });
    // All three labels are added at once and wait hidden, so the count is 3 before any of them has
    // risen.
    ASSERT_EQ(parent->getChildrenCount(), 3u);
    // The labels remove themselves from the parent when done. These references keep them readable
    // for the final height check.
    std::vector<eng::RefPtr<eng::Node>> labels;
    for (size_t i = 0; i < 3; ++i) {
        eng::Node* label = parent->getChildren().at(i);
        EXPECT_NE(dynamic_cast<eng::Label*>(label), nullptr);
        EXPECT_EQ(label->getLocalZOrder(), 999);
        EXPECT_FALSE(label->isVisible());
        labels.emplace_back(label);
    }
    stepSeconds(0.2f);
    // The function runs once for each label as it starts, at about 0, 0.5 and 1 s: one call by 0.2
    // s and three by 1.2 s.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(labels[0]->isVisible());
    EXPECT_FALSE(labels[1]->isVisible());
    stepSeconds(0.25f);
    EXPECT_FALSE(labels[1]->isVisible()) << "half a second apart";
    stepSeconds(0.1f);
    EXPECT_TRUE(labels[1]->isVisible());
    stepSeconds(0.65f);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(labels[0]->getParent(), nullptr); // 1.1 s: risen and gone
    // At 2.2 s the last label, started at about 1 s, has gone too. Each one ends at a height of
    // 185, 85 points above where it was placed.
    stepSeconds(1.0f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    for (auto& label : labels)
        EXPECT_NEAR(label->getPosition().y, 185, 1e-3f);

    // A type other than the rise and a count of 0 are both refused before any label is made, so
    // the parent stays empty.
    IA::score(parent, Vec2(), ZPAniTypeScore(1), "fonts/num.fnt", "+1", 3);
    IA::score(parent, Vec2(), ZPAniTypeScoreRise, "fonts/num.fnt", "+1", 0);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

// ---- refusals --------------------------------------------------------------------------------------------------

TEST_F(Presets, NullPlainNodesAndUnknownTypesStartNothing) {
    const Vec2 none(-9999, -9999);
    // A length of 0 tells the caller that nothing was started. The families that answer no length
    // must simply return on null.
    EXPECT_EQ(IA::changeDefault(nullptr, ZPAniTypeChangePress), 0);
    EXPECT_EQ(IA::move(nullptr, ZPAniTypeMoveGlide, Vec2(), 0, 0, Vec2(), 1), 0);
    IA::idleDefault(nullptr, ZPAniTypeIdleBreathe);
    IA::tipRepeat(nullptr, ZPAniTypeTipPulse);
    IA::scoreDefault(nullptr);

    eng::Node* plain = eng::Node::create();
    scene()->addChild(plain);
    EXPECT_EQ(IA::changeDefault(plain, ZPAniTypeChangePress), 0);
    EXPECT_EQ(IA::showDelay(plain, ZPAniTypeShowPopIn, 0), 0);
    EXPECT_EQ(IA::hideNotCleanUp(plain, ZPAniTypeHideFadeOut), 0);
    IA::idleDefault(plain, ZPAniTypeIdleBreathe);
    IA::tipRepeat(plain, ZPAniTypeTipPulse);
    // Must be checked before the move below, which does start an action on this node.
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
    // move takes any node.
    EXPECT_NEAR(IA::moveWithStartFunc(plain, ZPAniTypeMoveGlide, Vec2(1, 1), nullptr), 0.2f, 1e-5f);

    // An unknown type stops the family's running preset and starts nothing.
    XKSprite* node = addSprite();
    // Gives the unknown change type something to stop. If it were left running, the count of
    // actions at the end would not be 0.
    IA::changeDefault(node, ZPAniTypeChangeBounce);
    EXPECT_EQ(IA::changeDefault(node, ZPAniTypeChange(2)), 0);
    EXPECT_EQ(IA::show(node, ZPAniTypeShow(3), 0, 1, 0.3f, nullptr, nullptr), 0);
    // The unknown values lie on both sides of the valid range: -1 here, and numbers past the last
    // type in the other calls.
    EXPECT_EQ(IA::hide(node, ZPAniTypeHide(-1), 0, 1, none, true, nullptr, nullptr), 0);
    EXPECT_EQ(IA::move(node, ZPAniTypeMove(7), Vec2(), 0, 0, Vec2(), 1), 0);
    IA::tip(node, ZPAniTypeTip(6), 0, 0, true, 5, 1, nullptr, nullptr);
    IA::idle(node, ZPAniTypeIdle(2), 0, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

} // namespace
