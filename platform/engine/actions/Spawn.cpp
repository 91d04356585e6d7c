/*
 * Runs a group of actions side by side on one target, each with its own share of a common time.
 * The group's progress is turned into a time using the longest length, and that time is divided by
 * each shorter action's length. An action that has reached its end is marked finished and gets no
 * more updates, but its stop waits for the stop of the group. Lengths are read again after the
 * start and after each full update pass, since they may change.
 */
#include "engine/actions/Spawn.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

namespace eng {

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Spawn>([&](Spawn* s) { return s->initWithActions(actions); });
}

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            engineLog("Spawn::create: null action skipped");
            continue;
        }
        m_children.push_back({a, false});
    }
    if (m_children.empty()) {
        engineLog("Spawn::create: no action");
        return false;
    }
    // Sets up the interval with a placeholder length; readDurations needs the filled list and puts
    // the real one in.
    initWithDuration(0);
    readDurations();
    return true;
}

void Spawn::readDurations() {
    float longest = 0;
    for (const Child& c : m_children)
        if (c.action->getDuration() > longest) longest = c.action->getDuration();
    m_duration = longest;
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(m_children.size());
    for (const Child& c : m_children) {
        FiniteTimeAction* a = c.action->clone();
        if (!a) {
            engineLog("Spawn::clone: an inner action cannot be copied");
            return nullptr;
        }
        copies.push_back(a);
    }
    Spawn* s = create(copies);
    return s;
}

// The order is kept and nothing is shifted to the end: beside a 2 s action, a 0.5 s one plays its
// reverse in the first 0.5 s.
Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(m_children.size());
    for (const Child& c : m_children) {
        FiniteTimeAction* a = c.action->reverse();
        if (!a) {
            engineLog("Spawn::reverse: an inner action has no reverse");
            return nullptr;
        }
        reversed.push_back(a);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (Child& c : m_children) {
        c.action->startWithTarget(target);
        c.finished = false;
    }
    m_started = true;
    readDurations(); // after the starts: a child may draw its length when it starts
}

// Finished children are stopped here too, as update does not do it. m_started keeps a second call
// from stopping them again.
void Spawn::stop() {
    if (m_started) {
        for (Child& c : m_children)
            c.action->stop();
        m_started = false;
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const double eps = TIME_EPSILON;
    // Read once, so all children in this pass are measured against the same length.
    const double total = m_duration;
    const double time = static_cast<double>(t) * total;
    for (Child& c : m_children) {
        if (!m_target) return; // stopped by what an inner action did
        if (c.finished) continue;
        const double d = c.action->getDuration();
        if (d <= eps) {
            c.action->update(1.0f);
            c.finished = true;
            continue;
        }
        if (d >= total - eps) {
            c.action->update(t); // the longest: passes overshoot through
            continue;
        }
        // With a total of 2 s and d = 0.5, t = 0.2 gives time 0.4 and local progress 0.8; at t =
        // 0.5 the time is 1, past the end, so the child gets exactly 1.
        if (time >= d - eps) {
            c.action->update(1.0f);
            c.finished = true;
        } else {
            c.action->update(static_cast<float>(time / d));
        }
    }
    readDurations();
}

} // namespace eng
