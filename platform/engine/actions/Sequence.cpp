#include "engine/actions/Sequence.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

namespace eng {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>([&](Sequence* s) { return s->initWithActions(actions); });
}

bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    double total = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            engineLog("Sequence::create: null action skipped");
            continue;
        }
        m_actions.pushBack(a);
        m_durations.push_back(a->getDuration());
        total += a->getDuration();
    }
    if (m_actions.empty()) {
        engineLog("Sequence::create: no action");
        return false;
    }
    initWithDuration(static_cast<float>(total));
    return true;
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(m_actions.size());
    for (FiniteTimeAction* a : m_actions) {
        FiniteTimeAction* c = a->clone();
        if (!c) {
            engineLog("Sequence::clone: an inner action cannot be copied");
            return nullptr;
        }
        copies.push_back(c);
    }
    Sequence* s = create(copies);
    return s;
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(m_actions.size());
    for (size_t i = m_actions.size(); i-- > 0;) {
        FiniteTimeAction* r = m_actions.at(i)->reverse();
        if (!r) {
            engineLog("Sequence::reverse: an inner action has no reverse");
            return nullptr;
        }
        reversed.push_back(r);
    }
    return create(reversed);
}

void Sequence::syncDuration(size_t i) {
    double d = m_actions.at(i)->getDuration();
    if (d != m_durations[i]) {
        m_duration = static_cast<float>(m_duration + (d - m_durations[i]));
        m_durations[i] = d;
    }
}

void Sequence::startChild() {
    m_actions.at(m_current)->startWithTarget(m_target);
    m_currentStarted = true;
    syncDuration(m_current);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    double total = 0;
    for (size_t i = 0; i < m_actions.size(); ++i) {
        m_durations[i] = m_actions.at(i)->getDuration();
        total += m_durations[i];
    }
    m_duration = static_cast<float>(total);
    m_current = 0;
    m_currentStart = 0;
    m_currentStarted = false;
    // The first action starts with the sequence, so its start-time state (a drawn length, a
    // start position) is taken now.
    startChild();
}

void Sequence::stop() {
    if (m_currentStarted && m_current < m_actions.size()) {
        m_actions.at(m_current)->stop();
        m_currentStarted = false;
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    const double eps = TIME_EPSILON;
    const size_t n = m_actions.size();
    const double time = static_cast<double>(t) * m_duration;
    while (m_current < n) {
        FiniteTimeAction* a = m_actions.at(m_current);
        if (!m_currentStarted) {
            if (time < m_currentStart - eps) break; // not reached yet
            startChild();
        }
        const double d = m_durations[m_current];
        const bool last = m_current + 1 == n;
        if (d <= eps) {
            // Takes no time: fires once per pass and hands over (the last one ends the pass).
            a->update(1.0f);
            if (!m_target) return; // stopped by what the action did (its node's actions removed)
            a->stop();
            m_currentStarted = false;
            m_currentStart += d;
            ++m_current;
            continue;
        }
        double local = (time - m_currentStart) / d;
        if (last) {
            // The last action sees overshoot (t > 1) and is stopped with the sequence.
            a->update(static_cast<float>(time >= m_currentStart + d - eps && local < 1 ? 1.0 : local));
            if (!m_target) return;
            syncDuration(m_current);
            break;
        }
        if (time >= m_currentStart + d - eps) {
            a->update(1.0f);
            if (!m_target) return;
            a->stop();
            m_currentStarted = false;
            m_currentStart += d;
            ++m_current;
            continue;
        }
        // The first action sees undershoot (t < 0); a later one is held at its start instead
        // of running backwards into its predecessor's time.
        if (local < 0 && m_current > 0) local = 0;
        a->update(static_cast<float>(local));
        if (!m_target) return;
        syncDuration(m_current);
        break;
    }
}

} // namespace eng
