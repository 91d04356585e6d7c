#include "engine/actions/Action.h"

#include "engine/base/Log.h"

namespace eng {

// ---- Action ---------------------------------------------------------------------------------

void Action::startWithTarget(Node* target) {
    m_originalTarget = target;
    m_target = target;
}

void Action::stop() { m_target = nullptr; }

void Action::step(float) {}

void Action::update(float) {}

// ---- ActionInterval -------------------------------------------------------------------------

bool ActionInterval::initWithDuration(float d) {
    if (!(d >= 0)) { // also catches NaN
        engineLog("ActionInterval: negative or invalid duration %f, using 0", static_cast<double>(d));
        d = 0;
    }
    m_duration = d;
    m_elapsed = 0;
    m_elapsedExact = 0;
    m_firstTick = true;
    m_done = false;
    return true;
}

bool ActionInterval::isDone() const { return m_done; }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0;
    m_elapsedExact = 0;
    m_firstTick = true;
    m_done = false;
}

float ActionInterval::progress() const {
    if (m_duration <= TIME_EPSILON) return 1.0f;
    if (m_elapsedExact >= m_duration - TIME_EPSILON) return 1.0f;
    double t = m_elapsedExact / m_duration;
    return t < 0 ? 0.0f : static_cast<float>(t);
}

void ActionInterval::step(float dt) {
    // The first step after a start sees t = 0, whatever time passed since the action was added.
    if (m_firstTick) {
        m_firstTick = false;
        m_elapsedExact = 0;
    } else {
        m_elapsedExact += dt;
    }
    m_elapsed = static_cast<float>(m_elapsedExact);
    update(progress());
    // Checked after the update: a composite may learn a longer duration while it runs (a child
    // whose length is drawn when it starts).
    m_done = m_duration <= TIME_EPSILON || m_elapsedExact >= m_duration - TIME_EPSILON;
}

// ---- ActionInstant --------------------------------------------------------------------------

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float) {
    update(1.0f);
    m_done = true;
}

} // namespace eng
