#include "engine/core/Event.h"

namespace eng {

// Out of line so the class's vtable has one home.
Event::~Event() = default;

} // namespace eng
