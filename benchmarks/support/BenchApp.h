// The headless app of a benchmark process: one GL context, made by the first call at the size that
// call asks for and kept for the life of the process, current on the calling (engine) thread, with
// the demo pack as the resource root.
//
// Benchmarks that draw use the design size; those that only need GL to exist (programs, textures,
// layouts built but not drawn, frames of the director with nothing on stage) use the small one, so
// clearing the screen costs them nothing worth measuring.
#pragma once

#include "engine/core/GLView.h"
#include "engine/render/GLContext.h"
#include "engine/scene/Scene.h"

#include <string>

namespace bench {

// The design size; window pixels are design points here.
constexpr int kWidth = 1363, kHeight = 768;

// The context at the design size, with the renderer's 2D projection of that size. Null (with a log
// line) when GL is missing.
eng::GLContext* designContext();
// The context at 64 x 64. Null (with a log line) when GL is missing.
eng::GLContext* smallContext();

// A fresh folder /tmp/pemmy_<name>_XXXXXX for the files a benchmark writes, with a trailing slash;
// empty when it cannot be made.
std::string makeTempFolder(const std::string& name);
// The settings store opened in a fresh folder made by makeTempFolder(name); false when it cannot be.
bool openFreshSettings(const std::string& name);

// The director on the virtual clock with a GL view at the design size, frames of 1/60 s, drawing
// through the renderer when `drawn`, and an empty running scene that has had its first frame. The
// view goes to `view` when one is asked for. Needs a context (designContext or smallContext).
eng::Scene* startStage(bool drawn, eng::GLView** view = nullptr);
// One finger's event through the GL view's touch entry points, at a point in design units.
enum class Touch { Down, Move, Up };
void touch(eng::GLView* view, Touch phase, const eng::Vec2& design);

// After startStage: no renderer, the director reset, the pool drained, the wall clock again.
void stopStage();

} // namespace bench
