// The desktop host: the app's activity.
//
// It creates the GL surface (an SDL2 window with a GLES2 context, or EGL surfaceless with
// --headless), points the file utilities at the asset pack and the writable folder, starts the
// JVM with the Java side's jar, makes the application and calls its launch handler, then runs the
// frame loop: SDL events (mouse and touch as touches, Escape as the back key, the menu key, focus
// loss and return as background and foreground), the input script, one director frame, the
// screenshots. While the director's frame loop is stopped the host keeps pumping its engine-thread
// queue (the director's mainLoop does only that then).
//
// Headless runs use the virtual clock, advanced by exactly 1/60 s per frame, so a run with the
// same options and input script gives the same frames.
#pragma once

#include "host/HostOptions.h"

#include <functional>
#include <memory>

namespace eng {
class Application;

namespace host {

using ApplicationFactory = std::function<std::unique_ptr<Application>()>;

// Runs the host until the window closes, --frames is reached or the director ends.
// `makeApplication` is called once, after the files are set up and before the GL surface; the host
// owns the application and deletes it once the director has been reset.
// Answers the process exit code.
int runHost(const HostOptions& options, const ApplicationFactory& makeApplication);
int runHost(int argc, const char* const argv[], const ApplicationFactory& makeApplication);

} // namespace host
} // namespace eng
