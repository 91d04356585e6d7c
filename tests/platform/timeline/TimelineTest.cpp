#include "engine/actions/EaseCurves.h"
#include "engine/base/RefCounted.h"
#include "engine/scene/Node.h"
#include "timeline/ActionTimeline.h"
#include "timeline/TweenCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace timeline;
using eng::Vec2;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A node tree with one child of action tag 7, a timeline of position, alpha and visibility frames
// for that tag, and two named ranges.
struct TimelineFixture : ::testing::Test {
    eng::RefPtr<eng::Node> root;
    eng::Node* child = nullptr;
    eng::RefPtr<ActionTimeline> action;

    void SetUp() override {
        root = eng::Node::create();
        child = eng::Node::create();
        child->setUserData(reinterpret_cast<void*>(intptr_t{7}));
        root->addChild(child);

        action = ActionTimeline::create();
        action->setDuration(60);

        Timeline* pos = Timeline::create();
        pos->setActionTag(7);
        pos->addFrame(positionFrame(0, {0, 0}, true));
        pos->addFrame(positionFrame(60, {120, 60}, true));
        action->addTimeline(pos);

        Timeline* alpha = Timeline::create();
        alpha->setActionTag(7);
        AlphaFrame* a0 = AlphaFrame::create();
        a0->setFrameIndex(0);
        a0->setAlpha(255);
        a0->setTween(false); // holds until the next keyframe
        AlphaFrame* a1 = AlphaFrame::create();
        a1->setFrameIndex(30);
        a1->setAlpha(100);
        alpha->addFrame(a1);
        alpha->addFrame(a0); // added out of order on purpose: frames keep index order
        action->addTimeline(alpha);

        Timeline* vis = Timeline::create();
        vis->setActionTag(7);
        VisibleFrame* v0 = VisibleFrame::create();
        v0->setFrameIndex(0);
        v0->setVisible(true);
        VisibleFrame* v1 = VisibleFrame::create();
        v1->setFrameIndex(45);
        v1->setVisible(false);
        vis->addFrame(v0);
        vis->addFrame(v1);
        action->addTimeline(vis);

        action->addAnimationInfo({"first", 0, 30});
        action->addAnimationInfo({"second", 30, 60});
        action->startWithTarget(root.get());
    }

    static PositionFrame* positionFrame(int index, Vec2 p, bool tween) {
        PositionFrame* f = PositionFrame::create();
        f->setFrameIndex(index);
        f->setPosition(p);
        f->setTween(tween);
        return f;
    }

    void steps(int n) {
        for (int i = 0; i < n; ++i)
            action->step(kDt);
    }

    // No frame runs here, so nothing drains the autorelease pool: drain it, or every object the
    // test made stays pooled until exit and shows up as a leak.
    void TearDown() override {
        action.reset();
        root.reset();
        eng::AutoreleasePool::instance().drain();
    }
};

} // namespace

TEST_F(TimelineFixture, MovesThroughKeyframeValuesAtChosenFrames) {
    action->gotoFrameAndPlay(0, false);
    EXPECT_EQ(child->getPosition(), Vec2(0, 0));
    EXPECT_EQ(child->getOpacity(), 255);

    steps(15);
    EXPECT_EQ(action->getCurrentFrame(), 15);
    EXPECT_NEAR(child->getPositionX(), 30, 1e-3);
    EXPECT_NEAR(child->getPositionY(), 15, 1e-3);
    EXPECT_EQ(child->getOpacity(), 255); // untweened keyframe holds
    EXPECT_TRUE(child->isVisible());

    steps(15);
    EXPECT_EQ(child->getOpacity(), 100);
    steps(15); // frame 45: the visibility keyframe is entered
    EXPECT_FALSE(child->isVisible());

    steps(15); // frame 60: the end of a one-shot play
    EXPECT_EQ(child->getPosition(), Vec2(120, 60));
    EXPECT_FALSE(action->isPlaying());
    EXPECT_FALSE(action->isDone()); // the runtime's action never reports done by itself
}

TEST_F(TimelineFixture, LoopsBackToTheStartAndReentersKeyframes) {
    action->gotoFrameAndPlay(0, true);
    steps(50);
    EXPECT_FALSE(child->isVisible());
    steps(10); // frame 60 -> wraps to frame 0 of a new pass
    EXPECT_TRUE(action->isPlaying());
    EXPECT_EQ(action->getCurrentFrame(), 0);
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->getPosition(), Vec2(0, 0));
    steps(20);
    EXPECT_NEAR(child->getPositionX(), 40, 1e-3);
}

TEST_F(TimelineFixture, PlaysOneNamedRangeOnly) {
    action->play("second", false);
    EXPECT_EQ(action->getStartFrame(), 30);
    EXPECT_EQ(action->getEndFrame(), 60);
    EXPECT_NEAR(child->getPositionX(), 60, 1e-3);
    EXPECT_EQ(child->getOpacity(), 100);
    steps(30);
    EXPECT_EQ(child->getPosition(), Vec2(120, 60));
    EXPECT_FALSE(action->isPlaying());

    // An undefined name plays nothing and changes nothing.
    child->setPosition(5, 5);
    action->play("nope", true);
    EXPECT_FALSE(action->isPlaying());
    EXPECT_EQ(child->getPosition(), Vec2(5, 5));

    // A later info with the same name replaces the earlier one.
    action->addAnimationInfo({"second", 10, 20});
    EXPECT_EQ(action->getAnimationInfo("second")->startIndex, 10);
}

TEST_F(TimelineFixture, GotoFrameAndPauseShowsThatFrame) {
    action->gotoFrameAndPause(50);
    EXPECT_FALSE(action->isPlaying());
    EXPECT_NEAR(child->getPositionX(), 100, 1e-3);
    EXPECT_EQ(child->getOpacity(), 100);
    EXPECT_FALSE(child->isVisible());
    steps(10); // paused: nothing moves
    EXPECT_NEAR(child->getPositionX(), 100, 1e-3);
}

TEST_F(TimelineFixture, EventFrameFiresOncePerPassAlsoWhenSkipped) {
    Timeline* events = Timeline::create();
    events->setActionTag(7);
    EventFrame* e = EventFrame::create();
    e->setFrameIndex(20);
    e->setEvent("ding");
    events->addFrame(e);
    action->addTimeline(events);
    action->startWithTarget(root.get());

    std::vector<std::string> fired;
    action->addFrameEventListener([&](Frame*, const std::string& name) { fired.push_back(name); });
    action->gotoFrameAndPlay(0, true);
    steps(60); // one whole pass
    EXPECT_EQ(fired.size(), 1u);
    steps(60);
    EXPECT_EQ(fired.size(), 2u);
    action->step(0.5f); // 30 frames in one step, over frame 20 of the third pass
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired.back(), "ding");

    action->gotoFrameAndPause(20); // going to a frame fires nothing
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(TimelineFixture, TimeSpeedAndCloneKeepTheData) {
    action->setTimeSpeed(2.0f);
    eng::RefPtr<ActionTimeline> copy = action->clone();
    EXPECT_EQ(copy->getDuration(), 60);
    EXPECT_EQ(copy->getTimelines().size(), 3u);
    EXPECT_TRUE(copy->isAnimationInfoExists("first"));
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_EQ(copy->getTimelines().at(0)->getNode(), nullptr); // a clone starts unbound

    action->gotoFrameAndPlay(0, false);
    steps(15); // 15 steps at double speed = frame 30
    EXPECT_EQ(action->getCurrentFrame(), 30);
}

// A timeline is listed once per action timeline however it was added, removed and added again,
// also while another action timeline (alive or gone) lists it.
TEST_F(TimelineFixture, TimelineIsListedOnceWhateverTheOrderOfAddsAndRemoves) {
    eng::RefPtr<Timeline> t = Timeline::create();
    t->setActionTag(9);
    auto count = [&t](const ActionTimeline& a) {
        size_t n = 0;
        for (Timeline* each : a.getTimelines())
            n += each == t.get();
        return n;
    };
    action->addTimeline(t.get());
    action->addTimeline(t.get());
    EXPECT_EQ(count(*action), 1u);
    {
        eng::RefPtr<ActionTimeline> other = ActionTimeline::create();
        other->addTimeline(t.get());
        other->addTimeline(t.get());
        EXPECT_EQ(count(*other), 1u);
        action->removeTimeline(t.get());
        EXPECT_EQ(count(*action), 0u);
        other->addTimeline(t.get());
        EXPECT_EQ(count(*other), 1u);
        action->addTimeline(t.get());
        action->addTimeline(t.get());
        EXPECT_EQ(count(*action), 1u);
        action->removeTimeline(t.get());
    }
    // The other one is gone: nothing lists the timeline now.
    action->addTimeline(t.get());
    action->addTimeline(t.get());
    EXPECT_EQ(count(*action), 1u);
    EXPECT_EQ(action->getTimelinesByTag().at(9).size(), 1u);
}

TEST_F(TimelineFixture, LaterNodeWithTheSameTagTakesTheBinding) {
    eng::Node* sibling = eng::Node::create();
    sibling->setUserData(reinterpret_cast<void*>(intptr_t{7}));
    root->addChild(sibling);
    action->startWithTarget(root.get());
    action->gotoFrameAndPause(30);
    EXPECT_NEAR(sibling->getPositionX(), 60, 1e-3);
    EXPECT_EQ(child->getPositionX(), 0);
}

TEST(TweenCurve, EveryTypeAtStartMiddleAndEnd) {
    using eng::ease::Type;
    struct Case {
        int type;
        float mid;
    };
    // Mid values of the standard curves at t = 0.5.
    const float s2 = std::sqrt(2.0f) / 2.0f;
    const Case cases[] = {
        {0, 0.5f},
        {1, 1 - s2},
        {2, s2},
        {3, 0.5f},
        {4, 0.25f},
        {5, 0.75f},
        {6, 0.5f},
        {7, 0.125f},
        {8, 0.875f},
        {9, 0.5f},
        {10, 0.0625f},
        {11, 0.9375f},
        {12, 0.5f},
        {13, 0.03125f},
        {14, 0.96875f},
        {15, 0.5f},
        {16, std::pow(2.0f, -5.0f)},
        {17, 1 - std::pow(2.0f, -5.0f)},
        {18, 0.5f},
        {19, 1 - std::sqrt(0.75f)},
        {20, std::sqrt(0.75f)},
        {21, 0.5f},
        {99, 0.5f},
        {-7, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_NEAR(tweenCurve(c.type, {}, 0.0f), 0.0f, 1e-5);
        EXPECT_NEAR(tweenCurve(c.type, {}, 0.5f), c.mid, 1e-3);
        EXPECT_NEAR(tweenCurve(c.type, {}, 1.0f), 1.0f, 1e-5);
    }
    // Elastic, back and bounce: the engine's curves, type by type, with exact ends.
    for (int t = 22; t <= 30; ++t) {
        SCOPED_TRACE(t);
        auto type = static_cast<Type>(static_cast<int>(Type::SineIn) + t - 1);
        EXPECT_NEAR(tweenCurve(t, {}, 0.0f), 0.0f, 1e-5);
        EXPECT_NEAR(tweenCurve(t, {}, 0.5f), eng::ease::apply(type, 0.5f), 1e-6);
        EXPECT_NEAR(tweenCurve(t, {}, 1.0f), 1.0f, 1e-5);
    }
    EXPECT_NEAR(tweenCurve(28, {}, 0.5f), 0.234375f, 1e-4); // bounce in
    EXPECT_NEAR(tweenCurve(29, {}, 0.5f), 0.765625f, 1e-4); // bounce out
}

TEST(TweenCurve, CustomCurveFromPoints) {
    // The identity written as one cubic segment stays the identity.
    const std::vector<float> identity = {0, 0, 1.0f / 3, 1.0f / 3, 2.0f / 3, 2.0f / 3, 1, 1};
    for (float x : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f})
        EXPECT_NEAR(tweenCurve(kTweenCustom, identity, x), x, 1e-3);
    // Only the two controls: the ends (0,0) and (1,1) are added. An ease-in shape stays below x.
    const std::vector<float> easeIn = {0.5f, 0.0f, 1.0f, 0.5f};
    EXPECT_LT(tweenCurve(kTweenCustom, easeIn, 0.5f), 0.5f);
    EXPECT_NEAR(tweenCurve(kTweenCustom, easeIn, 1.0f), 1.0f, 1e-5);
    // A count that is no cubic chain is a polyline.
    const std::vector<float> poly = {0, 0, 0.5f, 0.8f, 1, 1};
    EXPECT_NEAR(tweenCurve(kTweenCustom, poly, 0.25f), 0.4f, 1e-4);
    // No points: linear.
    EXPECT_NEAR(tweenCurve(kTweenCustom, {}, 0.3f), 0.3f, 1e-4);
}

TEST(TimelineFrames, ZOrderAndInnerActionClone) {
    eng::RefPtr<eng::Node> parent = eng::Node::create();
    eng::Node* n = eng::Node::create();
    parent->addChild(n);
    Timeline* t = Timeline::create();
    ZOrderFrame* z = ZOrderFrame::create();
    z->setFrameIndex(0);
    z->setZOrder(42);
    t->addFrame(z);
    t->setNode(n);
    t->gotoFrame(0);
    EXPECT_EQ(n->getLocalZOrder(), 42);

    InnerActionFrame* inner = InnerActionFrame::create();
    inner->setInnerActionType(InnerActionFrame::NoLoopAction);
    inner->setStartFrameIndex(3);
    inner->setEndFrameIndex(9);
    eng::RefPtr<Frame> c1 = inner->clone();
    auto* ic1 = dynamic_cast<InnerActionFrame*>(c1.get());
    ASSERT_NE(ic1, nullptr);
    EXPECT_EQ(ic1->getStartFrameIndex(), 3);
    EXPECT_EQ(ic1->getEndFrameIndex(), 9);
    inner->setAnimationName("walk");
    eng::RefPtr<Frame> c2 = inner->clone();
    auto* ic2 = dynamic_cast<InnerActionFrame*>(c2.get());
    EXPECT_TRUE(ic2->isEnterWithName());
    EXPECT_EQ(ic2->getAnimationName(), "walk");
    EXPECT_EQ(ic2->getStartFrameIndex(), 0); // by name: the range comes from the name
    c1.reset();
    c2.reset();
    eng::AutoreleasePool::instance().drain();
}

#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"

namespace {
struct TimelineOnTheEngine : AppFixture {};
} // namespace

// Run as an engine action on the virtual clock, the timeline moves its node frame by frame, and a
// texture frame swaps the sprite's image by full path.
TEST_F(TimelineOnTheEngine, RunsThroughTheActionManagerAndSwapsTextures) {
    if (!GLFixture::context()) GTEST_SKIP() << "no GL";
    eng::Node* root = eng::Node::create();
    eng::Sprite* sprite = eng::Sprite::create(std::string(PEMMY_DEMO_ASSETS) + "/test/render/rect_red_64x32.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setUserData(reinterpret_cast<void*>(intptr_t{3}));
    root->addChild(sprite);
    scene()->addChild(root);

    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(30);
    Timeline* pos = Timeline::create();
    pos->setActionTag(3);
    for (auto [i, x] : {std::pair<int, float>{0, 0.f}, {30, 300.f}}) {
        PositionFrame* f = PositionFrame::create();
        f->setFrameIndex(i);
        f->setPosition({x, 0});
        pos->addFrame(f);
    }
    action->addTimeline(pos);
    Timeline* tex = Timeline::create();
    tex->setActionTag(3);
    TextureFrame* t = TextureFrame::create();
    t->setFrameIndex(15);
    t->setTextureName(std::string(PEMMY_DEMO_ASSETS) + "/test/render/checker_grey_64.png");
    tex->addFrame(t);
    action->addTimeline(tex);

    root->runAction(action);
    action->gotoFrameAndPlay(0, false);
    step(10);
    EXPECT_NEAR(sprite->getPositionX(), 100, 1e-2);
    EXPECT_EQ(sprite->getContentSize(), eng::Size(64, 32));
    step(5);
    EXPECT_EQ(sprite->getContentSize(), eng::Size(64, 64));
    step(15);
    EXPECT_NEAR(sprite->getPositionX(), 300, 1e-2);
    EXPECT_FALSE(action->isPlaying());
}
