/*
 * Subtracts, measures, normalises and multiplies two-float vectors, writing through out pointers
 * that must not be null.
 */
#include "game/scenes/attic_snow_ski/VECTOR2.h"

#include <cmath>

VECTOR2* Vec2Sub(VECTOR2* out, const VECTOR2& a, const VECTOR2& b) {
    out->x = a.x - b.x;
    out->y = a.y - b.y;
    return out;
}

float* Vec2Length(float* out, const VECTOR2& v) {
    *out = std::sqrt(v.x * v.x + v.y * v.y);
    return out;
}

// The length is taken before out is written, so out may be v itself; (3, 4) has length 5 and
// becomes (0.6, 0.8).
VECTOR2* Vec2Normalize(VECTOR2* out, const VECTOR2& v) {
    float length = 0;
    Vec2Length(&length, v);
    if (length > 0) {
        out->x = v.x / length;
        out->y = v.y / length;
    } else {
        out->x = 0;
        out->y = 0;
    }
    return out;
}

float* Vec2Dot(float* out, const VECTOR2& a, const VECTOR2& b) {
    *out = a.x * b.x + a.y * b.y;
    return out;
}
