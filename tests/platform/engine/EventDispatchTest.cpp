// Event dispatch: touch order and swallowing, pausing, transitions, keyboard, custom events, the
// notification centre, and changes to the listeners while a dispatch runs.
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/EventTouch.h"
#include "engine/core/GLView.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Touch.h"
#include "engine/core/TouchInput.h"
#include "engine/core/TransitionFade.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/AppFixture.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

// Shared fixture for the dispatch tests. The listeners built by addBox() and addFixed() append to
// one `log`, so a test compares a whole run with an exact sequence: which listener was called, in
// which phase and in which order. Tests that send more than one round of touches clear `log`
// between rounds.
class EventDispatchTest : public AppFixture {
  protected:
    // The base set-up goes first because the dispatcher and scene() are used right after it. The
    // scene has to be running already: nodes that are not running get no touches, so every
    // expected log would come out empty.
    void SetUp() override {
        AppFixture::SetUp();
        dispatcher = Director::getInstance()->getEventDispatcher();
        ASSERT_NE(dispatcher, nullptr);
        ASSERT_TRUE(scene()->isRunning());
    }
    // The notification centre is a singleton that outlives the test, so its observers are dropped
    // here, before the base class takes the app down.
    void TearDown() override {
        NotificationCenter::getInstance()->removeAll();
        AppFixture::TearDown();
    }

    // A node covering `rect` (in its parent's space) whose one-by-one listener takes touches inside
    // it and logs "<name>:<phase>".
    Node* addBox(Node* parent, const std::string& name, const Rect& rect, int z, bool swallow) {
        Node* n = Node::create();
        n->setName(name);
        n->setContentSize(rect.size);
        n->setPosition(rect.origin);
        parent->addChild(n, z);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onBegan = [this, n](Touch* t, Event*) {
            // The touch location is in world space and the node may be nested, so the point is
            // converted to the node's own space and tested against a rectangle at the origin.
            // Testing against `rect` would be wrong for a child of a moved parent.
            bool inside = Rect(Vec2::ZERO, n->getContentSize()).containsPoint(n->convertToNodeSpace(t->getLocation()));
            if (inside) log.push_back(n->getName() + ":began");
            // The result decides the rest of the touch: only a listener that returned true gets
            // its moved, ended or cancelled call.
            return inside;
        };
        l->onMoved = [this, n](Touch*, Event*) { log.push_back(n->getName() + ":moved"); };
        l->onEnded = [this, n](Touch*, Event*) { log.push_back(n->getName() + ":ended"); };
        l->onCancelled = [this, n](Touch*, Event*) { log.push_back(n->getName() + ":cancelled"); };
        dispatcher->addEventListenerWithSceneGraphPriority(l, n);
        // Plain pointers in order of creation, which tests pick with front() and back(). No
        // reference is taken, so a test that needs a listener after its removal must retain it
        // first.
        listeners.push_back(l);
        return n;
    }

    // A fixed-priority listener that takes every touch.
    EventListenerTouchOneByOne* addFixed(const std::string& name, int priority, bool swallow) {
        // Has no node and no hit test, so position and z order play no part and only the priority
        // decides its turn. Moves and cancels are not logged.
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onBegan = [this, name](Touch*, Event*) {
            log.push_back(name + ":began");
            return true;
        };
        l->onEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        dispatcher->addEventListenerWithFixedPriority(l, priority);
        return l;
    }

    // A complete tap without a move: the finger goes down and lifts at the same point. The lift
    // matters, as a finger left down would be ignored on its next begin.
    void touch(const Vec2& p, intptr_t finger = 1) {
        TouchInput::instance().began(1, &finger, &p);
        TouchInput::instance().ended(1, &finger, &p);
    }

    using Log = std::vector<std::string>;
    EventDispatcher* dispatcher = nullptr;
    std::vector<EventListener*> listeners;
    Log log;
};

// ---- order and swallowing --------------------------------------------------------------------------

TEST_F(EventDispatchTest, OverlappingNodesSwallowingOnAndOff) {
    // Bottom covers 100 to 300 on both axes and top covers 150 to 350, so (200, 200) hits both and
    // (110, 110) only bottom. Bottom swallows in both cases, which changes nothing because no
    // listener comes after it.
    struct Case {
        bool topSwallows;
        Log expected;
    };
    const Case cases[] = {
        {true, {"top:began", "top:ended"}},
        {false, {"top:began", "bottom:began", "top:ended", "bottom:ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topSwallows ? "swallowing" : "not swallowing");
        // Takes away the boxes of the previous case; their listeners would otherwise add entries
        // to this one.
        scene()->removeAllChildren();
        log.clear();
        addBox(scene(), "bottom", Rect(100, 100, 200, 200), 0, true);
        addBox(scene(), "top", Rect(150, 150, 200, 200), 1, c.topSwallows);
        touch({200, 200});
        EXPECT_EQ(log, c.expected);

        // Outside the top node only the bottom one is hit.
        log.clear();
        touch({110, 110});
        EXPECT_EQ(log, (Log{"bottom:began", "bottom:ended"}));
    }
}

TEST_F(EventDispatchTest, SceneGraphOrderIsReverseDrawOrder) {
    // Draw order: below(z -1 child of parent), parent, first(z 2), second(z 2, added later),
    // deep (child of second). Touch order is the reverse.
    const Rect all(0, 0, 500, 500);
    // Each box has the same rectangle at its parent's origin, so (10, 10) lies inside all five and
    // only the order can differ.
    Node* parent = addBox(scene(), "parent", all, 0, false);
    addBox(parent, "below", all, -1, false);
    addBox(parent, "first", all, 2, false);
    Node* second = addBox(parent, "second", all, 2, false);
    addBox(second, "deep", all, 0, false);
    touch({10, 10});
    // Each phase runs through all the listeners before the next one starts, and the ended calls
    // keep the order of the began calls.
    EXPECT_EQ(log, (Log{"deep:began", "second:began", "first:began", "parent:began", "below:began", "deep:ended",
                        "second:ended", "first:ended", "parent:ended", "below:ended"}));

    // Raising a local z reorders; a global z above the rest puts a node first.
    log.clear();
    // With z 5 against second's 2, first is now drawn over second and its whole subtree, so it is
    // asked before deep as well as before second.
    parent->reorderChild(parent->getChildByName("first"), 5);
    // The global z is compared before the tree order: 1 beats the 0 of the others, although the
    // local z of -1 had put this node last.
    parent->getChildByName("below")->setGlobalZOrder(1);
    // Only the begin is sent, so the log holds five began entries and nothing else. The temporary
    // vectors live until the end of the statement, long enough for the call.
    TouchInput::instance().began(1, std::vector<intptr_t>{7}.data(), std::vector<Vec2>{{10, 10}}.data());
    EXPECT_EQ(log, (Log{"below:began", "first:began", "deep:began", "second:began", "parent:began"}));
}

TEST_F(EventDispatchTest, FixedPrioritiesAroundSceneGraph) {
    addBox(scene(), "low", Rect(0, 0, 100, 100), 0, false);
    addBox(scene(), "high", Rect(0, 0, 100, 100), 1, false);
    // Kept because its priority and swallowing are changed below. The listeners are added out of
    // order on purpose, so the sequence must come from sorting and not from registration.
    auto* neg = addFixed("neg", -5, false);
    addFixed("pos", 3, false);
    addFixed("neg1", -1, false);
    touch({50, 50});
    // Negative priorities run first in rising order (-5, -1), then the scene graph from the top
    // down (z 1, z 0), then the positive ones (3).
    EXPECT_EQ(log, (Log{"neg:began", "neg1:began", "high:began", "low:began", "pos:began", "neg:ended", "neg1:ended",
                        "high:ended", "low:ended", "pos:ended"}));

    // A changed priority counts from the next touch.
    log.clear();
    // From -5 to 10 moves it past the scene graph and past pos: neg1, high, low, pos, neg. That
    // makes it the fifth began entry, index 4.
    dispatcher->setPriority(neg, 10);
    touch({50, 50});
    EXPECT_EQ(log.front(), "neg1:began");
    EXPECT_EQ(log[4], "neg:began");

    // A swallowing fixed listener before the scene graph takes the touch from every node.
    log.clear();
    // At -10 it runs before neg1 too, so the fixed listener at -1 is cut off along with the nodes.
    dispatcher->setPriority(neg, -10);
    neg->setSwallowTouches(true);
    touch({50, 50});
    EXPECT_EQ(log, (Log{"neg:began", "neg:ended"}));

    // 0 is no fixed priority; a listener without a began handler could never take a touch.
    LogCapture logs;
    // This one has a began handler, so only the priority of 0 can be the reason for the refusal.
    // The next one is the reverse: a valid priority of -3 and no handler.
    auto* zero = EventListenerTouchOneByOne::create();
    zero->onBegan = [](Touch*, Event*) { return true; };
    dispatcher->addEventListenerWithFixedPriority(zero, 0);
    EXPECT_FALSE(zero->isRegistered());
    EXPECT_TRUE(logs.contains("0 is not a fixed priority"));
    auto* empty = EventListenerTouchOneByOne::create();
    dispatcher->addEventListenerWithFixedPriority(empty, -3);
    EXPECT_FALSE(empty->isRegistered());
}

TEST_F(EventDispatchTest, AllAtOnceGetsWhatNoSwallowingListenerTook) {
    addBox(scene(), "swallow", Rect(0, 0, 100, 100), 0, true);
    addBox(scene(), "share", Rect(200, 0, 100, 100), 0, false);
    auto* all = EventListenerTouchAllAtOnce::create();
    std::vector<std::vector<int>> began, moved, ended;
    // Reduces a batch to its touch ids, which can be compared by value. Ids are handed out from 0
    // upwards and are not the finger numbers passed to TouchInput.
    auto ids = [](const std::vector<Touch*>& ts) {
        std::vector<int> v;
        for (Touch* t : ts)
            v.push_back(t->getId());
        return v;
    };
    all->onBegan = [&](const std::vector<Touch*>& ts, Event*) {
        log.push_back("all:began");
        began.push_back(ids(ts));
    };
    all->onMoved = [&](const std::vector<Touch*>& ts, Event*) { moved.push_back(ids(ts)); };
    all->onEnded = [&](const std::vector<Touch*>& ts, Event*) { ended.push_back(ids(ts)); };
    // Bound to the scene, which is the parent of both boxes, and it does no hit test of its own,
    // so it also hears of touches that land on no box.
    dispatcher->addEventListenerWithSceneGraphPriority(all, scene());

    // Finger 0 on the swallowing node, 1 on the sharing node, 2 on nothing.
    const intptr_t fingers[] = {10, 11, 12};
    const Vec2 at[] = {{50, 50}, {250, 50}, {500, 500}};
    TouchInput::instance().began(3, fingers, at);
    // The one-by-one listeners are offered the touches first; after that the all-at-once listener
    // is called once for the batch. Finger 12 hits no box and so leaves no one-by-one entry.
    EXPECT_EQ(log, (Log{"swallow:began", "share:began", "all:began"}));
    // Fingers 10, 11 and 12 got ids 0, 1 and 2. Id 0 was swallowed and is filtered out; id 1 was
    // taken without swallowing and stays in.
    EXPECT_EQ(began, (std::vector<std::vector<int>>{{1, 2}}));

    const Vec2 to[] = {{55, 55}, {255, 55}, {505, 505}};
    TouchInput::instance().moved(3, fingers, to);
    TouchInput::instance().ended(3, fingers, to);
    // The swallowed touch stays out for its whole life: moves and ends carry the same two ids as
    // the begin.
    EXPECT_EQ(moved, (std::vector<std::vector<int>>{{1, 2}}));
    EXPECT_EQ(ended, (std::vector<std::vector<int>>{{1, 2}}));

    // A cancelled touch reaches the listeners that took it, then the all-at-once listener.
    std::vector<std::vector<int>> cancelled;
    all->onCancelled = [&](const std::vector<Touch*>& ts, Event*) { cancelled.push_back(ids(ts)); };
    log.clear();
    testtouch::down({250, 50});
    testtouch::cancel({250, 50});
    EXPECT_EQ(log, (Log{"share:began", "all:began", "share:cancelled"}));
    // All three earlier fingers have lifted, so this new touch gets id 0 again.
    EXPECT_EQ(cancelled, (std::vector<std::vector<int>>{{0}}));

    // Nothing left over: the all-at-once listener is not called with an empty list.
    began.clear();
    touch({50, 50});
    EXPECT_TRUE(began.empty());
}

// ---- who may not fire -------------------------------------------------------------------------------

TEST_F(EventDispatchTest, PausedAndNotRunningNodesTakeNoTouch) {
    // The paused node lies on top and swallows, so a result with only `under` shows that it
    // neither gets the touch nor blocks it for the node below.
    Node* paused = addBox(scene(), "paused", Rect(0, 0, 100, 100), 1, true);
    Node* under = addBox(scene(), "under", Rect(0, 0, 100, 100), 0, true);
    paused->pause();
    touch({50, 50});
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));

    log.clear();
    paused->resume();
    touch({50, 50});
    EXPECT_EQ(log, (Log{"paused:began", "paused:ended"}));

    // Off the stage without clean-up: kept, not fired; back on the stage: fires again.
    log.clear();
    // The scene's reference goes with the removal, so the test holds its own until addChild()
    // below has given the node a new owner. The release must come after that call.
    paused->retain();
    paused->removeFromParentAndCleanup(false);
    touch({50, 50});
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
    log.clear();
    scene()->addChild(paused, 1);
    paused->release();
    touch({50, 50});
    EXPECT_EQ(log, (Log{"paused:began", "paused:ended"}));

    // A node never added to the scene.
    log.clear();
    under->removeFromParent();
    paused->removeFromParent();
    Node* loose = Node::create();
    loose->setContentSize(Size(100, 100));
    auto* l = EventListenerTouchOneByOne::create();
    // Accepts any position, so the silence can only come from the node not being on a running
    // scene.
    l->onBegan = [this](Touch*, Event*) {
        log.push_back("loose");
        return true;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(l, loose);
    touch({50, 50});
    EXPECT_TRUE(log.empty());
    dispatcher->removeEventListener(l);
}

TEST_F(EventDispatchTest, NoTouchWhileTouchDeliveryIsOff) {
    addBox(scene(), "box", Rect(0, 0, 100, 100), 0, true);
    const intptr_t finger = 3;
    const Vec2 p(50, 50);
    // Finger 3 goes down while delivery is on, so the box has taken this touch when delivery
    // stops.
    TouchInput::instance().began(1, &finger, &p);
    dispatcher->setTouchEnabled(false); // what the director does while a transition runs
    TouchInput::instance().moved(1, &finger, &p);
    TouchInput::instance().ended(1, &finger, &p);
    // A whole tap while delivery is off leaves no entry and does not show up later.
    touch(p, 4);
    dispatcher->setTouchEnabled(true);
    // The touch that ended meanwhile is forgotten; a new one is delivered normally.
    touch(p, 5);
    // The first entry is finger 3, whose move and end were dropped, so it has no matching ended.
    // The other two are finger 5; fingers 3 and 4 add nothing after delivery is back on.
    EXPECT_EQ(log, (Log{"box:began", "box:began", "box:ended"}));
}

TEST_F(EventDispatchTest, NoTouchReachesAnySceneDuringATransition) {
    // Both boxes cover the tested point in their scenes and swallow, so a touch let through to
    // either scene would show in the log under that scene's name.
    addBox(scene(), "old", Rect(0, 0, 1363, 768), 0, true);
    Scene* next = Scene::create();
    addBox(next, "new", Rect(0, 0, 1363, 768), 0, true);
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, next));
    // One frame is needed for the requested scene change to start; the next line relies on it.
    step();
    ASSERT_TRUE(Director::getInstance()->isInTransition());
    for (int i = 0; i < 10; ++i) {
        touch({100, 100});
        step();
    }
    // Neither the outgoing nor the incoming scene may have heard any of the ten taps.
    EXPECT_TRUE(log.empty());
    // Limited to 40 frames, so a transition that never finishes fails the assertion below and does
    // not hang the test.
    for (int i = 0; i < 40 && Director::getInstance()->isInTransition(); ++i)
        step();
    ASSERT_FALSE(Director::getInstance()->isInTransition());
    touch({100, 100});
    EXPECT_EQ(log, (Log{"new:began", "new:ended"}));
}

// ---- changes during a dispatch ----------------------------------------------------------------------

TEST_F(EventDispatchTest, RemovingAndAddingDuringDispatch) {
    // The top node removes the listener below it and itself, and adds a new one.
    addBox(scene(), "bottom", Rect(0, 0, 100, 100), 0, false);
    EventListener* bottom = listeners.back();
    bottom->retain(); // to look at it after the dispatcher let it go
    Node* top = addBox(scene(), "top", Rect(0, 0, 100, 100), 1, false);
    // The vector stores the base type, and the began handler is a member of the touch listener,
    // hence the cast.
    auto* self = static_cast<EventListenerTouchOneByOne*>(listeners.back());
    auto* added = EventListenerTouchOneByOne::create();
    // There is no ended handler, so a full tap on this listener logs a single entry.
    added->onBegan = [this](Touch*, Event*) {
        log.push_back("added:began");
        return true;
    };
    // Not registered yet, so without this reference the step() below would free it along with the
    // pool.
    added->retain();
    step(); // the pool's reference goes: the test's and the dispatcher's are all that are left
    // Replaces the handler addBox() installed, after registration. It runs while the dispatcher is
    // walking its listeners, so the dispatcher must cope with three changes to the list it is
    // working through, one of them the removal of the very listener being called.
    self->onBegan = [&](Touch*, Event*) {
        log.push_back("top:began");
        // Bottom would be next in line for this touch. Its removal has to count at once, so it
        // gets no began call.
        dispatcher->removeEventListener(bottom);
        dispatcher->removeEventListener(self);
        // Priority 1 comes after the scene graph, so its turn is still ahead in this touch. It
        // must wait for the next one all the same.
        dispatcher->addEventListenerWithFixedPriority(added, 1);
        return true;
    };
    touch({50, 50});
    // No top:ended although the handler returned true: the listener was gone by the time the
    // finger lifted.
    EXPECT_EQ(log, (Log{"top:began"}));
    EXPECT_FALSE(bottom->isRegistered());
    EXPECT_TRUE(added->isRegistered());

    log.clear();
    touch({50, 50});
    EXPECT_EQ(log, (Log{"added:began"}));
    dispatcher->removeEventListener(added);
    // Only the test's own reference is left, so the dispatcher gave up its own on removal. The
    // same is checked for bottom below, which was removed during a dispatch.
    EXPECT_EQ(added->getReferenceCount(), 1u);
    added->release();
    EXPECT_EQ(bottom->getReferenceCount(), 1u);
    bottom->release();
    (void)top;
}

TEST_F(EventDispatchTest, NodeRemovedByItsOwnHandler) {
    Node* doomed = addBox(scene(), "doomed", Rect(0, 0, 100, 100), 1, false);
    addBox(scene(), "under", Rect(0, 0, 100, 100), 0, false);
    step(); // only the scene holds the node now
    // The first box added is doomed, so front() is its listener.
    auto* l = static_cast<EventListenerTouchOneByOne*>(listeners.front());
    l->onBegan = [&](Touch*, Event*) {
        log.push_back("doomed:began");
        doomed->removeFromParent(); // frees the node: its listener goes with it
        return true;
    };
    touch({50, 50});
    step();
    // Doomed gets no ended call after it has gone, and its removal does not disturb the walk:
    // under still receives the same touch from begin to end.
    EXPECT_EQ(log, (Log{"doomed:began", "under:began", "under:ended"}));
    EXPECT_EQ(scene()->getChildrenCount(), 1u);
}

// ---- touches ------------------------------------------------------------------------------------------

TEST_F(EventDispatchTest, TouchLocationsIdsAndLifetime) {
    Touch* kept = nullptr;
    auto* l = EventListenerTouchOneByOne::create();
    l->onBegan = [&](Touch* t, Event*) {
        // Keeps only the first touch offered, finger 1001 with id 0. The check matters because the
        // handler runs again for the other fingers, and a second retain would never be matched.
        if (!kept) {
            kept = t;
            t->retain();
        }
        return true;
    };
    dispatcher->addEventListenerWithFixedPriority(l, -1);
    const intptr_t fingers[] = {1001, 1002};
    const Vec2 a[] = {{10, 20}, {30, 40}};
    const Vec2 b[] = {{15, 25}, {35, 45}};
    TouchInput::instance().began(2, fingers, a);
    TouchInput::instance().moved(2, fingers, b);
    auto all = TouchInput::instance().getAllTouches();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->getId(), 0);
    EXPECT_EQ(all[1]->getId(), 1);
    EXPECT_EQ(all[1]->getLocation(), Vec2(35, 45));
    // The begin at (30, 40) and one move to (35, 45) make the previous and the start location
    // equal here, and the delta (5, 5).
    EXPECT_EQ(all[1]->getPreviousLocation(), Vec2(30, 40));
    EXPECT_EQ(all[1]->getStartLocation(), Vec2(30, 40));
    EXPECT_EQ(all[1]->getDelta(), Vec2(5, 5));
    // Locations count y from the bottom and view locations from the top, so y 25 becomes the
    // window height minus 25, while x stays 15.
    EXPECT_FLOAT_EQ(all[0]->getLocationInView().y, Director::getInstance()->getWinSize().height - 25);
    EXPECT_FLOAT_EQ(all[0]->getLocationInView().x, 15);

    // Finger 1 lifts: id 0 is free again for the next finger; the kept touch is still valid.
    TouchInput::instance().ended(1, fingers, b);
    const intptr_t third = 1003;
    TouchInput::instance().began(1, &third, a);
    all = TouchInput::instance().getAllTouches();
    ASSERT_EQ(all.size(), 2u);
    // The list is in order of arrival and not of id: finger 1002 with id 1 moved up to index 0,
    // and the new finger took the free id 0 at index 1.
    EXPECT_EQ(all[1]->getId(), 0);
    EXPECT_EQ(kept->getLocation(), Vec2(15, 25));
    // The input has dropped its reference to the lifted touch, so the test's is the last. Its
    // final position (15, 25) can still be read, and finger 1003 reusing the id has not changed
    // it.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();

    // Unknown fingers and a second begin of a finger that is down are ignored.
    LogCapture logs;
    TouchInput::instance().moved(1, std::vector<intptr_t>{999}.data(), a);
    TouchInput::instance().began(1, &third, a);
    EXPECT_EQ(TouchInput::instance().getAllTouches().size(), 2u);
    EXPECT_TRUE(logs.contains("finger 999 is not down"));
}

TEST_F(EventDispatchTest, HelpersGoThroughTheViewInDesignUnits) {
    // A window whose shape differs from the design: no-border crops, the viewport starts off-screen.
    GLView* view = GLView::create("test");
    // No-border scales by the larger ratio: 1000/768 is about 1.30 against 1000/1363, about 0.73.
    // The design then is about 1775 wide in a window of 1000, so part of it is cut off and the
    // viewport's x is negative.
    view->setFrameSize(1000, 1000);
    view->setDesignResolutionSize(1363, 768, ResolutionPolicy::NO_BORDER);
    Director::getInstance()->setOpenGLView(view);
    ASSERT_LT(view->getViewPortRect().origin.x, 0);

    std::vector<std::pair<std::string, Vec2>> seen;
    auto* one = EventListenerTouchOneByOne::create();
    one->onBegan = [&](Touch* t, Event*) {
        seen.emplace_back("began", t->getLocation());
        return true;
    };
    one->onMoved = [&](Touch* t, Event*) { seen.emplace_back("moved", t->getLocation()); };
    one->onEnded = [&](Touch* t, Event*) { seen.emplace_back("ended", t->getLocation()); };
    dispatcher->addEventListenerWithFixedPriority(one, -1);
    // The helpers convert design units to window units and the view converts them back, so an
    // exact comparison could fail on rounding.
    auto near = [](const Vec2& a, const Vec2& b) { return a.fuzzyEquals(b, 0.01f); };

    const unsigned frames = Director::getInstance()->getTotalFrames();
    testtouch::tap({100, 700});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(near(seen[0].second, {100, 700})) << seen[0].second.x << "," << seen[0].second.y;
    // A tap also advances the director by exactly one frame.
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), frames + 1);

    seen.clear();
    testtouch::drag({10, 10}, {50, 90}, 4);
    // One began, four moved and one ended. The first move is a quarter of the way: (10 + 40/4, 10
    // + 80/4) = (20, 30), and the end lies on the target.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[1].first, "moved");
    EXPECT_TRUE(near(seen[1].second, {20, 30}));
    EXPECT_TRUE(near(seen[5].second, {50, 90}));

    // Two-finger gestures: the all-at-once listener sees the second finger (the first is taken by
    // the one-by-one listener, which does not swallow).
    dispatcher->removeEventListener(one);
    std::vector<float> distances, angles;
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onMoved = [&](const std::vector<Touch*>& ts, Event*) {
        // Distance and angle need both fingers in one call. A failed assertion only leaves this
        // lambda, and the missing entry then shows up in the size checks below.
        ASSERT_EQ(ts.size(), 2u);
        const Vec2 d = ts[1]->getLocation() - ts[0]->getLocation();
        distances.push_back(d.length());
        angles.push_back(radToDeg(d.angle()));
    };
    dispatcher->addEventListenerWithFixedPriority(all, 1);
    testtouch::pinch({600, 400}, 100, 300, 5);
    ASSERT_EQ(distances.size(), 5u);
    // From 100 to 300 in five steps is 40 a step, so the first move already shows 140 and the last
    // one 300.
    EXPECT_NEAR(distances.front(), 140, 0.05);
    EXPECT_NEAR(distances.back(), 300, 0.05);
    // The pinch moves went through the same handler and filled this list too, so it is emptied
    // before the rotation.
    angles.clear();
    testtouch::twoFingerRotate({600, 400}, 100, 0, 90, 3);
    ASSERT_EQ(angles.size(), 3u);
    EXPECT_NEAR(angles.back(), 90, 0.05);
    // Both gestures must lift their fingers; one left down would hold its id and reach later
    // tests.
    EXPECT_TRUE(TouchInput::instance().getAllTouches().empty());
}

// ---- keyboard and custom events --------------------------------------------------------------------------

TEST_F(EventDispatchTest, KeyboardBackAndMenuKeys) {
    // Back and Escape share the value 6, so a handler cannot tell them apart.
    EXPECT_EQ(static_cast<int>(KeyCode::Back), 6);
    EXPECT_EQ(static_cast<int>(KeyCode::Escape), 6);
    EXPECT_EQ(static_cast<int>(KeyCode::Menu), 18);
    Node* bar = Node::create();
    scene()->addChild(bar);
    auto* l = EventListenerKeyboard::create();
    std::vector<std::pair<int, bool>> keys;
    l->onPressed = [&](KeyCode k, Event*) { keys.emplace_back(static_cast<int>(k), true); };
    l->onReleased = [&](KeyCode k, Event*) { keys.emplace_back(static_cast<int>(k), false); };
    dispatcher->addEventListenerWithSceneGraphPriority(l, bar);
    testtouch::backKey();
    testtouch::menuKey();
    // Each helper sends a press and then a release, which makes four entries for two keys.
    EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{{6, true}, {6, false}, {18, true}, {18, false}}));

    keys.clear();
    // The keyboard listener has scene-graph priority, so it falls silent with its node just as
    // touch listeners do.
    bar->pause();
    testtouch::backKey();
    EXPECT_TRUE(keys.empty());
}

TEST_F(EventDispatchTest, CustomEventCarriesUserData) {
    int payload = 42;
    std::vector<void*> got;
    EventListenerCustom* l =
        dispatcher->addCustomEventListener("myPauseGame", [&](EventCustom* e) { got.push_back(e->getUserData()); });
    ASSERT_NE(l, nullptr);
    dispatcher->dispatchCustomEvent("myPauseGame", &payload);
    dispatcher->dispatchCustomEvent("myPauseGame");
    dispatcher->dispatchCustomEvent("myResumeGame", &payload);
    // Three dispatches but two entries: without user data the listener sees a null pointer, and an
    // event of another name does not reach it.
    EXPECT_EQ(got, (std::vector<void*>{&payload, nullptr}));
    EXPECT_EQ(*static_cast<int*>(got[0]), 42);

    // A custom listener with scene-graph priority follows its node's pause.
    Node* n = Node::create();
    scene()->addChild(n);
    int nodeCalls = 0;
    auto* onNode = EventListenerCustom::create("myPauseGame", [&](EventCustom*) { ++nodeCalls; });
    dispatcher->addEventListenerWithSceneGraphPriority(onNode, n);
    n->pause();
    dispatcher->dispatchCustomEvent("myPauseGame");
    n->resume();
    dispatcher->dispatchCustomEvent("myPauseGame");
    // Two dispatches, of which the one during the pause is lost and not made up for on resume.
    EXPECT_EQ(nodeCalls, 1);

    // Removes by name, whatever the priority: both the listener added by name and the one bound to
    // the node go, so the count below is 0.
    dispatcher->removeCustomEventListeners("myPauseGame");
    got.clear();
    dispatcher->dispatchCustomEvent("myPauseGame", &payload);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(dispatcher->getListenerCount(EventListener::Type::Custom, "myPauseGame"), 0u);
    LogCapture logs;
    EXPECT_EQ(EventListenerCustom::create("", [](EventCustom*) {}), nullptr);
    EXPECT_TRUE(logs.contains("empty event name"));
}

// ---- notification centre ---------------------------------------------------------------------------------

TEST(NotificationCenterTest, ObserversByNameAndTarget) {
    auto* nc = NotificationCenter::getInstance();
    // This test does not use the fixture, so it clears the singleton itself and does not depend on
    // what ran before.
    nc->removeAll();
    // The three nodes only serve as identities for targets and sender. They are held by the
    // autorelease pool alone and stay valid until it is drained at the end.
    RefCounted* sceneA = Node::create();
    RefCounted* sceneB = Node::create();
    RefCounted* object = Node::create();
    std::vector<std::string> calls;
    nc->addObserver(sceneA, "MSG_CHECK_OUTFITCRASH_GOOD", [&](RefCounted* o) {
        calls.push_back(o == object ? "A:obj" : "A");
        // SceneB is still waiting for this same message. Its removal must take effect at once, and
        // for all its messages, so neither "B" nor "B:snow" is ever logged.
        nc->removeAllObservers(sceneB); // removal during a post
    });
    nc->addObserver(sceneB, "MSG_CHECK_OUTFITCRASH_GOOD", [&](RefCounted*) { calls.push_back("B"); });
    nc->addObserver(sceneB, "MSG_NPC_SNOW_MOVE", [&](RefCounted*) { calls.push_back("B:snow"); });
    nc->postNotification("MSG_CHECK_OUTFITCRASH_GOOD", object);
    nc->postNotification("MSG_NPC_SNOW_MOVE");
    EXPECT_EQ(calls, (std::vector<std::string>{"A:obj"}));

    // Adding the same pair again replaces the callback.
    calls.clear();
    nc->addObserver(sceneA, "MSG_CHECK_OUTFITCRASH_GOOD", [&](RefCounted*) { calls.push_back("A2"); });
    nc->postNotification("MSG_CHECK_OUTFITCRASH_GOOD");
    EXPECT_EQ(calls, (std::vector<std::string>{"A2"}));
    // Both observers of sceneB are gone and the second add for sceneA replaced the first, which
    // leaves one.
    EXPECT_EQ(nc->getObserverCount(), 1u);
    EXPECT_EQ(nc->removeAllObservers(sceneA), 1);
    calls.clear();
    nc->postNotification("MSG_CHECK_OUTFITCRASH_GOOD");
    EXPECT_TRUE(calls.empty());
    AutoreleasePool::instance().drain();
}

} // namespace

// Checks that the handle owns the registration: one live handle means one listener, and none is
// left when the handle goes.
TEST(ListenerRegistration, RemovesItsListenerWhenResetReplacedOrDestroyed) {
    RefPtr<EventDispatcher> dispatcher(new EventDispatcher());
    // Gives up the reference from `new`; the RefPtr holds its own and is now the only owner.
    dispatcher->release();
    int heard = 0;
    auto count = [&heard](EventCustom*) { ++heard; };
    auto listeners = [&] { return dispatcher->getListenerCount(EventListener::Type::Custom, "ping"); };
    {
        ListenerRegistration handle = listenToCustomEvent(dispatcher.get(), "ping", count);
        dispatcher->dispatchCustomEvent("ping");
        EXPECT_EQ(heard, 1);
        // The new listener is registered before the assignment, so for a moment there are two.
        // Assigning must remove the old one, or the count would stay at 2.
        handle = listenToCustomEvent(dispatcher.get(), "ping", count);
        EXPECT_EQ(listeners(), 1u);
        ListenerRegistration moved = std::move(handle);
        // Moving passes the registration on without touching the dispatcher: the source becomes
        // empty, and its later destruction must not remove the listener that `moved` now owns.
        EXPECT_FALSE(handle);
        EXPECT_EQ(listeners(), 1u);
    }
    EXPECT_EQ(listeners(), 0u);
    dispatcher->dispatchCustomEvent("ping");
    // The end of the block destroyed `moved` and its listener with it, so this second ping goes
    // unheard.
    EXPECT_EQ(heard, 1);
    ListenerRegistration handle = listenToCustomEvent(dispatcher.get(), "ping", count);
    handle.reset();
    EXPECT_EQ(listeners(), 0u);
    AutoreleasePool::instance().drain(); // the listeners were made autoreleased
}
