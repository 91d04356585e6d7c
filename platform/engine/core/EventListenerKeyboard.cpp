/*
 * Builds key listeners with both handlers empty, so checkAvailable() answers false until one is
 * set.
 */
#include "engine/core/EventListenerKeyboard.h"

#include "engine/base/CreateAutoreleased.h"

namespace eng {

EventListenerKeyboard* EventListenerKeyboard::create() { return createAutoreleased<EventListenerKeyboard>(); }

EventListenerKeyboard::EventListenerKeyboard() : EventListener(Type::Keyboard) {}

} // namespace eng
