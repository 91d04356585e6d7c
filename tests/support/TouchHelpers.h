// Touch and key input for tests, the way a child's finger would give it.
//
// Points are in design units (origin bottom-left). They are turned into window pixels with the GL
// view's scale and viewport and go in through the GL view's touch entry points, so the whole path
// (view, touch input, dispatcher) runs; without a GL view they go to the touch input directly.
// Keys are dispatched as a press and a release through the director's event dispatcher.
//
// Gestures step frames between their events (one frame per step by default) so that the virtual
// clock moves and schedulers run as on a device.
#pragma once

#include "engine/base/Math.h"
#include "engine/core/EventKeyboard.h"

#include <cstdint>
#include <functional>

namespace testtouch {

// One frame. The default is the engine's frame stepper (the clock moves by one frame, then the
// director's frame loop runs with 1/60 s); a fixture with another stepper installs it here (an
// empty function restores the default).
void setFrameStepper(std::function<void()> stepper);
void stepFrame(int frames = 1);

// Single events for one finger.
void down(const eng::Vec2& p, intptr_t finger = 1);
void move(const eng::Vec2& p, intptr_t finger = 1);
void up(const eng::Vec2& p, intptr_t finger = 1);
void cancel(const eng::Vec2& p, intptr_t finger = 1);

// Down, `holdFrames` frames, up.
void tap(const eng::Vec2& p, int holdFrames = 1);
// Down at `from`, `steps` moves along the line (the last one at `to`), a frame after each, up at `to`.
void drag(const eng::Vec2& from, const eng::Vec2& to, int steps = 10);
// Two fingers on a horizontal line through `center`, `fromDist` apart, moved symmetrically until
// they are `toDist` apart. The first finger goes down a frame before the second.
void pinch(const eng::Vec2& center, float fromDist, float toDist, int steps = 10);
// Two fingers `radius` from `center` on opposite sides, turned together from `fromDeg` to `toDeg`
// (degrees, counter-clockwise from +x).
void twoFingerRotate(const eng::Vec2& center, float radius, float fromDeg, float toDeg, int steps = 10);

void key(eng::KeyCode code);
void backKey();
void menuKey();

} // namespace testtouch
