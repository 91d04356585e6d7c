// Support code shared by every test executable.
#include "support/TestEnv.h"

#include <cstdlib>
#include <string>

namespace testenv {

std::string demoAssets() {
    const char* env = std::getenv("PEMMY_ASSETS");
    return env ? env : PEMMY_DEMO_ASSETS;
}

std::string sourceDir() { return PEMMY_SOURCE_DIR; }

} // namespace testenv
