// The framework's actions and the mixin's ready-made actions, on the virtual clock.
#include "TestXKNode.h"

#include "framework/core/XKActions.h"

#include "engine/actions/Actions.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using eng::Vec2;

namespace {

// Drives the framework's actions on nodes in the fixture's scene and checks the outcome frame by
// frame. The tests start an action, advance the virtual clock with step() and compare node state
// at exact frame counts. A frame is 1/60 s and the frame on which an action starts adds no time,
// so a length of d seconds ends on frame 60 * d + 1. Checks placed before the first step() cover
// what a call does at once, and the later ones what the action does over time.
class XKActionsTest : public AppFixture {
  protected:
    // The node is autoreleased, so the scene's reference is what keeps it alive across steps and
    // the returned raw pointer usable.
    TestXKNode* addNode(int kind = XKBase::kTypeOther) {
        TestXKNode* n = TestXKNode::create(eng::Size(100, 100), kind);
        scene()->addChild(n);
        return n;
    }
};

TEST_F(XKActionsTest, FadeInOfANonCascadingNodeFadesEachChildItself) {
    TestXKNode* n = addNode();
    eng::Node* plain = eng::Node::create();
    plain->setVisible(false);
    n->addChild(plain);
    n->setVisible(false);
    n->runActionFadeIn(0.5f, 0, true, 0, false);
    // Both opacities drop to 0 inside the call, before any frame has run, so the fade starts from
    // transparent whatever the nodes had before.
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_EQ(plain->getOpacity(), 0);
    step(1);
    EXPECT_TRUE(n->isVisible());
    EXPECT_FALSE(plain->isVisible()) << "depth 0: only the node is shown";
    // With the step above this makes 31 frames, the length of a 0.5 s fade. The child reaches 255
    // although it is still invisible: fading and showing are separate, and the depth limits only
    // the showing.
    step(30);
    EXPECT_EQ(n->getOpacity(), 255);
    EXPECT_EQ(plain->getOpacity(), 255);
}

TEST_F(XKActionsTest, FadeInOfACascadingNodeAnimatesOnlyItself) {
    TestXKNode* n = addNode();
    // This flag decides who is animated: a cascading node passes its opacity on to its children,
    // so fading them as well would apply the fade twice.
    n->setCascadeOpacityEnabled(true);
    eng::Node* plain = eng::Node::create();
    n->addChild(plain);
    n->runActionFadeIn(0.5f);
    step(31);
    EXPECT_EQ(n->getOpacity(), 255);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

TEST_F(XKActionsTest, FadeInToPresentAndSavedOpacity) {
    TestXKNode* n = addNode();
    n->setOpacity(180);
    // The target is the opacity found at the time of the call, 180. It has to be read before the
    // node is set to 0, or the fade would end at 0.
    n->runActionFadeInCurrentOpacity(0.5f);
    EXPECT_EQ(n->getOpacity(), 0);
    step(31);
    EXPECT_EQ(n->getOpacity(), 180);

    TestXKNode* child = TestXKNode::create();
    eng::Node* plain = eng::Node::create();
    n->addChild(child);
    n->addChild(plain);
    n->setSavedOpacity(100);
    child->setSavedOpacity(60);
    // Each framework node fades to its own saved value, 100 for the parent and 60 for the child.
    // The plain child has nowhere to keep one and goes to 255.
    n->runActionFadeInSavedOpacity(0.5f);
    step(31);
    EXPECT_EQ(n->getOpacity(), 100);
    EXPECT_EQ(child->getOpacity(), 60);
    EXPECT_EQ(plain->getOpacity(), 255) << "plain nodes have no saved opacity";
}

TEST_F(XKActionsTest, FadeOutSkipsInvisiblePlainChildrenAndHidesByDepth) {
    TestXKNode* n = addNode();
    eng::Node* shown = eng::Node::create();
    eng::Node* hidden = eng::Node::create();
    hidden->setVisible(false);
    TestXKNode* fw = TestXKNode::create();
    n->addChild(shown);
    n->addChild(hidden);
    n->addChild(fw);
    // The fourth argument is the depth of the hiding: 0 hides the node alone, 1 its direct
    // children too. The fade itself reaches the children at either depth.
    n->runActionFadeOut(0.5f, 0, true, 1, false);
    step(31);
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(shown->getOpacity(), 0);
    EXPECT_FALSE(shown->isVisible()) << "depth 1 reaches the children";
    EXPECT_EQ(hidden->getOpacity(), 255) << "invisible plain children are left alone";
    EXPECT_EQ(fw->getOpacity(), 0);
}

TEST_F(XKActionsTest, NonCascadingLayerIsNotFadedButHidden) {
    TestXKNode* layer = addNode(XKBase::kTypeLayer);
    eng::Node* plain = eng::Node::create();
    layer->addChild(plain);
    layer->runActionFadeOut(0.5f, 0.2f, true, 0, false);
    // Delay plus duration is 0.7 s, or 42 frames, so the hiding falls on frame 43. Frame 41 is
    // still before it, and the two further steps reach it.
    step(41);
    EXPECT_EQ(layer->getOpacity(), 255);
    EXPECT_TRUE(layer->isVisible());
    step(2);
    EXPECT_FALSE(layer->isVisible()) << "hidden after delay + duration";
    EXPECT_EQ(plain->getOpacity(), 0);

    layer->runActionFadeIn(0.5f, 0, true, 0, false);
    step(1);
    EXPECT_TRUE(layer->isVisible());
    step(31);
    EXPECT_EQ(plain->getOpacity(), 255);
}

TEST_F(XKActionsTest, StopAllStopsARunningMoveAtOnce) {
    TestXKNode* n = addNode();
    n->runAction(eng::MoveTo::create(1, Vec2(600, 0)));
    // Five of the six frames count, so the node is about 50 along its way of 600 when the fade-out
    // is asked for.
    step(6);
    const float x = n->getPositionX();
    // The last argument stops the running actions during the call and not after the 1 s delay. The
    // 30 frames that follow lie wholly within that delay, so any further movement would show that
    // the old move was still alive.
    n->runActionFadeOut(0.2f, 1.0f, false, 0, true);
    step(30);
    EXPECT_EQ(n->getPositionX(), x);
}

TEST_F(XKActionsTest, MoveInAndMoveOut) {
    TestXKNode* n = addNode();
    n->setPosition(Vec2(300, 300));
    // The vector is an offset from the node's place: it is put at (300, 300) + (0, -200) = (300,
    // 100) and hidden at once, then waits there for the 1 s delay.
    n->runActionMoveIn(0.3f, Vec2(0, -200), 1);
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(n->getPosition(), Vec2(300, 100));
    step(59);
    EXPECT_FALSE(n->isVisible());
    step(2);
    EXPECT_TRUE(n->isVisible());
    // 59 + 2 + 18 = 79 frames, which is 1 s of waiting and 0.3 s of moving (78 frames) plus the
    // uncounted first one.
    step(18);
    EXPECT_EQ(n->getPosition(), Vec2(300, 300));

    n->runActionMoveOut(0.3f, Vec2(500, 0), 0);
    step(10);
    EXPECT_GT(n->getPositionX(), 300);
    // The move-out needs 19 frames and 20 have now run. The node is put back only together with
    // the hiding, so that a later show or move-in starts from its real place.
    step(10);
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(n->getPosition(), Vec2(300, 300)) << "hidden back at its place";

    n->runActionMoveTo(0.5f, Vec2(0, 0), 0.5f);
    // Only 29 of the 30 delay frames have counted, so the node has not moved yet. The next 31
    // steps bring the total to 61, the end of delay and move together.
    step(30);
    EXPECT_EQ(n->getPosition(), Vec2(300, 300));
    step(31);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
}

TEST_F(XKActionsTest, DelaysRepeatsAndRemoval) {
    TestXKNode* n = addNode();
    std::vector<int> frames;
    int frame = 0;
    n->runActionRepeat(0.5f, 3, [&] { frames.push_back(frame); });
    int forever = 0;
    n->runActionRepeatForever(0.25f, [&] { ++forever; });
    bool delayed = false;
    n->runActionDelay(0.1f, [&] { delayed = true; });
    // The loop counts in the outer variable because the callbacks record it by reference. A
    // variable local to the loop would leave them reading 0.
    for (frame = 1; frame <= 120; ++frame)
        step(1);
    // An action's first frame counts no time, so a 0.5 s wait ends on frame 31.
    EXPECT_EQ(frames, (std::vector<int>{31, 61, 91}));
    // Every 15 frames from frame 16 on: 16, 31, 46, 61, 76, 91 and 106. The next call would come
    // on frame 121.
    EXPECT_EQ(forever, 7);
    EXPECT_TRUE(delayed);
    // A fourth call of the limited repeat would fall on frame 121, inside this stretch.
    for (; frame <= 150; ++frame)
        step(1);
    EXPECT_EQ(frames.size(), 3u) << "three times, no more";

    eng::RefPtr<TestXKNode> keep(n); // the removal would free it
    n->runActionDelayRemoveSelf(0.2f);
    step(12);
    EXPECT_EQ(n->getParent(), scene());
    step(1);
    EXPECT_EQ(n->getParent(), nullptr);
}

TEST_F(XKActionsTest, RestoreSavedPositionSwitchesEnabledForTheWayBack) {
    TestXKNode* n = addNode();
    TestXKNode* child = TestXKNode::create();
    n->addChild(child);
    // Saves (0, 0), so it has to come before the node is moved away.
    n->saveCurrentPosition();
    n->setPosition(Vec2(200, 0));
    bool called = false;
    // The callback runs after the nodes are enabled again, which the check inside it shows. The
    // flag is tested at the end because a callback that never ran would also pass that check.
    n->restoreSavedPosition(0.3f, false, true, true, 0, [&] {
        called = true;
        EXPECT_TRUE(child->isEnabled());
    });
    step(2);
    EXPECT_FALSE(n->isEnabled());
    EXPECT_FALSE(child->isEnabled());
    step(17);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    EXPECT_TRUE(n->isEnabled());
    EXPECT_TRUE(called);
}

TEST_F(XKActionsTest, InstantActions) {
    TestXKNode* a = addNode();
    TestXKNode* b = addNode();
    a->setVisible(false);
    b->runAction(XKActionShow::create(a));
    step(1);
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    // The node given to create() is hidden, not the node running the action: b stays visible.
    b->runAction(XKActionHide::create(a));
    step(1);
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());

    // Instant actions take no time, so the whole sequence is through after a single step.
    b->runAction(eng::Sequence::create(XKActionSetZOrder::create(7), XKActionSetUserTag::create(2.5f),
                                       XKActionSetEnabled::create(false, false), XKActionStopEffect::create(3)));
    step(1);
    EXPECT_EQ(b->getLocalZOrder(), 7);
    EXPECT_EQ(b->getUserTag(), 2.5f);
    EXPECT_FALSE(b->isEnabled());

    eng::Node* plain = eng::Node::create();
    scene()->addChild(plain);
    plain->runAction(eng::Sequence::create(XKActionSetEnabled::create(false, true), XKActionSetUserTag::create(1)));
    step(1); // a plain target is left alone

    // These actions give null for a copy or a reverse, so code that asks for one must be ready for
    // that.
    EXPECT_EQ(XKActionShow::create(a)->clone(), nullptr);
    EXPECT_EQ(XKActionSetEnabled::create(true, true)->reverse(), nullptr);
}

TEST_F(XKActionsTest, ShowActionKeepsItsNodeAliveUntilItRuns) {
    TestXKNode* b = addNode();
    const int before = TestXKNode::liveCount();
    TestXKNode* a = TestXKNode::create();
    a->setVisible(false);
    b->runAction(eng::Sequence::create(eng::Delay::create(0.2f), XKActionShow::create(a)));
    step(1); // a was only autoreleased: the action holds it now
    EXPECT_EQ(TestXKNode::liveCount(), before + 1);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    // Taken only after the count was checked, since it adds a reference. It keeps the node
    // readable once the action lets go, and the final count of 1 is this one.
    eng::RefPtr<TestXKNode> watch(a);
    step(15);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->getReferenceCount(), 1u) << "released once the action has run";
}

TEST_F(XKActionsTest, RandomDelayDrawsEachStart) {
    std::srand(7);
    // Equal bounds are allowed and give exactly that length.
    XKActionDelayTimeRandom* same = XKActionDelayTimeRandom::create(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(same->getDuration(), 0.25f);
    for (int i = 0; i < 50; ++i) {
        XKActionDelayTimeRandom* r = XKActionDelayTimeRandom::create(0.1f, 0.4f);
        EXPECT_GE(r->getDuration(), 0.1f);
        // The expected top is 0.3999, just short of the given maximum of 0.4, with 1e-6 left for
        // float rounding.
        EXPECT_LE(r->getDuration(), 0.3999f + 1e-6f);
    }
    XKActionDelayTimeRandom* r = XKActionDelayTimeRandom::create(0.1f, 0.4f);
    // The copy takes over the length already drawn instead of drawing a new one.
    eng::Delay* copy = r->clone();
    EXPECT_FLOAT_EQ(copy->getDuration(), r->getDuration());

    // Inside a repeat every cycle waits its own time.
    TestXKNode* n = addNode();
    std::vector<int> at;
    int frame = 0;
    n->runAction(eng::Repeat::create(eng::Sequence::create(XKActionDelayTimeRandom::create(0.1f, 0.4f),
                                                           eng::CallFunction::create([&] { at.push_back(frame); })),
                                     6));
    // Six waits of at most 24 frames come to 144, so the limit of 200 is reached only if the
    // repeat hangs.
    for (frame = 1; frame <= 200 && at.size() < 6; ++frame)
        step(1);
    ASSERT_EQ(at.size(), 6u);
    std::vector<int> gaps;
    // The gaps are compared, not the first time itself, because the first wait also contains the
    // uncounted starting frame. At 60 frames a second 0.1 s is 6 frames and 0.4 s is 24.
    for (size_t i = 1; i < at.size(); ++i)
        gaps.push_back(at[i] - at[i - 1]);
    bool differ = false;
    for (int g : gaps) {
        EXPECT_GE(g, 6);
        EXPECT_LE(g, 24);
        differ = differ || g != gaps[0];
    }
    EXPECT_TRUE(differ) << "drawn again at every start";
}

} // namespace
