// A key event. The host maps its Escape key and the device back button to `KeyCode::Back`.
#pragma once

#include "engine/core/Event.h"

namespace eng {

// Only the keys this system reacts to have names; the numbers are fixed because callers compare
// with them (back/escape 6, menu 18).
enum class KeyCode : int {
    None = 0,
    Escape = 6,
    Back = 6,
    Menu = 18,
};

class EventKeyboard : public Event {
  public:
    EventKeyboard(KeyCode code, bool pressed) : Event(Type::Keyboard), m_code(code), m_pressed(pressed) {}
    KeyCode getKeyCode() const { return m_code; }
    bool isPressed() const { return m_pressed; }

  private:
    KeyCode m_code;
    bool m_pressed;
};

} // namespace eng
