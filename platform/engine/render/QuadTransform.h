// Puts node-space quads into world space for a quad command: the corners go through the node's
// transform, colours and texture coordinates are copied. `out` holds at least `count` quads.
#pragma once

#include "engine/base/Math.h"
#include "engine/render/RenderCommand.h"

#include <cstddef>

namespace eng {

inline void transformQuads(const Quad* in, size_t count, const Mat4& transform, Quad* out) {
    // The entries are read once into locals: the stores below could alias the matrix otherwise, and
    // every entry would be read again after each of them. Every field is written once: the output
    // is often fresh memory (the renderer's frame quads).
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

} // namespace eng
