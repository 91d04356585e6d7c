/*
 * Holds the constants of the value types and their longer geometry and matrix operations. Each
 * operation returns a new value and leaves its operands alone. Flat transforms use the six floats
 * of AffineTransform, the rest the column-major Mat4, and fromAffine and toAffine convert between
 * them. The two compose in opposite order: p.concat(q) applies p first, while p * q on matrices
 * applies q first.
 */
#include "Math.h"

namespace eng {

const Vec2 Vec2::ZERO{0, 0};
const Vec2 Vec2::ONE{1, 1};
const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
const Size Size::ZERO{0, 0};
const Rect Rect::ZERO{0, 0, 0, 0};
const AffineTransform AffineTransform::IDENTITY{};
const Mat4 Mat4::IDENTITY{};

const Rgb8 Rgb8::WHITE{255, 255, 255}, Rgb8::BLACK{0, 0, 0}, Rgb8::GRAY{166, 166, 166}, Rgb8::RED{255, 0, 0},
    Rgb8::GREEN{0, 255, 0}, Rgb8::BLUE{0, 0, 255}, Rgb8::YELLOW{255, 255, 0}, Rgb8::ORANGE{255, 127, 0},
    Rgb8::MAGENTA{255, 0, 255};
const Rgba8 Rgba8::WHITE{255, 255, 255, 255}, Rgba8::BLACK{0, 0, 0, 255}, Rgba8::GRAY{166, 166, 166, 255},
    Rgba8::RED{255, 0, 0, 255}, Rgba8::GREEN{0, 255, 0, 255}, Rgba8::BLUE{0, 0, 255, 255},
    Rgba8::YELLOW{255, 255, 0, 255}, Rgba8::MAGENTA{255, 0, 255, 255};
const RgbaF RgbaF::WHITE{1, 1, 1, 1}, RgbaF::BLACK{0, 0, 0, 1};

const BlendFunc BlendFunc::DISABLE{blend::kOne, blend::kZero};
// Premultiplied colours already carry their alpha, so the source factor is one; the
// non-premultiplied form multiplies by alpha while blending.
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{blend::kOne, blend::kOneMinusSrcAlpha};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{blend::kSrcAlpha, blend::kOneMinusSrcAlpha};
const BlendFunc BlendFunc::ADDITIVE{blend::kSrcAlpha, blend::kOne};

// Moves the pivot to the origin, rotates and moves back. A quarter turn about the origin takes (1,
// 0) to (0, 1).
Vec2 Vec2::rotateByAngle(const Vec2& pivot, float radians) const {
    float c = std::cos(radians), s = std::sin(radians);
    Vec2 d = *this - pivot;
    return {pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c};
}

// Rectangles that only touch pass the test and give a zero-width or zero-height result at the
// contact: x ranges 0..2 and 2..5 give x 2, width 0. Only a real gap gives Rect::ZERO.
Rect Rect::intersection(const Rect& r) const {
    float x0 = std::max(getMinX(), r.getMinX()), y0 = std::max(getMinY(), r.getMinY());
    float x1 = std::min(getMaxX(), r.getMaxX()), y1 = std::min(getMaxY(), r.getMaxY());
    if (x1 < x0 || y1 < y0) return Rect::ZERO;
    return {x0, y0, x1 - x0, y1 - y0};
}

// An empty rectangle still counts by its origin: joining with Rect::ZERO stretches the result to
// include (0, 0).
Rect Rect::unionWithRect(const Rect& r) const {
    float x0 = std::min(getMinX(), r.getMinX()), y0 = std::min(getMinY(), r.getMinY());
    float x1 = std::max(getMaxX(), r.getMaxX()), y1 = std::max(getMaxY(), r.getMaxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

// All four corners are needed because a rotation can make any of them the extreme one. A 2 by 1
// rectangle at the origin, turned a quarter counter-clockwise, becomes x -1..0, y 0..2.
Rect AffineTransform::applyRect(const Rect& r) const {
    Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                 apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, p[i].x);
        maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y);
        maxY = std::max(maxY, p[i].y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

// Inverts the 2x2 part through its determinant, then maps the negated offset through it. With
// scale 2 and tx 6, det is 4, the new scale 0.5 and the new tx -3. A singular transform yields the
// identity, which callers cannot tell from a real result.
AffineTransform AffineTransform::invert() const {
    float det = a * d - b * c;
    if (det == 0) return IDENTITY;
    float id = 1.0f / det;
    return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
}

// The offset passes through the existing transform, so it acts before it: at scale 2, translate(3,
// 0) adds 6 to tx. scale and rotate below likewise act first and so leave tx and ty unchanged.
AffineTransform AffineTransform::translate(float x, float y) const {
    return {a, b, c, d, tx + a * x + c * y, ty + b * x + d * y};
}

AffineTransform AffineTransform::scale(float sx, float sy) const { return {a * sx, b * sx, c * sy, d * sy, tx, ty}; }

AffineTransform AffineTransform::rotate(float radians) const {
    float s = std::sin(radians), co = std::cos(radians);
    return {a * co + c * s, b * co + d * s, c * co - a * s, d * co - b * s, tx, ty};
}

Mat4 Mat4::translation(float x, float y, float z) {
    Mat4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}
Mat4 Mat4::scaling(float x, float y, float z) {
    Mat4 r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}
Mat4 Mat4::rotationZ(float rad) {
    Mat4 r;
    float c = std::cos(rad), s = std::sin(rad);
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}
Mat4 Mat4::rotationX(float rad) {
    Mat4 r;
    float c = std::cos(rad), s = std::sin(rad);
    r.m[5] = c;
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    return r;
}
// The sine signs are mirrored compared with the other two axes, since a positive turn about y
// carries +z towards +x.
Mat4 Mat4::rotationY(float rad) {
    Mat4 r;
    float c = std::cos(rad), s = std::sin(rad);
    r.m[0] = c;
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    return r;
}
// Maps the box to -1..1 on each axis; z is negated, so z = -n lands on -1 and z = -f on 1. For l =
// 0 and rr = 960, x = 480 gives 1 - 1 = 0. Opposite bounds must differ, or the divisions are by
// zero.
Mat4 Mat4::orthographic(float l, float rr, float b, float t, float n, float f) {
    Mat4 r;
    r.m[0] = 2 / (rr - l);
    r.m[5] = 2 / (t - b);
    r.m[10] = -2 / (f - n);
    r.m[12] = -(rr + l) / (rr - l);
    r.m[13] = -(t + b) / (t - b);
    r.m[14] = -(f + n) / (f - n);
    return r;
}
Mat4 Mat4::perspective(float fovY, float aspect, float n, float f) {
    Mat4 r;
    float ft = 1.0f / std::tan(degToRad(fovY) * 0.5f);
    // Clears the identity's diagonal, above all m[15], so that w becomes exactly -z through m[11].
    // With n = 1 and f = 3, m[10] is -2 and m[14] is -3: z = -1 gives -1 / 1 = -1, and z = -3
    // gives 3 / 3 = 1.
    std::fill(r.m, r.m + 16, 0.f);
    r.m[0] = ft / aspect;
    r.m[5] = ft;
    r.m[10] = (f + n) / (n - f);
    r.m[11] = -1;
    r.m[14] = 2 * f * n / (n - f);
    return r;
}
// The camera looks along its own -z, so zA points from target to eye. The axes fill the rows,
// which inverts the rotation, and the dot products move the eye to the origin. If up is parallel
// to the view direction, or eye equals target, xA and yA become zero and the matrix flattens
// everything.
Mat4 Mat4::lookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    Vec3 zA = (eye - target).normalized();
    Vec3 xA = up.cross(zA).normalized();
    Vec3 yA = zA.cross(xA);
    Mat4 r;
    r.m[0] = xA.x;
    r.m[4] = xA.y;
    r.m[8] = xA.z;
    r.m[1] = yA.x;
    r.m[5] = yA.y;
    r.m[9] = yA.z;
    r.m[2] = zA.x;
    r.m[6] = zA.y;
    r.m[10] = zA.z;
    r.m[12] = -xA.dot(eye);
    r.m[13] = -yA.dot(eye);
    r.m[14] = -zA.dot(eye);
    return r;
}
Mat4 Mat4::fromAffine(const AffineTransform& t) {
    Mat4 r;
    r.m[0] = t.a;
    r.m[1] = t.b;
    r.m[4] = t.c;
    r.m[5] = t.d;
    r.m[12] = t.tx;
    r.m[13] = t.ty;
    return r;
}
// Drops whatever the matrix does to z; a matrix made by fromAffine comes back unchanged.
AffineTransform Mat4::toAffine() const { return {m[0], m[1], m[4], m[5], m[12], m[13]}; }

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    if (is2DAffine() && o.is2DAffine()) {
        multiply2DAffine(*this, o, &r);
        return r;
    }
    // Column c, row rr sits at c * 4 + rr, so this sums row rr of the left matrix against column c
    // of the right.
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += m[k * 4 + rr] * o.m[c * 4 + k];
            r.m[c * 4 + rr] = s;
        }
    return r;
}
Vec4 Mat4::transform(const Vec4& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}
Vec3 Mat4::transformPoint(const Vec3& p) const {
    Vec4 r = transform({p.x, p.y, p.z, 1});
    // A w of 0 has no finite point, so the coordinates are returned undivided.
    if (r.w != 0 && r.w != 1) return {r.x / r.w, r.y / r.w, r.z / r.w};
    return {r.x, r.y, r.z};
}
Vec3 Mat4::transformVector(const Vec3& v) const {
    Vec4 r = transform({v.x, v.y, v.z, 0});
    return {r.x, r.y, r.z};
}
Mat4 Mat4::transposed() const {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i * 4 + j] = m[j * 4 + i];
    return r;
}
// The comparison is exact, so a product that should cancel out can fail it through rounding.
bool Mat4::isIdentity() const { return *this == IDENTITY; }

Mat4 Mat4::inverse() const {
    // inv collects the signed 3x3 cofactors, already transposed, so dividing by the determinant
    // completes the inverse.
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    // Expands along the first column, reusing four cofactors from above. Only an exact zero counts
    // as singular; a tiny determinant still divides and gives very large entries.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (det == 0) return Mat4();
    Mat4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = inv[i] / det;
    return r;
}

} // namespace eng
