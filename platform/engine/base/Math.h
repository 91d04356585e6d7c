// Math and value types of the engine.
//
// Coordinates: origin bottom-left, y up, units are design points unless a name says pixels.
// Angles handed to nodes are degrees and turn clockwise for positive values; the math here
// works in radians and counter-clockwise (the usual convention) unless a function says otherwise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace eng {

constexpr float kPi = 3.14159265358979323846f;
inline float degToRad(float d) { return d * kPi / 180.0f; }
inline float radToDeg(float r) { return r * 180.0f / kPi; }
inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// ---- 2D / 3D / 4D vectors -----------------------------------------------------------------
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    Vec2 normalized() const {
        float l = length();
        return l > 0 ? Vec2(x / l, y / l) : Vec2();
    }
    // Angle of the vector in radians, counter-clockwise from +x.
    float angle() const { return std::atan2(y, x); }
    // Rotates counter-clockwise by `radians` around `pivot`.
    Vec2 rotateByAngle(const Vec2& pivot, float radians) const;
    bool fuzzyEquals(const Vec2& o, float eps) const { return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps; }
    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 ANCHOR_MIDDLE;
};
inline Vec2 operator*(float s, const Vec2& v) { return v * s; }

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3& o) const { return !(*this == o); }
    float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec3 normalized() const {
        float l = length();
        return l > 0 ? *this / l : Vec3();
    }
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    bool operator==(const Vec4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

// ---- size and rectangle ----------------------------------------------------------------------
struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    Size operator*(float s) const { return {width * s, height * s}; }
    Size operator/(float s) const { return {width / s, height / s}; }
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    static const Size ZERO;
};

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    float getMaxY() const { return origin.y + size.height; }
    // Containment includes the edges.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // True when the rectangles overlap or touch.
    bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // The overlapping part; a zero rectangle when they do not overlap.
    Rect intersection(const Rect& r) const;
    Rect unionWithRect(const Rect& r) const;
    bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
    bool operator==(const Rect& r) const { return equals(r); }
    bool operator!=(const Rect& r) const { return !equals(r); }
    static const Rect ZERO;
};

// ---- affine transform ------------------------------------------------------------------------
// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static AffineTransform make(float a, float b, float c, float d, float tx, float ty) { return {a, b, c, d, tx, ty}; }
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Size applySize(const Size& s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The axis-aligned box around the four mapped corners.
    Rect applyRect(const Rect& r) const;
    // this then t: (t * this)(p) = t(this(p))
    AffineTransform concat(const AffineTransform& t) const;
    AffineTransform invert() const;
    AffineTransform translate(float x, float y) const;
    AffineTransform scale(float sx, float sy) const;
    AffineTransform rotate(float radians) const;
    static const AffineTransform IDENTITY;
};

// ---- 4x4 matrix (column-major, as GL expects) ----------------------------------------------
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Mat4() = default;
    explicit Mat4(const float* src) { std::copy(src, src + 16, m); }
    static Mat4 identity() { return Mat4(); }
    static Mat4 translation(float x, float y, float z);
    static Mat4 scaling(float x, float y, float z);
    static Mat4 rotationZ(float radians);
    static Mat4 rotationX(float radians);
    static Mat4 rotationY(float radians);
    static Mat4 orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
    static Mat4 perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Mat4 lookAt(const Vec3& eye, const Vec3& target, const Vec3& up);
    static Mat4 fromAffine(const AffineTransform& t);
    AffineTransform toAffine() const;

    // Products of two 2D-affine matrices (see is2DAffine), the usual case of node transforms,
    // take the short way (multiply2DAffine); the values are the same either way.
    Mat4 operator*(const Mat4& o) const;
    // True when x and y are mapped affinely and z only scaled and moved: m[2], m[3], m[6], m[7],
    // m[8], m[9], m[11] are 0 and m[15] is 1. Every 2D node transform is such a matrix.
    bool is2DAffine() const {
        return m[2] == 0 && m[3] == 0 && m[6] == 0 && m[7] == 0 && m[8] == 0 && m[9] == 0 && m[11] == 0 && m[15] == 1;
    }
    // out = a * b for 2D-affine a and b (finite entries), bit for bit what the full product gives:
    // the terms it leaves out are exact zeros and ones, and the sums run in the same order.
    static void multiply2DAffine(const Mat4& a, const Mat4& b, Mat4* out) {
        const float* x = a.m;
        const float* y = b.m;
        float* r = out->m;
        const float r0 = 0.0f + x[0] * y[0] + x[4] * y[1], r1 = 0.0f + x[1] * y[0] + x[5] * y[1];
        const float r4 = 0.0f + x[0] * y[4] + x[4] * y[5], r5 = 0.0f + x[1] * y[4] + x[5] * y[5];
        const float r10 = 0.0f + x[10] * y[10];
        const float r12 = 0.0f + x[0] * y[12] + x[4] * y[13] + x[12];
        const float r13 = 0.0f + x[1] * y[12] + x[5] * y[13] + x[13];
        const float r14 = 0.0f + x[10] * y[14] + x[14];
#if defined(__GNUC__)
        // Whole columns stored at once: the result is read back at once right after (copied onto
        // the matrix stack and into render commands), which stalls on sixteen separate stores.
        typedef float Column __attribute__((vector_size(16)));
        const Column c0 = {r0, r1, 0, 0}, c1 = {r4, r5, 0, 0}, c2 = {0, 0, r10, 0}, c3 = {r12, r13, r14, 1};
        std::memcpy(r, &c0, sizeof c0);
        std::memcpy(r + 4, &c1, sizeof c1);
        std::memcpy(r + 8, &c2, sizeof c2);
        std::memcpy(r + 12, &c3, sizeof c3);
#else
        r[0] = r0;
        r[1] = r1;
        r[2] = 0;
        r[3] = 0;
        r[4] = r4;
        r[5] = r5;
        r[6] = 0;
        r[7] = 0;
        r[8] = 0;
        r[9] = 0;
        r[10] = r10;
        r[11] = 0;
        r[12] = r12;
        r[13] = r13;
        r[14] = r14;
        r[15] = 1;
#endif
    }
    Vec3 transformPoint(const Vec3& p) const;  // w = 1, divided by w
    Vec3 transformVector(const Vec3& v) const; // w = 0
    Vec4 transform(const Vec4& v) const;
    Mat4 inverse() const; // identity when singular
    Mat4 transposed() const;
    bool isIdentity() const;
    bool operator==(const Mat4& o) const { return std::equal(m, m + 16, o.m); }
    static const Mat4 IDENTITY;
};

// ---- colours ---------------------------------------------------------------------------------
struct Rgb8 {
    uint8_t r = 0, g = 0, b = 0;
    constexpr Rgb8() = default;
    constexpr Rgb8(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Rgb8& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb8& o) const { return !(*this == o); }
    static const Rgb8 WHITE, BLACK, GRAY, RED, GREEN, BLUE, YELLOW, ORANGE, MAGENTA;
};

struct RgbaF;
struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr Rgba8() = default;
    constexpr Rgba8(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Rgba8(const Rgb8& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    explicit Rgba8(const RgbaF& c);
    Rgb8 rgb() const { return {r, g, b}; }
    bool operator==(const Rgba8& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Rgba8& o) const { return !(*this == o); }
    static const Rgba8 WHITE, BLACK, GRAY, RED, GREEN, BLUE, YELLOW, MAGENTA;
};

struct RgbaF {
    float r = 0, g = 0, b = 0, a = 0;
    constexpr RgbaF() = default;
    constexpr RgbaF(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    explicit RgbaF(const Rgba8& c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    explicit RgbaF(const Rgb8& c, float a_ = 1.f) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(a_) {}
    bool operator==(const RgbaF& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    static const RgbaF WHITE, BLACK;
};

inline Rgba8::Rgba8(const RgbaF& c)
    : r(static_cast<uint8_t>(clampf(c.r, 0, 1) * 255.f + 0.5f)),
      g(static_cast<uint8_t>(clampf(c.g, 0, 1) * 255.f + 0.5f)),
      b(static_cast<uint8_t>(clampf(c.b, 0, 1) * 255.f + 0.5f)),
      a(static_cast<uint8_t>(clampf(c.a, 0, 1) * 255.f + 0.5f)) {}

// GL blend factors, by their GL enum values (what a BlendFunc holds).
namespace blend {
constexpr unsigned kZero = 0;
constexpr unsigned kOne = 1;
constexpr unsigned kSrcColor = 0x0300;
constexpr unsigned kOneMinusSrcColor = 0x0301;
constexpr unsigned kSrcAlpha = 0x0302;
constexpr unsigned kOneMinusSrcAlpha = 0x0303;
constexpr unsigned kDstAlpha = 0x0304;
constexpr unsigned kOneMinusDstAlpha = 0x0305;
constexpr unsigned kDstColor = 0x0306;
constexpr unsigned kOneMinusDstColor = 0x0307;
constexpr unsigned kSrcAlphaSaturate = 0x0308;
} // namespace blend

struct BlendFunc {
    unsigned src = blend::kOne;
    unsigned dst = blend::kOneMinusSrcAlpha;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    static const BlendFunc DISABLE;                 // ONE, ZERO
    static const BlendFunc ALPHA_PREMULTIPLIED;     // ONE, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ALPHA_NON_PREMULTIPLIED; // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ADDITIVE;                // SRC_ALPHA, ONE
};

// Cubic Bezier: start is the current position, then two controls and the end.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};
// Point at t in [0,1] of the cubic curve a-b-c-d (one coordinate).
inline float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

} // namespace eng
