/*
 * Drives the percentage of a progress timer linearly between two values. The target is checked for
 * its type once, at the start, and update() then works through the stored timer, doing nothing if
 * there is none. ProgressTo takes its starting value from the timer, while ProgressFromTo is given
 * both ends and can therefore be reversed.
 */
#include "engine/actions/ProgressActions.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/scene/ProgressTimer.h"

namespace eng {

namespace {
ProgressTimer* asTimer(Node* target, const char* action) {
    auto* timer = dynamic_cast<ProgressTimer*>(target);
    // A null target gives null without a warning; one of another type is reported.
    if (target && !timer) logPrint(LogPriority::Warn, "engine", "%s: the target is not a progress timer", action);
    return timer;
}
} // namespace

ProgressTo* ProgressTo::create(float duration, float percentage) {
    return createAutoreleased<ProgressTo>([&](ProgressTo* a) {
        a->m_to = percentage;
        return a->initWithDuration(duration);
    });
}
ProgressTo* ProgressTo::clone() const { return create(m_duration, m_to); }
ProgressTo* ProgressTo::reverse() const {
    engineLog("ProgressTo::reverse: an absolute progress has no reverse");
    return nullptr;
}
void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_timer = asTimer(target, "ProgressTo");
    // Read at each start, so a repeated run goes on from the percentage shown then.
    if (m_timer) m_from = m_timer->getPercentage();
}
void ProgressTo::update(float t) {
    if (m_timer) m_timer->setPercentage(m_from + (m_to - m_from) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
    return createAutoreleased<ProgressFromTo>([&](ProgressFromTo* a) {
        a->m_from = from;
        a->m_to = to;
        return a->initWithDuration(duration);
    });
}
ProgressFromTo* ProgressFromTo::clone() const { return create(m_duration, m_from, m_to); }
// Swapping the ends is enough, as the path between them is linear.
ProgressFromTo* ProgressFromTo::reverse() const { return create(m_duration, m_to, m_from); }
void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_timer = asTimer(target, "ProgressFromTo");
}
void ProgressFromTo::update(float t) {
    // The timer's percentage is not read, so it jumps to m_from at t = 0.
    if (m_timer) m_timer->setPercentage(m_from + (m_to - m_from) * t);
}

} // namespace eng
