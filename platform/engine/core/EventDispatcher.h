// Event dispatch: touch (one-by-one and all-at-once), keyboard and custom events.
// The order rule for touch listeners is written down where it is implemented (EventDispatcher.cpp).
#pragma once

#include "engine/base/RefCounted.h"

#include <functional>
#include <memory>
#include <string>

namespace eng {

class Event;
class EventCustom;
class EventListener;
class EventListenerCustom;
class Node;

class EventDispatcher : public RefCounted {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // The listener is retained; with scene-graph priority it follows its node's place in the graph.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Lower numbers come first; 0 is not a fixed priority.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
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

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    bool m_enabled = true;
};

} // namespace eng
