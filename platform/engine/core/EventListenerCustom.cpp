/*
 * Builds custom-event listeners, with the event name stored as the base class's listener key.
 */
#include "engine/core/EventListenerCustom.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

namespace eng {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, const Callback& callback) {
    if (eventName.empty()) {
        engineLog("EventListenerCustom::create: empty event name");
        return nullptr;
    }
    // An empty callback is accepted here; checkAvailable() then answers false until onEvent is
    // set.
    return createAutoreleased<EventListenerCustom>([](EventListenerCustom*) { return true; }, eventName, callback);
}

EventListenerCustom::EventListenerCustom(const std::string& eventName, const Callback& callback)
    : EventListener(Type::Custom, eventName), onEvent(callback) {}

} // namespace eng
