#include "engine/core/EventListenerKeyboard.h"

namespace eng {

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

EventListenerKeyboard::EventListenerKeyboard() : EventListener(Type::Keyboard) {}

} // namespace eng
