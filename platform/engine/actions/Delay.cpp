#include "engine/actions/Delay.h"

namespace eng {

Delay* Delay::create(float duration) {
    auto* d = new Delay();
    d->initWithDuration(duration);
    d->autorelease();
    return d;
}

Delay* Delay::clone() const {
    Delay* d = create(m_duration);
    return d;
}

Delay* Delay::reverse() const { return create(m_duration); }

} // namespace eng
