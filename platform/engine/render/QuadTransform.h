// Puts node-space quads into world space for a quad command: the corners go through the node's
// transform, colours and texture coordinates are copied. `out` holds at least `count` quads.
#pragma once

#include "engine/base/Math.h"
#include "engine/render/RenderCommand.h"

#include <cstddef>

namespace eng {

inline void transformQuads(const Quad* in, size_t count, const Mat4& transform, Quad* out) {
    const float* m = transform.m;
    auto place = [m](const QuadVertex& from, QuadVertex& to) {
        to = from;
        to.x = m[0] * from.x + m[4] * from.y + m[12];
        to.y = m[1] * from.x + m[5] * from.y + m[13];
        to.z = m[2] * from.x + m[6] * from.y + m[14];
    };
    for (size_t i = 0; i < count; ++i) {
        place(in[i].bl, out[i].bl);
        place(in[i].br, out[i].br);
        place(in[i].tl, out[i].tl);
        place(in[i].tr, out[i].tr);
    }
}

} // namespace eng
