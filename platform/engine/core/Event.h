// Base of every dispatched event: its kind, the node whose listener is handling it, and a stop flag.
// Events are made on the stack by whoever dispatches them and live for that one dispatch.
#pragma once

#include "engine/base/RefCounted.h"

namespace eng {

class Node;

class Event : public RefCounted {
  public:
    enum class Type { Touch, Keyboard, Custom };

    explicit Event(Type type) : m_type(type) {}
    ~Event() override;
    Type getType() const { return m_type; }

    // Later listeners of this dispatch do not get the event.
    void stopPropagation() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }

    // The node of the listener being called (its scene-graph node or owner); null for a listener
    // registered at a fixed priority without an owner.
    Node* getCurrentTarget() const { return m_currentTarget; }
    void setCurrentTarget(Node* node) { m_currentTarget = node; }

  private:
    Type m_type;
    bool m_stopped = false;
    Node* m_currentTarget = nullptr;
};

} // namespace eng
