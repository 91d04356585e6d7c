// Puts node-space quads into world space for a quad command: the corners go through the node's
// transform, colours and texture coordinates are copied. `out` holds at least `count` quads.
// Each corner gets m0 * x + m4 * y + m12 (and so on), summed in that order: the same bits on every
// path below.
#pragma once

#include "engine/base/Math.h"
#include "engine/render/RenderCommand.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace eng {

#if defined(__GNUC__)

namespace quadtransform {
typedef float Floats __attribute__((vector_size(16)));
typedef int32_t Bits __attribute__((vector_size(16)));

// A corner's position and colour move as one 16-byte piece: x, y and z computed in three lanes of
// one column sum, the colour's bytes carried over in the fourth lane untouched by arithmetic.
inline void place(const QuadVertex& from, QuadVertex& to, Floats c0, Floats c1, Floats c3) {
    static_assert(offsetof(QuadVertex, color) == 12 && sizeof(Rgba8) == 4, "x, y, z and colour fill 16 bytes");
    Bits in;
    std::memcpy(&in, &from, sizeof in);
    float uv[2];
    std::memcpy(uv, &from.u, sizeof uv);
    const Floats p = c0 * from.x + c1 * from.y + c3;
    const Bits keep = {-1, -1, -1, 0};
    const Bits outBits = ((Bits)p & keep) | (in & ~keep); // a vector cast keeps the bits
    std::memcpy(static_cast<void*>(&to), &outBits, sizeof outBits);
    std::memcpy(&to.u, uv, sizeof uv);
}
} // namespace quadtransform

inline void transformQuads(const Quad* in, size_t count, const Mat4& transform, Quad* out) {
    using quadtransform::Floats;
    Floats c0, c1, c3;
    std::memcpy(&c0, transform.m, sizeof c0);
    std::memcpy(&c1, transform.m + 4, sizeof c1);
    std::memcpy(&c3, transform.m + 12, sizeof c3);
    for (size_t i = 0; i < count; ++i) {
        quadtransform::place(in[i].bl, out[i].bl, c0, c1, c3);
        quadtransform::place(in[i].br, out[i].br, c0, c1, c3);
        quadtransform::place(in[i].tl, out[i].tl, c0, c1, c3);
        quadtransform::place(in[i].tr, out[i].tr, c0, c1, c3);
    }
}

#else

inline void transformQuads(const Quad* in, size_t count, const Mat4& transform, Quad* out) {
    // The entries are read once into locals: the stores below could alias the matrix otherwise.
    const float* m = transform.m;
    const float m0 = m[0], m1 = m[1], m2 = m[2], m4 = m[4], m5 = m[5], m6 = m[6];
    const float m12 = m[12], m13 = m[13], m14 = m[14];
    auto place = [=](const QuadVertex& from, QuadVertex& to) {
        const float x = from.x, y = from.y;
        const Rgba8 color = from.color;
        const float u = from.u, v = from.v;
        to.x = m0 * x + m4 * y + m12;
        to.y = m1 * x + m5 * y + m13;
        to.z = m2 * x + m6 * y + m14;
        to.color = color;
        to.u = u;
        to.v = v;
    };
    for (size_t i = 0; i < count; ++i) {
        place(in[i].bl, out[i].bl);
        place(in[i].br, out[i].br);
        place(in[i].tl, out[i].tl);
        place(in[i].tr, out[i].tr);
    }
}

#endif

} // namespace eng
