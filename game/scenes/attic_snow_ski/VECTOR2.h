// VECTOR2: the two-float vector of the oriented-box test, with the few operations it needs.
//
// Each operation writes its result into its first argument and also returns that pointer, so calls
// can be nested. Normalising a vector of length 0 gives (0, 0) rather than dividing by zero: the
// edges of a box made from a node of size zero have no direction, and an axis of (0, 0) then
// separates nothing instead of spreading NaN through the projections.
#pragma once

struct VECTOR2 {
    float x = 0;
    float y = 0;
};

// out = a - b
VECTOR2* Vec2Sub(VECTOR2* out, const VECTOR2& a, const VECTOR2& b);
// out = |v|
float* Vec2Length(float* out, const VECTOR2& v);
// out = v / |v|; (0, 0) for a vector of length 0
VECTOR2* Vec2Normalize(VECTOR2* out, const VECTOR2& v);
// out = a . b
float* Vec2Dot(float* out, const VECTOR2& a, const VECTOR2& b);
