// Base of every event listener. A listener is registered with one dispatcher, either at a fixed
// priority or at scene-graph priority for a node (see EventDispatcher.cpp for the order rule).
//
// The dispatcher owns the registration state (registered, paused, node, priority); user code only
// reads it. A disabled listener stays registered but is skipped.
#pragma once

#include "engine/base/RefCounted.h"

#include <cstdint>
#include <string>

namespace eng {

class Node;

class EventListener : public RefCounted {
  public:
    enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard, Custom };

    ~EventListener() override;

    Type getType() const { return m_type; }
    // The event name of a custom listener; empty for the other kinds.
    const std::string& getListenerKey() const { return m_key; }

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    bool isRegistered() const { return m_registered; }
    bool isPaused() const { return m_paused; }
    // The node for scene-graph priority, or the owner given with a fixed priority; may be null.
    Node* getAssociatedNode() const { return m_node; }
    bool isSceneGraphPriority() const { return m_sceneGraph; }
    int getFixedPriority() const { return m_fixedPriority; }

    // False when the listener has no handler that could ever run; the dispatcher refuses it then.
    virtual bool checkAvailable() const = 0;

  protected:
    EventListener(Type type, std::string key = std::string());

  private:
    friend class EventDispatcher;

    Type m_type;
    std::string m_key;
    bool m_enabled = true;
    bool m_registered = false;
    bool m_paused = false;
    bool m_sceneGraph = false;
    Node* m_node = nullptr;
    int m_fixedPriority = 0;
    uint64_t m_order = 0; // registration order, breaks ties
};

} // namespace eng
