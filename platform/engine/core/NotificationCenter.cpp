/*
 * Keeps the observers in one vector of shared records, which lookups and removals scan linearly.
 * Removing a record clears its alive flag as well as erasing it, because a post in progress holds
 * its own pointers to the records and learns of a removal only through that flag. No lock is taken
 * here, so callers must not use the centre from several threads at once.
 */
#include "engine/core/NotificationCenter.h"

#include "engine/base/Log.h"

#include <algorithm>

namespace eng {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter center;
    return &center;
}

void NotificationCenter::addObserver(RefCounted* target, const std::string& name, const Callback& callback) {
    if (name.empty() || !callback) {
        engineLog("NotificationCenter::addObserver: empty name or callback");
        return;
    }
    for (auto& o : m_observers)
        if (o->target == target && o->name == name) {
            // Replacing in place keeps the observer's position in the delivery order; a running
            // post that has not reached it yet calls the new callback.
            o->callback = callback;
            return;
        }
    m_observers.push_back(std::make_shared<Observer>(Observer{target, name, callback}));
}

void NotificationCenter::removeObserver(RefCounted* target, const std::string& name) {
    for (auto it = m_observers.begin(); it != m_observers.end(); ++it)
        if ((*it)->target == target && (*it)->name == name) {
            (*it)->alive = false;
            // Erasing invalidates the iterator, so the loop must end here; addObserver keeps pairs
            // unique, so no second match is left behind.
            m_observers.erase(it);
            return;
        }
}

int NotificationCenter::removeAllObservers(RefCounted* target) {
    int removed = 0;
    for (auto& o : m_observers)
        if (o->target == target) {
            o->alive = false;
            ++removed;
        }
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(), [](const auto& o) { return !o->alive; }),
                      m_observers.end());
    return removed;
}

void NotificationCenter::removeObserversByName(const std::string& name) {
    for (auto& o : m_observers)
        if (o->name == name) o->alive = false;
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(), [](const auto& o) { return !o->alive; }),
                      m_observers.end());
}

void NotificationCenter::removeAll() {
    for (auto& o : m_observers)
        o->alive = false;
    m_observers.clear();
}

void NotificationCenter::postNotification(const std::string& name, RefCounted* object) {
    std::vector<std::shared_ptr<Observer>> snapshot;
    // Observers added by a callback first hear the next post. If A, B and C are collected and A
    // removes B, B is skipped and C still runs.
    for (const auto& o : m_observers)
        if (o->name == name) snapshot.push_back(o);
    for (const auto& o : snapshot) {
        if (!o->alive) continue;
        Callback cb = o->callback; // the callback may replace or remove its own observer
        cb(object);
    }
}

bool NotificationCenter::hasObserver(RefCounted* target, const std::string& name) const {
    return std::any_of(m_observers.begin(), m_observers.end(),
                       [&](const auto& o) { return o->target == target && o->name == name; });
}

} // namespace eng
