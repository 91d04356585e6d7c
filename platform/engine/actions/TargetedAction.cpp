/*
 * Forwards progress to an inner action that was started on a fixed node, while the base class
 * keeps the node this action was started on. The inner length is copied into m_duration after the
 * start and after each update, so whatever holds this action can follow a length that changes.
 */
#include "engine/actions/TargetedAction.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace eng {

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    if (!target || !action) {
        engineLog("TargetedAction::create: %s", !target ? "null target" : "null action");
        return nullptr;
    }
    return createAutoreleased<TargetedAction>([&](TargetedAction* a) {
        a->m_forcedTarget = target;
        a->m_inner = action;
        return a->initWithDuration(action->getDuration());
    });
}

TargetedAction* TargetedAction::clone() const {
    FiniteTimeAction* c = m_inner->clone();
    if (!c) return nullptr;
    // The copy gets its own inner action but acts on the same node.
    TargetedAction* a = create(m_forcedTarget.get(), c);
    return a;
}

TargetedAction* TargetedAction::reverse() const {
    FiniteTimeAction* r = m_inner->reverse();
    if (!r) {
        engineLog("TargetedAction::reverse: the inner action has no reverse");
        return nullptr;
    }
    return create(m_forcedTarget.get(), r);
}

void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The two targets differ on purpose: m_target stays the running node, and the inner action
    // sees the forced one.
    m_inner->startWithTarget(m_forcedTarget.get());
    m_innerRunning = true;
    m_duration = m_inner->getDuration();
}

void TargetedAction::stop() {
    // Keeps stop from reaching an inner action that was not started or is already stopped.
    if (m_innerRunning) {
        m_inner->stop();
        m_innerRunning = false;
    }
    ActionInterval::stop();
}

void TargetedAction::update(float t) {
    // t goes through unchanged, overshoot included.
    m_inner->update(t);
    m_duration = m_inner->getDuration();
}

} // namespace eng
