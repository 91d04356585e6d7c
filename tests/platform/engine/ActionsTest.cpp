// Actions, eases and the action manager, stepped at exactly 1/60 s through the director's frame.
//
// Frame arithmetic used below: an action run between frames takes its first step (t = 0) on the
// next frame, so an action of n/60 s ends on the (n + 1)-th frame after runAction.
#include "engine/actions/Actions.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace eng;

namespace {

class ActionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Director::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        step();
        frame = 0;
        ASSERT_TRUE(scene->isRunning());
    }
    void TearDown() override { Director::getInstance()->reset(); }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            Director::getInstance()->mainLoop(1.0f / 60.0f);
        }
    }
    Node* addNode() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
    CallFunction* mark(const std::string& what) {
        return CallFunction::create([this, what] { events.push_back(what + "@" + std::to_string(frame)); });
    }

    Scene* scene = nullptr;
    int frame = 0;
    std::vector<std::string> events;
};

struct Tracked : Node {
    static int destroyed;
    ~Tracked() override { ++destroyed; }
    static Tracked* create() {
        return eng::createAutoreleased<Tracked>([&](Tracked* t) {
            t->init();
            return true;
        });
    }
};
int Tracked::destroyed = 0;

// ---- timing on the frame clock ---------------------------------------------------------------

TEST_F(ActionsTest, SequenceWithEasesAndCallsLandsOnExpectedFrames) {
    Node* n = addNode();
    n->runAction(Sequence::create(Ease::inOut(MoveTo::create(0.5f, Vec2(100, 0)), 2.0f), mark("moved"),
                                  Ease::create(ScaleTo::create(0.25f, 2.0f), ease::Type::SineOut), mark("scaled")));
    step(16); // t = 15/30 = 0.5: the in-out curve is at its middle
    EXPECT_NEAR(n->getPositionX(), 50.0f, 1e-3f);
    step(15); // frame 31: the move ends and the call fires on the same frame
    EXPECT_EQ(n->getPositionX(), 100.0f);
    ASSERT_EQ(events, std::vector<std::string>{"moved@31"});
    step(7); // 7 of 15 frames of the scale, sine out
    EXPECT_NEAR(n->getScale(), 1.0f + std::sin(7.0f / 15.0f * 1.5707963f), 1e-3f);
    step(8);
    EXPECT_EQ(events, (std::vector<std::string>{"moved@31", "scaled@46"}));
    EXPECT_EQ(n->getScale(), 2.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, EaseOverSequenceFiresInnerCallAtEasedTime) {
    // Quadratic ease-out over [wait 5/8, call, wait 3/8] of 1 s: the call fires where
    // 1 - (1 - t)^2 = 5/8, t = 1 - sqrt(3/8) = 0.3876 s, i.e. 24 frames after the first step.
    // Without the ease it would fire at 0.625 s (38 frames).
    Node* n = addNode();
    n->runAction(Ease::create(Sequence::create(Delay::create(5.0f / 8), mark("call"), Delay::create(3.0f / 8)),
                              ease::Type::QuadraticOut));
    Node* plain = addNode();
    plain->runAction(Sequence::create(Delay::create(5.0f / 8), mark("plain"), Delay::create(3.0f / 8)));
    step(61);
    EXPECT_EQ(events, (std::vector<std::string>{"call@25", "plain@39"}));
}

TEST_F(ActionsTest, EaseOverSpawnBendsEveryInnerAction) {
    Node* n = addNode();
    n->runAction(Ease::in(Spawn::create(MoveTo::create(1.0f, Vec2(100, 0)), ScaleTo::create(0.5f, 3.0f)), 2.0f));
    step(31); // t = 0.5, eased 0.25: 0.25 s into both actions
    EXPECT_NEAR(n->getPositionX(), 25.0f, 1e-3f);
    EXPECT_NEAR(n->getScale(), 2.0f, 1e-3f); // half of the 0.5 s scale
    step(30);
    EXPECT_EQ(n->getPositionX(), 100.0f);
    EXPECT_EQ(n->getScale(), 3.0f);

    // An overshooting ease over a sequence carries the last action past its end and back.
    Node* m = addNode();
    m->runAction(Ease::create(Sequence::create(MoveBy::create(0.5f, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(0, 100))),
                              ease::Type::BackOut));
    step(43); // t = 0.7: back-out is at 1.0802, 0.5802 s into the 0.5 s second move
    EXPECT_EQ(m->getPositionX(), 100.0f);
    EXPECT_NEAR(m->getPositionY(), 116.04f, 0.05f);
    step(18);
    EXPECT_NEAR(m->getPositionY(), 100.0f, 1e-3f);
}

TEST_F(ActionsTest, SequencesOfOneOrManyWithInstantsAndZeroDelays) {
    Node* n = addNode();
    n->runAction(Sequence::create(mark("a"), Delay::create(0), mark("b"), Hide::create(), mark("c")));
    n->runAction(Sequence::create({mark("single")}));
    step();
    EXPECT_EQ(events, (std::vector<std::string>{"a@1", "b@1", "c@1", "single@1"}));
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

    Node* seen = nullptr;
    n->runAction(Sequence::create(ToggleVisibility::create(), Place::create(Vec2(7, 8)),
                                  CallWithNode::create([&](Node* t) { seen = t; }), SkewBy::create(0.1f, 10, -10),
                                  TintBy::create(0.1f, -55, 0, 0)));
    step(13);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->getPosition(), Vec2(7, 8));
    EXPECT_EQ(seen, n);
    EXPECT_NEAR(n->getSkewX(), 10.0f, 1e-3f);
    EXPECT_NEAR(n->getSkewY(), -10.0f, 1e-3f);
    EXPECT_EQ(n->getColor(), Rgb8(200, 255, 255));

    LogCapture capture;
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(Spawn::create(std::vector<FiniteTimeAction*>{nullptr}), nullptr);
    EXPECT_TRUE(capture.contains("no action"));
}

TEST_F(ActionsTest, RepeatCountsCyclesAndMovesByAddUp) {
    Node* n = addNode();
    int calls = 0;
    n->runAction(
        Repeat::create(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), CallFunction::create([&] { ++calls; })), 3));
    step(13); // two 6-frame cycles
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(n->getPositionX(), 20.0f, 1e-3f);
    step(6);
    EXPECT_EQ(calls, 3);
    EXPECT_NEAR(n->getPositionX(), 30.0f, 1e-3f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatForeverKeepsExactCyclesAndStopsByTag) {
    Node* n = addNode();
    int calls = 0;
    Action* forever =
        RepeatForever::create(Sequence::create(Delay::create(0.1f), CallFunction::create([&] { ++calls; })));
    forever->setTag(7);
    n->runAction(forever);
    n->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
    step(61);
    EXPECT_EQ(calls, 10);
    EXPECT_NEAR(n->getRotation(), 360.0f, 1e-3f);
    step(30);
    EXPECT_NEAR(n->getRotation(), 540.0f, 1e-3f);
    EXPECT_EQ(n->getActionByTag(7), forever);
    n->stopActionByTag(7);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    int before = calls;
    step(30);
    EXPECT_EQ(calls, before);

    // A repeat that stops itself by tag from its own call: nothing of it runs after that call.
    int selfCalls = 0;
    Action* self = RepeatForever::create(Sequence::create(Delay::create(0.05f), CallFunction::create([&] {
                                                              if (++selfCalls == 3) n->stopActionByTag(8);
                                                          }),
                                                          mark("after stop")));
    self->setTag(8);
    n->runAction(self);
    step(60);
    EXPECT_EQ(selfCalls, 3);
    EXPECT_EQ(events.size(), 2u); // the two cycles before the stop
    EXPECT_EQ(n->getActionByTag(8), nullptr);
}

// A wait that draws its length each time it starts (as a random wait does): 0.1 s, then 0.2 s.
struct DrawnDelay : Delay {
    float next = 0.1f;
    static DrawnDelay* create() {
        return eng::createAutoreleased<DrawnDelay>([&](DrawnDelay* d) {
            d->initWithDuration(0.5f); // the length drawn at creation, never used
            return true;
        });
    }
    void startWithTarget(Node* target) override {
        Delay::startWithTarget(target);
        setDuration(next);
        next += 0.1f;
    }
};

TEST_F(ActionsTest, LengthsDrawnAtStartAreHonouredInsideRepeatsAndSequences) {
    Node* n = addNode();
    n->runAction(Repeat::create(Sequence::create(DrawnDelay::create(), mark("cycle")), 2));
    step(25);
    EXPECT_EQ(events, (std::vector<std::string>{"cycle@7", "cycle@19"}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SpeedAndTargetedAction) {
    Node* n = addNode();
    Node* other = addNode();
    n->runAction(Speed::create(MoveBy::create(1.0f, Vec2(60, 0)), 2.0f));
    n->runAction(Sequence::create(TargetedAction::create(other, FadeOut::create(0.5f)), mark("faded")));
    step(31);
    EXPECT_NEAR(n->getPositionX(), 60.0f, 1e-3f);
    EXPECT_EQ(other->getOpacity(), 0);
    EXPECT_EQ(n->getOpacity(), 255);
    EXPECT_EQ(events, std::vector<std::string>{"faded@31"});
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, PathRotationColourAndBlinkActions) {
    Node* n = addNode();
    n->setPosition(0, 0);
    n->runAction(JumpBy::create(0.5f, Vec2(100, 0), 50, 1));
    step(16);
    EXPECT_NEAR(n->getPositionX(), 50.0f, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), 50.0f, 1e-3f); // top of the jump
    step(15);
    EXPECT_NEAR(n->getPositionX(), 100.0f, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), 0.0f, 1e-3f);

    n->runAction(BezierTo::create(0.5f, BezierConfig{Vec2(0, 0), Vec2(100, 100), Vec2(0, 100)}));
    n->setRotation(350);
    n->runAction(RotateTo::create(0.5f, 10)); // the short way, through 360
    n->runAction(TintTo::create(0.5f, Rgb8(0, 0, 255)));
    step(16);
    EXPECT_NEAR(n->getRotation(), 360.0f, 1e-3f);
    EXPECT_EQ(n->getColor(), Rgb8(128, 128, 255));
    step(15);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    EXPECT_EQ(n->getRotation(), 10.0f);
    EXPECT_EQ(n->getColor(), Rgb8(0, 0, 255));

    n->runAction(Blink::create(1.0f, 2)); // hidden in the first quarter of each half second
    step(10);
    EXPECT_FALSE(n->isVisible());
    step(10);
    EXPECT_TRUE(n->isVisible());
    step(41);
    EXPECT_TRUE(n->isVisible()); // restored at the end
}

// ---- clone and reverse -------------------------------------------------------------------------

TEST_F(ActionsTest, CloneAndReverseOfTheMainActions) {
    Node* n = addNode();
    auto* seq = Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), MoveBy::create(0.1f, Vec2(0, 20)),
                                 RotateBy::create(0.1f, 30), ScaleBy::create(0.1f, 2.0f), FadeOut::create(0.1f));
    RefPtr<Sequence> keep(seq); // outlives the frames' pool drains
    n->runAction(seq->clone());
    step(31);
    EXPECT_NEAR(n->getPositionX(), 10.0f, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), 20.0f, 1e-3f);
    EXPECT_NEAR(n->getRotation(), 30.0f, 1e-3f);
    EXPECT_NEAR(n->getScale(), 2.0f, 1e-3f);
    EXPECT_EQ(n->getOpacity(), 0);

    Sequence* back = seq->reverse();
    ASSERT_NE(back, nullptr);
    n->runAction(back);
    step(31);
    EXPECT_NEAR(n->getPositionX(), 0.0f, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), 0.0f, 1e-3f);
    EXPECT_NEAR(n->getRotation(), 0.0f, 1e-3f);
    EXPECT_NEAR(n->getScale(), 1.0f, 1e-3f);
    EXPECT_EQ(n->getOpacity(), 255);

    // A Bezier path and a jump, reversed, come back to the start.
    n->runAction(
        Sequence::create(BezierBy::create(0.1f, BezierConfig{Vec2(30, 5), Vec2(0, 40), Vec2(30, 40)}),
                         BezierBy::create(0.1f, BezierConfig{Vec2(30, 5), Vec2(0, 40), Vec2(30, 40)})->reverse(),
                         JumpBy::create(0.1f, Vec2(5, 5), 10, 2), JumpBy::create(0.1f, Vec2(5, 5), 10, 2)->reverse()));
    step(25);
    EXPECT_NEAR(n->getPositionX(), 0.0f, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), 0.0f, 1e-3f);

    // Eases reverse into the opposite curve; absolute actions have none.
    Ease* e = Ease::create(MoveBy::create(1, Vec2(1, 0)), ease::Type::BackIn);
    EXPECT_EQ(e->reverse()->getType(), ease::Type::BackOut);
    EXPECT_EQ(Ease::inOut(MoveBy::create(1, Vec2(1, 0)), 2)->reverse()->getType(), ease::Type::InOut);
    EXPECT_EQ(dynamic_cast<Hide*>(Show::create()->reverse()) != nullptr, true);
    EXPECT_EQ(dynamic_cast<FadeIn*>(FadeOut::create(1)->reverse()) != nullptr, true);
    LogCapture capture;
    EXPECT_EQ(MoveTo::create(1, Vec2(1, 1))->reverse(), nullptr);
    EXPECT_EQ(Sequence::create(MoveBy::create(1, Vec2(1, 1)), MoveTo::create(1, Vec2(1, 1)))->reverse(), nullptr);
    EXPECT_TRUE(capture.contains("no reverse"));

    // Clones are independent objects, fresh each time.
    Action* c1 = seq->clone();
    Action* c2 = seq->clone();
    EXPECT_NE(c1, c2);
    EXPECT_NE(c1, seq);
}

// ---- node life and the manager -------------------------------------------------------------------

TEST_F(ActionsTest, RemoveSelfDestroysTheNodeSafelyAfterItsStep) {
    Tracked::destroyed = 0;
    // With clean-up: the node's actions stop with it, so the call after the removal never runs.
    Tracked* t = Tracked::create();
    scene->addChild(t);
    t->runAction(Sequence::create(Delay::create(0.1f), RemoveSelf::create(), mark("after cleanup")));
    t->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    // Without clean-up the sequence goes on; the node is released once its step has returned.
    Tracked* u = Tracked::create();
    scene->addChild(u);
    u->runAction(Sequence::create(Delay::create(0.1f), RemoveSelf::create(false), mark("after")));
    step(6);
    EXPECT_EQ(Tracked::destroyed, 0);
    step();
    EXPECT_EQ(Tracked::destroyed, 2);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(events, std::vector<std::string>{"after@7"});
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
    step(3);
}

TEST_F(ActionsTest, TargetsRemovedOrChangedMidStep) {
    Tracked::destroyed = 0;
    Node* a = addNode();
    a->runAction(Delay::create(10)); // a comes first in the manager's order
    Tracked* b = Tracked::create();
    scene->addChild(b);
    int bSteps = 0;
    b->runAction(RepeatForever::create(Sequence::create(Delay::create(0), CallFunction::create([&] { ++bSteps; }))));
    step();
    ASSERT_EQ(bSteps, 1);
    // a destroys b during the tick, before b's turn; b's actions never run again.
    a->runAction(CallFunction::create([&] { b->removeFromParent(); }));
    // a stops its own actions from inside one of them, and starts another.
    a->runAction(Sequence::create(Delay::create(1 / 60.0f), CallFunction::create([&] {
                                      a->stopAllActions();
                                      a->runAction(MoveBy::create(0, Vec2(5, 0)));
                                  }),
                                  mark("not reached")));
    step();
    EXPECT_EQ(Tracked::destroyed, 1);
    EXPECT_EQ(bSteps, 1);
    step();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u); // the move started inside the tick
    step();
    EXPECT_EQ(a->getPositionX(), 5.0f);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, PausedAndOffStageNodesDoNotAdvance) {
    Node* n = addNode();
    n->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    step(11);
    EXPECT_NEAR(n->getPositionX(), 10.0f, 1e-3f);
    n->pause();
    n->runAction(RotateBy::create(0.5f, 30)); // run while paused: waits too
    step(20);
    EXPECT_NEAR(n->getPositionX(), 10.0f, 1e-3f);
    EXPECT_EQ(n->getRotation(), 0.0f);
    n->resume();
    step(21);
    EXPECT_NEAR(n->getPositionX(), 30.0f, 1e-3f);
    EXPECT_NEAR(n->getRotation(), 20.0f, 1e-3f);

    RefPtr<Node> off(Node::create()); // not on stage: not running
    off->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    step(10);
    EXPECT_EQ(off->getPositionX(), 0.0f);
    scene->addChild(off.get());
    step(7);
    EXPECT_NEAR(off->getPositionX(), 10.0f, 1e-3f);
}

TEST(ActionManagerTest, RetainsRunningActionsAndCountsThem) {
    ActionManager* m = new ActionManager();
    Node* a = Node::create();
    Node* b = Node::create();
    a->retain();
    b->retain();
    AutoreleasePool::instance().drain();
    a->setActionManager(m);
    b->setActionManager(m);

    Action* move = MoveBy::create(1.0f, Vec2(10, 0));
    move->retain();
    AutoreleasePool::instance().drain();
    EXPECT_EQ(move->getReferenceCount(), 1u);
    m->addAction(move, a, false);
    EXPECT_EQ(move->getReferenceCount(), 2u);
    m->addAction(move, a, false); // the same action twice: refused
    EXPECT_EQ(m->getNumberOfRunningActionsInTarget(a), 1u);
    Action* tagged = Delay::create(1);
    tagged->setTag(3);
    m->addAction(tagged, a, false);
    Action* tagged2 = Delay::create(1);
    tagged2->setTag(3);
    m->addAction(tagged2, b, true);
    m->addAction(Delay::create(1), b, false);
    EXPECT_EQ(m->getNumberOfRunningActions(), 4u);
    EXPECT_EQ(m->getActionByTag(3, a), tagged);
    EXPECT_EQ(m->getActionByTag(3, b), tagged2);

    m->update(1 / 60.f);
    m->update(0.5f); // b is paused: its actions stay at their start
    EXPECT_EQ(a->getPositionX(), 5.0f);
    EXPECT_EQ(static_cast<ActionInterval*>(tagged2)->getElapsed(), 0.0f);

    m->removeAllActionsByTag(3, b);
    EXPECT_EQ(m->getNumberOfRunningActionsInTarget(b), 1u);
    m->update(0.5f);
    EXPECT_EQ(m->getNumberOfRunningActionsInTarget(a), 0u); // finished and dropped
    EXPECT_EQ(move->getReferenceCount(), 1u);

    // Destroying a target takes its actions with it.
    m->resumeTarget(b);
    b->release();
    EXPECT_EQ(m->getNumberOfRunningActions(), 0u);
    m->update(1.0f);

    a->release();
    move->release();
    m->release();
    AutoreleasePool::instance().drain();
}

// ---- the curves --------------------------------------------------------------------------------

TEST(EaseCurves, EveryCurveAtStartMiddleAndEnd) {
    using T = ease::Type;
    struct Row {
        T type;
        float param;
        float half;
    };
    const Row rows[] = {
        {T::Linear, 0, 0.5f},
        {T::In, 2, 0.25f},
        {T::Out, 2, 0.70710678f},
        {T::InOut, 2, 0.5f},
        {T::In, 1, 0.5f},
        {T::Out, 1, 0.5f},
        {T::InOut, 1, 0.5f}, // rate 1 is linear
        {T::SineIn, 0, 0.29289322f},
        {T::SineOut, 0, 0.70710678f},
        {T::SineInOut, 0, 0.5f},
        {T::QuadraticIn, 0, 0.25f},
        {T::QuadraticOut, 0, 0.75f},
        {T::QuadraticInOut, 0, 0.5f},
        {T::CubicIn, 0, 0.125f},
        {T::CubicOut, 0, 0.875f},
        {T::CubicInOut, 0, 0.5f},
        {T::QuarticIn, 0, 0.0625f},
        {T::QuarticOut, 0, 0.9375f},
        {T::QuarticInOut, 0, 0.5f},
        {T::QuinticIn, 0, 0.03125f},
        {T::QuinticOut, 0, 0.96875f},
        {T::QuinticInOut, 0, 0.5f},
        {T::ExponentialIn, 0, 0.03125f},
        {T::ExponentialOut, 0, 0.96875f},
        {T::ExponentialInOut, 0, 0.5f},
        {T::CircularIn, 0, 0.1339746f},
        {T::CircularOut, 0, 0.8660254f},
        {T::CircularInOut, 0, 0.5f},
        {T::ElasticIn, 0.3f, -0.015625f},
        {T::ElasticOut, 0.3f, 1.015625f},
        {T::ElasticInOut, 0.3f, 0.5f},
        {T::BackIn, 0, -0.0876975f},
        {T::BackOut, 0, 1.0876975f},
        {T::BackInOut, 0, 0.5f},
        {T::BounceIn, 0, 0.234375f},
        {T::BounceOut, 0, 0.765625f},
        {T::BounceInOut, 0, 0.5f},
        {T::Bezier, 0, 0.5f},
    };
    for (const Row& r : rows) {
        ease::Params p = ease::defaultParams(r.type);
        if (r.param > 0) p.p[0] = r.param;
        SCOPED_TRACE(static_cast<int>(r.type));
        EXPECT_EQ(ease::apply(r.type, 0.0f, p), 0.0f);
        EXPECT_NEAR(ease::apply(r.type, 0.5f, p), r.half, 1e-5f);
        EXPECT_EQ(ease::apply(r.type, 1.0f, p), 1.0f);
    }
    // A Bezier whose controls lie on the diagonal is the identity; the named functions agree.
    EXPECT_NEAR(ease::cubicBezier(0.3f, 1 / 3.f, 1 / 3.f, 2 / 3.f, 2 / 3.f), 0.3f, 1e-5f);
    EXPECT_NEAR(ease::cubicBezier(0.5f, 0.42f, 0.0f, 0.58f, 1.0f), 0.5f, 1e-5f);
    EXPECT_EQ(ease::sineOut(0.25f), ease::apply(T::SineOut, 0.25f));
}

} // namespace
