/*
 * Cuts a box or a fan of triangles out of a sprite's quad and queues it with the sprite's texture,
 * blend function and program state. The setters clamp and store the parameters; draw() has
 * rebuild() turn them into node-space quads, with vertexAt() supplying each corner, then
 * transforms those into m_worldQuads for the command. The geometry works in fractions of the
 * content, and the clamped ranges are what keep it inside the unit square.
 */
#include "engine/scene/ProgressTimer.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cmath>

namespace eng {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return createAutoreleased<ProgressTimer>([&](ProgressTimer* t) { return t->initWithSprite(sprite); });
}

ProgressTimer::ProgressTimer() = default;

ProgressTimer::~ProgressTimer() = default;

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite) {
        logPrint(LogPriority::Warn, "engine", "ProgressTimer: no sprite");
        return false;
    }
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_type = Type::RADIAL;
    m_percentage = 0;
    m_midpoint = Vec2(0.5f, 0.5f);
    m_barChangeRate = Vec2(1, 1);
    m_reverse = false;
    // Comes after Node::init, because it also takes over the sprite's content size.
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (m_sprite == sprite) return;
    m_sprite = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
    m_dirty = true;
}

void ProgressTimer::setType(Type type) {
    if (type == m_type) return;
    m_type = type;
    m_dirty = true;
}

void ProgressTimer::setPercentage(float percentage) {
    if (!(percentage >= 0)) percentage = 0; // also NaN
    percentage = std::min(percentage, 100.0f);
    // Compared after clamping, so 150 on a timer already at 100 changes nothing.
    if (percentage == m_percentage) return;
    m_percentage = percentage;
    m_dirty = true;
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    // The radial code needs the midpoint inside the unit square: from there the sweep's last ray
    // has an edge ahead of it or starts on one.
    m_midpoint = Vec2(clampf(midpoint.x, 0, 1), clampf(midpoint.y, 0, 1));
    m_dirty = true;
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    // With rates in [0, 1] a bar's size stays within the content on both axes, which the shifting
    // in rebuild() relies on.
    m_barChangeRate = Vec2(clampf(rate.x, 0, 1), clampf(rate.y, 0, 1));
    m_dirty = true;
}

void ProgressTimer::setReverseDirection(bool reverse) {
    if (reverse == m_reverse) return;
    m_reverse = reverse;
    m_dirty = true;
}

// The sprite's quad at fractions (s, t) of the content: positions, texture coordinates and colours
// are interpolated between its four corners, so texture rectangles (also rotated ones) carry over.
QuadVertex ProgressTimer::vertexAt(float s, float t) const {
    const Quad& q = m_sprite->getQuad();
    const float wbl = (1 - s) * (1 - t), wbr = s * (1 - t), wtl = (1 - s) * t, wtr = s * t;
    QuadVertex v;
    v.x = q.bl.x * wbl + q.br.x * wbr + q.tl.x * wtl + q.tr.x * wtr;
    v.y = q.bl.y * wbl + q.br.y * wbr + q.tl.y * wtl + q.tr.y * wtr;
    v.u = q.bl.u * wbl + q.br.u * wbr + q.tl.u * wtl + q.tr.u * wtr;
    v.v = q.bl.v * wbl + q.br.v * wbr + q.tl.v * wtl + q.tr.v * wtr;
    // One corner stands for the quad, as Sprite::updateColor writes the same colour to all four.
    const Rgba8& c = q.bl.color;
    const float o = m_displayedOpacity / 255.0f;
    // When the sprite's colours carry their opacity in RGB, the timer's opacity must go into RGB
    // too, or a faded timer would blend too bright. Otherwise it goes into alpha alone.
    const float k = m_sprite->isOpacityModifyRGB() ? o : 1.0f;
    v.color =
        Rgba8(static_cast<uint8_t>(c.r * m_displayedColor.r / 255.0f * k + 0.5f),
              static_cast<uint8_t>(c.g * m_displayedColor.g / 255.0f * k + 0.5f),
              static_cast<uint8_t>(c.b * m_displayedColor.b / 255.0f * k + 0.5f), static_cast<uint8_t>(c.a * o + 0.5f));
    return v;
}

void ProgressTimer::rebuild() {
    m_dirty = false;
    m_quadCount = 0;
    if (!m_sprite || m_percentage <= 0) return;
    const float alpha = m_percentage / 100.0f;

    if (m_type == Type::BAR) {
        float lo[2], hi[2];
        const float mid[2] = {m_midpoint.x, m_midpoint.y};
        const float rate[2] = {m_barChangeRate.x, m_barChangeRate.y};
        for (int a = 0; a < 2; ++a) {
            // Rate 1, midpoint 0 and 25 percent give size 0.25 and a box from -0.125 to 0.125; the
            // shift below turns that into 0 to 0.25, a quarter filled from the low edge.
            const float size = (1 - rate[a]) + rate[a] * alpha;
            lo[a] = mid[a] - size * 0.5f;
            hi[a] = mid[a] + size * 0.5f;
            // Both ends move by the same amount, so the size is kept. As the size is at most 1,
            // moving off one edge does not push the box past the other.
            if (lo[a] < 0) {
                hi[a] -= lo[a];
                lo[a] = 0;
            }
            if (hi[a] > 1) {
                lo[a] -= hi[a] - 1;
                hi[a] = 1;
            }
        }
        if (hi[0] <= lo[0] || hi[1] <= lo[1]) return;
        Quad& q = m_quads[m_quadCount++];
        q.bl = vertexAt(lo[0], lo[1]);
        q.br = vertexAt(hi[0], lo[1]);
        q.tl = vertexAt(lo[0], hi[1]);
        q.tr = vertexAt(hi[0], hi[1]);
        return;
    }

    // Radial: the outline of the swept part of the unit square, as a fan around the midpoint.
    const float mx = m_midpoint.x, my = m_midpoint.y;
    const float sign = m_reverse ? -1.0f : 1.0f;
    const float sweep = 2.0f * kPi * alpha;
    // Angle of a point seen from the midpoint, from straight up, in the sweep's direction.
    auto angleOf = [&](float x, float y) {
        // x comes first in atan2, so zero points up and angles grow to the right: from a centred
        // midpoint (1, 1) is at 45 degrees, and (0, 1) at -45, wrapped to 315. Reversing mirrors
        // x.
        float a = std::atan2(sign * (x - mx), y - my);
        return a < 0 ? a + 2.0f * kPi : a;
    };
    // Room for the start point, up to four corners and the end point.
    struct P {
        float s, t, a;
    } pts[6];
    int n = 0;
    pts[n++] = {mx, 1.0f, 0.0f};
    const float corners[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    P found[4];
    int nc = 0;
    for (const auto& c : corners) {
        float a = angleOf(c[0], c[1]);
        // Strict on both sides: a corner at angle 0 lies straight above the midpoint or on it and
        // adds no area, and one exactly at the sweep's end is supplied by the last ray.
        if (a > 0 && a < sweep) found[nc++] = {c[0], c[1], a};
    }
    // The fan needs rising angles, or its triangles would overlap. The corner table runs
    // clockwise, so a reversed sweep meets it backwards, (0, 1) first.
    for (int i = 1; i < nc; ++i) // at most four: insertion sort by angle
        for (int j = i; j > 0 && found[j].a < found[j - 1].a; --j)
            std::swap(found[j], found[j - 1]);
    for (int i = 0; i < nc; ++i)
        pts[n++] = found[i];
    // Where the sweep's last ray leaves the square.
    const float dx = sign * std::sin(sweep), dy = std::cos(sweep);
    float hit = 1e30f;
    if (dx > 1e-6f) hit = std::min(hit, (1 - mx) / dx);
    if (dx < -1e-6f) hit = std::min(hit, -mx / dx);
    if (dy > 1e-6f) hit = std::min(hit, (1 - my) / dy);
    if (dy < -1e-6f) hit = std::min(hit, -my / dy);
    if (hit > 1e29f) hit = 0;
    pts[n++] = {clampf(mx + dx * hit, 0, 1), clampf(my + dy * hit, 0, 1), sweep};

    const QuadVertex centre = vertexAt(mx, my);
    for (int i = 0; i + 1 < n && m_quadCount < kMaxQuads; ++i) {
        Quad& q = m_quads[m_quadCount++];
        // Triangle (centre, p_i, p_i+1); the fourth corner repeats the last one.
        q.bl = centre;
        q.br = vertexAt(pts[i].s, pts[i].t);
        q.tl = vertexAt(pts[i + 1].s, pts[i + 1].t);
        q.tr = q.tl;
    }
}

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || !m_sprite) return;
    Texture2D* tex = m_sprite->getTexture();
    if (!tex || tex->getName() == 0) return;
    rebuild(); // at most six quads; the sprite's colour or rectangle may have changed
    if (m_quadCount == 0) return;
    const float* m = transform.m;
    for (int i = 0; i < m_quadCount; ++i) {
        // Walks the quad as an array of four vertices, so Quad must hold them back to back with bl
        // first.
        const QuadVertex* in = &m_quads[i].bl;
        QuadVertex* out = &m_worldQuads[i].bl;
        for (int k = 0; k < 4; ++k) {
            // The copy brings texture coordinates and colour along; the lines below replace the
            // position, taking node-space z as 0.
            out[k] = in[k];
            out[k].x = m[0] * in[k].x + m[4] * in[k].y + m[12];
            out[k].y = m[1] * in[k].x + m[5] * in[k].y + m[13];
            out[k].z = m[2] * in[k].x + m[6] * in[k].y + m[14];
        }
    }
    m_command.init(m_globalZOrder, tex->getName(), m_sprite->getProgramState(), m_sprite->getBlendFunc(), m_worldQuads,
                   static_cast<size_t>(m_quadCount), transform, flags);
    renderer->addCommand(&m_command);
}

} // namespace eng
