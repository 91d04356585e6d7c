#include "engine/base/RefCounted.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Image.h"
#include "host/HostOptions.h"
#include "host/InputScript.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; posix_spawn takes it to hand the current
// environment to the child.
extern char** environ;

using namespace eng;
using namespace eng::host;

namespace {

std::string tempDir() { return testenv::makeTempFolder("pemmy_host_"); }

// Returns the raw status from std::system, so callers only test it for zero or nonzero. args goes
// into the shell command as it stands, so callers put their own quotes around paths.
int runHostExe(const std::string& args) {
    std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + PEMMY_HOST_EXE + "' --assets '" + testenv::demoAssets() +
                      "' " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

Rgba8 pixelAt(const std::string& png, int x, int yFromTop) {
    Rgba8 c;
    {
        // The inner block ends this reference before the pool is drained, so the drain can release
        // the image. If loading fails, the default colour is returned and no error is reported.
        RefPtr<Image> img = Image::create();
        // Image rows run top to bottom as in the file; pixel access takes that order.
        if (img->initWithImageFile(png)) img->getPixel(x, yFromTop, &c);
    }
    // No frame runs in this process to drain the pool that holds the image's first reference.
    AutoreleasePool::instance().drain();
    return c;
}

// Every pixel of two PNG files, or false when either cannot be read.
bool samePictures(const std::string& a, const std::string& b) {
    bool same = false;
    {
        RefPtr<Image> x = Image::create(), y = Image::create();
        same = x->initWithImageFile(a) && y->initWithImageFile(b) && x->getDataLen() == y->getDataLen() &&
               std::equal(x->getData(), x->getData() + x->getDataLen(), y->getData());
    }
    AutoreleasePool::instance().drain();
    return same;
}

// Alpha is not compared. With the default tolerance a channel expected to be 64 passes from 58 to
// 70.
bool near(const Rgba8& a, const Rgba8& b, int tol = 6) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

} // namespace

TEST(HostOptionsTest, ParsesEveryOptionAndRejectsBadOnes) {
    const char* argv[] = {"host",    "--headless", "--frames", "12",     "--screenshot", "a%03d.png",
                          "--every", "5",          "--assets", "pack",   "--data",       "d",
                          "--input", "in.txt",     "--size",   "800x600"};
    HostOptions o;
    std::string err;
    ASSERT_TRUE(parseHostOptions(16, argv, o, err)) << err;
    EXPECT_TRUE(o.shots.empty());
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 12);
    EXPECT_EQ(o.every, 5);
    EXPECT_EQ(o.screenshot, "a%03d.png");
    EXPECT_EQ(o.assets, "pack");
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);

    for (auto bad : {std::vector<const char*>{"host", "--frames"},
                     {"host", "--frames", "-3"},
                     {"host", "--size", "12"},
                     {"host", "--bogus"}}) {
        HostOptions b;
        EXPECT_FALSE(parseHostOptions(static_cast<int>(bad.size()), bad.data(), b, err)) << bad.back();
    }
}

TEST(InputScriptTest, ExpandsTapsAndDragsIntoFrameOrderedEvents) {
    std::vector<InputEvent> ev;
    std::string err;
    // The lines are out of frame order on purpose. The tap gives Down at 5 and Up at 6, the key
    // gives one event at 7, and the drag from 10 gives Down, two moves and Up at 13: seven events,
    // sorted by frame. The comment and the blank line add none.
    ASSERT_TRUE(parseInputScript("# comment\n10 drag 0 0 10 0 2\n5 tap 100 200\n\n7 key back\n", ev, err)) << err;
    ASSERT_EQ(ev.size(), 7u);
    EXPECT_EQ(ev[0].frame, 5);
    EXPECT_EQ(ev[0].kind, InputEvent::Kind::Down);
    EXPECT_EQ(ev[1].frame, 6);
    EXPECT_EQ(ev[1].kind, InputEvent::Kind::Up);
    EXPECT_EQ(ev[2].kind, InputEvent::Kind::KeyBack);
    EXPECT_EQ(ev[4].point, Vec2(5, 0)); // first of two drag moves
    EXPECT_EQ(ev[6].frame, 13);

    EXPECT_FALSE(parseInputScript("3 jump 1 2\n", ev, err));
    EXPECT_NE(err.find("line 1"), std::string::npos);
    EXPECT_FALSE(parseInputScript("3 tap 1\n", ev, err));
    // Trailing junk is refused on every kind of line.
    for (const char* junk : {"3 tap 1 2 3\n", "3 tap 1 2x\n", "3 drag 0 0 1 1 4 x\n", "3 drag 0 0 1 1 x\n",
                             "3 down 1 2 3 4\n", "3 key back now\n"})
        EXPECT_FALSE(parseInputScript(junk, ev, err)) << junk;
    EXPECT_TRUE(parseInputScript("3 tap 1 2   # fine\n3 drag 0 0 1 1 4\t\n", ev, err)) << err;
}

TEST(InputScriptTest, LifeCycleAndShotLines) {
    std::vector<InputEvent> ev;
    std::string err;
    ASSERT_TRUE(parseInputScript("9 shot popup-3.hearts_2\n4 background\n6 foreground\n", ev, err)) << err;
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].kind, InputEvent::Kind::Background);
    EXPECT_EQ(ev[0].frame, 4);
    EXPECT_EQ(ev[1].kind, InputEvent::Kind::Foreground);
    EXPECT_EQ(ev[2].kind, InputEvent::Kind::Shot);
    EXPECT_EQ(ev[2].name, "popup-3.hearts_2");
    // A name that could leave the shots' folder, or none, or junk after a line.
    for (const char* bad : {"1 shot\n", "1 shot ../up\n", "1 shot a/b\n", "1 shot .hidden\n", "1 shot a b\n",
                            "1 background now\n", "1 foreground 2\n", "-1 background\n"})
        EXPECT_FALSE(parseInputScript(bad, ev, err)) << bad;
    EXPECT_FALSE(parseInputScript("1 shot " + std::string(65, 'a') + "\n", ev, err));
}

TEST(HostOptionsTest, HelpAndTheDefaultDataFolder) {
    const char* help[] = {"host", "--help"};
    HostOptions h;
    std::string err;
    ASSERT_TRUE(parseHostOptions(2, help, h, err)) << err;
    EXPECT_TRUE(h.help);

    struct Case {
        // Null means the variable is unset for that case.
        const char* xdg;
        const char* home;
        const char* folder;
    };
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied before the loop, because setenv and unsetenv may invalidate the pointers getenv
    // returned.
    const std::string keepXdg = savedXdg ? savedXdg : "", keepHome = savedHome ? savedHome : "";
    // A relative XDG_DATA_HOME counts as unset, so the third case gives the same folder under HOME
    // as the second.
    for (const Case& c : {Case{"/x/data", "/home/u", "/x/data/pemmy-house/"},
                          Case{nullptr, "/home/u", "/home/u/.local/share/pemmy-house/"},
                          Case{"relative", "/home/u", "/home/u/.local/share/pemmy-house/"}}) {
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        const char* none[] = {"host"};
        HostOptions o;
        ASSERT_TRUE(parseHostOptions(1, none, o, err));
        EXPECT_EQ(o.data, c.folder) << (c.xdg ? c.xdg : "no XDG_DATA_HOME");
    }
    if (savedXdg)
        setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    if (savedHome) setenv("HOME", keepHome.c_str(), 1);
}

TEST(HostRun, HeadlessScreenshotShowsTheDemoScene) {
    std::string dir = tempDir();
    std::string png = dir + "/out.png";
    ASSERT_EQ(runHostExe("--headless --frames 120 --data '" + dir + "/data' --screenshot '" + png + "'"), 0);
    // Background at a corner, the star in the middle of the 1363x768 frame.
    EXPECT_TRUE(near(pixelAt(png, 20, 20), Rgba8(0x20, 0x40, 0x80, 255))) << "background";
    // The middle of the frame: 1363 / 2 is 681.5 and 768 / 2 is 384.
    EXPECT_TRUE(near(pixelAt(png, 681, 384), Rgba8(0xff, 0xcc, 0x00, 255))) << "star";
}

// Plays `script` on the demo scene for `frames` frames; answers the star's middle pixel at the end
// (each tap on the star toggles it between white and red), black when the run failed.
Rgba8 starAfter(const std::string& script, int frames) {
    const std::string dir = tempDir();
    std::ofstream(dir + "/input.txt") << script;
    const std::string png = dir + "/out.png";
    if (runHostExe("--headless --frames " + std::to_string(frames) + " --data '" + dir + "/data' --input '" + dir +
                   "/input.txt' --screenshot '" + png + "'") != 0)
        return Rgba8(0, 0, 0, 255);
    return pixelAt(png, 681, 384);
}

TEST(HostRun, InputScriptTapReachesTheStarsTouchListener) {
    // The tap turned the star red (the node colour multiplies the yellow texture).
    EXPECT_TRUE(near(starAfter("30 tap 681 384\n", 60), Rgba8(0xff, 0x00, 0x00, 255)));
}

// A finger held down when the app goes away is cancelled, so its later lift is no tap; touches
// while it is away reach nothing; once back, a tap counts again.
TEST(HostRun, BackgroundCancelsTheHeldFingerAndDropsInputUntilForeground) {
    const Rgba8 star = starAfter("30 down 0 681 384\n40 background\n45 tap 681 384\n50 foreground\n"
                                 "60 up 0 681 384\n70 tap 681 384\n",
                                 90);
    // Only the last tap toggled the star: white to red.
    EXPECT_TRUE(near(star, Rgba8(0xff, 0x00, 0x00, 255)));
}

// Shots are numbered in the order taken and show the drawn frame; in the background the frame
// loop stands still, so a shot then shows the last frame drawn before it.
TEST(HostRun, ShotLinesWriteNamedFramesIntoTheShotsFolder) {
    const std::string dir = tempDir();
    const std::string script = dir + "/input.txt";
    std::ofstream(script) << "19 shot before\n20 background\n40 shot away\n50 foreground\n59 shot back\n";
    ASSERT_EQ(runHostExe("--headless --frames 70 --data '" + dir + "/data' --input '" + script + "' --shots '" + dir +
                         "/shots'"),
              0);
    const std::string before = dir + "/shots/01-before.png", away = dir + "/shots/02-away.png",
                      back = dir + "/shots/03-back.png";
    for (const std::string& png : {before, away, back})
        EXPECT_EQ(access(png.c_str(), R_OK), 0) << png;
    EXPECT_TRUE(samePictures(before, away)) << "the turning star moved while the app was away";
    EXPECT_FALSE(samePictures(before, back)) << "the star stands still after the app came back";

    // Without --shots the lines write nothing, in the working folder or anywhere else.
    const std::string cmd = "cd '" + dir + "' && SDL_AUDIODRIVER=dummy '" + PEMMY_HOST_EXE + "' --assets '" +
                            testenv::demoAssets() + "' --headless --frames 70 --data data --input '" + script +
                            "' >log.txt 2>&1 && ls *.png";
    EXPECT_NE(std::system(cmd.c_str()), 0) << "a shot was written without --shots";
}

TEST(HostRun, HelpPrintsTheUsageAndSucceeds) {
    const std::string dir = tempDir();
    const std::string cmd = std::string("'") + PEMMY_HOST_EXE + "' --help >'" + dir + "/out.txt' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir + "/out.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* option : {"usage:", "--assets", "--data", "--headless", "--frames", "--screenshot", "--input",
                               "background", "foreground", "shot NAME", "--shots"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

TEST(HostRun, RelativeInputScriptIsReadFromTheWorkingFolder) {
    const std::string dir = tempDir();
    std::ofstream(dir + "/in.txt") << "30 tap 681 384\n";
    // The cd takes effect only in the shell that std::system starts, so this process keeps its own
    // working folder. The script, data and screenshot paths are all relative to the new one.
    const std::string cmd = "cd '" + dir + "' && SDL_AUDIODRIVER=dummy '" + PEMMY_HOST_EXE + "' --assets '" +
                            testenv::demoAssets() + "' --headless --frames 60 --data data --input in.txt " +
                            "--screenshot tapped.png >log.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/log.txt";
    EXPECT_TRUE(near(pixelAt(dir + "/tapped.png", 681, 384), Rgba8(0xff, 0x00, 0x00, 255)));
}

TEST(HostRun, NumberedScreenshotsAndBadOptions) {
    std::string dir = tempDir();
    ASSERT_EQ(runHostExe("--headless --frames 30 --every 10 --data '" + dir + "/data' --screenshot '" + dir +
                         "/shot%02d.png'"),
              0);
    // Numbered by the frame they show.
    for (int frame : {10, 20, 30}) {
        char name[64];
        std::snprintf(name, sizeof name, "/shot%02d.png", frame);
        EXPECT_EQ(access((dir + name).c_str(), R_OK), 0) << name;
    }
    // Frame numbers start the count, not picture numbers from zero, so there must be no shot00.
    EXPECT_NE(access((dir + "/shot00.png").c_str(), R_OK), 0);
    EXPECT_NE(runHostExe("--headless --frames x"), 0);
    EXPECT_NE(runHostExe("--headless --frames 1 --input /nonexistent/script.txt --data '" + dir + "/data'"), 0);
}

#ifdef PEMMY_GAME_EXE
// A run without --frames ends cleanly on SIGINT and SIGTERM, its settings kept.
TEST(HostRun, StopSignalsEndAnEndlessHeadlessRunCleanly) {
    for (int sig : {SIGINT, SIGTERM}) {
        const std::string dir = tempDir();
        const std::string data = dir + "/data", log = dir + "/log.txt";
        // argv keeps only pointers, so the folder needs a named string that lives until the spawn.
        const std::string assets = testenv::demoAssets();
        const char* argv[] = {PEMMY_GAME_EXE, "--headless", "--assets", assets.c_str(),
                              "--data",       data.c_str(), nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Standard error follows standard output into the log. The order matters: descriptor 1
        // must already point at the log when it is duplicated.
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, PEMMY_GAME_EXE, &files, nullptr, const_cast<char* const*>(argv), environ), 0);
        posix_spawn_file_actions_destroy(&files);

        // Running frames once the store exists; a little later the signal comes.
        for (int i = 0; i < 200 && access((data + "/settings.sqlite").c_str(), F_OK) != 0; ++i)
            usleep(50 * 1000);
        usleep(500 * 1000);
        kill(pid, sig);
        int status = 0;
        pid_t done = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs. The loop polls every 50 ms
        // up to 200 times, about 10 seconds, and leaves done at 0 if the run never ended.
        for (int i = 0; i < 200 && (done = waitpid(pid, &status, WNOHANG)) == 0; ++i)
            usleep(50 * 1000);
        if (done == 0) {
            // A run that ignored the signal is killed and reaped here, so it does not linger while
            // the next signal is tried.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "signal " << sig << " did not end the run; its log: " << log;
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "signal " << sig << "; log: " << log;
        SettingsStore* store = SettingsStore::getInstance();
        ASSERT_TRUE(store->openAt(data + "/"));
        // The game wrote this value in its own process; -1 would mean that the row did not survive
        // the stop.
        EXPECT_EQ(store->getInt("LanguageType", -1), 1) << "signal " << sig;
        store->close();
        testenv::sandbox(); // back to this process's own store
    }
}
#endif
