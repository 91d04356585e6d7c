/*
 * Turns one inner action into a counted or an endless run of cycles. The counted kind maps
 * progress t to a time, finds the cycle that time falls in and hands the inner action its share of
 * it; the endless kind adds up dt itself. In both, a cycle ends with update(1), stop and a new
 * start, in that order. What the inner action does may stop the whole repeat, so m_target is
 * tested after an inner update before anything further is done.
 */
#include "engine/actions/Repeat.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

#include <cmath>

namespace eng {

// ---- Repeat -----------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        engineLog("Repeat::create: null action");
        return nullptr;
    }
    return createAutoreleased<Repeat>([&](Repeat* r) {
        r->m_inner = action;
        r->m_times = times;
        return r->initWithDuration(action->getDuration() * static_cast<float>(times));
    });
}

Repeat* Repeat::clone() const {
    FiniteTimeAction* c = m_inner->clone();
    if (!c) return nullptr;
    Repeat* r = create(c, m_times);
    return r;
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = m_inner->reverse();
    if (!r) {
        engineLog("Repeat::reverse: the inner action has no reverse");
        return nullptr;
    }
    return create(r, m_times);
}

// The total is the time already used plus the cycles left at the new length. With 3 times, a first
// cycle of 1 s and a second that draws 2 s, it becomes 1 + 2 * 2 = 5 s.
void Repeat::restartCycle() {
    m_inner->startWithTarget(m_target);
    m_innerRunning = true;
    m_innerDuration = m_inner->getDuration();
    m_duration = static_cast<float>(m_cycleStart + (m_times - m_cycle) * m_innerDuration);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_cycle = 0;
    m_cycleStart = 0;
    m_innerRunning = false;
    if (m_times > 0) restartCycle();
}

void Repeat::stop() {
    if (m_innerRunning) {
        m_inner->stop();
        m_innerRunning = false;
    }
    ActionInterval::stop();
}

void Repeat::update(float t) {
    // Holds at once for times = 0, and after cycles without length have all run, so they do not
    // fire again.
    if (m_cycle >= m_times) return;
    const double eps = TIME_EPSILON;
    const double time = static_cast<double>(t) * m_duration;
    if (m_innerDuration <= eps) {
        // Cycles without length all happen at once.
        while (m_cycle < m_times) {
            // The first cycle was started by startWithTarget; the later ones start here.
            if (!m_innerRunning) restartCycle();
            m_inner->update(1.0f);
            if (!m_target) return;
            m_inner->stop();
            m_innerRunning = false;
            ++m_cycle;
            m_cycleStart += m_innerDuration;
        }
        return;
    }
    // The last cycle is left out, so that it can receive overshoot. With 3 cycles of 1 s, t = 0.5
    // gives time 1.5: one cycle ends and the second gets 0.5.
    while (m_cycle + 1 < m_times && time >= m_cycleStart + m_innerDuration - eps) {
        m_inner->update(1.0f);
        if (!m_target) return;
        m_inner->stop();
        m_cycleStart += m_innerDuration;
        ++m_cycle;
        restartCycle();
        // A new length of zero would divide by zero below; the nested call takes the branch for
        // cycles without length instead.
        if (m_innerDuration <= eps) {
            update(t);
            return;
        }
    }
    double local = (time - m_cycleStart) / m_innerDuration;
    // Rounding may leave the end just short of 1; a value above 1 is kept as overshoot.
    if (m_cycle + 1 == m_times && time >= m_cycleStart + m_innerDuration - eps && local < 1) local = 1;
    m_inner->update(static_cast<float>(local));
    if (!m_target) return;
    // The inner length may have grown while it ran (a nested action that draws its length).
    double d = m_inner->getDuration();
    if (d != m_innerDuration) {
        m_innerDuration = d;
        m_duration = static_cast<float>(m_cycleStart + (m_times - m_cycle) * m_innerDuration);
    }
}

// ---- RepeatForever ----------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        engineLog("RepeatForever::create: null action");
        return nullptr;
    }
    return createAutoreleased<RepeatForever>([&](RepeatForever* r) {
        r->m_inner = action;
        // The length of 0 ends nothing: isDone stays false and step drives the inner action
        // directly.
        return r->initWithDuration(0);
    });
}

RepeatForever* RepeatForever::clone() const {
    ActionInterval* c = m_inner->clone();
    if (!c) return nullptr;
    RepeatForever* r = create(c);
    return r;
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = m_inner->reverse();
    if (!r) {
        engineLog("RepeatForever::reverse: the inner action has no reverse");
        return nullptr;
    }
    return create(r);
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
    m_innerRunning = true;
    m_cycleTime = 0;
}

void RepeatForever::stop() {
    if (m_innerRunning) {
        m_inner->stop();
        m_innerRunning = false;
    }
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    const double eps = TIME_EPSILON;
    // The first tick counts as no time, so the inner action is shown at its start.
    if (m_firstTick) {
        m_firstTick = false;
        dt = 0;
    }
    m_elapsedExact += dt;
    m_elapsed = static_cast<float>(m_elapsedExact);
    double d = m_inner->getDuration();
    if (d <= eps) {
        m_inner->update(1.0f);
        if (!m_target) return;
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        return;
    }
    m_cycleTime += dt;
    // A huge dt (a stall) runs at most a few cycles; the rest of the time is dropped.
    int cycles = 0;
    while (m_cycleTime >= d - eps) {
        m_inner->update(1.0f);
        if (!m_target) return;
        m_inner->stop();
        // The length of the cycle just ended is taken off before the restart, which may draw
        // another one.
        m_cycleTime -= d;
        m_inner->startWithTarget(m_target);
        d = m_inner->getDuration();
        if (d <= eps) {
            m_cycleTime = 0;
            return;
        }
        // With d = 1 and 20.5 s to run, 8 cycles leave 12.5, which is cut to 0.5.
        if (++cycles >= 8 && m_cycleTime >= d) m_cycleTime = std::fmod(m_cycleTime, d);
    }
    // The eps in the loop test can leave m_cycleTime slightly below zero; that counts as the
    // start.
    m_inner->update(static_cast<float>(m_cycleTime > 0 ? m_cycleTime / d : 0.0));
}

} // namespace eng
