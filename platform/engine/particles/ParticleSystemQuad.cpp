/*
 * Turns each live particle into four coloured, textured corners and queues them all as one quad
 * command. The pool-resize hook sizes the quad buffer, and drawing overwrites its leading entries,
 * so particle i fills quad i without any allocation per frame. The texture setters decide which
 * texture coordinates the corners get. Corners are multiplied by the node's transform on the CPU,
 * which is why the fallback program is one without a matrix.
 */
#include "engine/particles/ParticleSystemQuad.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <cmath>

namespace eng {

namespace {

// Clamps first because a value outside 0..1 would not fit a byte; adding 0.5 then rounds to
// nearest, so 0.5 gives 127.5 + 0.5 = 128.
inline uint8_t toByte(float v) {
    v = v <= 0 ? 0 : (v >= 1 ? 1 : v);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

} // namespace

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    return createAutoreleased<ParticleSystemQuad>([&](ParticleSystemQuad* s) { return s->initWithFile(plistFile); });
}

ParticleSystemQuad* ParticleSystemQuad::createWithDictionary(const ValueMap& map, const std::string& textureDir) {
    return createAutoreleased<ParticleSystemQuad>(
        [&](ParticleSystemQuad* s) { return s->initWithDictionary(map, textureDir); });
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int n) {
    return createAutoreleased<ParticleSystemQuad>([&](ParticleSystemQuad* s) { return s->initWithTotalParticles(n); });
}

ParticleSystemQuad::ParticleSystemQuad() = default;

ParticleSystemQuad::~ParticleSystemQuad() = default;

void ParticleSystemQuad::onPoolResized(int n) { m_quads.resize(static_cast<size_t>(n)); }

// Resetting to the full 0..1 range drops a part picked earlier with setTextureWithRect.
void ParticleSystemQuad::setTexture(Texture2D* texture) {
    ParticleSystem::setTexture(texture);
    m_u0 = m_v0 = 0;
    m_u1 = m_v1 = 1;
}

// Pixel edges are divided by the texture size: x from 32 to 64 in a texture 128 wide gives u from
// 0.25 to 0.5. A null or zero-sized texture is still set, but the coordinates keep their previous
// values, as there is nothing to divide by.
void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect) {
    ParticleSystem::setTexture(texture);
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return;
    const float w = static_cast<float>(texture->getPixelsWide()), h = static_cast<float>(texture->getPixelsHigh());
    m_u0 = rect.getMinX() / w;
    m_u1 = rect.getMaxX() / w;
    m_v0 = rect.getMinY() / h;
    m_v1 = rect.getMaxY() / h;
}

void ParticleSystemQuad::setProgramState(ProgramState* state) {
    if (!state) state = ProgramCache::getInstance().getProgramState(ProgramCache::kPositionTextureColorNoMVP);
    m_programState = state;
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || !m_texture || m_texture->getName() == 0 || m_particleCount <= 0) return;
    // The default program is looked up at the first draw that needs it, unless one was set before.
    if (!m_programState) setProgramState(nullptr);

    // Particles that do not live in the emitter's space have their origins taken back into it.
    const PositionType type = m_config.positionType;
    // If the emitter has moved from x = 0 to x = 10, a FREE origin at world x = 0 becomes -10
    // here, and the node's transform brings it back to 0, so the particle stays put. GROUPED
    // particles skip the origin and follow the emitter.
    AffineTransform toNode;
    if (type == PositionType::FREE)
        toNode = getNodeToWorldAffineTransform().invert();
    else if (type == PositionType::RELATIVE)
        toNode = getNodeToParentAffineTransform().invert();
    const bool grouped = type == PositionType::GROUPED;

    const float nr = m_displayedColor.r / 255.0f, ng = m_displayedColor.g / 255.0f, nb = m_displayedColor.b / 255.0f;
    const float na = m_displayedOpacity / 255.0f;
    const bool premultiply = m_opacityModifyRGB;
    const float* m = transform.m;

    for (int i = 0; i < m_particleCount; ++i) {
        const Particle& p = m_particles[static_cast<size_t>(i)];
        Vec2 c = p.pos;
        if (!grouped) c += toNode.apply(p.origin);

        const float a = p.color.a * na;
        float r = p.color.r * nr, g = p.color.g * ng, b = p.color.b * nb;
        // Uses the alpha that already includes the node's opacity, so fading the node darkens red,
        // green and blue too: red 1 with alpha 0.5 is stored as 128.
        if (premultiply) {
            r *= a;
            g *= a;
            b *= a;
        }
        const Rgba8 color(toByte(r), toByte(g), toByte(b), toByte(a));

        // Corners around the centre; the spin turns the image clockwise.
        const float h = p.size * 0.5f;
        // At a rotation of 90 the cosine is 0 and the sine -1, so the right half axis (h, 0)
        // becomes (0, -h) and the upper one (h, 0): a clockwise quarter turn with y up.
        float ax = h, ay = 0, bx = 0, by = h; // the half axes of the square
        if (p.rotation != 0) {
            const float rad = -degToRad(p.rotation);
            const float cr = std::cos(rad), sr = std::sin(rad);
            ax = h * cr;
            ay = h * sr;
            bx = -h * sr;
            by = h * cr;
        }
        Quad& q = m_quads[static_cast<size_t>(i)];
        auto put = [m, &color](QuadVertex& v, float x, float y, float u, float t) {
            v.x = m[0] * x + m[4] * y + m[12];
            v.y = m[1] * x + m[5] * y + m[13];
            v.z = m[2] * x + m[6] * y + m[14];
            v.color = color;
            v.u = u;
            v.v = t;
        };
        // The bottom corners take m_v1 and the top ones m_v0, because v grows downwards in the
        // image while y grows upwards.
        put(q.bl, c.x - ax - bx, c.y - ay - by, m_u0, m_v1);
        put(q.br, c.x + ax - bx, c.y + ay - by, m_u1, m_v1);
        put(q.tl, c.x - ax + bx, c.y - ay + by, m_u0, m_v0);
        put(q.tr, c.x + ax + bx, c.y + ay + by, m_u1, m_v0);
    }
    m_command.init(m_globalZOrder, m_texture->getName(), m_programState.get(), m_blendFunc, m_quads.data(),
                   static_cast<size_t>(m_particleCount), transform, flags);
    renderer->addCommand(&m_command);
}

} // namespace eng
