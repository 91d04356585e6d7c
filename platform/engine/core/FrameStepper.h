// Frame stepping for tests and headless runs: the same frame path the host's loop uses.
#pragma once

namespace eng {

// One frame of exactly 1/60 s: advances the (virtual) clock by clock::nextFrameStepUs(), waits on
// the virtual clock for background work in flight (BackgroundWork.h), then runs
// Director::mainLoop(1/60).
void stepFrame();
void stepFrames(int n);

} // namespace eng
