// The parameters of a particle emitter, as the particle-designer property-list format gives them.
//
// Units: positions and lengths in points, times in seconds, angles in degrees. `angle` (the
// emission direction) counts counter-clockwise from +x, so 90 is straight up; spins (`startSpin`,
// `endSpin`) turn the particle image clockwise, like a node's rotation. Colours are 0..1 per
// channel. Every `...Var` is a variance: the particle takes base + var * r with r uniform in [-1, 1].
//
// Emitter modes: gravity (particles fly with speed and direction under gravity, radial and
// tangential acceleration) and radius (particles circle the emission point, their radius going
// from `startRadius` to `endRadius` while the angle turns `rotatePerSecond` degrees a second).
#pragma once

#include "engine/base/Math.h"

namespace eng {

struct ParticleConfig {
    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    // Where live particles stay when the emitter moves:
    //   FREE      in the world: particles stay where they were emitted;
    //   RELATIVE  in the emitter's parent: they follow the parent but not the emitter itself;
    //   GROUPED   in the emitter: they move with it.
    enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };
    // `endSize` value meaning "the particle keeps its start size".
    static constexpr float kSizeUnchanged = -1.0f;
    // `duration` of an emitter that never stops by itself (any negative value works the same).
    static constexpr float kDurationForever = -1.0f;

    int totalParticles = 0; // pool size: the most particles alive at once
    float duration = kDurationForever;
    float emissionRate = 0; // particles a second
    Mode mode = Mode::GRAVITY;
    PositionType positionType = PositionType::FREE;

    Vec2 sourcePosition; // emission point in the emitter's space
    Vec2 posVar;

    float life = 0, lifeVar = 0;
    float angle = 0, angleVar = 0;
    float startSize = 0, startSizeVar = 0;
    float endSize = 0, endSizeVar = 0;
    float startSpin = 0, startSpinVar = 0;
    float endSpin = 0, endSpinVar = 0;
    RgbaF startColor, startColorVar, endColor, endColorVar;

    // Gravity mode.
    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    bool rotationIsDir = false; // the image turns with the flight direction

    // Radius mode.
    float startRadius = 0, startRadiusVar = 0;
    float endRadius = 0, endRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;

    BlendFunc blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

} // namespace eng
