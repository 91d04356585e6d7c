// The headless GL context of a test process, and frame read-back.
//
// The context is made once per process, at the design size 1363 x 768 (window pixels are design
// points here), and stays current on the test thread for the life of the process. It is never torn
// down: textures and programs held by static caches may still be released at exit.
//
// Pixel coordinates have their origin at the bottom-left, like the design coordinates.
// The renderer's projection is the 2D projection of the design size; a GLFixture test starts with
// an empty renderer, that projection and a screen cleared to transparent black, and ends with the
// autorelease pool drained.
#pragma once

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/render/GLContext.h"

#include <gtest/gtest.h>

namespace eng {
class Node;
}

#include <cstdint>
#include <ostream>
#include <vector>

class GLFixture : public ::testing::Test {
  public:
    static constexpr int kWidth = 1363;
    static constexpr int kHeight = 768;

    // The process's context, made current; fails the test (and answers null) when GL is missing.
    static eng::GLContext* context();
    // Binds the screen framebuffer, sets the full viewport and clears colour, depth and stencil.
    static void clearScreen(const eng::Rgba8& color = eng::Rgba8(0, 0, 0, 0));
    // One pixel of the currently bound framebuffer (a zero colour when out of range).
    static eng::Rgba8 readPixel(int x, int y);
    // One pixel of `root` drawn alone now onto a cleared screen, at a point in design units.
    static eng::Rgba8 drawnPixel(eng::Node* root, const eng::Vec2& at);
    // The whole screen, kWidth * kHeight * 4 bytes, RGBA8.
    static std::vector<uint8_t> readFrame(eng::RowOrder order = eng::RowOrder::TopRowFirst);

  protected:
    void SetUp() override;
    // Drains the autorelease pool, as the end of a frame would.
    void TearDown() override;
};

// Channel-wise closeness, for blended colours: |a - b| <= tolerance on r, g, b and a.
bool colorNear(const eng::Rgba8& a, const eng::Rgba8& b, int tolerance = 2);
namespace eng {
// Found by argument lookup, so test messages print colours as rgba(r, g, b, a).
::std::ostream& operator<<(::std::ostream& os, const Rgba8& c);
} // namespace eng
