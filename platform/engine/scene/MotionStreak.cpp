/*
 * Records the node's path in update and turns it into a strip of textured quads in draw. The
 * points form a ring buffer: m_first is the slot of the oldest, and the i-th oldest is at (m_first
 * + i) modulo the capacity. Points are in the parent's space, so visit saves the parent's
 * transform for draw to use. Init sizes both buffers before either can work, and onEnter and
 * onExit switch the updates on and off.
 */
#include "engine/scene/MotionStreak.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <cmath>

namespace eng {

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Rgb8& color,
                                   const std::string& texturePath) {
    // An empty path skips the cache and ends in the same warning and null result as a failed load.
    Texture2D* tex = texturePath.empty() ? nullptr : TextureCache::getInstance()->addImage(texturePath);
    if (!tex) {
        logPrint(LogPriority::Warn, "engine", "MotionStreak: cannot load texture \"%s\"", texturePath.c_str());
        return nullptr;
    }
    return create(fade, minSeg, stroke, color, tex);
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Rgb8& color, Texture2D* texture) {
    return createAutoreleased<MotionStreak>(
        [&](MotionStreak* s) { return s->initWithFade(fade, minSeg, stroke, color, texture); });
}

MotionStreak::MotionStreak() = default;

MotionStreak::~MotionStreak() = default;

// The test !(fade > 0) also rejects NaN, which fade <= 0 would let through; an infinite fade fails
// the upper limit. Negative segment and stroke values pass and are clamped to 0 by their setters.
bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Rgb8& color, Texture2D* texture) {
    // Above a minute the buffer would be large for no visible gain.
    if (!(fade > 0) || fade > 60 || !std::isfinite(minSeg) || !std::isfinite(stroke)) {
        logPrint(LogPriority::Warn, "engine", "MotionStreak: unusable fade %g / segment %g / stroke %g", double(fade),
                 double(minSeg), double(stroke));
        return false;
    }
    if (!texture) {
        logPrint(LogPriority::Warn, "engine", "MotionStreak: no texture");
        return false;
    }
    if (!Node::init()) return false;
    m_fade = fade;
    setMinSeg(minSeg);
    setStroke(stroke);
    setColor(color);
    // A fade of 0.5 s gives (30 + 2) * 2 = 64 points. The added 2 keeps room for a segment even
    // when fade * 60 truncates to 0.
    const size_t capacity = (static_cast<size_t>(fade * 60.0f) + 2) * 2;
    m_points.assign(capacity, Point{});
    // A strip of n points needs n - 1 quads, so this size suffices even when the point buffer is
    // full.
    m_quads.assign(capacity, Quad{});
    m_first = m_count = 0;
    setTexture(texture);
    m_programState = ProgramCache::getInstance().getProgramState(ProgramCache::kPositionTextureColorNoMVP);
    return true;
}

// This overwrites the blend function to match the texture's alpha, so a custom setBlendFunc must
// come after it.
void MotionStreak::setTexture(Texture2D* texture) {
    m_texture = texture;
    bool premultiplied = !m_texture || m_texture->hasPremultipliedAlpha();
    m_blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

void MotionStreak::reset() { m_first = m_count = 0; }

void MotionStreak::update(float dt) {
    // Before init the buffer is empty and the modulo below would divide by zero.
    if (m_points.empty()) return;
    // Negated so that NaN, like a negative step, counts as 0 and cannot spoil the ages.
    if (!(dt >= 0)) dt = 0;
    const size_t cap = m_points.size();
    for (size_t i = 0; i < m_count; ++i)
        m_points[(m_first + i) % cap].age += dt;
    // The oldest points come first; drop those that have faded out.
    while (m_count > 0 && m_points[m_first].age >= m_fade) {
        m_first = (m_first + 1) % cap;
        --m_count;
    }
    const Vec2 head = getPosition();
    // An empty ribbon takes the current position at once, which gives later moves a point to be
    // measured from.
    bool record = m_count == 0;
    if (!record) {
        const Vec2 last = m_points[(m_first + m_count - 1) % cap].pos;
        const float d2 = (head - last).lengthSquared();
        // Squares avoid a root: with a minimum of 3, a move of (2, 2) gives 8 < 9 and is skipped,
        // while (3, 1) gives 10 and is recorded. The d2 > 0 test matters when the minimum is 0,
        // where a still node would otherwise add a point on every update.
        record = d2 > 0 && d2 >= m_minSeg * m_minSeg;
    }
    if (!record) return;
    // Reached when points are recorded faster than about 120 a second, as the buffer holds roughly
    // that many per second of fade.
    if (m_count == cap) {
        m_first = (m_first + 1) % cap;
        --m_count;
    }
    m_points[(m_first + m_count) % cap] = Point{head, 0};
    ++m_count;
}

void MotionStreak::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    m_parentTransform = parentTransform;
    Node::visit(renderer, parentTransform, parentFlags);
}

void MotionStreak::draw(Renderer* renderer, const Mat4&, uint32_t flags) {
    // Two points make the first segment; the limit also keeps the division by m_count - 1 below
    // from being by zero.
    if (!renderer || !m_texture || m_texture->getName() == 0 || m_count < 2) return;
    const size_t cap = m_points.size();
    auto at = [&](size_t i) -> const Point& { return m_points[(m_first + i) % cap]; };
    const float* m = m_parentTransform.m;
    const bool premultiply = m_texture->hasPremultipliedAlpha();
    const float half = m_stroke * 0.5f;
    const float opacity = m_displayedOpacity / 255.0f;

    // Each point's two ribbon edges: across the path's direction there (neighbours averaged).
    auto edges = [&](size_t i, QuadVertex& a, QuadVertex& b) {
        // The first and last points stand in for their missing neighbour, so the direction there
        // is that of the single adjoining segment.
        const Vec2 prev = at(i > 0 ? i - 1 : i).pos, next = at(i + 1 < m_count ? i + 1 : i).pos;
        Vec2 dir = (next - prev).normalized();
        // The direction turned a quarter left, half a stroke long: heading (1, 0) with stroke 10
        // gives (0, 5), so edge a lies above the path and b below.
        const Vec2 n(-dir.y * half, dir.x * half);
        const Point& p = at(i);
        // At age 0.5 of a 2 s fade and full opacity, alpha is 0.75: the alpha byte is 191, and a
        // red of 200 becomes 150 if premultiplied. Adding 0.5 before each cast rounds to nearest.
        const float alpha = clampf(1.0f - p.age / m_fade, 0, 1) * opacity;
        const float k = premultiply ? alpha : 1.0f;
        const Rgba8 c(static_cast<uint8_t>(m_displayedColor.r * k + 0.5f),
                      static_cast<uint8_t>(m_displayedColor.g * k + 0.5f),
                      static_cast<uint8_t>(m_displayedColor.b * k + 0.5f), static_cast<uint8_t>(alpha * 255.0f + 0.5f));
        // Spread by point index, not by distance: with 5 points each segment takes a quarter of
        // the texture, however long it is.
        const float v = static_cast<float>(i) / static_cast<float>(m_count - 1);
        auto put = [&](QuadVertex& out, const Vec2& q, float u) {
            out.x = m[0] * q.x + m[4] * q.y + m[12];
            out.y = m[1] * q.x + m[5] * q.y + m[13];
            out.z = m[2] * q.x + m[6] * q.y + m[14];
            out.color = c;
            out.u = u;
            out.v = v;
        };
        put(a, p.pos + n, 0);
        put(b, p.pos - n, 1);
    };
    // Each segment reuses the end edge of the one before, so neighbouring quads meet without gaps
    // and each point's edges are computed once.
    QuadVertex a0, b0, a1, b1;
    edges(0, a0, b0);
    for (size_t i = 1; i < m_count; ++i) {
        edges(i, a1, b1);
        Quad& q = m_quads[i - 1];
        q.bl = a0;
        q.br = a1;
        q.tl = b0;
        q.tr = b1;
        a0 = a1;
        b0 = b1;
    }
    // The command is given the address of m_quads' storage, which is not resized after init.
    m_command.init(m_globalZOrder, m_texture->getName(), m_programState, m_blendFunc, m_quads.data(), m_count - 1,
                   m_parentTransform, flags);
    renderer->addCommand(&m_command);
}

void MotionStreak::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void MotionStreak::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

} // namespace eng
