// XKBase touch handling: capabilities, listeners, hit test, one-finger touches (click, double
// click, drag), the two-finger gesture (zoom, rotate), early ends and the ad-start event.
//
// Order of callbacks over one touch: touch-able; per move will-move-to and moving; at the end
// (after the pressed look is removed) click or double click, or move-ended; last touch-ended.
// A cancelled touch calls touch-cancelled before that end sequence.
//
// One class-wide id (globalMovingTouchId) keeps two fingers from holding two framework nodes at
// once while "touch one node once" is on; the same id passes every node, so a touch that is not
// swallowed can be taken by several overlapping nodes.
#include "framework/core/XKBase.h"
#include "framework/core/XKLog.h"

#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"

#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/GLView.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/scene/Node.h"

#include "android/AndroidLog.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {
constexpr float kClickSlop = 15.0f;     // a tap that strays this far is no click
constexpr float kDirectionStep = 20.0f; // a step this long sets the drag's direction
constexpr const char* kAdStartedEvent = "_zpGetFreeStartedXKBase";
int s_endTouchCounter = 0;

// The fallback is returned when the node is null or has no parent. Callers pass the last known
// parent location, so a node taken out of the tree in mid-touch sees no jump.
eng::Vec2 toParent(const eng::Node* node, const eng::Vec2& world, const eng::Vec2& fallback) {
    const eng::Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToNodeSpace(world) : fallback;
}
} // namespace

// ---- callbacks and their event operations -----------------------------------------------------

bool XKBase::doEventTouchAble(eng::Node* node, XKTouchEvent* event) {
    // With no callback set the answer is true, so a node accepts touches unless a callback refuses
    // them.
    return m_touch && m_touch->onTouchAble ? m_touch->onTouchAble(node, event) : true;
}
void XKBase::doEventClick(eng::Node* node, XKTouchEvent* event) {
    if (m_touch && m_touch->onClick) m_touch->onClick(node, event);
}
void XKBase::doEventDblClick(eng::Node* node, XKTouchEvent* event) {
    if (m_touch && m_touch->onDoubleClick) m_touch->onDoubleClick(node, event);
}
bool XKBase::doEventWillMoveTo(eng::Node* node, XKTouchEvent* event) {
    return m_touch && m_touch->onWillMoveTo ? m_touch->onWillMoveTo(node, event) : true;
}
void XKBase::doEventMoving(eng::Node* node, XKTouchEvent* event) {
    if (m_touch && m_touch->onMoving) m_touch->onMoving(node, event);
}
void XKBase::doEventMoveEnded(eng::Node* node, XKTouchEvent* event) {
    if (m_touch && m_touch->onMoveEnded) m_touch->onMoveEnded(node, event);
}
void XKBase::doEventSelected(eng::Node* node, bool selected) {
    if (m_touch && m_touch->onSelected) m_touch->onSelected(node, selected);
}
void XKBase::doEventTouchEnded(eng::Node* node, XKTouchEvent* event) {
    if (m_touch && m_touch->onTouchEnded) m_touch->onTouchEnded(node, event);
}
void XKBase::doEventTouchCancelled(eng::Node* node, XKTouchEvent* event) {
    if (m_touch && m_touch->onTouchCancelled) m_touch->onTouchCancelled(node, event);
}

template <class Callback> void XKBase::setTouchCallback(Callback TouchState::*field, const Callback& cb) {
    // Unsetting a callback of a node that never had one leaves it without touch state.
    if (!cb && !m_touch) return;
    // An empty callback is stored too, which is how an existing callback gets cleared.
    ensureTouch().*field = cb;
}

bool XKBase::hasClickCallback() const { return m_touch && (m_touch->onClick || m_touch->onDoubleClick); }

bool XKBase::hasMoveCallback() const {
    return m_touch && (m_touch->onMoving || m_touch->onWillMoveTo || m_touch->onMoveEnded);
}

void XKBase::setOnTouchAble(const TouchBoolCallback& cb) { setTouchCallback(&TouchState::onTouchAble, cb); }
void XKBase::setOnSelected(const SelectedCallback& cb) { setTouchCallback(&TouchState::onSelected, cb); }
void XKBase::setOnTouchEnded(const TouchCallback& cb) { setTouchCallback(&TouchState::onTouchEnded, cb); }
void XKBase::setOnTouchCancelled(const TouchCallback& cb) { setTouchCallback(&TouchState::onTouchCancelled, cb); }

void XKBase::setOnClick(const TouchCallback& cb) {
    setTouchCallback(&TouchState::onClick, cb);
    // Recomputed from both callbacks, so clearing the click callback while a double-click one
    // remains keeps the node click-able. The result replaces whatever setClickAble or setZoomAble
    // set earlier.
    setClickAble(hasClickCallback());
}
void XKBase::setOnDoubleClick(const TouchCallback& cb) {
    setTouchCallback(&TouchState::onDoubleClick, cb);
    setClickAble(hasClickCallback());
}
void XKBase::setOnWillMoveTo(const TouchBoolCallback& cb) {
    setTouchCallback(&TouchState::onWillMoveTo, cb);
    // Three callbacks share the move flag: it goes off only when the last of moving, will-move-to
    // and move-ended is cleared.
    setMoveAble(hasMoveCallback());
}
void XKBase::setOnMoving(const TouchCallback& cb) {
    setTouchCallback(&TouchState::onMoving, cb);
    setMoveAble(hasMoveCallback());
}
void XKBase::setOnMoveEnded(const TouchCallback& cb) {
    setTouchCallback(&TouchState::onMoveEnded, cb);
    setMoveAble(hasMoveCallback());
}

// ---- capabilities -----------------------------------------------------------------------------

void XKBase::setClickAble(bool able) {
    m_clickAble = able;
    eng::Node* n = nodeInstance();
    // Only a running node registers here. Turning the flag off leaves the listener in place;
    // touchBegan then refuses touches by testing the flags.
    if (able && n && n->isRunning()) autoAddTouchEventListener();
}

void XKBase::setMoveAble(bool able) {
    m_moveAble = able;
    eng::Node* n = nodeInstance();
    if (able && n && n->isRunning()) autoAddTouchEventListener();
}

void XKBase::setZoomAble(bool enable, bool pivot) {
    m_zoomAble = enable;
    // This flag is shared with setRotateAble, so the later of the two calls decides the pivot for
    // both, even when that call switches its own capability off.
    m_pivotAtFingers = pivot;
    if (!enable) return;
    // The gesture only starts while the node holds a one-finger touch.
    m_clickAble = true;
    eng::Node* n = nodeInstance();
    if (n && n->isRunning()) autoAddTouchEventListener();
}

void XKBase::setRotateAble(bool enable, bool pivot) {
    m_rotateAble = enable;
    m_pivotAtFingers = pivot;
    if (!enable) return;
    m_clickAble = true;
    eng::Node* n = nodeInstance();
    if (n && n->isRunning()) autoAddTouchEventListener();
}

void XKBase::setCustomizeTouchRect(const eng::Rect& rect, bool inNodeSpace) {
    // The flag gives the space of the rectangle: node coordinates if true, world coordinates if
    // false. The hollow rectangle is tested in the same space.
    m_customTouchRect = rect;
    m_customTouchRectInNode = inNodeSpace;
    m_hasCustomTouchRect = true;
}

void XKBase::setCustomizeHollowTouchRect(const eng::Rect& rect) {
    // The hollow only counts together with a custom touch rectangle; without one,
    // containsTouchLocation returns before looking at it.
    ensureTouch().hollowTouchRect = rect;
    m_hasHollowTouchRect = true;
}

void XKBase::setTouchPriority(int priority) {
    // Zero means scene-graph order, which is how registerListener reads it. Listeners that already
    // have a fixed priority are changed in place, without being registered again.
    if (m_touchPriority != 0) {
        m_touchPriority = priority;
        if (m_touch && m_touch->dispatcher) {
            TouchState& t = *m_touch;
            if (t.oneByOneListener) t.dispatcher->setPriority(t.oneByOneListener.get(), priority);
            if (t.allAtOnceListener) t.dispatcher->setPriority(t.allAtOnceListener.get(), priority);
        }
        return;
    }
    // A listener registered in scene-graph order stays so.
    if (!hasOneByOneListener() && !hasAllAtOnceListener()) m_touchPriority = priority;
}

void XKBase::setTouchSwallowsTouches(bool swallow) {
    // A live listener is updated at once; the stored value serves the one that
    // addTouchEventListener may create later.
    if (swallow != m_swallowTouches && hasOneByOneListener()) m_touch->oneByOneListener->setSwallowTouches(swallow);
    m_swallowTouches = swallow;
}

// ---- listeners --------------------------------------------------------------------------------

void XKBase::autoAddTouchEventListener() {
    // With automatic registration off, the capability setters only set flags, and
    // addTouchEventListener has to be called directly.
    if (!m_autoRegister) return;
    addTouchEventListener(m_clickAble || m_moveAble, m_zoomAble || m_rotateAble);
}

void XKBase::addTouchEventListener(bool oneByOne, bool allAtOnce) {
    eng::Node* node = nodeInstance();
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    if (!node || !dispatcher) return;
    // A node that takes no touch and never registered any listener keeps no touch state.
    if (!oneByOne && !allAtOnce && !m_touch) return;
    TouchState& t = ensureTouch();
    if (t.dispatcher && t.dispatcher.get() != dispatcher) {
        // Listeners of an older dispatcher are gone with it; start again with the current one.
        removeTouchEventListener();
    }
    // Must follow the removal above, which still needs the old dispatcher to unregister from. It
    // is kept so that later removals and priority changes reach the dispatcher that holds the
    // listeners.
    t.dispatcher = dispatcher;

    auto registerListener = [&](eng::EventListener* listener) {
        if (m_touchPriority != 0)
            dispatcher->addEventListenerWithFixedPriority(listener, m_touchPriority, node);
        else
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    };

    // Each listener is created only if missing, so repeated calls add nothing twice, and enabling
    // zoom on a node that is already click-able adds just the second listener.
    if (oneByOne && !t.oneByOneListener) {
        eng::EventListenerTouchOneByOne* l = eng::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(m_swallowTouches);
        // The handlers capture this, so they must not be called after the object is gone. Inside
        // them t is the touch and hides the TouchState of the same name.
        l->onBegan = [this](eng::Touch* t, eng::Event* e) { return touchBegan(t, e); };
        l->onMoved = [this](eng::Touch* t, eng::Event* e) { touchMoved(t, e); };
        l->onEnded = [this](eng::Touch* t, eng::Event* e) { touchEnded(t, e); };
        l->onCancelled = [this](eng::Touch* t, eng::Event* e) { touchCancelled(t, e); };
        t.oneByOneListener = l;
        registerListener(l);
        // Tied to the one-finger listener because only touchBegan can start a touch that the ad
        // event would have to end.
        t.customListener =
            dispatcher->addCustomEventListener(kAdStartedEvent, [this](eng::EventCustom*) { onAdStarted(); });
    }
    if (allAtOnce && !t.allAtOnceListener) {
        eng::EventListenerTouchAllAtOnce* l = eng::EventListenerTouchAllAtOnce::create();
        l->onBegan = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { touchesBegan(t, e); };
        l->onMoved = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { touchesMoved(t, e); };
        l->onEnded = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { touchesEnded(t, e); };
        l->onCancelled = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { touchesCancelled(t, e); };
        t.allAtOnceListener = l;
        registerListener(l);
    }
}

void XKBase::removeTouchEventListener() {
    if (!m_touch) return;
    TouchState& t = *m_touch;
    if (t.dispatcher) {
        if (t.customListener) t.dispatcher->removeEventListener(t.customListener.get());
        if (t.oneByOneListener) t.dispatcher->removeEventListener(t.oneByOneListener.get());
        if (t.allAtOnceListener) t.dispatcher->removeEventListener(t.allAtOnceListener.get());
    }
    // addTouchEventListener tests these pointers for null, so without the resets the node could
    // never be registered again.
    t.customListener.reset();
    t.oneByOneListener.reset();
    t.allAtOnceListener.reset();
}

void XKBase::onAdStarted() {
    // A set m_ignoreTouch means the touch was already cancelled or its end is already scheduled,
    // so no second end is queued.
    if (!m_touchInProgress || m_ignoreTouch) return;
    eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
    if (!view) return;
    std::vector<eng::Touch*> touches = view->getAllTouches();
    if (!touches.empty()) endThisTouch(touches.front());
}

// ---- hit test ---------------------------------------------------------------------------------

bool XKBase::containsTouchLocation(eng::Touch* touch) {
    eng::Node* node = nodeInstance();
    if (!node || !touch) return false;
    if (!m_hasCustomTouchRect)
        return getContentRectInNode().containsPoint(node->convertToNodeSpace(touch->getLocation()));
    const eng::Vec2 p = m_customTouchRectInNode ? node->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    if (!m_customTouchRect.containsPoint(p)) return false;
    // The hollow is a hole in the custom rectangle. With a rectangle from 0 to 100 on both axes
    // and a hollow from 40 to 60, a touch at (10, 10) hits and one at (50, 50) misses.
    return !(m_hasHollowTouchRect && touchOrDefaults().hollowTouchRect.containsPoint(p));
}

// ---- the record -------------------------------------------------------------------------------

XKTouchEvent XKBase::newTouchEvent(eng::Touch* touch) {
    // Building an event also raises the stored maximum offsets, and its moves are measured from
    // the start values, so touchBegan must set those first.
    TouchState& t = ensureTouch();
    XKTouchEvent e;
    eng::Node* node = nodeInstance();
    // Without a touch the last recorded location stands in, which makes the steps zero.
    const eng::Vec2 world = touch ? touch->getLocation() : t.lastWorldLocation;
    const eng::Vec2 parent = toParent(node, world, t.lastParentLocation);
    e.x = parent.x;
    e.y = parent.y;
    e.moveX = parent.x - t.startParentLocation.x;
    e.moveY = parent.y - t.startParentLocation.y;
    e.worldMoveX = world.x - t.startWorldLocation.x;
    e.worldMoveY = world.y - t.startWorldLocation.y;
    // The maximum keeps the farthest distance from the start on each axis: a drag 30 to the right
    // and back to 5 reports worldMoveX 5 but maxWorldMoveX 30.
    if (std::fabs(e.worldMoveX) > t.maxOffsetX) t.maxOffsetX = std::fabs(e.worldMoveX);
    if (std::fabs(e.worldMoveY) > t.maxOffsetY) t.maxOffsetY = std::fabs(e.worldMoveY);
    e.maxWorldMoveX = t.maxOffsetX;
    e.maxWorldMoveY = t.maxOffsetY;
    e.duration = XKUtils::millisecond() - t.beganTime;
    e.touch = touch;
    e.base = this;
    // Steps are taken from the previous location, so touchMoved may update lastWorldLocation only
    // after it has built its event; otherwise each step would be 0.
    e.stepX = world.x - t.lastWorldLocation.x;
    e.stepY = world.y - t.lastWorldLocation.y;
    e.turnMoveX = world.x - t.turnPoint.x;
    e.turnMoveY = world.y - t.turnPoint.y;
    return e;
}

bool XKBase::hasPressedLook() const {
    // An effect counts only while its own capability is on; the selected suffix counts for either
    // one.
    return (m_clickAble && (getClickEffect() || m_selectedSuffix)) ||
           (m_moveAble && (getMoveEffect() || m_selectedSuffix));
}

// ---- one finger -------------------------------------------------------------------------------

bool XKBase::touchBegan(eng::Touch* touch, eng::Event*) {
    eng::Node* node = nodeInstance();
    if (!node || !touch) return false;
    if (!m_clickAble && !m_moveAble) return false;
    if (!isEnabled()) return false;
    if (!m_invisibleTouchAble && !XKUtils::isVisibleInParent(node)) return false;
    if (globalMovingTouchId != -1 && globalMovingTouchId != touch->getId() && m_touchOneNodeOnce) return false;
    // A node holds one touch at a time. A further finger is refused here and reaches the node
    // through touchesBegan instead.
    if (m_touchInProgress || m_secondFinger) return false;
    if (!containsTouchLocation(touch)) return false;

    TouchState& t = ensureTouch();
    // currentTouchId goes back to -1 when the touch ends, while firstTouchId stays, so
    // touchesBegan can tell the first finger from others.
    t.currentTouchId = t.firstTouchId = touch->getId();
    // This is the only place that clears the second finger's id, so one touch allows one gesture:
    // after that finger lifts, another cannot start a new one until the next touchBegan.
    t.secondTouchId = -1;
    m_touchInProgress = true;
    m_ignoreTouch = false;
    globalMovingTouchId = touch->getId();

    t.startNodePosition = node->getPosition();
    const eng::Vec2 world = touch->getLocation();
    const eng::Vec2 parent = toParent(node, world, t.lastParentLocation);
    t.startParentLocation = t.lastParentLocation = parent;
    t.maxOffsetX = t.maxOffsetY = 0;
    t.startWorldLocation = t.lastWorldLocation = world;
    t.beganTime = XKUtils::millisecond();
    t.firstMove = true;
    m_isClick = true;
    t.turnPoint = world;
    t.prevFingerDistance = 0;
    t.prevFingerAngle = 0;

    // The event lives on this handler's stack, as in the other handlers, so a callback must copy
    // what it wants to keep.
    XKTouchEvent event = newTouchEvent(touch);
    const bool answer = doEventTouchAble(node, &event);
    // The callback may itself call endThisTouch or cancelThisTouch, which set m_ignoreTouch. The
    // touch is then undone as after a refusal, but the callback's own answer is still returned. No
    // pressed look has been set yet, so none has to be removed.
    if (!answer || m_ignoreTouch) {
        m_touchInProgress = false;
        t.currentTouchId = -1;
        globalMovingTouchId = -1;
        m_secondFinger = false;
        return answer;
    }
    if (hasPressedLook()) setEffect(true);
    return true;
}

void XKBase::touchMoved(eng::Touch* touch, eng::Event*) {
    eng::Node* node = nodeInstance();
    if (!node || !touch) return;
    TouchState& t = ensureTouch();
    const eng::Vec2 world = touch->getLocation();
    const eng::Vec2 parent = toParent(node, world, t.lastParentLocation);

    if (!m_gesture && !m_ignoreTouch) {
        // Once false this stays false, so a finger that strays and comes back gives no click. The
        // axes are tested separately against the start: 14 right and 14 up is still a click, 15 on
        // one axis is not.
        if (m_isClick) {
            if (m_secondFinger)
                m_isClick = false;
            else
                m_isClick = std::fabs(world.x - t.startWorldLocation.x) < kClickSlop &&
                            std::fabs(world.y - t.startWorldLocation.y) < kClickSlop;
        }
        // This matters only if the will-move-to callback itself turns m_moveAble off, because the
        // effect step below runs only for nodes that cannot be moved.
        bool skipEffectStep = false;
        if (m_moveAble) {
            XKTouchEvent event = newTouchEvent(touch);

            const eng::Vec2 step = world - t.lastWorldLocation;
            // The direction changes only when a single event moves more than the threshold; slower
            // movement keeps the old direction and sets no turn point.
            const bool wasUp = t.movingUp, wasRight = t.movingRight;
            if (step.y > kDirectionStep)
                t.movingUp = true;
            else if (step.y < -kDirectionStep)
                t.movingUp = false;
            if (step.x > kDirectionStep)
                t.movingRight = true;
            else if (step.x < -kDirectionStep)
                t.movingRight = false;
            // On the first move the direction flags may still come from an earlier touch, so no
            // turn is recorded. The event was built before this line and still measures from the
            // old turn point: going from x 100 to 150 and back to 120 reports turnMoveX 20, and
            // the next event at 110 reports -40.
            if (!t.firstMove && (wasUp != t.movingUp || wasRight != t.movingRight)) t.turnPoint = t.lastWorldLocation;
            t.firstMove = false;

            const bool horizontal = getHorizontalMove(), vertical = getVerticalMove();
            // With both axes off the framework leaves the node where it is, does not ask
            // will-move-to, and only reports the finger in parent coordinates.
            if (!horizontal && !vertical) {
                event.x = parent.x;
                event.y = parent.y;
                doEventMoving(node, &event);
            } else {
                eng::Vec2 target;
                // Relative moves add each step to the current position, absolute ones add the
                // whole drag to the start position. They differ at a limit: with a maximum of 300
                // and a finger that went 50 past it, coming back by 10 gives 290 in relative mode,
                // while absolute mode stays at 300 until the finger has come back all 50.
                if (m_relativeMove) {
                    target = node->getPosition();
                    if (horizontal) target.x += parent.x - t.lastParentLocation.x;
                    if (vertical) target.y += parent.y - t.lastParentLocation.y;
                } else {
                    target.x = horizontal ? t.startNodePosition.x + (parent.x - t.startParentLocation.x)
                                          : t.startNodePosition.x;
                    target.y =
                        vertical ? t.startNodePosition.y + (parent.y - t.startParentLocation.y) : t.startNodePosition.y;
                }
                const eng::Rect rect = getMoveAbleRect();
                // A rectangle with neither width nor height means no limit. If just one of them is
                // zero, the node is pinned to the rectangle's edge on that axis.
                if (rect.size.width != 0 || rect.size.height != 0) {
                    target.x = eng::clampf(target.x, rect.getMinX(), rect.getMaxX());
                    target.y = eng::clampf(target.y, rect.getMinY(), rect.getMaxY());
                }
                // From here x and y are the node's target position, not the finger's. Will-move-to
                // may change them through the pointer, and the changed values are applied without
                // another clamp.
                event.x = target.x;
                event.y = target.y;
                // The flags are read again because the callback can switch moving off or end the
                // touch; the node must then stay where it is.
                if (!doEventWillMoveTo(node, &event) || !m_moveAble || m_ignoreTouch) {
                    skipEffectStep = true;
                } else {
                    node->setPosition(event.x, event.y);
                    doEventMoving(node, &event);
                }
            }
        }
        // On a node that is only click-able, the pressed look goes as soon as the tap has strayed
        // too far, before the finger lifts.
        if (!skipEffectStep && m_clickAble && !m_moveAble && !m_isClick && (getClickEffect() || m_selectedSuffix))
            setEffect(isSelected());
    }
    // Recorded even during a gesture or an ignored touch: touchesMoved measures the second finger
    // from this point, and a later relative move would otherwise jump by the whole distance
    // missed.
    t.lastParentLocation = parent;
    t.lastWorldLocation = world;
}

void XKBase::touchEnded(eng::Touch* touch, eng::Event*) {
    // Makes the end sequence run once per touch: the real lift after endThisTouch or
    // cancelThisTouch stops here.
    if (m_ignoreTouch || !m_touchInProgress) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    if (hasPressedLook()) setEffect(isSelected());

    TouchState& t = ensureTouch();
    XKTouchEvent event = newTouchEvent(touch);
    // Click and move-ended exclude each other. A node that is both click-able and movable gets no
    // move-ended for a plain tap, while one that is only movable gets it even if the finger never
    // moved.
    if (m_clickAble && m_isClick) {
        if (!m_secondFinger && isEnabled()) {
            const int64_t now = XKUtils::millisecond();
            // The time runs from one accepted click to the next. With a speed of 300, taps ending
            // at 1000, 1250 and 1450 give click, double click, double click, since each one renews
            // lastClickTime. The first tap has already been reported as a click.
            if (now - t.lastClickTime <= getDoubleClickSpeed() && t.onDoubleClick)
                doEventDblClick(node, &event);
            else
                doEventClick(node, &event);
            t.lastClickTime = now;
        }
    } else if (m_moveAble) {
        doEventMoveEnded(node, &event);
    }

    if (t.currentTouchId == globalMovingTouchId) globalMovingTouchId = -1;
    // The state is cleared before the last callback, so touch-ended finds the node free again.
    m_touchInProgress = false;
    t.currentTouchId = -1;
    m_secondFinger = false;
    doEventTouchEnded(node, &event);
}

void XKBase::touchCancelled(eng::Touch* touch, eng::Event* event) {
    xkLog("touchCancelled", "touch cancelled");
    XKTouchEvent e = newTouchEvent(touch);
    doEventTouchCancelled(nodeInstance(), &e);
    touchEnded(touch, event);
}

// ---- early ends -------------------------------------------------------------------------------

void XKBase::endThisTouch(eng::Touch* touch) {
    // From now on moves and the real lift are ignored. The end sequence runs later from the
    // scheduler, so a callback can call this without touchEnded running inside it.
    m_ignoreTouch = true;
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    if (!scheduler) return;
    m_scheduler = scheduler;
    const TouchState& t = touchOrDefaults();
    // The copy fixes the id and location of this moment, and the captured pointer keeps it alive
    // until the scheduled call. Without a touch, one is made from the last recorded values.
    eng::RefPtr<eng::Touch> copy(touch ? eng::Touch::createCopy(*touch)
                                       : eng::Touch::create(t.currentTouchId, t.lastWorldLocation));
    // The counter gives each scheduled end its own key, so two pending ends never share one.
    const std::string key = "EndTouchId" + std::to_string(++s_endTouchCounter);
    scheduler->schedule(
        [this, copy](float) {
            // touchEnded returns at once while this flag is set, so it has to be lifted for the
            // call.
            m_ignoreTouch = false;
            touchEnded(copy.get(), nullptr);
            // Set again because the finger may still be down: touchMoved checks this flag but not
            // m_touchInProgress, and would go on dragging the node. The next touchBegan clears it.
            m_ignoreTouch = true;
        },
        this, 0.0f, 0, 0.0f, false, key);
}

void XKBase::cancelThisTouch(eng::Touch*) {
    // Must come before resetVariable, which clears m_touchInProgress. Unlike endThisTouch, this
    // ends the touch without click, move-ended or touch-ended.
    if (m_touchInProgress && hasPressedLook()) setEffect(isSelected());
    m_ignoreTouch = true;
    resetVariable();
}

void XKBase::resetVariable() {
    // Compared before currentTouchId is cleared below, since afterwards the class-wide id could
    // not be recognised as this node's own. An id held through another touch is left alone.
    if (touchOrDefaults().currentTouchId == globalMovingTouchId) globalMovingTouchId = -1;
    m_touchInProgress = false;
    m_secondFinger = false;
    m_gesture = false;
    if (!m_touch) return;
    m_touch->currentTouchId = -1;
    m_touch->prevFingerDistance = 0;
    m_touch->prevFingerAngle = 0;
}

// ---- two fingers ------------------------------------------------------------------------------

void XKBase::touchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (!m_touchInProgress || !(m_zoomAble || m_rotateAble) || touchOrDefaults().secondTouchId != -1) return;
    TouchState& t = ensureTouch();
    eng::Touch* second = nullptr;
    for (eng::Touch* candidate : touches)
        if (candidate && candidate->getId() != t.firstTouchId) {
            second = candidate;
            break;
        }
    if (!second) return;
    t.secondTouchId = second->getId();
    // The two flags end at different times: m_gesture when touchesEnded runs, m_secondFinger with
    // the whole touch. After the second finger lifts, dragging can go on, but the touch can no
    // longer become a click.
    m_gesture = true;
    m_secondFinger = true;
    m_isClick = false;

    eng::Node* node = nodeInstance();
    if (!m_pivotAtFingers || !node || node->isIgnoreAnchorPointForPosition()) return;
    const eng::Size size = node->getContentSize();
    // A node without extent has no anchor to move to the fingers.
    if (size.width == 0 || size.height == 0) return;
    // The midpoint and its world position are worked out before the node is changed, because these
    // conversions depend on its position and anchor.
    const eng::Vec2 a = node->convertToNodeSpace(t.lastWorldLocation);
    const eng::Vec2 b = node->convertToNodeSpace(second->getLocation());
    const eng::Vec2 m = a + (b - a) * 0.5f;
    const eng::Vec2 world = node->convertToWorldSpace(m);
    if (eng::Node* parent = node->getParent()) node->setPosition(parent->convertToNodeSpace(world));
    // Position and anchor move to the same point, so the node stays in place on screen while later
    // scaling and turning centre on the fingers. With a size of 200 by 100 and a midpoint of (50,
    // 50) the anchor becomes (0.25, 0.5).
    node->setAnchorPoint(eng::Vec2(m.x / size.width, m.y / size.height));
}

void XKBase::touchesMoved(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (!m_touchInProgress || !m_gesture || m_ignoreTouch) return;
    TouchState& t = ensureTouch();
    eng::Touch* second = nullptr;
    // Only events of the second finger drive zoom and rotation; the first finger's movement enters
    // through lastWorldLocation, which touchMoved keeps up to date.
    for (eng::Touch* candidate : touches)
        if (candidate && candidate->getId() == t.secondTouchId) {
            second = candidate;
            break;
        }
    if (!second) return;
    eng::Node* node = nodeInstance();
    if (!node) return;

    const eng::Vec2 p = second->getLocation();
    const double ddx = static_cast<double>(p.x) - t.lastWorldLocation.x;
    const double ddy = static_cast<double>(p.y) - t.lastWorldLocation.y;
    const double d = std::sqrt(ddx * ddx + ddy * ddy);
    // Zero means there is no earlier distance to compare with, so the first event only records
    // one.
    if (t.prevFingerDistance == 0) {
        t.prevFingerDistance = d;
        return;
    }

    if (m_zoomAble) {
        const float winWidth = eng::Director::getInstance()->getWinSize().width;
        // The change in distance is taken relative to the window width: at a width of 1000,
        // spreading the fingers from 200 to 250 gives a factor of 1.1, and closing them from 250
        // to 200 gives 0.9.
        const double f = winWidth > 0 ? 1.0 + 2.0 * (d - t.prevFingerDistance) / winWidth : 1.0;
        auto limit = [this](double s) {
            // The limits apply to the size of the scale and the sign is kept, so a mirrored node
            // stays mirrored: with a minimum of 0.5, -0.4 becomes -0.5.
            const double sign = s < 0 ? -1.0 : 1.0;
            if (std::fabs(s) < getZoomMinScale()) s = sign * getZoomMinScale();
            if (std::fabs(s) > getZoomMaxScale()) s = sign * getZoomMaxScale();
            return static_cast<float>(s);
        };
        const float sx = limit(f * node->getScaleX());
        if (node->getScaleX() == node->getScaleY()) {
            node->setScale(sx);
        } else {
            const float sy = limit(f * node->getScaleY());
            node->setScaleX(sx);
            node->setScaleY(sy);
        }
    }

    if (m_rotateAble) {
        const float dx = p.x - t.lastWorldLocation.x;
        const float dy = p.y - t.lastWorldLocation.y;
        // Two fingers on one point give no direction: keep the rotation for this event.
        if (dx != 0 || dy != 0) {
            // The absolute values give 0 to 90 degrees, and the signs then choose the quadrant: dx
            // -10 and dy 10 give 45, then 135. With dx 0 the division yields infinity and the
            // angle 90.
            double angle = std::atan(std::fabs(dy) / std::fabs(dx)) * 57.295780181884766;
            // The axes belong to the quadrants they close: a finger straight left of the first is at
            // 180 degrees and one straight below at 270, not at 0 and 90 (which would flip the node
            // half a turn for one step whenever the fingers line up).
            if (dx < 0 && dy >= 0)
                angle = 180 - angle;
            else if (dx < 0 && dy < 0)
                angle = 180 + angle;
            else if (dx >= 0 && dy < 0)
                angle = 360 - angle;
            // The first angle only serves as a baseline. The distance is stored here as well
            // because this return skips the assignment at the end, and the next zoom step would
            // count the same change twice.
            if (t.prevFingerAngle == 0) {
                t.prevFingerAngle = angle;
                t.prevFingerDistance = d;
                return;
            }
            // Only the change of angle is applied. The correction below also covers the jump at
            // 360: going from 350 to 10 with the node at 90 gives 430, then 70, the same as a turn
            // of 20.
            double r = node->getRotation() - (angle - t.prevFingerAngle);
            if (r > 360)
                r -= 360;
            else if (r < 0)
                r += 360;
            node->setRotation(static_cast<float>(r));
            t.prevFingerAngle = angle;
        }
    }
    t.prevFingerDistance = d;
}

void XKBase::touchesEnded(const std::vector<eng::Touch*>&, eng::Event*) {
    // A lift reported here ends the gesture, whichever finger it was. The distance and angle are
    // cleared so that old values cannot serve as a baseline.
    m_gesture = false;
    if (!m_touch) return;
    m_touch->prevFingerDistance = 0;
    m_touch->prevFingerAngle = 0;
}

void XKBase::touchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) {
    xkLog("touchesCancelled", "touches cancelled");
    touchesEnded(touches, event);
}
