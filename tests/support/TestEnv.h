// Paths the tests need: the built demo asset pack and the source tree.
#pragma once

#include <string>

namespace testenv {
std::string demoAssets();  // folder of the built demo pack, ends without "/"
std::string sourceDir();
} // namespace testenv
