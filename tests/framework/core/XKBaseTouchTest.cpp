// Touch handling of the node mixin, through the real GL view, touch input and dispatcher.
#include "TestXKNode.h"

#include "framework/core/XKTouchEvent.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Touch.h"
#include "support/AppFixture.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using eng::Vec2;

namespace {

// Nodes under test write to one shared log, and each tap or drag is judged by comparing that log,
// or the node's state, with what was expected. Comparing the whole log checks the order of the
// callbacks and shows up extra ones as well.
class XKTouchTest : public AppFixture {
  protected:
    // The moving-touch id is class-wide, so it outlives a node and even a test. A test that stops
    // with a finger still down would otherwise leave an id behind that makes nodes in the next
    // test refuse their touches.
    void SetUp() override {
        AppFixture::SetUp();
        XKBase::globalMovingTouchId = -1;
    }
    void TearDown() override {
        XKBase::globalMovingTouchId = -1;
        AppFixture::TearDown();
    }

    // A 100 x 100 node with its lower-left corner at `at`, in the running scene.
    TestXKNode* addNode(const Vec2& at = Vec2(100, 100), eng::Node* parent = nullptr) {
        // The position is set before addChild, so the node is already in place when it enters the
        // scene. With no parent given it goes into the running scene, where a capability switched
        // on later registers its listener at once.
        TestXKNode* n = TestXKNode::create();
        n->setPosition(at);
        (parent ? parent : scene())->addChild(n);
        return n;
    }

    // Records every callback of a node as "name" or "name x,y".
    void record(TestXKNode* n, const std::string& tag = "") {
        // Returning true accepts the touch. These callbacks switch no capability on, so a node
        // with record() alone receives nothing; pair it with recordClicks() or another call that
        // makes the node touchable.
        n->setOnTouchAble([this, tag](eng::Node*, XKTouchEvent*) {
            log.push_back(tag + "able");
            return true;
        });
        n->setOnTouchEnded([this, tag](eng::Node*, XKTouchEvent*) { log.push_back(tag + "ended"); });
        n->setOnTouchCancelled([this, tag](eng::Node*, XKTouchEvent*) { log.push_back(tag + "cancelled"); });
    }
    // With a double-click callback set, a second tap inside the time window logs "dbl" in place of
    // "click". Tests that tap the same node repeatedly and expect plain clicks pass false.
    void recordClicks(TestXKNode* n, bool doubleClick = true, const std::string& tag = "") {
        n->setOnClick([this, tag](eng::Node*, XKTouchEvent*) { log.push_back(tag + "click"); });
        if (doubleClick) n->setOnDoubleClick([this, tag](eng::Node*, XKTouchEvent*) { log.push_back(tag + "dbl"); });
    }
    void recordMoves(TestXKNode* n) {
        n->setOnMoving([this](eng::Node*, XKTouchEvent* e) {
            // The cast cuts off the fraction, so 119.99 would be logged as 119. The tests
            // therefore drag by whole units.
            log.push_back("moving " + std::to_string(static_cast<int>(e->x)) + "," +
                          std::to_string(static_cast<int>(e->y)));
        });
        n->setOnMoveEnded([this](eng::Node*, XKTouchEvent*) { log.push_back("moveEnded"); });
    }
    // No move and no clock step lie between down and up, so the offset stays zero. A test that
    // cares about the time between two taps advances the clock itself.
    void quickTap(const Vec2& p) {
        testtouch::down(p);
        testtouch::up(p);
    }

    // Entries stay in the order the callbacks ran. Tests with several phases clear the log by hand
    // between them.
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// ---- capabilities -------------------------------------------------------------------------------

TEST_F(XKTouchTest, CallbacksSwitchCapabilities) {
    TestXKNode* n = addNode();
    n->setOnTouchAble([this](eng::Node*, XKTouchEvent*) {
        log.push_back("able");
        return true;
    });
    EXPECT_FALSE(n->isClickAble());
    EXPECT_FALSE(n->hasOneByOneListener());
    // With no capability there is no listener, so the tap never reaches the touch-able callback.
    quickTap(Vec2(150, 150));
    EXPECT_TRUE(log.empty()) << "a touch-able callback alone switches no capability on";

    n->setOnClick([](eng::Node*, XKTouchEvent*) {});
    EXPECT_TRUE(n->isClickAble());
    EXPECT_TRUE(n->hasOneByOneListener()) << "registered at once while running";
    n->setOnDoubleClick([](eng::Node*, XKTouchEvent*) {});
    // Click and double click share one capability: it ends when the second of the two callbacks is
    // cleared, not the first.
    n->setOnClick(nullptr);
    EXPECT_TRUE(n->isClickAble()) << "the double-click callback keeps it click-able";
    n->setOnDoubleClick(nullptr);
    EXPECT_FALSE(n->isClickAble());

    n->setOnMoveEnded([](eng::Node*, XKTouchEvent*) {});
    EXPECT_TRUE(n->isMoveAble());
    n->setOnMoveEnded(nullptr);
    EXPECT_FALSE(n->isMoveAble());
    n->setOnWillMoveTo([](eng::Node*, XKTouchEvent*) { return true; });
    EXPECT_TRUE(n->isMoveAble()) << "a will-move-to callback alone makes it move-able";
    n->setOnWillMoveTo(nullptr);
    EXPECT_FALSE(n->isMoveAble());
}

TEST_F(XKTouchTest, ListenersFollowTheStageWithAutoRegister) {
    // Created directly rather than through addNode(), which would put it on stage before the first
    // check.
    TestXKNode* n = TestXKNode::create();
    n->setOnClick([](eng::Node*, XKTouchEvent*) {});
    EXPECT_FALSE(n->hasOneByOneListener()) << "not running yet";
    scene()->addChild(n);
    EXPECT_TRUE(n->hasOneByOneListener());
    // removeFromParent() gives up the parent's reference. This extra one keeps the node alive for
    // the checks that follow, and the release() further down balances it.
    n->retain();
    n->removeFromParent();
    EXPECT_FALSE(n->hasOneByOneListener());

    n->setAutoRegisterTouchEventListener(false);
    scene()->addChild(n);
    EXPECT_FALSE(n->hasOneByOneListener()) << "auto register off registers nothing";
    // With auto register off, the listener has to be added by hand, and leaving the stage no
    // longer removes it.
    n->addTouchEventListener(true, false);
    n->removeFromParent();
    EXPECT_TRUE(n->hasOneByOneListener()) << "auto register off keeps listeners off stage";
    n->release(); // destroyed with its listener still registered: the destructor removes it
    step(1);
    // This event makes nodes end their current touch. Sending it once the node is gone checks that
    // nothing still points at the freed node; the step passes by not crashing.
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("_zpGetFreeStartedXKBase");
}

// ---- click and double click -------------------------------------------------------------------------

TEST_F(XKTouchTest, TapWithinFifteenUnitsClicks) {
    // Each axis is compared on its own and the limit is strict: (14.9, 14.9) is about 21 units
    // away in a straight line and still clicks, while 15 on one axis does not.
    struct Case {
        float dx, dy;
        bool click;
    } cases[] = {{14.9f, 14.9f, true}, {15, 0, false}, {0, 15, false}, {-14.9f, 0, true}};
    for (const Case& c : cases) {
        log.clear();
        TestXKNode* n = addNode();
        recordClicks(n, false);
        record(n);
        testtouch::down(Vec2(150, 150));
        testtouch::move(Vec2(150 + c.dx, 150 + c.dy));
        testtouch::up(Vec2(150 + c.dx, 150 + c.dy));
        EXPECT_EQ(log, (c.click ? Log{"able", "click", "ended"} : Log{"able", "ended"})) << c.dx << "," << c.dy;
        // The flag stays readable after the touch is over, so a caller can ask about the last
        // touch once the callbacks have run.
        EXPECT_EQ(n->isClick(), c.click) << "the flag tells how the touch ended";
        // Every case adds its own node at the same place, so the old one leaves first and cannot
        // take part in the next touch.
        n->removeFromParent();
    }
}

TEST_F(XKTouchTest, DoubleClickWindowIsInclusive) {
    TestXKNode* n = addNode();
    recordClicks(n);
    quickTap(Vec2(150, 150));
    // Taps fall at 0, 250 and 500 ms. The third is 500 ms after the first but 250 ms after the
    // second, so a double click does not reset the measurement.
    eng::clock::advanceMs(250);
    quickTap(Vec2(150, 150));
    eng::clock::advanceMs(250);
    quickTap(Vec2(150, 150));
    EXPECT_EQ(log, (Log{"click", "dbl", "dbl"})) << "the third is measured from the second";

    log.clear();
    // A long pause separates this phase from the taps above, so the next tap starts as a single
    // click.
    eng::clock::advanceMs(1000);
    quickTap(Vec2(150, 150));
    eng::clock::advanceMs(251);
    quickTap(Vec2(150, 150));
    EXPECT_EQ(log, (Log{"click", "click"}));

    log.clear();
    // Placed at x 400 to 500, clear of the first node, so these taps reach this node alone.
    TestXKNode* single = addNode(Vec2(400, 100));
    recordClicks(single, false);
    quickTap(Vec2(450, 150));
    quickTap(Vec2(450, 150));
    EXPECT_EQ(log, (Log{"click", "click"})) << "no double-click callback: always clicks";
}

// The touch-able callback runs at touch down, when offsets and duration are still zero. A flag
// cleared there holds until the finger lifts, so even a tap that never moves gives no click.
TEST_F(XKTouchTest, ClearingTheClickFlagInTouchAbleSuppressesTheClick) {
    TestXKNode* n = addNode();
    recordClicks(n, false);
    n->setOnTouchAble([](eng::Node*, XKTouchEvent* e) {
        EXPECT_EQ(e->worldMoveX, 0);
        EXPECT_EQ(e->duration, 0);
        e->setIsClick(false);
        return true;
    });
    quickTap(Vec2(150, 150));
    EXPECT_TRUE(log.empty());
}

// ---- dragging --------------------------------------------------------------------------------------

TEST_F(XKTouchTest, RelativeDragFollowsTheFingerAndEndsWithMoveEnded) {
    TestXKNode* n = addNode();
    recordClicks(n, false);
    recordMoves(n);
    testtouch::down(Vec2(150, 150));
    // The finger moves by (20, 10), which takes the node from (100, 100) to (120, 110).
    testtouch::move(Vec2(170, 160));
    n->setPosition(Vec2(100, 300)); // moved by something else: a relative drag keeps going from there
    // The step of (10, 0) is added to where the node is now: (100, 300) becomes (110, 300), not
    // (130, 110) as it would be if measured from the start of the drag.
    testtouch::move(Vec2(180, 160));
    testtouch::up(Vec2(180, 160));
    EXPECT_EQ(log, (Log{"moving 120,110", "moving 110,300", "moveEnded"})) << "a drag is no click";
    EXPECT_EQ(n->getPosition(), Vec2(110, 300));
}

TEST_F(XKTouchTest, AbsoluteHorizontalDragKeepsTheStartY) {
    TestXKNode* n = addNode();
    recordMoves(n);
    // An absolute drag works from the node's position at touch down plus the whole finger offset,
    // so positions set by others during the drag are overwritten.
    n->setRelativeMove(false);
    n->setVerticalMove(false);
    testtouch::down(Vec2(150, 150));
    testtouch::move(Vec2(170, 190));
    n->setPositionY(500);
    // The finger is 40 units right of its start, so x becomes 100 + 40 = 140. The locked y goes
    // back to its starting 100 despite the 500 set just before.
    testtouch::move(Vec2(190, 210));
    testtouch::up(Vec2(190, 210));
    EXPECT_EQ(n->getPosition(), Vec2(140, 100));
}

TEST_F(XKTouchTest, NoAxisNeverMovesButReportsTheFinger) {
    TestXKNode* n = addNode();
    recordMoves(n);
    // Locking both axes does not take the move capability away, since that comes from the
    // callbacks. The touch is still accepted and the move callbacks still run.
    n->setHorizontalMove(false);
    n->setVerticalMove(false);
    n->setOnWillMoveTo([this](eng::Node*, XKTouchEvent*) {
        log.push_back("will");
        return true;
    });
    testtouch::down(Vec2(150, 150));
    testtouch::move(Vec2(190, 170));
    testtouch::up(Vec2(190, 170));
    EXPECT_EQ(log, (Log{"moving 190,170", "moveEnded"})) << "the parent-space finger, no will-move-to";
    EXPECT_EQ(n->getPosition(), Vec2(100, 100));
}

TEST_F(XKTouchTest, MoveAbleRectOfZeroWidthPinsX) {
    TestXKNode* n = addNode();
    recordMoves(n);
    // The rect limits the node's position: x from 100 to 100 and y from 50 to 150. Zero width is a
    // valid range of one value, not a sign that x is free.
    n->setMoveAbleRect(eng::Rect(100, 50, 0, 100));
    testtouch::down(Vec2(150, 150));
    testtouch::move(Vec2(250, 180));
    EXPECT_EQ(n->getPosition(), Vec2(100, 130));
    // The finger goes up another 220 units. The target y of 130 + 220 = 350 is cut back to the
    // upper limit of 150.
    testtouch::move(Vec2(250, 400));
    EXPECT_EQ(n->getPosition(), Vec2(100, 150)) << "Y limited to the rect's 100 units";
    testtouch::move(Vec2(250, -400));
    EXPECT_EQ(n->getPosition(), Vec2(100, 50));
    testtouch::up(Vec2(250, -400));
}

TEST_F(XKTouchTest, RefusedStepKeepsTheNodeAndAdvancesTheFinger) {
    TestXKNode* n = addNode();
    recordMoves(n);
    // Captured by reference, so flipping it between two moves changes the answer in the middle of
    // the drag.
    bool allow = false;
    n->setOnWillMoveTo([&](eng::Node*, XKTouchEvent* e) {
        e->x += 1; // a callback may adjust the target
        return allow;
    });
    testtouch::down(Vec2(150, 150));
    testtouch::move(Vec2(200, 150));
    EXPECT_EQ(n->getPosition(), Vec2(100, 100));
    allow = true;
    // The refused 50 units are gone for good: the target is 100 + 10 + 1 = 111. Had the finger's
    // last place not advanced, the node would jump to 161.
    testtouch::move(Vec2(210, 150));
    EXPECT_EQ(n->getPosition(), Vec2(111, 100)) << "only the last 10 units, plus the adjustment";
    testtouch::up(Vec2(210, 150));
    // A refused step runs no moving callback, and an accepted one reports the target after the
    // callback adjusted it.
    EXPECT_EQ(log, (Log{"moving 111,100", "moveEnded"}));
}

TEST_F(XKTouchTest, RecordLocationsAreInTheParentsSpace) {
    // A parent at (200, 100) scaled 2: parent offsets are half the world offsets.
    eng::Node* parent = eng::Node::create();
    parent->setPosition(Vec2(200, 100));
    parent->setScale(2);
    scene()->addChild(parent);
    TestXKNode* n = addNode(Vec2(10, 10), parent); // world (220, 120) .. (420, 320)
    recordClicks(n, false);
    // Records are copied by value, so the one from touch down can still be compared after the
    // touch has moved on.
    std::vector<XKTouchEvent> events;
    n->setOnTouchAble([&](eng::Node*, XKTouchEvent* e) {
        events.push_back(*e);
        return true;
    });
    n->setOnTouchEnded([&](eng::Node*, XKTouchEvent* e) { events.push_back(*e); });
    // In the parent's space this is ((300 - 200) / 2, (200 - 100) / 2) = (50, 50). The later point
    // (340, 220) becomes (70, 60), so the same drag measures (20, 10) there and (40, 20) in the
    // world.
    testtouch::down(Vec2(300, 200));
    testtouch::move(Vec2(340, 220));
    testtouch::up(Vec2(340, 220));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(Vec2(events[0].x, events[0].y), Vec2(50, 50));
    EXPECT_EQ(Vec2(events[1].x, events[1].y), Vec2(70, 60));
    EXPECT_EQ(Vec2(events[1].moveX, events[1].moveY), Vec2(20, 10));
    EXPECT_EQ(Vec2(events[1].worldMoveX, events[1].worldMoveY), Vec2(40, 20));
    EXPECT_FALSE(n->isClick()) << "40 units is no tap";
}

TEST_F(XKTouchTest, TurnPointAndOffsetsOfTheRecord) {
    TestXKNode* n = addNode(Vec2(0, 0));
    n->setContentSize(eng::Size(1000, 600));
    std::vector<XKTouchEvent> events;
    n->setOnMoving([&](eng::Node*, XKTouchEvent* e) { events.push_back(*e); });
    // The moves reach x 150, 200, 160 and 150. At the end the offset from the start is 50, from
    // the turn at 200 it is -50, and the largest offset stays 100 even though the finger came
    // back.
    testtouch::down(Vec2(100, 100));
    testtouch::move(Vec2(150, 100)); // right
    testtouch::move(Vec2(200, 130)); // right and up
    testtouch::move(Vec2(160, 130)); // turns left at (200, 130)
    testtouch::move(Vec2(150, 120));
    testtouch::up(Vec2(150, 120));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].stepX, 50);
    EXPECT_EQ(events[1].turnMoveX, 100) << "start point until the first turn";
    EXPECT_EQ(events[3].turnMoveX, -50) << "measured from the turn point";
    EXPECT_EQ(events[3].worldMoveX, 50);
    EXPECT_EQ(events[3].maxWorldMoveX, 100);
    EXPECT_EQ(events[3].maxWorldMoveY, 30);
}

// ---- overlap, swallowing, priorities, one node once ---------------------------------------------------

TEST_F(XKTouchTest, SwallowingDecidesWhetherOverlappingNodesShareATouch) {
    // Both nodes cover the same area. The one added later is drawn on top and is asked first.
    TestXKNode* below = addNode();
    TestXKNode* above = addNode();
    recordClicks(below, false, "below ");
    recordClicks(above, false, "above ");
    quickTap(Vec2(150, 150));
    EXPECT_EQ(log, (Log{"above click"}));

    log.clear();
    // Swallowing is on by default, which is why the lower node got nothing above. The lock for one
    // node at a time turns away a different finger, not the same touch arriving at a second node.
    above->setTouchSwallowsTouches(false);
    quickTap(Vec2(150, 150));
    EXPECT_EQ(log, (Log{"above click", "below click"})) << "the class-wide id lets the same touch through";
    EXPECT_EQ(XKBase::globalMovingTouchId, -1);
}

TEST_F(XKTouchTest, FixedPriorityComesBeforeSceneGraphOrder) {
    TestXKNode* below = TestXKNode::create();
    below->setPosition(Vec2(100, 100));
    // Set before the node has any listener, because that is when fixed priority or scene-graph
    // order is chosen. A negative value runs ahead of the scene graph.
    below->setTouchPriority(-5);
    scene()->addChild(below);
    TestXKNode* above = addNode();
    recordClicks(below, false, "below ");
    recordClicks(above, false, "above ");
    quickTap(Vec2(150, 150));
    EXPECT_EQ(log, (Log{"below click"}));

    // A scene-graph listener stays so; a fixed one takes a new priority at once.
    above->setTouchPriority(-10);
    EXPECT_EQ(above->getTouchPriority(), 0);
    // A positive priority runs after scene-graph listeners, so the upper node now gets the touch
    // first and swallows it.
    below->setTouchPriority(20);
    log.clear();
    quickTap(Vec2(150, 150));
    EXPECT_EQ(log, (Log{"above click"}));
}

TEST_F(XKTouchTest, TouchOneNodeOnceRefusesASecondFinger) {
    TestXKNode* a = addNode(Vec2(100, 100));
    TestXKNode* b = addNode(Vec2(400, 100));
    record(a, "a ");
    record(b, "b ");
    recordClicks(a, false, "a ");
    recordClicks(b, false, "b ");
    testtouch::down(Vec2(150, 150), 1);
    const int first = XKBase::globalMovingTouchId;
    EXPECT_NE(first, -1);
    // The first finger still holds the class-wide id, so b's touch-able callback is not even run
    // although b itself is free.
    testtouch::down(Vec2(450, 150), 2);
    EXPECT_EQ(log, (Log{"a able"}));
    testtouch::up(Vec2(450, 150), 2);
    testtouch::up(Vec2(150, 150), 1);

    log.clear();
    // The setting belongs to the node being touched: switching it off on b lets b accept a second
    // finger while a keeps its own.
    b->setTouchOneNodeOnce(false);
    testtouch::down(Vec2(150, 150), 1);
    testtouch::down(Vec2(450, 150), 2);
    EXPECT_EQ(log, (Log{"a able", "b able"}));
    EXPECT_NE(XKBase::globalMovingTouchId, first) << "follows the newer touch";
    testtouch::up(Vec2(450, 150), 2);
    testtouch::up(Vec2(150, 150), 1);
}

// ---- state that refuses or ends touches ------------------------------------------------------------------

TEST_F(XKTouchTest, DisabledInvisibleAndHitAreas) {
    TestXKNode* n = addNode();
    recordClicks(n, false);
    n->setEnabled(false);
    quickTap(Vec2(150, 150));
    EXPECT_TRUE(log.empty());
    n->setEnabled(true);

    n->setVisible(false);
    quickTap(Vec2(150, 150));
    EXPECT_TRUE(log.empty());
    n->setInvisibleTouchAble(true);
    quickTap(Vec2(150, 150));
    EXPECT_EQ(log, (Log{"click"}));
    n->setVisible(true);

    log.clear();
    // The false means world coordinates: the area runs from 100 to 400 on both axes and replaces
    // the content area of 100 to 200. The hollow rect then cuts out 150 to 200.
    n->setCustomizeTouchRect(eng::Rect(100, 100, 300, 300), false);
    n->setCustomizeHollowTouchRect(eng::Rect(150, 150, 50, 50));
    quickTap(Vec2(160, 160));
    EXPECT_TRUE(log.empty()) << "inside the hollow part";
    quickTap(Vec2(350, 350));
    EXPECT_EQ(log, (Log{"click"})) << "outside the content, inside the world rect";
    n->cancelCustomizeTouchRect();
    log.clear();
    quickTap(Vec2(160, 160));
    EXPECT_EQ(log, (Log{"click"})) << "a hollow rect alone has no effect";
}

TEST_F(XKTouchTest, RefusedTouchesRunNoCallbackAndRectEdgesCount) {
    TestXKNode* n = addNode();
    record(n);
    recordClicks(n, false);
    n->setEnabled(false);
    testtouch::down(Vec2(150, 150));
    EXPECT_FALSE(n->isTouchInProgress());
    EXPECT_EQ(n->getColor(), eng::Rgb8::WHITE) << "no pressed look";
    testtouch::up(Vec2(150, 150));
    EXPECT_TRUE(log.empty()) << "a disabled node is not even asked";
    n->setEnabled(true);

    // The custom rect takes its edges, in world and in node space.
    const struct {
        eng::Rect rect;
        // True reads the rect relative to the node. With the node at (100, 100), the rect (-20, 0,
        // 20, 50) covers x 80 to 100 and y 100 to 150 in the world, so the last two taps land on
        // opposite corners.
        bool inNode;
        Vec2 tap;
    } edges[] = {{eng::Rect(100, 100, 300, 300), false, Vec2(400, 400)},
                 {eng::Rect(100, 100, 300, 300), false, Vec2(100, 250)},
                 {eng::Rect(-20, 0, 20, 50), true, Vec2(80, 150)},
                 {eng::Rect(-20, 0, 20, 50), true, Vec2(100, 100)}};
    for (const auto& e : edges) {
        log.clear();
        n->setCustomizeTouchRect(e.rect, e.inNode);
        quickTap(e.tap);
        EXPECT_EQ(log, (Log{"able", "click", "ended"})) << e.tap.x << "," << e.tap.y;
    }
}

TEST_F(XKTouchTest, DisabledDuringATapGivesNoClickButEnds) {
    TestXKNode* n = addNode();
    record(n);
    recordClicks(n, false);
    recordMoves(n);
    testtouch::down(Vec2(150, 150));
    // Enabled is checked again when the finger lifts, and that stops the click. The ended callback
    // still runs, so whatever began at touch down gets its matching end.
    n->setEnabled(false);
    testtouch::up(Vec2(150, 150));
    EXPECT_EQ(log, (Log{"able", "ended"}));

    log.clear();
    n->setEnabled(true);
    testtouch::down(Vec2(150, 150));
    testtouch::move(Vec2(180, 150));
    n->setEnabled(false);
    testtouch::up(Vec2(180, 150));
    // A drag that began before the node was disabled is closed too, with moveEnded ahead of ended.
    EXPECT_EQ(log, (Log{"able", "moving 130,100", "moveEnded", "ended"}));
}

TEST_F(XKTouchTest, AdStartEndsTheTouchOneFrameLater) {
    TestXKNode* n = addNode();
    record(n);
    recordClicks(n, false);
    recordMoves(n);
    testtouch::down(Vec2(150, 150));
    testtouch::move(Vec2(170, 150));
    // The event only requests the end; the end callbacks run from a timer on the next frame. That
    // is why the log is unchanged right after the dispatch.
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("_zpGetFreeStartedXKBase");
    EXPECT_EQ(log, (Log{"able", "moving 120,100"}));
    step(1);
    // The same order as a normal release. There is no click because the finger had already moved
    // 20 units.
    EXPECT_EQ(log, (Log{"able", "moving 120,100", "moveEnded", "ended"}));
    // The finger is still down as far as the input is concerned, so its remaining move and release
    // arrive and have to be ignored.
    testtouch::move(Vec2(250, 150));
    testtouch::up(Vec2(250, 150));
    EXPECT_EQ(n->getPosition(), Vec2(120, 100)) << "later moves of that finger do nothing";
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(XKBase::globalMovingTouchId, -1);

    // The next touch starts afresh.
    log.clear();
    // The node now stands at x 120 to 220, so the same point still hits it.
    quickTap(Vec2(150, 150));
    EXPECT_EQ(log, (Log{"able", "click", "ended"}));
}

TEST_F(XKTouchTest, EndThisTouchFromTouchAbleLeavesNoTouch) {
    TestXKNode* n = addNode();
    recordClicks(n, false);
    n->setOnTouchEnded([this](eng::Node*, XKTouchEvent*) { log.push_back("ended"); });
    n->setOnTouchAble([n](eng::Node*, XKTouchEvent* e) {
        // The touch is ended while the node is still deciding on it. That outweighs the true
        // returned next: no touch is in progress and the class-wide id is free.
        n->endThisTouch(e->touch);
        return true;
    });
    testtouch::down(Vec2(150, 150));
    EXPECT_FALSE(n->isTouchInProgress());
    EXPECT_EQ(XKBase::globalMovingTouchId, -1);
    // Gives a pending end timer the frames it would need, so the empty log also rules out a late
    // ended callback.
    step(2);
    testtouch::up(Vec2(150, 150));
    EXPECT_TRUE(log.empty());
}

TEST_F(XKTouchTest, CancelThisTouchRunsNoCallback) {
    TestXKNode* n = addNode();
    record(n);
    recordClicks(n, false);
    testtouch::down(Vec2(150, 150));
    EXPECT_EQ(n->getColor(), eng::Rgb8(166, 166, 166));
    // Null stands for the current touch here. Unlike endThisTouch(), the cancel takes effect at
    // once, without waiting for a frame.
    n->cancelThisTouch(nullptr);
    EXPECT_EQ(n->getColor(), eng::Rgb8::WHITE) << "the pressed look ends";
    EXPECT_EQ(XKBase::globalMovingTouchId, -1);
    testtouch::up(Vec2(150, 150));
    EXPECT_EQ(log, (Log{"able"}));
}

TEST_F(XKTouchTest, EngineCancelRunsTheEndSequenceAndLogs) {
    // Created before the touch, so it catches everything logged from here on.
    eng::LogCapture capture;
    TestXKNode* n = addNode();
    record(n);
    recordClicks(n, false);
    testtouch::down(Vec2(150, 150));
    EXPECT_FALSE(capture.contains("touch cancelled", "XKUtils"));
    testtouch::cancel(Vec2(150, 150));
    // The cancelled callback comes first and the usual release sequence follows. The finger never
    // moved, so the click flag is still set and the click runs as well.
    EXPECT_EQ(log, (Log{"able", "cancelled", "click", "ended"}));
    EXPECT_TRUE(capture.contains("touchCancelled: touch cancelled", "XKUtils"));
}

TEST_F(XKTouchTest, NodeDestroyedWithAPendingEndTimer) {
    const int before = TestXKNode::liveCount();
    {
        TestXKNode* n = addNode();
        recordClicks(n, false);
        testtouch::down(Vec2(150, 150));
        // Leaves an end timer waiting for the next frame, which the node will not live to see.
        n->endThisTouch(nullptr);
        n->removeFromParent();
    }
    // Removing the node dropped the scene's reference; draining the pool drops the one left from
    // create(). Without it the node would survive into the frames below and the timer would have a
    // live target.
    eng::AutoreleasePool::instance().drain();
    EXPECT_EQ(TestXKNode::liveCount(), before) << "the node is gone";
    step(2); // the timer must not run on the freed node
    testtouch::up(Vec2(150, 150));
    EXPECT_TRUE(log.empty());
}

// ---- pressed and selected look -----------------------------------------------------------------------------

TEST_F(XKTouchTest, PressedLookWhileHeldAndSelectedLookAfter) {
    TestXKNode* n = addNode();
    recordClicks(n, false);
    testtouch::down(Vec2(150, 150));
    EXPECT_EQ(n->getColor(), eng::Rgb8(166, 166, 166));
    EXPECT_EQ(n->getOpacity(), 200);
    testtouch::up(Vec2(150, 150));
    EXPECT_EQ(n->getColor(), eng::Rgb8::WHITE);
    EXPECT_EQ(n->getOpacity(), 255);

    // A tap that strays ends the pressed look of a click-only node at once.
    testtouch::down(Vec2(150, 150));
    // 20 units is past the tap limit of 15, so a click is no longer possible and the look ends
    // before the finger lifts.
    testtouch::move(Vec2(170, 150));
    EXPECT_EQ(n->getColor(), eng::Rgb8::WHITE);
    testtouch::up(Vec2(170, 150));

    std::vector<bool> selectedCalls;
    n->setOnSelected([&](eng::Node*, bool s) { selectedCalls.push_back(s); });
    n->setIsSelected(true);
    EXPECT_EQ(n->getOpacity(), 200);
    quickTap(Vec2(150, 150));
    EXPECT_EQ(n->getColor(), eng::Rgb8(166, 166, 166)) << "a selected node keeps its look after release";
    EXPECT_EQ(n->getOpacity(), 200);
    n->setIsSelected(false);
    EXPECT_EQ(n->getColor(), eng::Rgb8::WHITE);
    EXPECT_EQ(n->getOpacity(), 255);
    // One call per change made through setIsSelected(); the tap in between adds none.
    EXPECT_EQ(selectedCalls, (std::vector<bool>{true, false}));

    // The swap on press uses the suffix joined with the second string, and the swap back on
    // release uses the suffix alone.
    n->setSelectedSpriteSuffix("_sel", "x");
    n->noClickMoveEffect();
    testtouch::down(Vec2(150, 150));
    testtouch::up(Vec2(150, 150));
    EXPECT_EQ(n->swaps, (std::vector<std::string>{"+_selx", "-_sel"})) << "the suffix alone still swaps";
    EXPECT_EQ(n->getColor(), eng::Rgb8::WHITE);
}

// ---- two fingers --------------------------------------------------------------------------------------------

TEST_F(XKTouchTest, PinchStaysWithinTheZoomRange) {
    TestXKNode* n = addNode(Vec2(0, 0));
    n->setContentSize(eng::Size(1363, 768));
    n->setZoomAble(true);
    EXPECT_TRUE(n->isClickAble());
    testtouch::pinch(Vec2(650, 350), 100, 400, 10);
    EXPECT_GT(n->getScale(), 1.0f);
    const float grown = n->getScale();
    // By the rule of 2 * distance change / 1363, spreading by 1100 units asks for about 1.6 more
    // scale, less the recording step. That passes the upper limit, so the result is exactly 2.
    testtouch::pinch(Vec2(650, 350), 200, 1300, 20);
    EXPECT_FLOAT_EQ(n->getScale(), 2.0f);
    // Closing by 1290 units asks for about 1.9 less, which would fall well below the lower limit
    // from 2, so the scale stops at 0.5.
    testtouch::pinch(Vec2(650, 350), 1300, 10, 40);
    EXPECT_FLOAT_EQ(n->getScale(), 0.5f);
    EXPECT_GT(grown, 1.0f);

    // A small pinch keeps both axes inside 0.5 to 2. At a limit the clamp could disturb the ratio
    // of 2 checked below.
    n->setScale(0.6f, 1.2f);
    testtouch::pinch(Vec2(650, 350), 100, 160, 6);
    EXPECT_GT(n->getScaleX(), 0.6f);
    EXPECT_NEAR(n->getScaleY() / n->getScaleX(), 2.0f, 1e-4) << "aspect kept inside the range";
}

TEST_F(XKTouchTest, PinchTimingFirstStepsOnlyRecord) {
    TestXKNode* n = addNode(Vec2(0, 0));
    n->setContentSize(eng::Size(1363, 768));
    n->setZoomAble(true);
    testtouch::down(Vec2(500, 300), 1);
    testtouch::down(Vec2(600, 300), 2);
    testtouch::move(Vec2(650, 300), 2);
    EXPECT_EQ(n->getScale(), 1.0f) << "the first step only records the distance";
    // The distance grows from the recorded 150 to 200, so the scale is 1 + 2 * 50 / 1363, about
    // 1.073. The growth from 100 to 150 in the step before is not made up for.
    testtouch::move(Vec2(700, 300), 2);
    EXPECT_NEAR(n->getScale(), 1.0f + 2.0f * 50 / 1363, 1e-5);
    testtouch::up(Vec2(700, 300), 2);
    testtouch::up(Vec2(500, 300), 1);
}

TEST_F(XKTouchTest, ZoomAboutTheFingersMidpoint) {
    TestXKNode* n = addNode(Vec2(100, 100));
    n->setContentSize(eng::Size(400, 400));
    // The second argument moves the anchor to the point between the fingers. Here that is ((250 -
    // 100) / 400, (200 - 100) / 400) = (0.375, 0.25) of the node.
    n->setZoomAble(true, true);
    testtouch::pinch(Vec2(250, 200), 100, 300, 10);
    EXPECT_GT(n->getScale(), 1.2f);
    EXPECT_NEAR(n->getAnchorPoint().x, 0.375f, 1e-5);
    EXPECT_NEAR(n->getAnchorPoint().y, 0.25f, 1e-5);
    const Vec2 pivot = n->convertToWorldSpace(n->getAnchorPointInPoints());
    EXPECT_NEAR(pivot.x, 250, 1e-3) << "the point between the fingers stays put";
    EXPECT_NEAR(pivot.y, 200, 1e-3);
}

TEST_F(XKTouchTest, RotateTurnsFromTheThirdStepAndPivotKeepsTheNodeInPlace) {
    TestXKNode* n = addNode(Vec2(300, 200));
    n->setContentSize(eng::Size(400, 400));
    n->setRotateAble(true, true);
    recordClicks(n, false);
    const eng::Rect before = n->getContentRectInWorld();

    testtouch::down(Vec2(400, 300), 1);
    testtouch::down(Vec2(500, 310), 2);
    // The fingers' midpoint is (450, 305), so the anchor becomes (150 / 400, 105 / 400) = (0.375,
    // 0.2625). Changing the anchor alone would shift the node, so its position has to be corrected
    // by the same amount.
    const eng::Rect after = n->getContentRectInWorld();
    EXPECT_NEAR(after.origin.x, before.origin.x, 1e-3) << "the anchor moved to the fingers, the node did not";
    EXPECT_NEAR(after.origin.y, before.origin.y, 1e-3);
    EXPECT_NEAR(n->getAnchorPoint().x, 0.375f, 1e-5);
    EXPECT_NEAR(n->getAnchorPoint().y, 0.2625f, 1e-5);
    testtouch::move(Vec2(500, 320), 2); // records the distance
    testtouch::move(Vec2(500, 330), 2); // records the angle
    EXPECT_EQ(n->getRotation(), 0.0f);
    // The recorded direction is atan2(30, 100), about 16.7 degrees, and the new one is 90. The
    // fingers turned 73.3 degrees counter-clockwise, which as a clockwise rotation kept within a
    // full turn is about 286.7.
    testtouch::move(Vec2(400, 400), 2); // now straight up: 90 degrees counter-clockwise of the fingers
    const float turned = n->getRotation();
    EXPECT_NEAR(turned, 360 - (90 - eng::radToDeg(std::atan2(30.0f, 100.0f))), 1e-3);
    testtouch::move(Vec2(400, 300), 2); // both fingers on one point: no direction, no turn
    EXPECT_EQ(n->getRotation(), turned);
    testtouch::up(Vec2(400, 300), 2);
    testtouch::up(Vec2(400, 300), 1);
    // The first finger never moved, so without the gesture clearing the flag its release would
    // count as a tap.
    EXPECT_TRUE(log.empty()) << "a gesture is no click";
    EXPECT_FALSE(n->isClick()) << "and says so afterwards";
}

TEST_F(XKTouchTest, RotationFollowsTheSecondFingerRoundEveryQuadrant) {
    TestXKNode* n = addNode(Vec2(300, 150));
    n->setContentSize(eng::Size(600, 400));
    n->setRotateAble(true);
    const Vec2 first(600, 350);
    // Points on whole units, as touches come: the axes are hit exactly.
    const Vec2 around[] = {Vec2(700, 350), Vec2(700, 351), Vec2(671, 421), Vec2(600, 450), Vec2(529, 421),
                           Vec2(500, 350), Vec2(529, 279), Vec2(600, 250), Vec2(671, 279), Vec2(700, 349)};
    auto angleOf = [&](const Vec2& p) {
        const float a = eng::radToDeg(std::atan2(p.y - first.y, p.x - first.x));
        // atan2 gives -180 to 180. Shifting negative angles up by 360 makes the angles rise
        // steadily along the points, so no difference jumps at the half turn.
        return a < 0 ? a + 360 : a;
    };
    testtouch::down(first, 1);
    testtouch::down(around[0], 2);
    testtouch::move(around[1], 2); // records the distance
    testtouch::move(around[2], 2); // records the angle
    // Zero belongs to around[2] at 45 degrees, where the angle is recorded but nothing turns yet.
    // The first real step goes to 90 degrees, so the rotation becomes 0 - 45 + 360 = 315.
    float expected = 0;
    for (size_t i = 3; i < sizeof(around) / sizeof(around[0]); ++i) {
        testtouch::move(around[i], 2);
        // Counter-clockwise fingers turn the node counter-clockwise: its rotation (clockwise) drops.
        expected -= angleOf(around[i]) - angleOf(around[i - 1]);
        if (expected < 0) expected += 360;
        EXPECT_NEAR(n->getRotation(), expected, 1e-3) << "step to " << around[i].x << "," << around[i].y;
    }
    testtouch::up(around[9], 2);
    testtouch::up(first, 1);
}

TEST_F(XKTouchTest, LiftingTheSecondFingerLetsTheFirstDragAgain) {
    TestXKNode* n = addNode(Vec2(100, 100));
    n->setContentSize(eng::Size(400, 400));
    n->setZoomAble(true);
    recordMoves(n);
    testtouch::down(Vec2(200, 200), 1);
    testtouch::down(Vec2(300, 200), 2);
    testtouch::move(Vec2(320, 200), 2);
    testtouch::move(Vec2(340, 200), 2);
    EXPECT_GT(n->getScale(), 1.0f);
    // This is the first finger, which would drag the node if the second one were not down.
    testtouch::move(Vec2(210, 200), 1);
    EXPECT_EQ(n->getPosition(), Vec2(100, 100)) << "no drag during the gesture";
    testtouch::up(Vec2(340, 200), 2);
    // The step counts from the first finger's last place at 210, so x becomes 100 + 20 = 120. The
    // 10 units it moved during the gesture are not added afterwards.
    testtouch::move(Vec2(230, 200), 1);
    EXPECT_EQ(n->getPosition(), Vec2(120, 100)) << "the first finger drags on";
    testtouch::up(Vec2(230, 200), 1);
    EXPECT_EQ(log.back(), "moveEnded");
}

TEST_F(XKTouchTest, TwoFingerRotateHelperTurnsTheNode) {
    TestXKNode* n = addNode(Vec2(400, 200));
    n->setContentSize(eng::Size(400, 300));
    n->setRotateAble(true);
    // From 10 to 60 degrees in 10 steps makes 5 degrees a step. The first two only record, which
    // leaves 8 * 5 = 40 degrees of turning.
    testtouch::twoFingerRotate(Vec2(600, 350), 100, 10, 60, 10);
    // The fingers turned counter-clockwise by 50 degrees minus the two recording steps.
    EXPECT_NEAR(n->getRotation(), 360 - 40, 1e-2);
}

// ---- drag-out tests of the record --------------------------------------------------------------------------

TEST(XKTouchEventTest, DragOutConditions) {
    // Builds a record directly, without a touch. The first pair is the signed offset now, and the
    // second is the largest offset reached on each axis, given without sign.
    auto ev = [](float wx, float wy, float mx, float my) {
        XKTouchEvent e;
        e.worldMoveX = wx;
        e.worldMoveY = wy;
        e.maxWorldMoveX = mx;
        e.maxWorldMoveY = my;
        return e;
    };
    // The last argument is the least distance and is strict: 10 is not enough, 10.5 is.
    EXPECT_FALSE(ev(10, 1, 10, 1).isDragOutRight(20, 50, 10));
    EXPECT_TRUE(ev(10.5f, 1, 10.5f, 1).isDragOutRight(20, 50, 10));
    EXPECT_TRUE(ev(30, 0, 30, 0).isDragOutRight(20, 50, 10)) << "exactly along the axis";
    EXPECT_FALSE(ev(30, 1, 30, 50).isDragOutRight(20, 50, 10)) << "strayed 50 earlier";
    EXPECT_FALSE(ev(-30, 80, 30, 80).isDragOutLeft(20, 50, 10));
    EXPECT_TRUE(ev(-30, 12, 30, 12).isDragOutLeft(20, 50, 10));
    // The largest across offset is given as 40, below the bound of 50, so that check passes and
    // the slope is what refuses: 30 / 60 = 0.5 against 30 / 50 = 0.6.
    EXPECT_FALSE(ev(-30, 60, 30, 40).isDragOutLeft(30, 50, 10)) << "ratio 0.5 is below 30 / 50";
    EXPECT_TRUE(ev(0, 30, 0, 30).isDragOutUp(20, 50, 10));
    EXPECT_TRUE(ev(0, -30, 0, 30).isDragOutDown(20, 50, 10));
    EXPECT_TRUE(ev(0, -30, 0, 30).isDragOutUpDown(20, 50, 10));
    EXPECT_TRUE(ev(-30, 0, 30, 0).isDragOut(20, 50, 10));
    EXPECT_TRUE(ev(0, 30, 0, 30).isDragOut(20, 50, 10));
    // Five units are too short in any direction.
    EXPECT_FALSE(ev(5, 5, 5, 5).isDragOut(20, 50, 10));
    // The slope is strict too: 12 / 30 is exactly 20 / 50.
    EXPECT_FALSE(ev(12, 30, 12, 30).isDragOutRight(20, 50, 10));
    // 12.5 / 30 is about 0.417, just above the 0.4 that the line before only equals. Both drags
    // are longer than 10, so the slope decides.
    EXPECT_TRUE(ev(12.5f, 30, 12.5f, 30).isDragOutRight(20, 50, 10));
    // Short drags and drags the other way are none; up and down bound the across offset as well.
    EXPECT_FALSE(ev(0, 5, 0, 5).isDragOutDown(20, 50, 10));
    EXPECT_FALSE(ev(0, -5, 0, 5).isDragOutUp(20, 50, 10));
    // Long enough and perfectly straight, but upwards, so the sign of the offset is what refuses
    // it.
    EXPECT_FALSE(ev(0, 30, 0, 30).isDragOutDown(20, 50, 10));
    EXPECT_FALSE(ev(5, 30, 50, 30).isDragOutUp(20, 50, 10)) << "strayed 50 across earlier";
    EXPECT_FALSE(ev(5, -30, 50, 30).isDragOutDown(20, 50, 10));
}

} // namespace
