// A particle emitter node: emission, simulation and life cycle (drawing is ParticleSystemQuad's).
//
// Life cycle: a system starts active (emitting). While active it emits `emissionRate` particles a
// second into a pool of `totalParticles`, never more at once; after `duration` seconds (never, for
// a negative duration) it stops by itself. `stopSystem()` stops emitting at once (live particles
// live on); `resetSystem()` makes it active again from time 0 and lets every live particle die at
// the next update. With auto-remove on, a system that is not active and has no live particle left
// removes itself from its parent (with clean-up) at the end of an update.
//
// Updates: the node schedules its per-frame update while it is on stage; `update(dt)` may also be
// called directly, any number of times, before the node is added (warm-ups: "add one particle and
// advance by 1 s" hundreds of times). Each update emits first, then moves every live particle and
// drops the dead ones. The pool and the vertex buffer are allocated when the pool size is set,
// never during updates, so updates cost only arithmetic.
//
// Made from a property-list file or dictionary (ParticleFile.h): the node's position becomes the
// file's source position and the emission point is the node's origin. Creation functions answer
// null (with a log line) when the input is bad.
//
// Position types (ParticleConfig::PositionType) decide where particles stay when the emitter or
// its parent moves; the emission origin of each particle is recorded in the space they live in.
#pragma once

#include "engine/base/Value.h"
#include "engine/particles/ParticleConfig.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Texture2D;

class ParticleSystem : public Node {
  public:
    using Mode = ParticleConfig::Mode;
    using PositionType = ParticleConfig::PositionType;

    // One particle of the pool. `pos` is the offset from the particle's emission origin `origin`,
    // in the emitter's units; the origin is in the space its position type names.
    struct Particle {
        Vec2 pos;
        Vec2 origin;
        RgbaF color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode (angle in radians)
        Vec2 center;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };

    ~ParticleSystem() override;

    bool init() override;
    // An empty system with a pool of n and no texture (set parameters and texture by hand).
    virtual bool initWithTotalParticles(int n);
    // From a property-list file through the search paths; false with a log line on bad input.
    virtual bool initWithFile(const std::string& plistFile);
    // From a dictionary; `textureDir` is where the texture file is looked for first.
    virtual bool initWithDictionary(const ValueMap& map, const std::string& textureDir = "");
    // Takes every parameter (the pool is resized to config.totalParticles) and the texture.
    virtual bool initWithConfig(const ParticleConfig& config, Texture2D* texture);

    // ---- emission and life cycle --------------------------------------------------------------
    // Emits one particle now; false when the pool is full.
    bool addParticle();
    // Emits up to n particles now; answers how many were emitted.
    int addParticles(int n);
    void stopSystem();
    void resetSystem();
    bool isActive() const { return m_active; }
    bool isFull() const { return m_particleCount >= m_config.totalParticles; }
    int getParticleCount() const { return m_particleCount; }
    float getElapsed() const { return m_elapsed; }
    void setAutoRemoveOnFinish(bool on) { m_autoRemoveOnFinish = on; }
    bool isAutoRemoveOnFinish() const { return m_autoRemoveOnFinish; }
    void update(float dt) override;

    // Seeds this system's random numbers (tests; systems are seeded differently by default).
    void setRandomSeed(uint32_t seed);

    // ---- parameters -----------------------------------------------------------------------------
    const ParticleConfig& getConfig() const { return m_config; }
    // Pool size; growing it reallocates (outside the frame path), shrinking drops the excess.
    void setTotalParticles(int n);
    int getTotalParticles() const { return m_config.totalParticles; }
    void setDuration(float d) { m_config.duration = d; }
    float getDuration() const { return m_config.duration; }
    void setEmissionRate(float r) { m_config.emissionRate = r < 0 ? 0 : r; }
    float getEmissionRate() const { return m_config.emissionRate; }
    void setEmitterMode(Mode m) { m_config.mode = m; }
    Mode getEmitterMode() const { return m_config.mode; }
    void setPositionType(PositionType t) { m_config.positionType = t; }
    PositionType getPositionType() const { return m_config.positionType; }
    void setSourcePosition(const Vec2& p) { m_config.sourcePosition = p; }
    const Vec2& getSourcePosition() const { return m_config.sourcePosition; }
    void setPosVar(const Vec2& v) { m_config.posVar = v; }
    const Vec2& getPosVar() const { return m_config.posVar; }
    void setLife(float v) { m_config.life = v; }
    float getLife() const { return m_config.life; }
    void setLifeVar(float v) { m_config.lifeVar = v; }
    float getLifeVar() const { return m_config.lifeVar; }
    void setAngle(float v) { m_config.angle = v; }
    float getAngle() const { return m_config.angle; }
    void setAngleVar(float v) { m_config.angleVar = v; }
    float getAngleVar() const { return m_config.angleVar; }
    void setSpeed(float v) { m_config.speed = v; }
    float getSpeed() const { return m_config.speed; }
    void setSpeedVar(float v) { m_config.speedVar = v; }
    float getSpeedVar() const { return m_config.speedVar; }
    void setGravity(const Vec2& g) { m_config.gravity = g; }
    const Vec2& getGravity() const { return m_config.gravity; }
    void setRadialAccel(float v) { m_config.radialAccel = v; }
    float getRadialAccel() const { return m_config.radialAccel; }
    void setRadialAccelVar(float v) { m_config.radialAccelVar = v; }
    void setTangentialAccel(float v) { m_config.tangentialAccel = v; }
    float getTangentialAccel() const { return m_config.tangentialAccel; }
    void setTangentialAccelVar(float v) { m_config.tangentialAccelVar = v; }
    void setRotationIsDir(bool on) { m_config.rotationIsDir = on; }
    void setStartRadius(float v) { m_config.startRadius = v; }
    float getStartRadius() const { return m_config.startRadius; }
    void setStartRadiusVar(float v) { m_config.startRadiusVar = v; }
    void setEndRadius(float v) { m_config.endRadius = v; }
    float getEndRadius() const { return m_config.endRadius; }
    void setEndRadiusVar(float v) { m_config.endRadiusVar = v; }
    void setRotatePerSecond(float v) { m_config.rotatePerSecond = v; }
    float getRotatePerSecond() const { return m_config.rotatePerSecond; }
    void setRotatePerSecondVar(float v) { m_config.rotatePerSecondVar = v; }
    void setStartSize(float v) { m_config.startSize = v; }
    float getStartSize() const { return m_config.startSize; }
    void setStartSizeVar(float v) { m_config.startSizeVar = v; }
    void setEndSize(float v) { m_config.endSize = v; }
    float getEndSize() const { return m_config.endSize; }
    void setEndSizeVar(float v) { m_config.endSizeVar = v; }
    void setStartSpin(float v) { m_config.startSpin = v; }
    float getStartSpin() const { return m_config.startSpin; }
    void setStartSpinVar(float v) { m_config.startSpinVar = v; }
    void setEndSpin(float v) { m_config.endSpin = v; }
    float getEndSpin() const { return m_config.endSpin; }
    void setEndSpinVar(float v) { m_config.endSpinVar = v; }
    void setStartColor(const RgbaF& c) { m_config.startColor = c; }
    const RgbaF& getStartColor() const { return m_config.startColor; }
    void setStartColorVar(const RgbaF& c) { m_config.startColorVar = c; }
    void setEndColor(const RgbaF& c) { m_config.endColor = c; }
    const RgbaF& getEndColor() const { return m_config.endColor; }
    void setEndColorVar(const RgbaF& c) { m_config.endColorVar = c; }

    // ---- texture and blending -------------------------------------------------------------------
    // The texture's premultiplication decides how vertex colours are made: with a premultiplied
    // texture, colours get their alpha multiplied in and a source factor SRC_ALPHA becomes ONE.
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture.get(); }
    // Taken as given (no adjustment for the texture).
    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }
    void setOpacityModifyRGB(bool on) { m_opacityModifyRGB = on; }
    bool isOpacityModifyRGB() const { return m_opacityModifyRGB; }

    // Live particles, [0, getParticleCount()).
    const Particle* getParticles() const { return m_particles.data(); }

    void onEnter() override;
    void onExit() override;

  protected:
    ParticleSystem();
    // Called when the pool size changed (the quad system sizes its vertex buffer here).
    virtual void onPoolResized(int n) {}
    float random11(); // uniform in [-1, 1]
    void initParticle(Particle& p);
    void finishIfDone();

    ParticleConfig m_config;
    std::vector<Particle> m_particles; // the pool; the first m_particleCount are alive
    int m_particleCount = 0;
    bool m_active = true;
    bool m_autoRemoveOnFinish = false;
    float m_elapsed = 0;
    float m_emitCounter = 0;
    uint32_t m_rng = 0x9E3779B9u;
    RefPtr<Texture2D> m_texture;
    BlendFunc m_blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool m_opacityModifyRGB = false;
};

} // namespace eng
