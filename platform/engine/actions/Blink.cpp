/*
 * Toggles a node's visibility from the progress its base class passes to update, and puts back the
 * visibility saved at start.
 */
#include "engine/actions/Blink.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/scene/Node.h"

#include <cmath>

namespace eng {

Blink* Blink::create(float duration, int times) {
    return createAutoreleased<Blink>([&](Blink* a) {
        a->m_times = times < 0 ? 0 : times;
        return a->initWithDuration(duration);
    });
}
Blink* Blink::clone() const { return create(m_duration, m_times); }
Blink* Blink::reverse() const { return create(m_duration, m_times); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) m_originalVisible = target->isVisible();
}

// Restore before the base call, which clears the target.
void Blink::stop() {
    if (m_target) m_target->setVisible(m_originalVisible);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!m_target || m_times == 0) return;
    // At t = 1 the remainder below could be 0, which means hidden.
    if (t >= 1.0f) {
        m_target->setVisible(m_originalVisible);
        return;
    }
    float slice = 1.0f / static_cast<float>(m_times);
    float m = std::fmod(t < 0 ? 0 : t, slice);
    // With 2 blinks a slice is 0.5: t = 0.1 hides, t = 0.3 shows.
    m_target->setVisible(m > slice / 2);
}

} // namespace eng
