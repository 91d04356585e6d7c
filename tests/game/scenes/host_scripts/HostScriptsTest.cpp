// Runs every host input script (tests/host_scripts/<name>.input) through the real game executable,
// headless, in a data folder of its own, then reads that folder's settings store back and compares
// it with the script's sidecar <name>.expect:
//   frames N                    headless frames to run (required)
//   key <settings-key> <value>  compared as an integer when <value> is one, else as a string
//   set <settings-key> <value>  stored before the run (an integer when <value> is one), for a
//                               script that starts from a game already under way
// '#' starts a comment; blank lines are skipped.
#include "engine/io/SettingsStore.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Expectation {
    std::string key;
    std::string value;
};

struct Sidecar {
    int frames = -1;
    std::vector<Expectation> keys;
    std::vector<Expectation> seeds;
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
            out.seeds.push_back({a, b});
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

// Runs the game with `args`, its output into `log`; answers its exit status (-1 when it did not
// exit normally). Should this test be killed (a timeout), the game gets SIGTERM and ends too.
int runGame(const std::vector<std::string>& args, const std::string& log) {
    // Everything the child needs is made before the fork: it only opens, duplicates and executes.
    std::vector<char*> argv{const_cast<char*>(PEMMY_GAME_EXE)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    static char audio[] = "SDL_AUDIODRIVER=dummy";
    std::vector<char*> envp{audio};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SDL_AUDIODRIVER=", 16) != 0) envp.push_back(*e);
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execve(PEMMY_GAME_EXE, argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    if (!expect.seeds.empty()) {
        ASSERT_EQ(::mkdir(data.c_str(), 0700), 0) << "script " << name << ": cannot make " << data;
        eng::SettingsStore* store = eng::SettingsStore::getInstance();
        ASSERT_TRUE(store->openAt(data + "/")) << "script " << name << ": no settings store in " << data;
        for (const Expectation& seed : expect.seeds) {
            long number = 0;
            const bool stored = parseInteger(seed.value, number) ? store->setInt(seed.key, static_cast<int>(number))
                                                                 : store->setString(seed.key, seed.value);
            EXPECT_TRUE(stored) << "script " << name << ": cannot store " << seed.key;
        }
        store->close();
    }
    const int rc = runGame({"--headless", "--assets", testenv::demoAssets(), "--data", data, "--frames",
                            std::to_string(expect.frames), "--input", base + ".input"},
                           log);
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
        EXPECT_TRUE(same) << "script " << name << ": key " << e.key << ": expected " << e.value << ", found " << found
                          << "; the run's log: " << log;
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
