/*
 * Lets time pass without touching the node: the inherited step counts the duration, and copies
 * need only that number.
 */
#include "engine/actions/Delay.h"

#include "engine/base/CreateAutoreleased.h"

namespace eng {

Delay* Delay::create(float duration) {
    return createAutoreleased<Delay>([&](Delay* d) { return d->initWithDuration(duration); });
}

Delay* Delay::clone() const {
    Delay* d = create(m_duration);
    return d;
}

Delay* Delay::reverse() const { return create(m_duration); }

} // namespace eng
