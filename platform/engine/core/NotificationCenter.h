// The notification centre: named messages delivered synchronously to observers.
//
// An observer is a (target, name) pair with a callback; adding the same pair again replaces the
// callback. Posting calls the observers of that name in the order they were added, with the
// posted object (may be null). Targets are not retained: a target removes its observers before it
// goes away (typically when it leaves the stage). Adding and removing from inside a callback is
// safe: a post works on a snapshot, and an observer removed meanwhile is not called.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class RefCounted;

class NotificationCenter {
  public:
    using Callback = std::function<void(RefCounted* object)>;

    static NotificationCenter* getInstance();

    void addObserver(RefCounted* target, const std::string& name, const Callback& callback);
    void removeObserver(RefCounted* target, const std::string& name);
    // Removes every observer of the target; answers how many were removed.
    int removeAllObservers(RefCounted* target);
    void removeObserversByName(const std::string& name);
    void removeAll();

    void postNotification(const std::string& name, RefCounted* object = nullptr);

    bool hasObserver(RefCounted* target, const std::string& name) const;
    size_t getObserverCount() const { return m_observers.size(); }

  private:
    NotificationCenter() = default;

    struct Observer {
        RefCounted* target;
        std::string name;
        Callback callback;
        bool alive = true;
    };
    std::vector<std::shared_ptr<Observer>> m_observers;
};

} // namespace eng
