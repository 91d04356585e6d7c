// Runs every host input script (tests/host_scripts/<name>.input) through the real game executable,
// headless, in a data folder of its own, then reads that folder's settings store back and compares
// it with the script's sidecar <name>.expect:
//   frames N                    headless frames to run (required)
//   key <settings-key> <value>  compared as an integer when <value> is one, else as a string
//   set <settings-key> <value>  stored before the run (an integer when it is one), so that a script can
//                               start from progress it does not play itself
// '#' starts a comment; blank lines are skipped.
#include "engine/io/SettingsStore.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Expectation {
    std::string key;
    std::string value;
};

struct Sidecar {
    int frames = -1;
    std::vector<Expectation> keys;
    std::vector<Expectation> presets;
};

std::vector<std::string> scriptNames() {
    std::vector<std::string> names;
    std::stringstream list(PEMMY_HOST_SCRIPT_NAMES);
    std::string name;
    while (std::getline(list, name, ','))
        if (!name.empty()) names.push_back(name);
    return names;
}

bool parseInteger(const std::string& text, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

// False with a message naming the line on anything that is not a directive.
bool readSidecar(const std::string& path, Sidecar& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        const auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string directive, a, b, extra;
        if (!(words >> directive)) continue;
        long frames = 0;
        if (directive == "frames" && words >> a && !(words >> extra) && parseInteger(a, frames) && frames > 0) {
            out.frames = static_cast<int>(frames);
        } else if (directive == "key" && words >> a >> b && !(words >> extra)) {
            out.keys.push_back({a, b});
        } else if (directive == "set" && words >> a >> b && !(words >> extra)) {
            out.presets.push_back({a, b});
        } else {
            error = path + ":" + std::to_string(lineNo) + ": not a directive: " + line;
            return false;
        }
    }
    if (out.frames < 0) {
        error = path + ": no 'frames N' line";
        return false;
    }
    return true;
}

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class HostScript : public ::testing::TestWithParam<std::string> {};

TEST_P(HostScript, EndsWithTheExpectedSettings) {
    const std::string name = GetParam();
    const std::string base = std::string(PEMMY_HOST_SCRIPT_DIR) + "/" + name;
    Sidecar expect;
    std::string error;
    ASSERT_TRUE(readSidecar(base + ".expect", expect, error)) << "script " << name << ": " << error;

    const std::string dir = testenv::makeTempFolder("host_script_" + name + "_");
    const std::string data = dir + "/data";
    const std::string log = dir + "/log.txt";
    if (!expect.presets.empty()) {
        eng::SettingsStore* store = eng::SettingsStore::getInstance();
        ASSERT_TRUE(store->openAt(data + "/")) << "script " << name << ": cannot make a settings store in " << data;
        for (const Expectation& p : expect.presets) {
            long number = 0;
            if (parseInteger(p.value, number)) store->setInt(p.key, static_cast<int>(number));
            else store->setString(p.key, p.value);
        }
        store->close();
    }
    const std::string cmd = "SDL_AUDIODRIVER=dummy " + quoted(PEMMY_GAME_EXE) + " --headless --assets " +
                            quoted(testenv::demoAssets()) + " --data " + quoted(data) + " --frames " +
                            std::to_string(expect.frames) + " --input " + quoted(base + ".input") + " >" +
                            quoted(log) + " 2>&1";
    const int rc = std::system(cmd.c_str());
    ASSERT_EQ(rc, 0) << "script " << name << ": pemmy_game failed; its log: " << log;

    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    ASSERT_TRUE(store->openAt(data + "/")) << "script " << name << ": no settings store in " << data;
    for (const Expectation& e : expect.keys) {
        if (!store->hasKey(e.key)) {
            ADD_FAILURE() << "script " << name << ": key " << e.key << ": expected " << e.value
                          << ", found no value; the run's log: " << log;
            continue;
        }
        long wanted = 0;
        const std::string found = store->getString(e.key);
        const bool same = parseInteger(e.value, wanted) ? store->getInt(e.key) == wanted : found == e.value;
        EXPECT_TRUE(same) << "script " << name << ": key " << e.key << ": expected " << e.value << ", found "
                          << found << "; the run's log: " << log;
    }
    store->close();
}

INSTANTIATE_TEST_SUITE_P(Scripts, HostScript, ::testing::ValuesIn(scriptNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string id = info.param;
                             for (char& c : id)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return id;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HostScript);

} // namespace
