/*
 * Runs a particle emitter as a scene node. Live particles occupy the first m_particleCount slots
 * of a pool, and the slots behind them are free for the next emission. Emission draws each
 * particle's random values once and turns start and end values into rates per second, so that
 * update only has to add rate times dt. Each update emits what is due, then ages, moves and
 * removes particles, and at last may take the finished node out of its parent. The init variants
 * all go through initWithTotalParticles, which resets the config, so parameters and texture are
 * applied after it.
 */
#include "engine/particles/ParticleSystem.h"

#include "engine/base/Log.h"
#include "engine/particles/ParticleFile.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace eng {

// Contents: 1. creation and parameters  2. emission  3. simulation and life cycle

namespace {
constexpr unsigned kGLOne = 1;
constexpr unsigned kGLSrcAlpha = 0x0302;

// A variance can push a channel out of range: a base of 0.9 with a variance of 0.3 reaches 1.2.
RgbaF clampColor(const RgbaF& c) {
    return {clampf(c.r, 0, 1), clampf(c.g, 0, 1), clampf(c.b, 0, 1), clampf(c.a, 0, 1)};
}
} // namespace

// ---- 1. creation and parameters ----------------------------------------------------------------------

ParticleSystem::ParticleSystem() {
    // Each system gets its own sequence; tests fix it with setRandomSeed.
    std::random_device rd;
    setRandomSeed(rd());
}

ParticleSystem::~ParticleSystem() = default;

bool ParticleSystem::init() { return initWithTotalParticles(150); }

bool ParticleSystem::initWithTotalParticles(int n) {
    if (!Node::init()) return false;
    // A size out of range is refused here, whereas setTotalParticles clamps it silently.
    if (n < 0 || n > ParticleFile::kMaxParticles) {
        logPrint(LogPriority::Warn, "engine", "particles: pool size %d outside 0..%d", n, ParticleFile::kMaxParticles);
        return false;
    }
    ParticleConfig config;
    config.totalParticles = n;
    m_config = config;
    // Live particles are forgotten before the pool is set up, so a second init starts empty. The
    // slots themselves are kept for reuse.
    m_particleCount = 0;
    setTotalParticles(n);
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_blendFunc = m_config.blendFunc;
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    ParticleConfig config;
    Texture2D* texture = nullptr;
    if (!ParticleFile::readFile(plistFile, config, &texture)) return false;
    return initWithConfig(config, texture);
}

bool ParticleSystem::initWithDictionary(const ValueMap& map, const std::string& textureDir) {
    ParticleConfig config;
    Texture2D* texture = nullptr;
    if (!ParticleFile::readMap(map, textureDir, config, &texture)) return false;
    return initWithConfig(config, texture);
}

bool ParticleSystem::initWithConfig(const ParticleConfig& config, Texture2D* texture) {
    // This must come first because it replaces m_config with defaults. setTexture must come after
    // the assignment because it derives the blend function from m_config.
    if (!initWithTotalParticles(config.totalParticles)) return false;
    m_config = config;
    // The designer's source position places the node; particles leave from the node's origin.
    setPosition(config.sourcePosition);
    // Without this the source would count twice: a source of (100, 50) would place the node there
    // and then emit particles at (100, 50) within the node.
    m_config.sourcePosition = Vec2::ZERO;
    setTexture(texture);
    return true;
}

void ParticleSystem::setTotalParticles(int n) {
    n = std::max(0, std::min(n, ParticleFile::kMaxParticles));
    // The pool only grows. A lower number just lowers the limit, and onPoolResized is called only
    // when slots were added.
    if (static_cast<size_t>(n) > m_particles.size()) {
        m_particles.resize(static_cast<size_t>(n));
        onPoolResized(n);
    }
    m_config.totalParticles = n;
    // The surplus at the end of the live range vanishes at once, without living out its time.
    if (m_particleCount > n) m_particleCount = n;
}

void ParticleSystem::setTexture(Texture2D* texture) {
    m_texture = texture;
    // Designer files give straight-alpha factors; premultiplied textures need the source at ONE.
    m_opacityModifyRGB = m_texture && m_texture->hasPremultipliedAlpha();
    // Starting from the config each time undoes an earlier replacement, so changing from a
    // premultiplied texture to a straight-alpha one brings the original source factor back.
    m_blendFunc = m_config.blendFunc;
    if (m_opacityModifyRGB && m_blendFunc.src == kGLSrcAlpha) m_blendFunc.src = kGLOne;
}

// A xorshift generator that holds 0 yields 0 for ever, so a zero seed is replaced by a fixed
// non-zero number.
void ParticleSystem::setRandomSeed(uint32_t seed) { m_rng = seed ? seed : 0x9E3779B9u; }

float ParticleSystem::random11() {
    // xorshift32: cheap, and private to the system.
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    // The upper 24 bits fit a float exactly. 0 maps to -1 and 16777215 to just under 1, so the
    // result lies in [-1, 1).
    return static_cast<float>(m_rng >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

// ---- 2. emission -----------------------------------------------------------------------------------------

void ParticleSystem::initParticle(Particle& p) {
    const ParticleConfig& c = m_config;
    // Warm-ups emit thousands of particles at once: draw random numbers only where a variance is.
    auto vary = [this](float base, float var) { return var != 0 ? base + var * random11() : base; };
    // The number and order of draws decide which random value each field gets, so adding or moving
    // one changes what a fixed seed produces.
    p.timeToLive = std::max(0.0f, vary(c.life, c.lifeVar));
    const float life = p.timeToLive;
    // A zero life gives zero rates instead of a division by zero, and the next update removes the
    // particle.
    const float inv = life > 0 ? 1.0f / life : 0.0f;

    Vec2 offset(vary(c.sourcePosition.x, c.posVar.x), vary(c.sourcePosition.y, c.posVar.y));

    RgbaF start = clampColor({vary(c.startColor.r, c.startColorVar.r), vary(c.startColor.g, c.startColorVar.g),
                              vary(c.startColor.b, c.startColorVar.b), vary(c.startColor.a, c.startColorVar.a)});
    RgbaF end = clampColor({vary(c.endColor.r, c.endColorVar.r), vary(c.endColor.g, c.endColorVar.g),
                            vary(c.endColor.b, c.endColorVar.b), vary(c.endColor.a, c.endColorVar.a)});
    p.color = start;
    // Red going from 1 to 0.5 over a life of 2 seconds gives -0.25 a second. Both ends are already
    // clamped, so the values in between need no clamp in update.
    p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv, (end.a - start.a) * inv};

    p.size = std::max(0.0f, vary(c.startSize, c.startSizeVar));
    // The exact comparison works because -1 is stored in a float without rounding. Other negative
    // end sizes are clamped to 0 and shrink the particle away.
    if (c.endSize == ParticleConfig::kSizeUnchanged) {
        p.deltaSize = 0;
    } else {
        float endSize = std::max(0.0f, vary(c.endSize, c.endSizeVar));
        p.deltaSize = (endSize - p.size) * inv;
    }

    float spinStart = vary(c.startSpin, c.startSpinVar);
    float spinEnd = vary(c.endSpin, c.endSpinVar);
    p.rotation = spinStart;
    p.deltaRotation = (spinEnd - spinStart) * inv;

    const float a = degToRad(vary(c.angle, c.angleVar));
    // Only the fields of the current mode are written. Slots are reused, so those of the other
    // mode may hold values from an earlier particle and must not be read.
    if (c.mode == Mode::GRAVITY) {
        const float speed = vary(c.speed, c.speedVar);
        p.pos = offset;
        p.dir = Vec2(std::cos(a) * speed, std::sin(a) * speed);
        p.radialAccel = vary(c.radialAccel, c.radialAccelVar);
        p.tangentialAccel = vary(c.tangentialAccel, c.tangentialAccelVar);
        // atan2 counts counter-clockwise and node rotation clockwise, hence the sign: flight
        // straight up gives 90 and a rotation of -90.
        if (c.rotationIsDir) p.rotation = -radToDeg(std::atan2(p.dir.y, p.dir.x));
    } else {
        const float startRadius = vary(c.startRadius, c.startRadiusVar);
        const float endRadius = vary(c.endRadius, c.endRadiusVar);
        p.center = offset;
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * inv;
        p.angle = a;
        // Despite the field's name the stored value is in radians a second, as update adds it to
        // an angle in radians.
        p.degreesPerSecond = degToRad(vary(c.rotatePerSecond, c.rotatePerSecondVar));
        p.pos = Vec2(offset.x + std::cos(a) * startRadius, offset.y + std::sin(a) * startRadius);
    }
}

namespace {
// The emission origin in the space the position type keeps particles in.
Vec2 emissionOrigin(const ParticleSystem& s) {
    // The origin is recorded at birth, so a FREE or RELATIVE particle keeps its starting point
    // when the node moves later. GROUPED particles need none, because their positions are already
    // in the node's space.
    switch (s.getPositionType()) {
    case ParticleConfig::PositionType::FREE:
        return s.getNodeToWorldAffineTransform().apply(Vec2::ZERO);
    case ParticleConfig::PositionType::RELATIVE:
        return s.getNodeToParentAffineTransform().apply(Vec2::ZERO);
    case ParticleConfig::PositionType::GROUPED:
        break;
    }
    return Vec2::ZERO;
}
} // namespace

bool ParticleSystem::addParticle() { return addParticles(1) == 1; }

// Returns how many were really added, which is less than `n` when the pool fills up.
int ParticleSystem::addParticles(int n) {
    int added = 0;
    if (n <= 0 || isFull()) return 0;
    const Vec2 origin = emissionOrigin(*this);
    while (added < n && !isFull()) {
        Particle& p = m_particles[static_cast<size_t>(m_particleCount++)];
        initParticle(p);
        p.origin = origin;
        ++added;
    }
    return added;
}

void ParticleSystem::stopSystem() {
    m_active = false;
    m_elapsed = m_config.duration;
    // Dropping the saved-up time keeps it from causing an emission after a later restart.
    // Particles already alive live out their time.
    m_emitCounter = 0;
}

void ParticleSystem::resetSystem() {
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    // The particles are only marked as expired and hold their slots until the removal pass of the
    // next update.
    for (int i = 0; i < m_particleCount; ++i)
        m_particles[static_cast<size_t>(i)].timeToLive = 0;
}

// ---- 3. simulation and life cycle ---------------------------------------------------------------------

void ParticleSystem::update(float dt) {
    if (!(dt >= 0)) dt = 0; // negative or NaN steps move nothing
    if (m_active && m_config.emissionRate > 0) {
        const float interval = 1.0f / m_config.emissionRate;
        // Time is not saved up while the pool is full, so freed slots are refilled at the normal
        // rate and not in one burst.
        if (!isFull()) m_emitCounter += dt;
        // At 100 particles a second the interval is 0.01. A step of 0.035 with an empty counter
        // makes 3 due and leaves 0.005 for the next update.
        int due = 0;
        // Counted first, emitted in one batch (one origin computation per update).
        while (m_particleCount + due < m_config.totalParticles && m_emitCounter > interval) {
            ++due;
            m_emitCounter -= interval;
        }
        if (due) addParticles(due);
        m_elapsed += dt;
        // The step that passes the duration has already emitted its share. A negative duration
        // never gets here.
        if (m_config.duration >= 0 && m_elapsed > m_config.duration) stopSystem();
    } else if (m_active) {
        // An emitter with a zero rate still ages, so it too can reach its duration and finish.
        m_elapsed += dt;
        if (m_config.duration >= 0 && m_elapsed > m_config.duration) stopSystem();
    }

    const bool gravity = m_config.mode == Mode::GRAVITY;
    const Vec2 g = m_config.gravity;
    const bool turnWithFlight = m_config.rotationIsDir;
    int i = 0;
    while (i < m_particleCount) {
        Particle& p = m_particles[static_cast<size_t>(i)];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Swap the last live particle into the hole; order does not matter.
            if (i != m_particleCount - 1) p = m_particles[static_cast<size_t>(m_particleCount - 1)];
            --m_particleCount;
            // `i` stays put because the slot now holds a particle that has not been stepped yet.
            continue;
        }
        if (gravity && p.radialAccel == 0 && p.tangentialAccel == 0) {
            // Velocity is updated before position, so the new speed acts in the same step: gravity
            // of -100 with dt 0.1 changes the speed by -10 and the position by -1. Swapping the
            // two would alter every path.
            p.dir.x += g.x * dt;
            p.dir.y += g.y * dt;
            p.pos.x += p.dir.x * dt;
            p.pos.y += p.dir.y * dt;
            if (turnWithFlight) p.rotation = -radToDeg(std::atan2(p.dir.y, p.dir.x));
        } else if (gravity) {
            Vec2 radial;
            const float len2 = p.pos.x * p.pos.x + p.pos.y * p.pos.y;
            // At the emission point itself there is no outward direction, so `radial` stays zero
            // there and the division by zero is avoided.
            if (len2 > 0) {
                const float inv = 1.0f / std::sqrt(len2);
                radial = Vec2(p.pos.x * inv, p.pos.y * inv);
            }
            // Tangential acceleration turns counter-clockwise around the emission point.
            const Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
            // At (10, 0) the outward direction is (1, 0) and a positive tangential acceleration
            // pushes towards +y. A negative radial acceleration pulls the particle back to the
            // centre.
            p.dir.x += (radial.x * p.radialAccel + tangential.x + g.x) * dt;
            p.dir.y += (radial.y * p.radialAccel + tangential.y + g.y) * dt;
            p.pos.x += p.dir.x * dt;
            p.pos.y += p.dir.y * dt;
            if (turnWithFlight) p.rotation = -radToDeg(std::atan2(p.dir.y, p.dir.x));
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position is computed anew from centre, angle and radius, so rounding does not
            // pile up in it from step to step.
            p.pos.x = p.center.x + std::cos(p.angle) * p.radius;
            p.pos.y = p.center.y + std::sin(p.angle) * p.radius;
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        // In gravity mode with the flag set the rotation was already taken from the flight
        // direction, and spin would turn the image away from it. Radius mode ignores the flag and
        // keeps spinning.
        if (!(gravity && turnWithFlight)) p.rotation += p.deltaRotation * dt;
        ++i;
    }
    finishIfDone();
}

void ParticleSystem::finishIfDone() {
    // Checked after the removal pass, so the node leaves in the same update in which its last
    // particle dies. Without a parent there is nothing to leave.
    if (m_active || m_particleCount > 0 || !m_autoRemoveOnFinish || !getParent()) return;
    // The caller (often the scheduler) may still be inside this object: keep it alive to the
    // end of the frame.
    retain();
    removeFromParentAndCleanup(true);
    autorelease();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // The scheduler drives update from here until onExit, so a system outside a running scene does
    // not age by itself.
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

} // namespace eng
