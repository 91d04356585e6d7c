#include "engine/scene/LayerGradient.h"

#include "engine/base/CreateAutoreleased.h"

#include <cmath>

namespace eng {

LayerGradient* LayerGradient::create() {
    return createAutoreleased<LayerGradient>([](LayerGradient* l) { return l->init(); });
}

LayerGradient* LayerGradient::create(const Rgba8& start, const Rgba8& end) { return create(start, end, Vec2(0, -1)); }

LayerGradient* LayerGradient::create(const Rgba8& start, const Rgba8& end, const Vec2& vector) {
    return createAutoreleased<LayerGradient>([&](LayerGradient* l) { return l->initWithColor(start, end, vector); });
}

bool LayerGradient::init() { return initWithColor(Rgba8(0, 0, 0, 255), Rgba8(0, 0, 0, 255), Vec2(0, -1)); }

bool LayerGradient::initWithColor(const Rgba8& start, const Rgba8& end, const Vec2& vector) {
    m_endColor = end.rgb();
    m_startOpacity = start.a;
    m_endOpacity = end.a;
    m_vector = vector;
    // The layer's own opacity stays full: the gradient's two opacities carry the alpha.
    return LayerColor::initWithColor(Rgba8(start.rgb(), 255));
}

void LayerGradient::setEndColor(const Rgb8& c) {
    m_endColor = c;
    updateColor();
}

void LayerGradient::setStartOpacity(uint8_t o) {
    m_startOpacity = o;
    updateColor();
}

void LayerGradient::setEndOpacity(uint8_t o) {
    m_endOpacity = o;
    updateColor();
}

void LayerGradient::setVector(const Vec2& v) {
    m_vector = v;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool on) {
    m_compressed = on;
    updateColor();
}

// Each corner, in the centred square [-1,1]^2, is projected on the unit direction u; the
// projection runs from -m (start side) to +m (end side) where m is the largest projection of a
// corner (compressed) or the half-diagonal sqrt(2) (not compressed).
void LayerGradient::updateColor() {
    float len = m_vector.length();
    if (len <= 0) {
        LayerColor::updateColor();
        return;
    }
    const Vec2 u = m_vector / len;
    const float m = m_compressed ? (std::fabs(u.x) + std::fabs(u.y)) : std::sqrt(2.0f);
    const float layerAlpha = m_displayedOpacity / 255.0f;
    const RgbaF s(m_displayedColor, m_startOpacity / 255.0f * layerAlpha);
    const RgbaF e(m_endColor, m_endOpacity / 255.0f * layerAlpha);
    static const Vec2 corners[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        float t = clampf(0.5f + corners[i].dot(u) / (2 * m), 0, 1);
        m_cornerColors[i] =
            RgbaF(s.r + (e.r - s.r) * t, s.g + (e.g - s.g) * t, s.b + (e.b - s.b) * t, s.a + (e.a - s.a) * t);
    }
}

} // namespace eng
