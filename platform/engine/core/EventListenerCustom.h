// Listener for one named custom event.
#pragma once

#include "engine/core/EventListener.h"

#include <functional>
#include <string>

namespace eng {

class EventCustom;

class EventListenerCustom : public EventListener {
  public:
    using Callback = std::function<void(EventCustom*)>;

    // Autoreleased; null (with a log line) for an empty name.
    static EventListenerCustom* create(const std::string& eventName, const Callback& callback);
    EventListenerCustom(const std::string& eventName, const Callback& callback);

    const std::string& getEventName() const { return getListenerKey(); }
    Callback onEvent;

    bool checkAvailable() const override { return static_cast<bool>(onEvent); }
};

} // namespace eng
