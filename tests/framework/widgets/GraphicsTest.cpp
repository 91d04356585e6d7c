// Pixel access and the flood fill on small pictures drawn as text, one character per pixel.
#include "framework/widgets/XKGraphics.h"

#include "engine/base/Log.h"
#include "engine/base/RefCounted.h"
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using eng::Rgba8;
using eng::Vec2;

namespace {

const Rgba8 kWhite(255, 255, 255, 255);
const Rgba8 kBlack(0, 0, 0, 255);
const Rgba8 kGrey(128, 128, 128, 255);
const Rgba8 kRed(255, 0, 0, 255);

Rgba8 colourOf(char c) {
    switch (c) {
    case '#':
        return kBlack;
    case 'g':
        return kGrey;
    case 'R':
        return kRed;
    default:
        return kWhite;
    }
}

char charOf(const Rgba8& c) {
    if (c == kBlack) return '#';
    if (c == kGrey) return 'g';
    if (c == kRed) return 'R';
    if (c == kWhite) return '.';
    return '?';
}

// An RGBA 8888 image from rows of text ('.' white, '#' black, 'g' grey, 'R' red).
eng::RefPtr<eng::Image> picture(const std::vector<std::string>& rows) {
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    std::vector<uint8_t> px;
    for (const std::string& row : rows)
        for (char ch : row) {
            Rgba8 c = colourOf(ch);
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    eng::RefPtr<eng::Image> img(eng::Image::create());
    EXPECT_TRUE(img->initWithRawData(px.data(), px.size(), w, h, eng::PixelFormat::RGBA8888, false));
    return img;
}

std::vector<std::string> rowsOf(eng::Image* img) {
    std::vector<std::string> rows;
    for (int y = 0; y < img->getHeight(); ++y) {
        std::string row;
        for (int x = 0; x < img->getWidth(); ++x)
            row += charOf(XKGraphics::getImagePointColor(img, x, y));
        rows.push_back(row);
    }
    return rows;
}

// Images are autoreleased; nothing drains the pool without frames, so each test does.
struct Graphics : ::testing::Test {
    void TearDown() override { eng::AutoreleasePool::instance().drain(); }
};

} // namespace

// clang-format off: the pictures keep one row per line.
TEST_F(Graphics, FillWithoutBoundaryLeavesTheOnePixelFrame) {
    auto img = picture({"......", "......", "......", "......", "......"});
    XKGraphics::fillColor(img.get(), {3, 2}, kRed, std::vector<Rgba8>{}, 0);
    EXPECT_EQ(rowsOf(img.get()), (std::vector<std::string>{"......", ".RRRR.", ".RRRR.", ".RRRR.", "......"}));
}

TEST_F(Graphics, FillStopsAtTheOutlineWithinTheTolerance) {
    // A closed black outline with a grey anti-aliased inner edge; a second area outside it.
    const std::vector<std::string> fixture = {
        "..........", ".#######..", ".#ggggg#..", ".#g...g#..", ".#g...g#..", ".#ggggg#..", ".#######..", "..........",
    };
    struct Case {
        int tolerance;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // Grey is 384 away from black: a boundary at 384, painted over at 383.
        {384,
         {
             "..........",
             ".#######..",
             ".#ggggg#..",
             ".#gRRRg#..",
             ".#gRRRg#..",
             ".#ggggg#..",
             ".#######..",
             "..........",
         }},
        {383,
         {
             "..........",
             ".#######..",
             ".#RRRRR#..",
             ".#RRRRR#..",
             ".#RRRRR#..",
             ".#RRRRR#..",
             ".#######..",
             "..........",
         }},
        // Tolerance 0 with black only: the grey ring counts as fillable too.
        {0,
         {
             "..........",
             ".#######..",
             ".#RRRRR#..",
             ".#RRRRR#..",
             ".#RRRRR#..",
             ".#RRRRR#..",
             ".#######..",
             "..........",
         }},
    };
    for (const Case& c : cases) {
        auto img = picture(fixture);
        XKGraphics::fillColor(img.get(), {4.5f, 3.5f}, kRed, kBlack, c.tolerance);
        EXPECT_EQ(rowsOf(img.get()), c.expected) << "tolerance " << c.tolerance;
    }
    // Every colour of the list is a boundary, not only the first.
    auto img = picture({"......", ".####.", ".#..#.", ".####.", "......"});
    XKGraphics::fillColor(img.get(), {2, 2}, kRed, std::vector<Rgba8>{kGrey, kBlack}, 0);
    EXPECT_EQ(rowsOf(img.get()), (std::vector<std::string>{"......", ".####.", ".#RR#.", ".####.", "......"}));
}

TEST_F(Graphics, FillOfAnIrregularAreaReachesEveryPocket) {
    // Pockets above and below the seed row and a U-turn: the row scans must seed every run.
    auto img = picture({
        "............",
        ".##########.",
        ".#..#...#.#.",
        ".#.##.#.#.#.",
        ".#....#...#.",
        ".####.#####.",
        ".#........#.",
        ".##########.",
        "............",
    });
    XKGraphics::fillColor(img.get(), {2, 4}, kRed, std::vector<Rgba8>{kBlack}, 0);
    EXPECT_EQ(rowsOf(img.get()), (std::vector<std::string>{
                                     "............",
                                     ".##########.",
                                     ".#RR#RRR#R#.",
                                     ".#R##R#R#R#.",
                                     ".#RRRR#RRR#.",
                                     ".####R#####.",
                                     ".#RRRRRRRR#.",
                                     ".##########.",
                                     "............",
                                 }));
}

// clang-format on
TEST_F(Graphics, FillStartsClampedAndOnBoundaries) {
    // (-5, 1000) on a 100 x 50 picture starts at (0, 49): the bottom row's right walk paints from
    // column 0 (the seed's own column) to the last column but one; the rows above fill as usual,
    // without column 0, the last column and row 0.
    {
        auto img = picture(std::vector<std::string>(50, std::string(100, '.')));
        XKGraphics::fillColor(img.get(), {-5, 1000}, kRed, std::vector<Rgba8>{}, 0);
        EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 0, 49), kRed);
        EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 98, 49), kRed);
        EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 99, 49), kWhite);
        EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 50, 1), kRed);
        EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 0, 48), kWhite);
        EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 50, 0), kWhite);
    }
    // (1000, -5) starts at (99, 0): the last column is not visited, the left walk paints row 0.
    {
        auto img = picture(std::vector<std::string>(50, std::string(100, '.')));
        XKGraphics::fillColor(img.get(), {1000, -5}, kRed, std::vector<Rgba8>{}, 0);
        EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 98, 0), kRed);
        EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 99, 0), kWhite);
        EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 0, 0), kWhite);
    }
    // Started on a boundary pixel: nothing to its right, the left walk still paints.
    {
        auto img = picture({"........", "...#....", "........"});
        XKGraphics::fillColor(img.get(), {3, 1}, kRed, kBlack, 0);
        EXPECT_EQ(rowsOf(img.get())[1], ".RR#....");
    }
}

TEST_F(Graphics, FillFromInsideCoversExactlyTheInsideComponent) {
    // Random black walls on white: started on an inner white pixel, the fill paints exactly the white
    // pixels 4-connected to it through the inner area (all but the one-pixel frame).
    std::mt19937 rng(20261227);
    for (int round = 0; round < 300; ++round) {
        const int w = 3 + static_cast<int>(rng() % 30), h = 3 + static_cast<int>(rng() % 20);
        std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
        for (auto& row : rows)
            for (char& c : row)
                if (rng() % 100 < 35) c = '#';
        const int sx = 1 + static_cast<int>(rng() % static_cast<unsigned>(w - 2));
        const int sy = 1 + static_cast<int>(rng() % static_cast<unsigned>(h - 2));
        rows[static_cast<size_t>(sy)][static_cast<size_t>(sx)] = '.';

        std::vector<std::string> expected = rows;
        std::vector<std::pair<int, int>> todo{{sx, sy}};
        expected[static_cast<size_t>(sy)][static_cast<size_t>(sx)] = 'R';
        while (!todo.empty()) {
            auto [x, y] = todo.back();
            todo.pop_back();
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next) {
                if (n[0] < 1 || n[1] < 1 || n[0] > w - 2 || n[1] > h - 2) continue;
                char& c = expected[static_cast<size_t>(n[1])][static_cast<size_t>(n[0])];
                if (c != '.') continue;
                c = 'R';
                todo.push_back({n[0], n[1]});
            }
        }
        auto img = picture(rows);
        XKGraphics::fillColor(img.get(), Vec2(sx + 0.5f, sy + 0.5f), kRed, kBlack, 0);
        ASSERT_EQ(rowsOf(img.get()), expected) << "round " << round;
    }
}

TEST_F(Graphics, PixelAccessOutsideTheImageAnswersNothing) {
    auto img = picture({"#.", ".R"});
    EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 1, 1), kRed);
    const int outside[][2] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {1 << 30, 1 << 30}, {-100000, 5}};
    for (const auto& p : outside) {
        Rgba8 c = kWhite;
        XKGraphics::getImagePointColor(img.get(), p[0], p[1], &c);
        EXPECT_EQ(c, Rgba8(0, 0, 0, 0)) << p[0] << "," << p[1];
        XKGraphics::setImagePointColor(img.get(), p[0], p[1], kRed);
    }
    EXPECT_EQ(rowsOf(img.get()), (std::vector<std::string>{"#.", ".R"}));
    XKGraphics::setImagePointColor(img.get(), 0, 1, kGrey);
    EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 0, 1), kGrey);

    // Images the operations cannot work on: read as transparent, never written, with a log line.
    eng::LogCapture log;
    eng::RefPtr<eng::Image> rgb(eng::Image::create());
    const uint8_t px[] = {10, 20, 30, 40, 50, 60};
    ASSERT_TRUE(rgb->initWithRawData(px, sizeof px, 2, 1, eng::PixelFormat::RGB888, false));
    EXPECT_EQ(XKGraphics::getImagePointColor(rgb.get(), 0, 0), Rgba8(0, 0, 0, 0));
    XKGraphics::fillColor(rgb.get(), {0, 0}, kRed, std::vector<Rgba8>{}, 0);
    EXPECT_EQ(rgb->getData()[0], 10);
    EXPECT_EQ(XKGraphics::getImagePointColor(nullptr, 0, 0), Rgba8(0, 0, 0, 0));
    XKGraphics::blendAlpha(nullptr);
    eng::RefPtr<eng::Image> empty(eng::Image::create());
    XKGraphics::fillColor(empty.get(), {0, 0}, kRed, kBlack, 0);
    EXPECT_TRUE(log.contains("not RGBA8888", "XKUtils"));
    EXPECT_TRUE(log.contains("no image", "XKUtils"));
}

TEST_F(Graphics, PremultiplyAndBack) {
    auto img = picture({"..."});
    XKGraphics::setImagePointColor(img.get(), 0, 0, Rgba8(200, 100, 50, 128));
    XKGraphics::setImagePointColor(img.get(), 1, 0, Rgba8(9, 8, 7, 0));
    XKGraphics::blendAlpha(img.get());
    EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 0, 0), Rgba8(100, 50, 25, 128));
    EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 1, 0), Rgba8(0, 0, 0, 0));
    EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 2, 0), kWhite);

    XKGraphics::unblendAlpha(img.get());
    // Truncation after the division; alpha 0 stays as it is.
    EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 0, 0), Rgba8(199, 99, 49, 128));
    EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 1, 0), Rgba8(0, 0, 0, 0));
    EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 2, 0), kWhite);
    // A channel above its alpha is no premultiplied value: it saturates instead of wrapping.
    XKGraphics::setImagePointColor(img.get(), 0, 0, Rgba8(200, 100, 3, 100));
    XKGraphics::setImagePointColor(img.get(), 1, 0, Rgba8(7, 0, 0, 0));
    XKGraphics::unblendAlpha(img.get());
    EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 0, 0), Rgba8(255, 255, 7, 100));
    EXPECT_EQ(XKGraphics::getImagePointColor(img.get(), 1, 0), Rgba8(7, 0, 0, 0));
}
