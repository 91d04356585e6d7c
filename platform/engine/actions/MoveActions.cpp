/*
 * Moves a node by computing its position from a start point, which is read in startWithTarget(),
 * and the progress t. The relative actions first correct that start by whatever else moved the
 * node, then set the position and remember it for the next update. The absolute ones leave the
 * correction out and write positions on their own path, so movement from elsewhere is overwritten.
 * JumpTo and BezierTo reuse the path code of their relative bases by turning their absolute points
 * into offsets at the start.
 */
#include "engine/actions/MoveActions.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

#include <cmath>

namespace eng {

// Relative actions add up with anything else that moves the node: what moved the node since
// this action's last update is folded into its start.
static Vec2 stackedStart(Node* target, Vec2& start, const Vec2& previous) {
    // If the last update left the node at x = 10 and it now stands at 13, start moves by 3. The
    // caller's start is changed in place, so the correction lasts for later updates too.
    start += target->getPosition() - previous;
    return start;
}

// ---- MoveBy / MoveTo ---------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return createAutoreleased<MoveBy>([&](MoveBy* a) {
        a->m_delta = delta;
        return a->initWithDuration(duration);
    });
}
MoveBy* MoveBy::clone() const { return create(m_duration, m_delta); }
MoveBy* MoveBy::reverse() const { return create(m_duration, -m_delta); }
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both begin equal to the node's position, so the first update finds no outside movement.
    if (target) m_start = m_previous = target->getPosition();
}
void MoveBy::update(float t) {
    if (!m_target) return;
    Vec2 p = stackedStart(m_target, m_start, m_previous) + m_delta * t;
    m_target->setPosition(p);
    // Has to be the position just set. If it were stale, the action's own step would count as
    // outside movement at the next update and be added twice.
    m_previous = p;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return createAutoreleased<MoveTo>([&](MoveTo* a) {
        a->m_end = position;
        return a->initWithDuration(duration);
    });
}
MoveTo* MoveTo::clone() const { return create(m_duration, m_end); }
MoveTo* MoveTo::reverse() const {
    engineLog("MoveTo::reverse: an absolute move has no reverse");
    return nullptr;
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) m_start = target->getPosition();
}
void MoveTo::update(float t) {
    if (!m_target) return;
    // At t = 1 the end is used directly, because start + (end - start) can be off by a rounding
    // error. An overshooting ease may pass t > 1, which goes beyond the end.
    m_target->setPosition(t == 1.0f ? m_end : m_start + (m_end - m_start) * t);
}

// ---- JumpBy / JumpTo ---------------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return createAutoreleased<JumpBy>([&](JumpBy* a) {
        a->m_delta = delta;
        a->m_height = height;
        // Zero jumps is valid and gives a straight move.
        a->m_jumps = jumps < 0 ? 0 : jumps;
        return a->initWithDuration(duration);
    });
}
JumpBy* JumpBy::clone() const { return create(m_duration, m_delta, m_height, m_jumps); }
// The height keeps its sign, so the way back also arcs to the same side.
JumpBy* JumpBy::reverse() const { return create(m_duration, -m_delta, m_height, m_jumps); }
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) m_start = m_previous = target->getPosition();
}
Vec2 JumpBy::offsetAt(float t) const {
    // The place within the current jump. With 2 jumps and height 50, t = 0.125 gives 0.25 and y =
    // 50 * 4 * 0.25 * 0.75 = 37.5; t = 0.25 gives 0.5 and the full 50. At t = 1 it is 0, so the
    // last jump lands on the line.
    float frac = std::fmod(t * static_cast<float>(m_jumps), 1.0f);
    // fmod keeps the sign of its input, and an ease may pass t < 0; this brings the value back
    // into [0,1).
    if (frac < 0) frac += 1.0f;
    float y = m_height * 4.0f * frac * (1.0f - frac);
    return {m_delta.x * t, m_delta.y * t + y};
}
void JumpBy::update(float t) {
    if (!m_target) return;
    Vec2 p = stackedStart(m_target, m_start, m_previous) + offsetAt(t);
    m_target->setPosition(p);
    m_previous = p;
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return createAutoreleased<JumpTo>([&](JumpTo* a) {
        a->m_end = position;
        a->m_height = height;
        a->m_jumps = jumps < 0 ? 0 : jumps;
        return a->initWithDuration(duration);
    });
}
JumpTo* JumpTo::clone() const { return create(m_duration, m_end, m_height, m_jumps); }
JumpTo* JumpTo::reverse() const {
    engineLog("JumpTo::reverse: an absolute jump has no reverse");
    return nullptr;
}
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Needs the m_start that the base call has just read. It is worked out anew at each start, so
    // one action can run from different places.
    if (target) m_delta = m_end - m_start;
}
void JumpTo::update(float t) {
    if (!m_target) return;
    m_target->setPosition(t == 1.0f ? m_end : m_start + offsetAt(t));
}

// ---- BezierBy / BezierTo -----------------------------------------------------------------------

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierBy>([&](BezierBy* a) {
        a->m_config = config;
        return a->initWithDuration(duration);
    });
}
BezierBy* BezierBy::clone() const { return create(m_duration, m_config); }
BezierBy* BezierBy::reverse() const {
    // The same path backwards, seen from its end.
    BezierConfig r;
    // The controls swap places and are measured from the old end. Controls (0,100), (100,100) with
    // end (100,0) become (0,100), (-100,100) with end (-100,0).
    r.controlPoint1 = m_config.controlPoint2 - m_config.endPosition;
    r.controlPoint2 = m_config.controlPoint1 - m_config.endPosition;
    r.endPosition = -m_config.endPosition;
    return create(m_duration, r);
}
void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) m_start = m_previous = target->getPosition();
}
Vec2 BezierBy::pointAt(float t) const {
    const BezierConfig& c = m_config;
    // The first point is 0 because the others are offsets from the start.
    return {bezierAt(0, c.controlPoint1.x, c.controlPoint2.x, c.endPosition.x, t),
            bezierAt(0, c.controlPoint1.y, c.controlPoint2.y, c.endPosition.y, t)};
}
void BezierBy::update(float t) {
    if (!m_target) return;
    Vec2 p = stackedStart(m_target, m_start, m_previous) + pointAt(t);
    m_target->setPosition(p);
    m_previous = p;
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierTo>([&](BezierTo* a) {
        // Kept unchanged, because startWithTarget() overwrites m_config with offsets. clone() and
        // later starts read the absolute points from here.
        a->m_absolute = config;
        a->m_config = config;
        return a->initWithDuration(duration);
    });
}
BezierTo* BezierTo::clone() const { return create(m_duration, m_absolute); }
BezierTo* BezierTo::reverse() const {
    engineLog("BezierTo::reverse: an absolute path has no reverse");
    return nullptr;
}
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    if (!target) return;
    // Offsets from the m_start set by the base call, in the form pointAt() expects.
    m_config.controlPoint1 = m_absolute.controlPoint1 - m_start;
    m_config.controlPoint2 = m_absolute.controlPoint2 - m_start;
    m_config.endPosition = m_absolute.endPosition - m_start;
}
void BezierTo::update(float t) {
    if (!m_target) return;
    m_target->setPosition(t == 1.0f ? m_absolute.endPosition : m_start + pointAt(t));
}

} // namespace eng
