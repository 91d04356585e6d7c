// The one clock of the engine.
//
// `nowMs()` is wall-clock milliseconds since the epoch. Tests install a virtual clock; the frame
// stepper then advances it by exactly 1/60 s per frame (kept in microseconds so 60 frames are
// exactly 1000 ms), which makes debouncing, double clicks and timed screens deterministic.
#pragma once

#include <cstdint>

namespace eng {
namespace clock {

// Milliseconds since the epoch (virtual when a virtual clock is installed).
int64_t nowMs();
// Microseconds since the epoch (same source as nowMs).
int64_t nowUs();

// The frame time: the delta, in seconds, of the frame being processed.
float frameDelta();
void setFrameDelta(float dt);

// Virtual clock for tests. `installVirtual` starts it at `startMs`; `advanceUs` moves it.
void installVirtual(int64_t startMs = 1700000000000LL);
void uninstallVirtual();
bool isVirtual();
void advanceUs(int64_t us);
inline void advanceMs(int64_t ms) { advanceUs(ms * 1000); }

// One frame of 1/60 s, in microseconds (16666 or 16667 so that 60 frames make 1,000,000).
int64_t nextFrameStepUs();

} // namespace clock
} // namespace eng
