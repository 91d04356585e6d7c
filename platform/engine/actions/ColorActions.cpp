/*
 * Animates a node's opacity and colour by blending from a value read when the action starts. The
 * base class turns elapsed time into t and calls update, which computes the result from that saved
 * start, not from the previous frame, so rounding never builds up. The absolute actions hold an
 * end value, while the relative tint holds signed changes per channel.
 */
#include "engine/actions/ColorActions.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

#include <cmath>

namespace eng {

namespace {
// Rounds, then clamps before the cast, as converting an out-of-range float to a byte is undefined.
uint8_t toByte(float v) {
    v = std::round(v);
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}
// From 200 to 100 at t = 0.25 gives 175. An ease overshooting to t = 1.1 on a fade from 0 to 255
// gives 280.5, held at 255.
uint8_t lerpByte(uint8_t a, float b, float t) { return toByte(a + (b - a) * t); }
} // namespace

// ---- fades -------------------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createAutoreleased<FadeTo>([&](FadeTo* a) {
        a->m_end = opacity;
        return a->initWithDuration(duration);
    });
}
FadeTo* FadeTo::clone() const { return create(m_duration, m_end); }
// Callers must handle the null: the start opacity is known only once the action runs, so there is
// no end value to build from.
FadeTo* FadeTo::reverse() const {
    engineLog("FadeTo::reverse: an absolute fade has no reverse");
    return nullptr;
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) m_start = target->getOpacity();
}
void FadeTo::update(float t) {
    if (m_target) m_target->setOpacity(lerpByte(m_start, m_end, t));
}

FadeIn* FadeIn::create(float duration) {
    return createAutoreleased<FadeIn>([&](FadeIn* a) {
        a->m_end = 255;
        return a->initWithDuration(duration);
    });
}
FadeIn* FadeIn::clone() const { return create(m_duration); }
// Ends at 0, not at the opacity this fade began from: a fade in that started at 100 is not undone
// exactly.
FadeTo* FadeIn::reverse() const { return FadeOut::create(m_duration); }

FadeOut* FadeOut::create(float duration) {
    return createAutoreleased<FadeOut>([&](FadeOut* a) {
        a->m_end = 0;
        return a->initWithDuration(duration);
    });
}
FadeOut* FadeOut::clone() const { return create(m_duration); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(m_duration); }

// ---- tints -------------------------------------------------------------------------------------

TintTo* TintTo::create(float duration, const Rgb8& color) {
    return createAutoreleased<TintTo>([&](TintTo* a) {
        a->m_end = color;
        return a->initWithDuration(duration);
    });
}
TintTo* TintTo::clone() const { return create(m_duration, m_end); }
TintTo* TintTo::reverse() const {
    engineLog("TintTo::reverse: an absolute tint has no reverse");
    return nullptr;
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) m_start = target->getColor();
}
void TintTo::update(float t) {
    if (!m_target) return;
    m_target->setColor(
        Rgb8(lerpByte(m_start.r, m_end.r, t), lerpByte(m_start.g, m_end.g, t), lerpByte(m_start.b, m_end.b, t)));
}

TintBy* TintBy::create(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB) {
    return createAutoreleased<TintBy>([&](TintBy* a) {
        a->m_deltaR = deltaR;
        a->m_deltaG = deltaG;
        a->m_deltaB = deltaB;
        return a->initWithDuration(duration);
    });
}
TintBy* TintBy::clone() const { return create(m_duration, m_deltaR, m_deltaG, m_deltaB); }
TintBy* TintBy::reverse() const {
    return create(m_duration, static_cast<int16_t>(-m_deltaR), static_cast<int16_t>(-m_deltaG),
                  static_cast<int16_t>(-m_deltaB));
}
// The base colour is read on each start, so running the action again adds the change to the node's
// present colour.
void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) m_start = target->getColor();
}
// Clamping affects only the value shown: 200 with a change of 100 shows 250 at t = 0.5 and 255 at
// t = 1.
void TintBy::update(float t) {
    if (!m_target) return;
    m_target->setColor(
        Rgb8(toByte(m_start.r + m_deltaR * t), toByte(m_start.g + m_deltaG * t), toByte(m_start.b + m_deltaB * t)));
}

} // namespace eng
