// XKGraphics: pixel access, alpha (un)premultiplication and a scan-line flood fill on images held as
// RGBA 8888 pixel buffers (rows top to bottom, no padding; pixel (x, y) at byte (x + y * w) * 4).
//
// Safe answers instead of reading or writing outside the buffer: a null or empty image, one that is
// not RGBA 8888, or a coordinate outside 0 <= x < w, 0 <= y < h reads as (0, 0, 0, 0) (not opaque,
// which is what a touch hit test wants) and is never written. Only bad images are logged; a point
// outside the picture is an ordinary miss.
//
// Colour distance: |dR| + |dG| + |dB| + |dA|, 0 to 1020. A boundary pixel is one whose distance to
// at least one boundary colour is at most the tolerance; with no boundary colours there are none.
#pragma once

#include "engine/base/Math.h"

#include <vector>

namespace eng {
class Image;
}

class XKGraphics {
  public:
    XKGraphics() = delete;

    // R, G and B become trunc(c * (A / 255)); A is unchanged. One pass.
    static void blendAlpha(eng::Image* image);
    // R, G and B become trunc(c / (A / 255)), at most 255; pixels of alpha 0 stay as they are.
    static void unblendAlpha(eng::Image* image);

    static eng::Rgba8 getImagePointColor(eng::Image* image, int x, int y);
    static void getImagePointColor(eng::Image* image, int x, int y, eng::Rgba8* out);
    static void setImagePointColor(eng::Image* image, int x, int y, const eng::Rgba8& color);

    // Flood fill from point (clamped into the image) with fillColor, stopped by boundary pixels.
    // Each row's walk stops at column 1 on the left and column w - 2 on the right, and rows 0 and
    // h - 1 are never searched for seeds, so a fill started inside leaves a one-pixel frame.
    static void fillColor(eng::Image* image, const eng::Vec2& point, const eng::Rgba8& fillColor,
                          const std::vector<eng::Rgba8>& boundaryColors, int tolerance);
    static void fillColor(eng::Image* image, const eng::Vec2& point, const eng::Rgba8& fillColor,
                          const eng::Rgba8& boundaryColor, int tolerance);

    // Pushes one seed per run of fillable pixels (neither the fill colour nor a boundary pixel) of
    // row y within [xLeft, xRight]: the first non-fillable pixel after the run, or the run's last
    // pixel when it reaches xRight. Nothing for y <= 0, y >= h - 1 or xLeft > xRight.
    static void searchNewSeed(eng::Image* image, std::vector<eng::Vec2>& seeds, int xLeft, int xRight, int y,
                              const eng::Rgba8& fillColor, const std::vector<eng::Rgba8>& boundaryColors,
                              int tolerance);
};
