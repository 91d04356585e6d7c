#include "engine/base/RefCounted.h"
#include "engine/render/Image.h"
#include "host/HostOptions.h"
#include "host/InputScript.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace eng;
using namespace eng::host;

namespace {

std::string tempDir() { return testenv::makeTempFolder("pemmy_host_"); }

int runHostExe(const std::string& args) {
    std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + PEMMY_HOST_EXE + "' --assets '" + testenv::demoAssets() +
                      "' " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

Rgba8 pixelAt(const std::string& png, int x, int yFromTop) {
    Rgba8 c;
    {
        RefPtr<Image> img = Image::create();
        // Image rows run top to bottom as in the file; pixel access takes that order.
        if (img->initWithImageFile(png)) img->getPixel(x, yFromTop, &c);
    }
    // No frame runs in this process to drain the pool that holds the image's first reference.
    AutoreleasePool::instance().drain();
    return c;
}

bool near(const Rgba8& a, const Rgba8& b, int tol = 6) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

} // namespace

TEST(HostOptionsTest, ParsesEveryOptionAndRejectsBadOnes) {
    const char* argv[] = {"host", "--headless", "--frames", "12", "--screenshot", "a%03d.png", "--every", "5",
                          "--assets", "pack", "--data", "d", "--input", "in.txt", "--size", "800x600"};
    HostOptions o;
    std::string err;
    ASSERT_TRUE(parseHostOptions(16, argv, o, err)) << err;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 12);
    EXPECT_EQ(o.every, 5);
    EXPECT_EQ(o.screenshot, "a%03d.png");
    EXPECT_EQ(o.assets, "pack");
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);

    for (auto bad : {std::vector<const char*>{"host", "--frames"}, {"host", "--frames", "-3"}, {"host", "--size", "12"},
                     {"host", "--bogus"}}) {
        HostOptions b;
        EXPECT_FALSE(parseHostOptions(static_cast<int>(bad.size()), bad.data(), b, err)) << bad.back();
    }
}

TEST(InputScriptTest, ExpandsTapsAndDragsIntoFrameOrderedEvents) {
    std::vector<InputEvent> ev;
    std::string err;
    ASSERT_TRUE(parseInputScript("# comment\n10 drag 0 0 10 0 2\n5 tap 100 200\n\n7 key back\n", ev, err)) << err;
    ASSERT_EQ(ev.size(), 7u);
    EXPECT_EQ(ev[0].frame, 5);
    EXPECT_EQ(ev[0].kind, InputEvent::Kind::Down);
    EXPECT_EQ(ev[1].frame, 6);
    EXPECT_EQ(ev[1].kind, InputEvent::Kind::Up);
    EXPECT_EQ(ev[2].kind, InputEvent::Kind::KeyBack);
    EXPECT_EQ(ev[4].point, Vec2(5, 0));  // first of two drag moves
    EXPECT_EQ(ev[6].frame, 13);

    EXPECT_FALSE(parseInputScript("3 jump 1 2\n", ev, err));
    EXPECT_NE(err.find("line 1"), std::string::npos);
    EXPECT_FALSE(parseInputScript("3 tap 1\n", ev, err));
}

TEST(HostRun, HeadlessScreenshotShowsTheDemoScene) {
    std::string dir = tempDir();
    std::string png = dir + "/out.png";
    ASSERT_EQ(runHostExe("--headless --frames 120 --data '" + dir + "/data' --screenshot '" + png + "'"), 0);
    // Background at a corner, the star in the middle of the 1363x768 frame.
    EXPECT_TRUE(near(pixelAt(png, 20, 20), Rgba8(0x20, 0x40, 0x80, 255))) << "background";
    EXPECT_TRUE(near(pixelAt(png, 681, 384), Rgba8(0xff, 0xcc, 0x00, 255))) << "star";
}

TEST(HostRun, InputScriptTapReachesTheStarsTouchListener) {
    std::string dir = tempDir();
    std::string script = dir + "/input.txt";
    std::ofstream(script) << "30 tap 681 384\n";
    std::string png = dir + "/tapped.png";
    ASSERT_EQ(runHostExe("--headless --frames 60 --data '" + dir + "/data' --input '" + script + "' --screenshot '" +
                         png + "'"),
              0);
    // The tap turned the star red (the node colour multiplies the yellow texture).
    EXPECT_TRUE(near(pixelAt(png, 681, 384), Rgba8(0xff, 0x00, 0x00, 255)));
}

TEST(HostRun, NumberedScreenshotsAndBadOptions) {
    std::string dir = tempDir();
    ASSERT_EQ(runHostExe("--headless --frames 30 --every 10 --data '" + dir + "/data' --screenshot '" + dir +
                         "/shot%02d.png'"),
              0);
    for (int i = 0; i < 3; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/shot%02d.png", i);
        EXPECT_EQ(access((dir + name).c_str(), R_OK), 0) << name;
    }
    EXPECT_NE(runHostExe("--headless --frames x"), 0);
    EXPECT_NE(runHostExe("--headless --frames 1 --input /nonexistent/script.txt --data '" + dir + "/data'"), 0);
}
