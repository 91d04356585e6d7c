// Work handed to another thread whose result the engine thread picks up later (layout preloads,
// asynchronous texture loads).
//
// A producer calls `begin` when it hands a job to its thread and `end` once the job's result is
// queued for the engine thread (or dropped). Runs on the virtual clock (tests, headless hosts) call
// `settle` before each frame: every job in flight then has its result waiting, so a frame picks up
// the same results on a fast machine as on a loaded one.
#pragma once

#include <functional>

namespace eng {
namespace background {

void begin(); // any thread
void end();   // any thread; once per begin
int inFlight();

// Blocks until nothing is in flight. While waiting it calls `serve` (if set) now and then: a
// worker may be waiting for the engine thread. Engine thread.
void settle(const std::function<void()>& serve);

// Tests: each job's thread sleeps this long before handing its result over (0: none), standing in
// for a slow or loaded machine.
void setSimulatedDelayMs(int ms);
// Called by the job threads just before they hand a result over.
void simulateDelay();

} // namespace background
} // namespace eng
