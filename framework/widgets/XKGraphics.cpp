// Pixel access and flood fill (rules in XKGraphics.h).
//
// Contents: 1. checks and colour distance  2. alpha  3. single pixels  4. flood fill
#include "framework/widgets/XKGraphics.h"
#include "framework/core/XKLog.h"

#include "android/AndroidLog.h"
#include "engine/render/Image.h"

#include <cstdlib>
#include <cstring>

namespace {

// ---- 1. checks and colour distance -------------------------------------------------------------------

// The image's RGBA 8888 buffer, or null (logged) when there is none to work on.
uint8_t* rgbaBuffer(eng::Image* image, const char* where) {
    if (!image || image->isEmpty()) {
        xkLog(where, "no image");
        return nullptr;
    }
    // The loops and indexes below rely on this length: past it, each pixel of the picture has its
    // four bytes in the buffer. The size_t product keeps a large picture from overflowing int.
    if (image->getPixelFormat() != eng::PixelFormat::RGBA8888 ||
        image->getDataLen() < size_t(image->getWidth()) * size_t(image->getHeight()) * 4) {
        xkLog(where, "the image is not RGBA8888");
        return nullptr;
    }
    return image->getData();
}

inline int distance(const uint8_t* p, const eng::Rgba8& c) {
    return std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b) + std::abs(p[3] - c.a);
}

// The boundary test, held by value in the fill so that its colours stay in registers: the pixel
// stores go through uint8_t*, which may alias anything the compiler would otherwise reload.
struct Boundary {
    // Points into the caller's vector, which must live unchanged as long as this object.
    const eng::Rgba8* colors;
    size_t count;
    int tolerance;
    int r0, g0, b0, a0; // the first colour, the common single-colour case

    Boundary(const std::vector<eng::Rgba8>& list, int tol)
        : colors(list.data()), count(list.size()), tolerance(tol), r0(count ? list[0].r : 0), g0(count ? list[0].g : 0),
          b0(count ? list[0].b : 0), a0(count ? list[0].a : 0) {}

    bool operator()(const uint8_t* p) const {
        // An empty list stores (0, 0, 0, 0) as its first colour; without this exit, fully
        // transparent black pixels would count as boundary.
        if (count == 0) return false;
        // With tolerance 30 and boundary (0, 0, 0, 255), pixel (10, 10, 10, 255) is at distance 30
        // and stops the fill; (11, 10, 10, 255) is at 31 and does not.
        if (std::abs(p[0] - r0) + std::abs(p[1] - g0) + std::abs(p[2] - b0) + std::abs(p[3] - a0) <= tolerance)
            return true;
        for (size_t i = 1; i < count; ++i)
            if (distance(p, colors[i]) <= tolerance) return true;
        return false;
    }
};

// memcpy reads four bytes at any alignment. The value depends on the machine's byte order, so
// compare it only with another word().
inline uint32_t word(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline uint32_t word(const eng::Rgba8& c) {
    const uint8_t b[4] = {c.r, c.g, c.b, c.a};
    return word(b);
}

inline void paint(uint8_t* p, const eng::Rgba8& c) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// Row scan on a checked buffer; see XKGraphics::searchNewSeed.
void scanRow(uint8_t* data, int w, int h, std::vector<eng::Vec2>& seeds, int xLeft, int xRight, int y,
             const eng::Rgba8& fill, const Boundary isBoundary) {
    // This also turns away the y - 1 = -1 and y + 1 = h that fillColor passes for a seed in an
    // outer row, before an address is formed.
    if (y <= 0 || y >= h - 1) return;
    if (xLeft < 0) xLeft = 0;
    if (xRight > w - 1) xRight = w - 1;
    if (xLeft > xRight) return;
    const uint8_t* row = data + size_t(y) * size_t(w) * 4;
    const uint32_t fillWord = word(fill); // distance 0 is equality
    int pending = -1;
    for (int x = xLeft; x <= xRight; ++x) {
        const uint8_t* p = row + size_t(x) * 4;
        const bool fillable = word(p) != fillWord && !isBoundary(p);
        if (fillable) {
            pending = x;
        } else if (pending >= 0) {
            // The seed lies just past the run, because fillColor's left walk begins at x - 1. With
            // columns 2 to 4 fillable and 5 a boundary, the seed is 5: the left walk then paints
            // 4, 3 and 2, and the right walk ends at once on 5.
            seeds.emplace_back(static_cast<float>(x), static_cast<float>(y));
            pending = -1;
        }
    }
    // A run reaching xRight has no pixel after it in the range, so its last pixel is the seed; the
    // right walk, which starts on the seed, paints that one.
    if (pending >= 0) seeds.emplace_back(static_cast<float>(pending), static_cast<float>(y));
}

} // namespace

// ---- 2. alpha ------------------------------------------------------------------------------------------

void XKGraphics::blendAlpha(eng::Image* image) {
    uint8_t* p = rgbaBuffer(image, "blendAlpha");
    if (!p) return;
    const size_t n = size_t(image->getWidth()) * size_t(image->getHeight());
    for (size_t i = 0; i < n; ++i, p += 4) {
        // An alpha of 128 gives 0.502, so a channel of 200 becomes 100. Call it once per image: a
        // second pass would darken translucent pixels again.
        const float a = p[3] / 255.0f;
        p[0] = static_cast<uint8_t>(p[0] * a);
        p[1] = static_cast<uint8_t>(p[1] * a);
        p[2] = static_cast<uint8_t>(p[2] * a);
    }
}

void XKGraphics::unblendAlpha(eng::Image* image) {
    uint8_t* p = rgbaBuffer(image, "unblendAlpha");
    if (!p) return;
    const size_t n = size_t(image->getWidth()) * size_t(image->getHeight());
    // Alpha 0 has no colour to recover (and would divide by zero); a channel above its alpha is not
    // a premultiplied value and saturates instead of wrapping around.
    auto channel = [](uint8_t c, float a) {
        // With alpha 128, 100 returns as 199, not the 200 that blendAlpha started from, as both
        // directions truncate; a channel of 200 would give 398 and is held at 255.
        const float v = c / a;
        return static_cast<uint8_t>(v >= 255.0f ? 255 : static_cast<int>(v));
    };
    for (size_t i = 0; i < n; ++i, p += 4) {
        if (p[3] == 0) continue;
        const float a = p[3] / 255.0f;
        p[0] = channel(p[0], a);
        p[1] = channel(p[1], a);
        p[2] = channel(p[2], a);
    }
}

// ---- 3. single pixels ----------------------------------------------------------------------------------

eng::Rgba8 XKGraphics::getImagePointColor(eng::Image* image, int x, int y) {
    eng::Rgba8 c;
    getImagePointColor(image, x, y, &c);
    return c;
}

void XKGraphics::getImagePointColor(eng::Image* image, int x, int y, eng::Rgba8* out) {
    if (!out) return;
    *out = eng::Rgba8(0, 0, 0, 0);
    const uint8_t* data = rgbaBuffer(image, "getImagePointColor");
    if (!data) return;
    const int w = image->getWidth(), h = image->getHeight();
    // x needs its own test: in a picture 10 wide, (12, 0) would give the address of (2, 1), inside
    // the buffer but the wrong pixel.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const uint8_t* p = data + (size_t(x) + size_t(y) * size_t(w)) * 4;
    *out = eng::Rgba8(p[0], p[1], p[2], p[3]);
}

void XKGraphics::setImagePointColor(eng::Image* image, int x, int y, const eng::Rgba8& color) {
    uint8_t* data = rgbaBuffer(image, "setImagePointColor");
    if (!data) return;
    const int w = image->getWidth(), h = image->getHeight();
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    paint(data + (size_t(x) + size_t(y) * size_t(w)) * 4, color);
}

// ---- 4. flood fill ---------------------------------------------------------------------------------------

void XKGraphics::fillColor(eng::Image* image, const eng::Vec2& point, const eng::Rgba8& fillColor,
                           const eng::Rgba8& boundaryColor, int tolerance) {
    XKGraphics::fillColor(image, point, fillColor, std::vector<eng::Rgba8>{boundaryColor}, tolerance);
}

void XKGraphics::fillColor(eng::Image* image, const eng::Vec2& point, const eng::Rgba8& fill,
                           const std::vector<eng::Rgba8>& boundary, int tolerance) {
    uint8_t* data = rgbaBuffer(image, "fillColor");
    if (!data) return;
    const int w = image->getWidth(), h = image->getHeight();
    const size_t stride = size_t(w) * 4;

    eng::Vec2 start = point;
    if (!(start.x >= 0)) start.x = 0; // NaN too
    if (start.x > w - 1) start.x = static_cast<float>(w - 1);
    if (!(start.y >= 0)) start.y = 0;
    if (start.y > h - 1) start.y = static_cast<float>(h - 1);

    const Boundary isBoundary(boundary, tolerance);
    // Explicit stack: the depth is bounded by memory, not by the call stack.
    std::vector<eng::Vec2> seeds;
    seeds.reserve(256);
    seeds.push_back(start);
    while (!seeds.empty()) {
        const eng::Vec2 seed = seeds.back();
        seeds.pop_back();
        const int x = static_cast<int>(seed.x);
        const int y = static_cast<int>(seed.y);
        uint8_t* row = data + size_t(y) * stride;

        int painted = 0; // left walk: column 0 is not visited
        // The seed's own pixel is left to the right walk, as it may be a boundary pixel that
        // scanRow placed just past a run. Neither walk stops at pixels that already have the fill
        // colour, so the rows beside the span are searched over its full width.
        for (int c = x - 1; c >= 1; --c) {
            uint8_t* p = row + size_t(c) * 4;
            if (isBoundary(p)) break;
            paint(p, fill);
            ++painted;
        }
        const int left = painted;
        painted = 0; // right walk, from the seed itself: the last column is not visited
        for (int c = x; c <= w - 2; ++c) {
            uint8_t* p = row + size_t(c) * 4;
            if (isBoundary(p)) break;
            paint(p, fill);
            ++painted;
        }
        // Turns the two counts into the painted columns. Seed 5 with 3 painted on the left and 0
        // on the right gives 2 to 4; with nothing painted xRight falls below xLeft and scanRow
        // returns.
        int xLeft = static_cast<int>(seed.x - left);
        int xRight = static_cast<int>(seed.x + painted - 1);
        if (xLeft < 0) xLeft = 0;
        if (xRight > w - 1) xRight = w - 1;
        // Pixels of the fill colour are not fillable here, so finished rows yield no more seeds
        // and the stack runs empty.
        scanRow(data, w, h, seeds, xLeft, xRight, static_cast<int>(seed.y - 1), fill, isBoundary);
        scanRow(data, w, h, seeds, xLeft, xRight, static_cast<int>(seed.y + 1), fill, isBoundary);
    }
}

void XKGraphics::searchNewSeed(eng::Image* image, std::vector<eng::Vec2>& seeds, int xLeft, int xRight, int y,
                               const eng::Rgba8& fillColor, const std::vector<eng::Rgba8>& boundaryColors,
                               int tolerance) {
    uint8_t* data = rgbaBuffer(image, "searchNewSeed");
    if (!data) return;
    // Appends to seeds without emptying it. fillColor calls scanRow directly instead, so its
    // buffer is checked once and not for each row.
    scanRow(data, image->getWidth(), image->getHeight(), seeds, xLeft, xRight, y, fillColor,
            Boundary(boundaryColors, tolerance));
}
