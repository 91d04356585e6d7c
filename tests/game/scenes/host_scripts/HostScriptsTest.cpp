// Runs every host input script (tests/host_scripts/<name>.input) through the real game executable,
// headless, in a data folder of its own, then reads that folder's settings store back and compares
// it with the script's sidecar <name>.expect:
//   frames N                    headless frames to run (required)
//   key <settings-key> <value>  compared as an integer when <value> is one, else as a string;
//                               <low>..<high> accepts any integer between the two, both included
//   set <settings-key> <value>  stored before the run (an integer when <value> is one), for a
//                               script that starts from a game already under way
// '#' starts a comment; blank lines are skipped.
#include "engine/io/SettingsStore.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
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

bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// Plays `input` for `frames` headless frames in a data folder of its own, seeded from the
// sidecar, and compares the settings store with the sidecar's keys. `log` gets the run's log.
void playAndCompare(const std::string& name, const std::string& input, int frames, const Sidecar& expect,
                    std::string& log) {
    const std::string dir = testenv::makeTempFolder("host_script_" + name + "_");
    const std::string data = dir + "/data";
    log = dir + "/log.txt";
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
                            std::to_string(frames), "--input", input},
                           log);
    ASSERT_EQ(rc, 0) << "script " << name << ": pemmy_game failed; its log: " << log;

    // A file the game asks for and the pack lacks only logs a line: the child sees a hole.
    std::string played, missing;
    ASSERT_TRUE(readText(log, played)) << log;
    std::istringstream lines(played);
    for (std::string line; std::getline(lines, line);)
        for (const char* sign : {"file not found", "Not found sound file", "\" not found", "no such file"})
            if (line.find(sign) != std::string::npos) {
                missing += "\n  " + line;
                break;
            }
    EXPECT_TRUE(missing.empty()) << "script " << name << " asked for files the pack lacks:" << missing;

    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    ASSERT_TRUE(store->openAt(data + "/")) << "script " << name << ": no settings store in " << data;
    for (const Expectation& e : expect.keys) {
        if (!store->hasKey(e.key)) {
            ADD_FAILURE() << "script " << name << ": key " << e.key << ": expected " << e.value
                          << ", found no value; the run's log: " << log;
            continue;
        }
        long wanted = 0, low = 0, high = 0;
        const std::string found = store->getString(e.key);
        const size_t dots = e.value.find("..");
        const bool range = dots != std::string::npos && parseInteger(e.value.substr(0, dots), low) &&
                           parseInteger(e.value.substr(dots + 2), high);
        const bool same = range                           ? store->getInt(e.key) >= low && store->getInt(e.key) <= high
                          : parseInteger(e.value, wanted) ? store->getInt(e.key) == wanted
                                                          : found == e.value;
        EXPECT_TRUE(same) << "script " << name << ": key " << e.key << ": expected " << e.value << ", found " << found
                          << "; the run's log: " << log;
    }
    store->close();
}

class HostScript : public ::testing::TestWithParam<std::string> {};

TEST_P(HostScript, EndsWithTheExpectedSettings) {
    const std::string name = GetParam();
    const std::string base = std::string(PEMMY_HOST_SCRIPT_DIR) + "/" + name;
    Sidecar expect;
    std::string error, log;
    ASSERT_TRUE(readSidecar(base + ".expect", expect, error)) << "script " << name << ": " << error;
    playAndCompare(name, base + ".input", expect.frames, expect, log);
}

// ---- the app sent away and back ------------------------------------------------------------------
// One line of a script: its frame and the rest of it.
struct ScriptLine {
    int frame;
    std::string rest;
};

std::vector<ScriptLine> scriptLines(const std::string& text) {
    std::vector<ScriptLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        ScriptLine l{};
        if (!(words >> l.frame)) continue;
        std::getline(words, l.rest);
        lines.push_back(l);
    }
    return lines;
}

// The app goes away at `frame` for `frames` frames. The host cancels a finger held then, so a drag
// under way is played again from `replayFrom` (its down line) once the dropped piece is back.
struct Away {
    int frame;
    int frames;
    int replayFrom;
};

// What the game does in the frames after the app is back, which the script waits out.
constexpr int kPieceReturnFrames = 60; // a dropped piece flying back to its place
constexpr int kLongAwayFrames = 30 * 60;
constexpr int kResumeAdFrames = 120; // after 30 s away a full-screen ad stops the frame loop for 1.5 s

// `lines` with the app sent away: every later line moves by the time away and what it costs.
// Answers how many frames the script grew by.
int sendAway(std::vector<ScriptLine>& lines, const Away& away) {
    const bool replay = away.replayFrom < away.frame;
    const int shift = away.frames + (replay ? kPieceReturnFrames + away.frame - away.replayFrom : 0) +
                      (away.frames >= kLongAwayFrames ? kResumeAdFrames : 0);
    std::vector<ScriptLine> out;
    for (const ScriptLine& l : lines) {
        if (l.frame < away.frame) out.push_back(l);
        if (l.frame >= away.frame || (replay && l.frame >= away.replayFrom)) out.push_back({l.frame + shift, l.rest});
    }
    out.push_back({away.frame, " background"});
    out.push_back({away.frame + away.frames, " foreground"});
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.frame < b.frame; });
    lines = std::move(out);
    return shift;
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The lobby played with the app sent to the background and back three times: during the loading
// screen that brings the lobby in, in the middle of the first shoe's drag, and while the reward
// popup is up (that time for more than 30 s). It comes back where it was: the held shoe is let go
// (no finger stays down), the drag played again puts it on its print, the loading screen and the
// popup carry on, and the same progress is stored as without.
TEST(HostScriptAway, TheLobbyComesBackWhereItWasAtThreeMoments) {
    const std::string base = std::string(PEMMY_HOST_SCRIPT_DIR) + "/lobby";
    Sidecar expect;
    std::string error, text;
    ASSERT_TRUE(readSidecar(base + ".expect", expect, error)) << error;
    ASSERT_TRUE(readText(base + ".input", text)) << base << ".input";
    std::vector<ScriptLine> lines = scriptLines(text);

    // The moments, found in the script: its second tap picks the lobby on the house map, its first
    // finger down starts a shoe's drag, and its last tap is the popup's OK.
    std::vector<int> taps, downs;
    for (const ScriptLine& l : lines) {
        if (l.rest.find("tap") != std::string::npos) taps.push_back(l.frame);
        if (l.rest.find("down") != std::string::npos) downs.push_back(l.frame);
    }
    ASSERT_GE(taps.size(), 3u);
    ASSERT_FALSE(downs.empty());
    const Away loading{taps[1] + 60, 120, taps[1] + 60};
    const Away drag{downs[0] + 10, 120, downs[0]};
    const Away popup{taps.back() - 120, kLongAwayFrames + 100, taps.back() - 120};
    int frames = expect.frames;
    for (const Away& away : {popup, drag, loading}) // the latest first, so the earlier frames stay
        frames += sendAway(lines, away);

    const std::string dir = testenv::makeTempFolder("host_script_away_");
    const std::string input = dir + "/lobby_away.input";
    {
        std::ofstream out(input);
        for (const ScriptLine& l : lines)
            out << l.frame << l.rest << "\n";
    }
    std::string log;
    playAndCompare("lobby_away", input, frames, expect, log);
    std::string played;
    ASSERT_TRUE(readText(log, played)) << log;
    EXPECT_EQ(countOf(played, "touch cancelled"), 1) << "the held shoe was not let go; log: " << log;
    EXPECT_EQ(countOf(played, "is already down"), 0) << "a finger stayed down; log: " << log;
    EXPECT_EQ(countOf(played, "is not down"), 0) << "a finger was lost; log: " << log;
    // The two short absences come back without the resume ad; the long one with it.
    EXPECT_EQ(countOf(played, "session resume less than: 30000"), 2) << log;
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
