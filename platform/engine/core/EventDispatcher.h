// Event dispatch: touch (one-by-one and all-at-once), keyboard and custom events.
// The order rule for touch listeners is written down where it is implemented (EventDispatcher.cpp).
#pragma once

#include "engine/base/RefCounted.h"
#include "engine/core/EventListener.h"

#include <functional>
#include <memory>
#include <string>

namespace eng {

class Event;
class EventCustom;
class EventKeyboard;
class EventListener;
class EventListenerCustom;
class EventTouch;
class Node;

class EventDispatcher : public RefCounted {
  public:
    EventDispatcher();
    ~EventDispatcher() override;

    // The listener is retained; with scene-graph priority it follows its node's place in the graph.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Lower numbers come first; 0 is not a fixed priority.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // The same, with an owner node: the listener keeps its fixed place in the order but fires only
    // while the owner is running and not paused, and is paused, resumed and removed with it by the
    // "...ForTarget" calls. The owner is not retained.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority, Node* owner);
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    void setPriority(EventListener* listener, int fixedPriority);

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Off: nothing is dispatched at all.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // Off: touch events reach no listener (the director turns it off while a transition runs).
    // Touches that end meanwhile are forgotten by the listeners that had taken them.
    void setTouchEnabled(bool enabled) { m_touchEnabled = enabled; }
    bool isTouchEnabled() const { return m_touchEnabled; }

    // Number of registered listeners of a kind (custom: of that event name; empty name: all custom).
    size_t getListenerCount(EventListener::Type type, const std::string& eventName = std::string()) const;

  private:
    struct Impl;
    // One event of its kind; the caller holds the dispatch depth.
    void dispatchTouch(EventTouch* ev);
    void dispatchKeyboard(EventKeyboard* ev);
    void dispatchCustom(EventCustom* ev);
    std::unique_ptr<Impl> m_impl;
    bool m_enabled = true;
    bool m_touchEnabled = true;
};

// A listener registered for as long as the handle lives: resetting, reassigning or destroying the
// handle removes it from the dispatcher it was registered with.
class ListenerRegistration {
  public:
    ListenerRegistration() = default;
    ListenerRegistration(EventDispatcher* dispatcher, EventListener* listener)
        : m_dispatcher(dispatcher), m_listener(listener) {}
    ListenerRegistration(ListenerRegistration&&) noexcept = default;
    ListenerRegistration& operator=(ListenerRegistration&& o) noexcept {
        if (this != &o) {
            reset();
            m_dispatcher = std::move(o.m_dispatcher);
            m_listener = std::move(o.m_listener);
        }
        return *this;
    }
    ~ListenerRegistration() { reset(); }

    void reset() {
        if (m_dispatcher && m_listener) m_dispatcher->removeEventListener(m_listener.get());
        m_listener.reset();
        m_dispatcher.reset();
    }
    EventListener* get() const { return m_listener.get(); }
    explicit operator bool() const { return static_cast<bool>(m_listener); }

  private:
    RefPtr<EventDispatcher> m_dispatcher;
    RefPtr<EventListener> m_listener;
};

// A custom-event listener held by the returned handle.
ListenerRegistration listenToCustomEvent(EventDispatcher* dispatcher, const std::string& eventName,
                                         const std::function<void(EventCustom*)>& callback);

} // namespace eng
