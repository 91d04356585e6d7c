// Key listener: pressed and released handlers with the key code.
#pragma once

#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListener.h"

#include <functional>

namespace eng {

class EventListenerKeyboard : public EventListener {
  public:
    static EventListenerKeyboard* create();
    EventListenerKeyboard();

    std::function<void(KeyCode, Event*)> onPressed;
    std::function<void(KeyCode, Event*)> onReleased;

    bool checkAvailable() const override { return onPressed || onReleased; }
};

} // namespace eng
