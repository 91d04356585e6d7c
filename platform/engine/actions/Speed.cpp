/*
 * Wraps an interval action and passes its steps on with a scaled dt. It keeps no time of its own:
 * start, stop and the question of being done all go to the inner action.
 */
#include "engine/actions/Speed.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

namespace eng {

Speed* Speed::create(ActionInterval* action, float speed) {
    if (!action) {
        engineLog("Speed::create: null action");
        return nullptr;
    }
    return createAutoreleased<Speed>([&](Speed* s) {
        s->m_inner = action;
        s->setSpeed(speed);
        // There is no duration to set up, since the class is a plain Action.
        return true;
    });
}

Speed* Speed::clone() const {
    ActionInterval* c = m_inner->clone();
    if (!c) return nullptr;
    Speed* s = create(c, m_speed);
    return s;
}

Speed* Speed::reverse() const {
    ActionInterval* r = m_inner->reverse();
    if (!r) {
        engineLog("Speed::reverse: the inner action has no reverse");
        return nullptr;
    }
    return create(r, m_speed);
}

// An inner action that never ends, such as RepeatForever, keeps this one running too.
bool Speed::isDone() const { return m_inner->isDone(); }

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void Speed::stop() {
    m_inner->stop();
    Action::stop();
}

// At speed 2 a dt of 0.016 reaches the inner action as 0.032.
void Speed::step(float dt) { m_inner->step(dt * m_speed); }

} // namespace eng
