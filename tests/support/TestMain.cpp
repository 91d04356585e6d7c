// Support code shared by every test executable.
#include "support/TestEnv.h"

#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ftw.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace testenv {

std::string demoAssets() {
    // A variable that is set but empty still wins over the built-in path, since getenv then
    // answers a non-null pointer.
    const char* env = std::getenv("PEMMY_ASSETS");
    return env ? env : PEMMY_DEMO_ASSETS;
}

std::string sourceDir() { return PEMMY_SOURCE_DIR; }

namespace {
std::string g_sandbox;

// nftw stops at the first non-zero answer, so an entry that cannot be removed ends the walk and
// leaves the rest.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// The sandbox goes with the process (tests that want to look inside it do so before they end).
void removeSandbox() {
    // When mkdtemp fails, g_sandbox stays empty, so the shared "/tmp" fallback is never deleted.
    if (!g_sandbox.empty() && g_sandbox.rfind("/tmp/pemmy_test_", 0) == 0)
        nftw(g_sandbox.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}
} // namespace

const std::string& sandbox() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/pemmy_test_XXXXXX";
        const char* made = mkdtemp(tmpl);
        std::string d = made ? made : "/tmp";
        if (made) {
            g_sandbox = d;
            std::atexit(removeSandbox);
        }
        eng::FileUtils* files = eng::FileUtils::getInstance();
        // The writable path must be set before the settings store opens, because the store's
        // folder is read back from it.
        files->setWritablePath(d);
        files->setDefaultResourceRootPath(demoAssets());
        eng::SettingsStore::getInstance()->openAt(files->getWritablePath());
        return files->getWritablePath();
    }();
    return dir;
}

std::string openFreshSettings(const std::string& name) {
    static int counter = 0;
    // The counter is shared by all names: "a" then "b" gives "a_1/" and "b_2/".
    const std::string dir = sandbox() + name + "_" + std::to_string(++counter) + "/";
    if (!eng::FileUtils::createDirectory(dir)) return "";
    return eng::SettingsStore::getInstance()->openAt(dir) ? dir : "";
}

std::string makeTempFolder(const std::string& prefix) {
    const std::string pattern = ::testing::TempDir() + prefix + "XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made ? made : "/tmp";
}

} // namespace testenv
