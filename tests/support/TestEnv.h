// Paths the tests need: the built demo asset pack and the source tree, and a per-process sandbox.
#pragma once

#include <string>

namespace testenv {
std::string demoAssets();  // folder of the built demo pack, ends without "/"
std::string sourceDir();

// Once per process: a fresh temporary writable folder (the settings store opens there, so
// parallel test processes never share settings) and the demo pack as the resource root.
// Answers the writable folder (ends with "/"). The app fixtures call it in their SetUp.
const std::string& sandbox();
} // namespace testenv
