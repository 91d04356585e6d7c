// The title screen through the game executable at the frame sizes of phones, tablets and windows:
// with the no-border design resolution, the layout's pictures sit where the design point maps to
// at each size (scaled to cover the frame, centred, the overflow cut evenly).
#include "engine/base/RefCounted.h"
#include "engine/render/Image.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

// Width over height is about 1.775, so 1280x720 (1.778) is already slightly wider than the design.
constexpr float kDesignWidth = 1363, kDesignHeight = 768;

struct FrameSize {
    int width, height;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in FrameSize's namespace;
// without it failures print the parameter as raw bytes.
void PrintTo(const FrameSize& f, std::ostream* os) { *os << f.width << "x" << f.height; }

class TitleAtSize : public ::testing::TestWithParam<FrameSize> {};

// Compares each colour channel separately, with a difference of exactly tol still passing; alpha
// is ignored.
bool near(const eng::Rgba8& a, const eng::Rgba8& b, int tol = 8) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

} // namespace

TEST_P(TitleAtSize, PicturesSitWhereTheLayoutPutsThem) {
    const FrameSize f = GetParam();
    const std::string size = std::to_string(f.width) + "x" + std::to_string(f.height);
    const std::string dir = testenv::makeTempFolder("title_" + size + "_");
    const std::string shot = dir + "/title.png", log = dir + "/log.txt";
    // The paths are single-quoted for the shell. Stdout is redirected before 2>&1, so both streams
    // end up in the log.
    const std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + PEMMY_GAME_EXE + "' --assets '" +
                            testenv::demoAssets() + "' --data '" + dir + "/data' --headless --frames 240 --size " +
                            size + " --screenshot '" + shot + "' >'" + log + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << log;

    eng::RefPtr<eng::Image> img = eng::Image::create();
    ASSERT_TRUE(img->initWithImageFile(shot)) << shot;
    EXPECT_EQ(img->getWidth(), f.width);
    EXPECT_EQ(img->getHeight(), f.height);
    // The larger ratio covers the frame, so the other axis overflows and its offset below is
    // negative or zero. At 800x600 the ratios are 0.587 and 0.781: scale is 0.78125, left about
    // -132.4 and bottom 0.
    const float scale = std::max(f.width / kDesignWidth, f.height / kDesignHeight);
    const float left = (f.width - kDesignWidth * scale) / 2, bottom = (f.height - kDesignHeight * scale) / 2;
    struct Probe {
        const char* what;
        float x, y; // design units, origin bottom-left
        eng::Rgba8 colour;
    };
    // Positions of game/json/p041_home.json.
    for (const Probe& p : {Probe{"background", 200, 384, eng::Rgba8(0x1a, 0x30, 0x60, 255)},
                           Probe{"start box", 820, 150, eng::Rgba8(0x30, 0xc0, 0x50, 255)},
                           Probe{"gift box", 360, 150, eng::Rgba8(0xd0, 0x30, 0x40, 255)},
                           Probe{"logo", 681, 530, eng::Rgba8(0xff, 0xc0, 0x20, 255)}}) {
        const int px = static_cast<int>(left + p.x * scale);
        // Design y grows upwards while image rows count down, hence the subtraction from the
        // height. The start box (820, 150) at 800x600 lands on column 508, row 482.
        const int rowFromTop = static_cast<int>(f.height - (bottom + p.y * scale));
        eng::Rgba8 got;
        img->getPixel(px, rowFromTop, &got);
        EXPECT_TRUE(near(got, p.colour)) << size << " " << p.what << " at " << px << "," << rowFromTop << ": rgba("
                                         << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ")";
    }
    // The test's own reference goes first, then the drain releases what is still waiting in the
    // pool.
    img.reset();
    eng::AutoreleasePool::instance().drain();
}

// The 4:3 and 2000x1536 frames are scaled by height and lose their sides; the wider ones are
// scaled by width and lose top and bottom.
INSTANTIATE_TEST_SUITE_P(Sizes, TitleAtSize,
                         ::testing::Values(FrameSize{800, 600}, FrameSize{1024, 768}, FrameSize{1280, 720},
                                           FrameSize{1920, 1080}, FrameSize{2000, 1536}, FrameSize{2340, 1080},
                                           FrameSize{2560, 1440}),
                         [](const ::testing::TestParamInfo<FrameSize>& info) {
                             // Test name suffixes must be unique and alphanumeric, which a form
                             // like 800x600 satisfies.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
