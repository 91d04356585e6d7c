// The game executable, headless: launch, the splash, and the title screen 3 s later. The frame at
// 240 (4 s of the virtual clock) must show the title layout's pictures where the layout puts them.
#include "engine/base/RefCounted.h"
#include "engine/render/Image.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#ifdef PEMMY_GAME_EXE

namespace {

eng::Rgba8 pixelAt(const std::string& png, int x, int yFromTop) {
    eng::Rgba8 c;
    {
        eng::RefPtr<eng::Image> img = eng::Image::create();
        if (img->initWithImageFile(png)) img->getPixel(x, yFromTop, &c);
    }
    eng::AutoreleasePool::instance().drain();
    return c;
}

bool near(const eng::Rgba8& a, const eng::Rgba8& b, int tol = 8) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

} // namespace

TEST(TitleHeadlessRun, ShowsTheTitleScreenAfterTheSplash) {
    const std::string dir = testenv::makeTempFolder("pemmy_game_");
    const std::string shot = dir + "/title.png";
    const std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + PEMMY_GAME_EXE + "' --assets '" +
                            testenv::demoAssets() + "' --data '" + dir +
                            "/data' --headless --frames 240 --screenshot '" + shot + "' >'" + dir + "/log.txt' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/log.txt";

    struct Probe {
        const char* what;
        int x, yFromTop;
        eng::Rgba8 colour;
    };
    // Positions of game/json/p041_home.json (origin bottom-left, 768 high) turned to rows from the top.
    for (const Probe& p : {Probe{"background", 200, 384, eng::Rgba8(0x1a, 0x30, 0x60, 255)},
                           Probe{"start box", 820, 768 - 150, eng::Rgba8(0x30, 0xc0, 0x50, 255)},
                           Probe{"gift box", 360, 768 - 150, eng::Rgba8(0xd0, 0x30, 0x40, 255)},
                           Probe{"logo", 681, 768 - 530, eng::Rgba8(0xff, 0xc0, 0x20, 255)}}) {
        const eng::Rgba8 got = pixelAt(shot, p.x, p.yFromTop);
        EXPECT_TRUE(near(got, p.colour)) << p.what << ": rgba(" << int(got.r) << ", " << int(got.g) << ", "
                                         << int(got.b) << ", " << int(got.a) << ")";
    }
}

#endif
