/*
 * Moves a node's scale, rotation or skew from the value read at the start to an end value, as a
 * function of progress. Starting the action records where the node is, and each update computes
 * the value from that record and t, not from the previous frame, so errors do not add up and t may
 * go back or overshoot. ScaleBy and SkewBy work out an absolute end at the start and inherit the
 * update of their "To" class; RotateBy has its own update.
 */
#include "engine/actions/TransformActions.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

#include <cmath>

namespace eng {

namespace {
// t is not clamped, so overshoot runs past b. Rounding may miss b slightly at t = 1, which is why
// callers with a fixed end set it directly.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// dst - start brought into (-180, 180]: the shorter way round.
float shortestTurn(float start, float dst) {
    // fmod keeps the sign of its first argument, so both sides need a correction. From 350 to 10
    // the difference is -340, which becomes 20; a half turn of -180 becomes 180.
    float d = std::fmod(dst - start, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

// Equal angles go through the single rotation setter, unequal ones through one setter per axis.
void setRotations(Node* n, float x, float y) {
    if (x == y) {
        n->setRotation(x);
    } else {
        n->setRotationSkewX(x);
        n->setRotationSkewY(y);
    }
}
} // namespace

// ---- scale -------------------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>([&](ScaleTo* a) {
        a->m_endX = scaleX;
        a->m_endY = scaleY;
        return a->initWithDuration(duration);
    });
}
ScaleTo* ScaleTo::clone() const { return create(m_duration, m_endX, m_endY); }
ScaleTo* ScaleTo::reverse() const {
    engineLog("ScaleTo::reverse: an absolute scale has no reverse");
    return nullptr;
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!m_target) return;
    // Sets the end value itself, free of rounding from the interpolation.
    if (t == 1.0f)
        m_target->setScale(m_endX, m_endY);
    else
        m_target->setScale(lerp(m_startX, m_endX, t), lerp(m_startY, m_endY, t));
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return createAutoreleased<ScaleBy>([&](ScaleBy* a) {
        a->m_factorX = factorX;
        a->m_factorY = factorY;
        return a->initWithDuration(duration);
    });
}
// Copies the factors, not m_endX and m_endY, which belong to the last start.
ScaleBy* ScaleBy::clone() const { return create(m_duration, m_factorX, m_factorY); }
ScaleBy* ScaleBy::reverse() const {
    // One factor of 0 is enough to refuse, since 1 / 0 has no usable result. A factor of 2 is
    // reversed by 0.5.
    if (m_factorX == 0 || m_factorY == 0) {
        engineLog("ScaleBy::reverse: a scale by 0 has no reverse");
        return nullptr;
    }
    return create(m_duration, 1.0f / m_factorX, 1.0f / m_factorY);
}
void ScaleBy::startWithTarget(Node* target) {
    // The base call must come first, as it reads the start scale that the ends are computed from.
    // From scale 3, a factor of 2 ends at 6.
    ScaleTo::startWithTarget(target);
    m_endX = m_startX * m_factorX;
    m_endY = m_startY * m_factorY;
}

// ---- rotation ----------------------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degreesX, float degreesY) {
    return createAutoreleased<RotateTo>([&](RotateTo* a) {
        a->m_endX = degreesX;
        a->m_endY = degreesY;
        return a->initWithDuration(duration);
    });
}
RotateTo* RotateTo::clone() const { return create(m_duration, m_endX, m_endY); }
RotateTo* RotateTo::reverse() const {
    engineLog("RotateTo::reverse: an absolute rotation has no reverse");
    return nullptr;
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    m_startX = target->getRotationSkewX();
    m_startY = target->getRotationSkewY();
    // The turn depends on where the node stands, so it is worked out at each start.
    m_deltaX = shortestTurn(m_startX, m_endX);
    m_deltaY = shortestTurn(m_startY, m_endY);
}
void RotateTo::update(float t) {
    if (!m_target) return;
    // From 350 to 10 the turn is 20: halfway the angle is 360, and the end would be 370 without
    // this branch, which sets 10.
    if (t == 1.0f)
        setRotations(m_target, m_endX, m_endY);
    else
        setRotations(m_target, m_startX + m_deltaX * t, m_startY + m_deltaY * t);
}

RotateBy* RotateBy::create(float duration, float degreesX, float degreesY) {
    return createAutoreleased<RotateBy>([&](RotateBy* a) {
        a->m_deltaX = degreesX;
        a->m_deltaY = degreesY;
        return a->initWithDuration(duration);
    });
}
RotateBy* RotateBy::clone() const { return create(m_duration, m_deltaX, m_deltaY); }
RotateBy* RotateBy::reverse() const { return create(m_duration, -m_deltaX, -m_deltaY); }
// The turn is used as given and not shortened, so 720 makes two full turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    m_startX = target->getRotationSkewX();
    m_startY = target->getRotationSkewY();
}
void RotateBy::update(float t) {
    if (!m_target) return;
    setRotations(m_target, m_startX + m_deltaX * t, m_startY + m_deltaY * t);
}

// ---- skew --------------------------------------------------------------------------------------

SkewTo* SkewTo::create(float duration, float skewX, float skewY) {
    return createAutoreleased<SkewTo>([&](SkewTo* a) {
        a->m_endX = skewX;
        a->m_endY = skewY;
        return a->initWithDuration(duration);
    });
}
SkewTo* SkewTo::clone() const { return create(m_duration, m_endX, m_endY); }
SkewTo* SkewTo::reverse() const {
    engineLog("SkewTo::reverse: an absolute skew has no reverse");
    return nullptr;
}
// Skew is interpolated directly, without the shorter-way rule of RotateTo: from 350 to 10 it runs
// down through 180.
void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    m_startX = target->getSkewX();
    m_startY = target->getSkewY();
}
void SkewTo::update(float t) {
    if (!m_target) return;
    m_target->setSkewX(t == 1.0f ? m_endX : lerp(m_startX, m_endX, t));
    m_target->setSkewY(t == 1.0f ? m_endY : lerp(m_startY, m_endY, t));
}

SkewBy* SkewBy::create(float duration, float deltaX, float deltaY) {
    return createAutoreleased<SkewBy>([&](SkewBy* a) {
        a->m_deltaX = deltaX;
        a->m_deltaY = deltaY;
        return a->initWithDuration(duration);
    });
}
SkewBy* SkewBy::clone() const { return create(m_duration, m_deltaX, m_deltaY); }
SkewBy* SkewBy::reverse() const { return create(m_duration, -m_deltaX, -m_deltaY); }
// The ends are derived from the start skew just read, so running the action again adds the delta
// to wherever the node is then.
void SkewBy::startWithTarget(Node* target) {
    SkewTo::startWithTarget(target);
    m_endX = m_startX + m_deltaX;
    m_endY = m_startY + m_deltaY;
}

} // namespace eng
