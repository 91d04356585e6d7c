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

eng::Vec2 toParent(const eng::Node* node, const eng::Vec2& world, const eng::Vec2& fallback) {
    const eng::Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToNodeSpace(world) : fallback;
}
} // namespace

// ---- callbacks and their event operations -----------------------------------------------------

bool XKBase::doEventTouchAble(eng::Node* node, XKTouchEvent* event) {
    return m_onTouchAble ? m_onTouchAble(node, event) : true;
}
void XKBase::doEventClick(eng::Node* node, XKTouchEvent* event) {
    if (m_onClick) m_onClick(node, event);
}
void XKBase::doEventDblClick(eng::Node* node, XKTouchEvent* event) {
    if (m_onDoubleClick) m_onDoubleClick(node, event);
}
bool XKBase::doEventWillMoveTo(eng::Node* node, XKTouchEvent* event) {
    return m_onWillMoveTo ? m_onWillMoveTo(node, event) : true;
}
void XKBase::doEventMoving(eng::Node* node, XKTouchEvent* event) {
    if (m_onMoving) m_onMoving(node, event);
}
void XKBase::doEventMoveEnded(eng::Node* node, XKTouchEvent* event) {
    if (m_onMoveEnded) m_onMoveEnded(node, event);
}
void XKBase::doEventSelected(eng::Node* node, bool selected) {
    if (m_onSelected) m_onSelected(node, selected);
}
void XKBase::doEventTouchEnded(eng::Node* node, XKTouchEvent* event) {
    if (m_onTouchEnded) m_onTouchEnded(node, event);
}
void XKBase::doEventTouchCancelled(eng::Node* node, XKTouchEvent* event) {
    if (m_onTouchCancelled) m_onTouchCancelled(node, event);
}

void XKBase::setOnClick(const TouchCallback& cb) {
    m_onClick = cb;
    setClickAble(m_onClick || m_onDoubleClick);
}
void XKBase::setOnDoubleClick(const TouchCallback& cb) {
    m_onDoubleClick = cb;
    setClickAble(m_onClick || m_onDoubleClick);
}
void XKBase::setOnWillMoveTo(const TouchBoolCallback& cb) {
    m_onWillMoveTo = cb;
    setMoveAble(m_onMoving || m_onWillMoveTo || m_onMoveEnded);
}
void XKBase::setOnMoving(const TouchCallback& cb) {
    m_onMoving = cb;
    setMoveAble(m_onMoving || m_onWillMoveTo || m_onMoveEnded);
}
void XKBase::setOnMoveEnded(const TouchCallback& cb) {
    m_onMoveEnded = cb;
    setMoveAble(m_onMoving || m_onWillMoveTo || m_onMoveEnded);
}

// ---- capabilities -----------------------------------------------------------------------------

void XKBase::setClickAble(bool able) {
    m_clickAble = able;
    eng::Node* n = nodeInstance();
    if (able && n && n->isRunning()) autoAddTouchEventListener();
}

void XKBase::setMoveAble(bool able) {
    m_moveAble = able;
    eng::Node* n = nodeInstance();
    if (able && n && n->isRunning()) autoAddTouchEventListener();
}

void XKBase::setZoomAble(bool enable, bool pivot) {
    m_zoomAble = enable;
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
    m_customTouchRect = rect;
    m_customTouchRectInNode = inNodeSpace;
    m_hasCustomTouchRect = true;
}

void XKBase::setCustomizeHollowTouchRect(const eng::Rect& rect) {
    m_hollowTouchRect = rect;
    m_hasHollowTouchRect = true;
}

void XKBase::setTouchPriority(int priority) {
    if (m_touchPriority != 0) {
        m_touchPriority = priority;
        if (m_dispatcher) {
            if (m_oneByOneListener) m_dispatcher->setPriority(m_oneByOneListener.get(), priority);
            if (m_allAtOnceListener) m_dispatcher->setPriority(m_allAtOnceListener.get(), priority);
        }
        return;
    }
    // A listener registered in scene-graph order stays so.
    if (!m_oneByOneListener && !m_allAtOnceListener) m_touchPriority = priority;
}

void XKBase::setTouchSwallowsTouches(bool swallow) {
    if (swallow != m_swallowTouches && m_oneByOneListener) m_oneByOneListener->setSwallowTouches(swallow);
    m_swallowTouches = swallow;
}

// ---- listeners --------------------------------------------------------------------------------

void XKBase::autoAddTouchEventListener() {
    if (!m_autoRegister) return;
    addTouchEventListener(m_clickAble || m_moveAble, m_zoomAble || m_rotateAble);
}

void XKBase::addTouchEventListener(bool oneByOne, bool allAtOnce) {
    eng::Node* node = nodeInstance();
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    if (!node || !dispatcher) return;
    if (m_dispatcher && m_dispatcher.get() != dispatcher) {
        // Listeners of an older dispatcher are gone with it; start again with the current one.
        removeTouchEventListener();
    }
    m_dispatcher = dispatcher;

    auto registerListener = [&](eng::EventListener* listener) {
        if (m_touchPriority != 0)
            dispatcher->addEventListenerWithFixedPriority(listener, m_touchPriority, node);
        else
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    };

    if (oneByOne && !m_oneByOneListener) {
        eng::EventListenerTouchOneByOne* l = eng::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(m_swallowTouches);
        l->onBegan = [this](eng::Touch* t, eng::Event* e) { return touchBegan(t, e); };
        l->onMoved = [this](eng::Touch* t, eng::Event* e) { touchMoved(t, e); };
        l->onEnded = [this](eng::Touch* t, eng::Event* e) { touchEnded(t, e); };
        l->onCancelled = [this](eng::Touch* t, eng::Event* e) { touchCancelled(t, e); };
        m_oneByOneListener = l;
        registerListener(l);
        m_customListener =
            dispatcher->addCustomEventListener(kAdStartedEvent, [this](eng::EventCustom*) { onAdStarted(); });
    }
    if (allAtOnce && !m_allAtOnceListener) {
        eng::EventListenerTouchAllAtOnce* l = eng::EventListenerTouchAllAtOnce::create();
        l->onBegan = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { touchesBegan(t, e); };
        l->onMoved = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { touchesMoved(t, e); };
        l->onEnded = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { touchesEnded(t, e); };
        l->onCancelled = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { touchesCancelled(t, e); };
        m_allAtOnceListener = l;
        registerListener(l);
    }
}

void XKBase::removeTouchEventListener() {
    if (m_dispatcher) {
        if (m_customListener) m_dispatcher->removeEventListener(m_customListener.get());
        if (m_oneByOneListener) m_dispatcher->removeEventListener(m_oneByOneListener.get());
        if (m_allAtOnceListener) m_dispatcher->removeEventListener(m_allAtOnceListener.get());
    }
    m_customListener.reset();
    m_oneByOneListener.reset();
    m_allAtOnceListener.reset();
}

void XKBase::onAdStarted() {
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
    return !(m_hasHollowTouchRect && m_hollowTouchRect.containsPoint(p));
}

// ---- the record -------------------------------------------------------------------------------

XKTouchEvent XKBase::newTouchEvent(eng::Touch* touch) {
    XKTouchEvent e;
    eng::Node* node = nodeInstance();
    const eng::Vec2 world = touch ? touch->getLocation() : m_lastWorldLocation;
    const eng::Vec2 parent = toParent(node, world, m_lastParentLocation);
    e.x = parent.x;
    e.y = parent.y;
    e.moveX = parent.x - m_startParentLocation.x;
    e.moveY = parent.y - m_startParentLocation.y;
    e.worldMoveX = world.x - m_startWorldLocation.x;
    e.worldMoveY = world.y - m_startWorldLocation.y;
    if (std::fabs(e.worldMoveX) > m_maxOffsetX) m_maxOffsetX = std::fabs(e.worldMoveX);
    if (std::fabs(e.worldMoveY) > m_maxOffsetY) m_maxOffsetY = std::fabs(e.worldMoveY);
    e.maxWorldMoveX = m_maxOffsetX;
    e.maxWorldMoveY = m_maxOffsetY;
    e.duration = XKUtils::millisecond() - m_beganTime;
    e.touch = touch;
    e.base = this;
    e.stepX = world.x - m_lastWorldLocation.x;
    e.stepY = world.y - m_lastWorldLocation.y;
    e.turnMoveX = world.x - m_turnPoint.x;
    e.turnMoveY = world.y - m_turnPoint.y;
    return e;
}

bool XKBase::hasPressedLook() const {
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
    if (m_touchInProgress || m_secondFinger) return false;
    if (!containsTouchLocation(touch)) return false;

    m_currentTouchId = m_firstTouchId = touch->getId();
    m_secondTouchId = -1;
    m_touchInProgress = true;
    m_ignoreTouch = false;
    globalMovingTouchId = touch->getId();

    m_startNodePosition = node->getPosition();
    const eng::Vec2 world = touch->getLocation();
    const eng::Vec2 parent = toParent(node, world, m_lastParentLocation);
    m_startParentLocation = m_lastParentLocation = parent;
    m_maxOffsetX = m_maxOffsetY = 0;
    m_startWorldLocation = m_lastWorldLocation = world;
    m_beganTime = XKUtils::millisecond();
    m_firstMove = true;
    m_isClick = true;
    m_turnPoint = world;
    m_prevFingerDistance = 0;
    m_prevFingerAngle = 0;

    XKTouchEvent event = newTouchEvent(touch);
    const bool answer = doEventTouchAble(node, &event);
    if (!answer || m_ignoreTouch) {
        m_touchInProgress = false;
        m_currentTouchId = -1;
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
    const eng::Vec2 world = touch->getLocation();
    const eng::Vec2 parent = toParent(node, world, m_lastParentLocation);

    if (!m_gesture && !m_ignoreTouch) {
        if (m_isClick) {
            if (m_secondFinger)
                m_isClick = false;
            else
                m_isClick = std::fabs(world.x - m_startWorldLocation.x) < kClickSlop &&
                            std::fabs(world.y - m_startWorldLocation.y) < kClickSlop;
        }
        bool skipEffectStep = false;
        if (m_moveAble) {
            XKTouchEvent event = newTouchEvent(touch);

            const eng::Vec2 step = world - m_lastWorldLocation;
            const bool wasUp = m_movingUp, wasRight = m_movingRight;
            if (step.y > kDirectionStep)
                m_movingUp = true;
            else if (step.y < -kDirectionStep)
                m_movingUp = false;
            if (step.x > kDirectionStep)
                m_movingRight = true;
            else if (step.x < -kDirectionStep)
                m_movingRight = false;
            if (!m_firstMove && (wasUp != m_movingUp || wasRight != m_movingRight)) m_turnPoint = m_lastWorldLocation;
            m_firstMove = false;

            const bool horizontal = getHorizontalMove(), vertical = getVerticalMove();
            if (!horizontal && !vertical) {
                event.x = parent.x;
                event.y = parent.y;
                doEventMoving(node, &event);
            } else {
                eng::Vec2 target;
                if (m_relativeMove) {
                    target = node->getPosition();
                    if (horizontal) target.x += parent.x - m_lastParentLocation.x;
                    if (vertical) target.y += parent.y - m_lastParentLocation.y;
                } else {
                    target.x = horizontal ? m_startNodePosition.x + (parent.x - m_startParentLocation.x)
                                          : m_startNodePosition.x;
                    target.y =
                        vertical ? m_startNodePosition.y + (parent.y - m_startParentLocation.y) : m_startNodePosition.y;
                }
                const eng::Rect rect = getMoveAbleRect();
                if (rect.size.width != 0 || rect.size.height != 0) {
                    target.x = eng::clampf(target.x, rect.getMinX(), rect.getMaxX());
                    target.y = eng::clampf(target.y, rect.getMinY(), rect.getMaxY());
                }
                event.x = target.x;
                event.y = target.y;
                if (!doEventWillMoveTo(node, &event) || !m_moveAble || m_ignoreTouch) {
                    skipEffectStep = true;
                } else {
                    node->setPosition(event.x, event.y);
                    doEventMoving(node, &event);
                }
            }
        }
        if (!skipEffectStep && m_clickAble && !m_moveAble && !m_isClick && (getClickEffect() || m_selectedSuffix))
            setEffect(isSelected());
    }
    m_lastParentLocation = parent;
    m_lastWorldLocation = world;
}

void XKBase::touchEnded(eng::Touch* touch, eng::Event*) {
    if (m_ignoreTouch || !m_touchInProgress) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    if (hasPressedLook()) setEffect(isSelected());

    XKTouchEvent event = newTouchEvent(touch);
    if (m_clickAble && m_isClick) {
        if (!m_secondFinger && isEnabled()) {
            const int64_t now = XKUtils::millisecond();
            if (now - m_lastClickTime <= getDoubleClickSpeed() && m_onDoubleClick)
                doEventDblClick(node, &event);
            else
                doEventClick(node, &event);
            m_lastClickTime = now;
        }
    } else if (m_moveAble) {
        doEventMoveEnded(node, &event);
    }

    if (m_currentTouchId == globalMovingTouchId) globalMovingTouchId = -1;
    m_touchInProgress = false;
    m_currentTouchId = -1;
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
    m_ignoreTouch = true;
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    if (!scheduler) return;
    m_scheduler = scheduler;
    eng::RefPtr<eng::Touch> copy(touch ? eng::Touch::createCopy(*touch)
                                       : eng::Touch::create(m_currentTouchId, m_lastWorldLocation));
    const std::string key = "EndTouchId" + std::to_string(++s_endTouchCounter);
    scheduler->schedule(
        [this, copy](float) {
            m_ignoreTouch = false;
            touchEnded(copy.get(), nullptr);
            m_ignoreTouch = true;
        },
        this, 0.0f, 0, 0.0f, false, key);
}

void XKBase::cancelThisTouch(eng::Touch*) {
    if (m_touchInProgress && hasPressedLook()) setEffect(isSelected());
    m_ignoreTouch = true;
    resetVariable();
}

void XKBase::resetVariable() {
    if (m_currentTouchId == globalMovingTouchId) globalMovingTouchId = -1;
    m_touchInProgress = false;
    m_currentTouchId = -1;
    m_secondFinger = false;
    m_gesture = false;
    m_prevFingerDistance = 0;
    m_prevFingerAngle = 0;
}

// ---- two fingers ------------------------------------------------------------------------------

void XKBase::touchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (!m_touchInProgress || !(m_zoomAble || m_rotateAble) || m_secondTouchId != -1) return;
    eng::Touch* second = nullptr;
    for (eng::Touch* t : touches)
        if (t && t->getId() != m_firstTouchId) {
            second = t;
            break;
        }
    if (!second) return;
    m_secondTouchId = second->getId();
    m_gesture = true;
    m_secondFinger = true;
    m_isClick = false;

    eng::Node* node = nodeInstance();
    if (!m_pivotAtFingers || !node || node->isIgnoreAnchorPointForPosition()) return;
    const eng::Size size = node->getContentSize();
    // A node without extent has no anchor to move to the fingers.
    if (size.width == 0 || size.height == 0) return;
    const eng::Vec2 a = node->convertToNodeSpace(m_lastWorldLocation);
    const eng::Vec2 b = node->convertToNodeSpace(second->getLocation());
    const eng::Vec2 m = a + (b - a) * 0.5f;
    const eng::Vec2 world = node->convertToWorldSpace(m);
    if (eng::Node* parent = node->getParent()) node->setPosition(parent->convertToNodeSpace(world));
    node->setAnchorPoint(eng::Vec2(m.x / size.width, m.y / size.height));
}

void XKBase::touchesMoved(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (!m_touchInProgress || !m_gesture || m_ignoreTouch) return;
    eng::Touch* second = nullptr;
    for (eng::Touch* t : touches)
        if (t && t->getId() == m_secondTouchId) {
            second = t;
            break;
        }
    if (!second) return;
    eng::Node* node = nodeInstance();
    if (!node) return;

    const eng::Vec2 p = second->getLocation();
    const double ddx = static_cast<double>(p.x) - m_lastWorldLocation.x;
    const double ddy = static_cast<double>(p.y) - m_lastWorldLocation.y;
    const double d = std::sqrt(ddx * ddx + ddy * ddy);
    if (m_prevFingerDistance == 0) {
        m_prevFingerDistance = d;
        return;
    }

    if (m_zoomAble) {
        const float winWidth = eng::Director::getInstance()->getWinSize().width;
        const double f = winWidth > 0 ? 1.0 + 2.0 * (d - m_prevFingerDistance) / winWidth : 1.0;
        auto limit = [this](double s) {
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
        const float dx = p.x - m_lastWorldLocation.x;
        const float dy = p.y - m_lastWorldLocation.y;
        // Two fingers on one point give no direction: keep the rotation for this event.
        if (dx != 0 || dy != 0) {
            double angle = std::atan(std::fabs(dy) / std::fabs(dx)) * 57.295780181884766;
            if (dx < 0 && dy > 0)
                angle = 180 - angle;
            else if (dx < 0 && dy < 0)
                angle = 180 + angle;
            else if (dx > 0 && dy < 0)
                angle = 360 - angle;
            if (m_prevFingerAngle == 0) {
                m_prevFingerAngle = angle;
                m_prevFingerDistance = d;
                return;
            }
            double r = node->getRotation() - (angle - m_prevFingerAngle);
            if (r > 360)
                r -= 360;
            else if (r < 0)
                r += 360;
            node->setRotation(static_cast<float>(r));
            m_prevFingerAngle = angle;
        }
    }
    m_prevFingerDistance = d;
}

void XKBase::touchesEnded(const std::vector<eng::Touch*>&, eng::Event*) {
    m_gesture = false;
    m_prevFingerDistance = 0;
    m_prevFingerAngle = 0;
}

void XKBase::touchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) {
    xkLog("touchesCancelled", "touches cancelled");
    touchesEnded(touches, event);
}
