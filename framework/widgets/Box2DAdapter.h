// The Box2D calls of the game, kept as the game writes them, on Debian's Box2D 2.4.
//
// The game was written for a Box2D variant whose world step takes a particle-iteration count and
// whose debug drawing is `DrawDebugData`. No particle system is used anywhere, so the count is
// accepted and ignored. Body user data holds a pointer in `GetUserData().pointer`.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

namespace b2compat {

// World step with the particle-iteration argument of the game's call sites (ignored).
inline void step(b2World* world, float timeStep, int32 velocityIterations, int32 positionIterations,
                 int32 particleIterations = 1) {
    (void)particleIterations;
    if (world) world->Step(timeStep, velocityIterations, positionIterations);
}

inline void drawDebugData(b2World* world) {
    if (world) world->DebugDraw();
}

// The game's mouse joints are given a spring frequency and damping ratio; this Box2D takes an
// absolute stiffness and damping (both 0 by default, which leaves the body where it is), worked out
// here from the def's bodies as they are now.
inline void setMouseJointSpring(b2MouseJointDef& def, float frequencyHz, float dampingRatio) {
    b2LinearStiffness(def.stiffness, def.damping, frequencyHz, dampingRatio, def.bodyA, def.bodyB);
}

template <class T> inline T* userData(b2Body* body) {
    return body ? reinterpret_cast<T*>(body->GetUserData().pointer) : nullptr;
}
template <class T> inline void setUserData(b2BodyDef& def, T* p) {
    def.userData.pointer = reinterpret_cast<uintptr_t>(p);
}

} // namespace b2compat
