/*
 * Computes eased progress from linear progress, without any state between calls. Most families are
 * built from one "in" shape, which is then mirrored into "out" and joined at the middle into
 * "in-out"; the sine, power, back and bounce curves write some of these forms out by hand. Callers
 * that hold a curve as data go through apply(), which picks the function and replaces unusable
 * rates and periods, with defaultParams() supplying starting values and reversed() the opposite
 * kind. Input is not clamped in general, because nested eases can pass values outside [0,1].
 */
#include "engine/actions/EaseCurves.h"

#include <cmath>

namespace eng {
namespace ease {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kBack = 1.70158f; // gives about 10% overshoot
constexpr float kBackInOut = kBack * 1.525f;

// Mirrors an "in" curve into "out" and "in-out" forms.
template <class F> float outOf(F in, float t) { return 1.0f - in(1.0f - t); }
// Both halves run the "in" shape at double speed and half height, the second one turned around.
// With t * t, 0.25 gives 0.5 * 0.25 = 0.125 and 0.75 gives 1 - 0.125 = 0.875; the halves meet at
// 0.5.
template <class F> float inOutOf(F in, float t) {
    return t < 0.5f ? 0.5f * in(2.0f * t) : 1.0f - 0.5f * in(2.0f - 2.0f * t);
}
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
} // namespace

float linear(float t) { return t; }

// Keeps the sign: an overshooting curve around this one may hand in t < 0 or t > 1, and a
// fractional power of a negative number would be NaN.
static float signedPow(float v, float e) { return v < 0 ? -std::pow(-v, e) : std::pow(v, e); }
float powerIn(float t, float rate) { return signedPow(t, rate); }
// The inverse function of powerIn, not its mirror image: at rate 2, 0.5 gives about 0.707, where
// the mirror would give 0.75. The rate is a divisor here and must not be 0; apply() sees to that
// for its callers.
float powerOut(float t, float rate) { return signedPow(t, 1.0f / rate); }
float powerInOut(float t, float rate) {
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * signedPow(t, rate);
    // For t past the end, 2 - t turns negative and signedPow keeps the sign, so the result goes on
    // rising above 1.
    return 1.0f - 0.5f * signedPow(2.0f - t, rate);
}

// The upper end is pinned because kHalfPi is a rounded value and its cosine is not exactly 0. The
// lower end needs no pin, as cos(0) and sin(0) are exact.
float sineIn(float t) { return t >= 1.0f ? 1.0f : 1.0f - std::cos(t * kHalfPi); }
float sineOut(float t) { return t >= 1.0f ? 1.0f : std::sin(t * kHalfPi); }
float sineInOut(float t) { return t >= 1.0f ? 1.0f : -0.5f * (std::cos(kPi * t) - 1.0f); }

// Plain one-argument functions, so that outOf and inOutOf can take them as the shape to mirror.
// They give exactly 0 and 1 at the ends, and the mirrored forms inherit that.
static float quadIn(float t) { return t * t; }
static float cubeIn(float t) { return t * t * t; }
static float quartIn(float t) { return t * t * t * t; }
static float quintIn(float t) { return t * t * t * t * t; }
float quadraticIn(float t) { return quadIn(t); }
float quadraticOut(float t) { return outOf(quadIn, t); }
float quadraticInOut(float t) { return inOutOf(quadIn, t); }
float cubicIn(float t) { return cubeIn(t); }
float cubicOut(float t) { return outOf(cubeIn, t); }
float cubicInOut(float t) { return inOutOf(cubeIn, t); }
float quarticIn(float t) { return quartIn(t); }
float quarticOut(float t) { return outOf(quartIn, t); }
float quarticInOut(float t) { return inOutOf(quartIn, t); }
float quinticIn(float t) { return quintIn(t); }
float quinticOut(float t) { return outOf(quintIn, t); }
float quinticInOut(float t) { return inOutOf(quintIn, t); }

// 2^(10(t-1)) is 1/1024 at t = 0, not 0: the ends are pinned so the curve starts and ends exactly.
static float expoIn(float t) { return t <= 0.0f ? 0.0f : (t >= 1.0f ? 1.0f : std::pow(2.0f, 10.0f * (t - 1.0f))); }
float exponentialIn(float t) { return expoIn(t); }
// Relies on the pins in expoIn: at t = 0 this is 1 - expoIn(1) = 0.
float exponentialOut(float t) { return outOf(expoIn, t); }
float exponentialInOut(float t) { return inOutOf(expoIn, t); }

// An overshooting t makes 1 - t * t negative, and the square root would be NaN without the fmax;
// such a t gives 1. Inside the range, 0.6 gives 1 - 0.8 = 0.2.
static float circIn(float t) { return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - t * t)); }
float circularIn(float t) { return circIn(t); }
float circularOut(float t) { return outOf(circIn, t); }
float circularInOut(float t) { return inOutOf(circIn, t); }

float elasticIn(float t, float period) {
    // Both ends are pinned: at t = 0 with period 0.3 the formula would leave about -0.0005 instead
    // of 0.
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    if (period <= 0.0f) period = kDefaultElasticPeriod;
    // A quarter period of phase shift puts a crest of the wave at the end: with t - 1 = 0 the sine
    // is sin(-pi/2) = -1, and the leading minus makes it 1. The power of two lets the swing grow
    // from almost nothing to full size.
    float s = period / 4.0f;
    t -= 1.0f;
    return -std::pow(2.0f, 10.0f * t) * std::sin((t - s) * 2.0f * kPi / period);
}
float elasticOut(float t, float period) {
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    // The period goes through unchecked, as elasticIn replaces a value <= 0 itself.
    return 1.0f - elasticIn(1.0f - t, period);
}
float elasticInOut(float t, float period) {
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    return t < 0.5f ? 0.5f * elasticIn(2.0f * t, period) : 1.0f - 0.5f * elasticIn(2.0f - 2.0f * t, period);
}

float backIn(float t) {
    if (t >= 1.0f) return 1.0f;
    // Negative while t < kBack / (kBack + 1), about 0.63, with the lowest point of about -0.1 near
    // t = 0.42.
    return t * t * ((kBack + 1.0f) * t - kBack);
}
float backOut(float t) {
    if (t >= 1.0f) return 1.0f;
    // Shifting t to [-1,0] turns the "in" polynomial around, so this equals 1 - backIn(1 - t) and
    // peaks at about 1.1 near t = 0.58.
    t -= 1.0f;
    return t * t * ((kBack + 1.0f) * t + kBack) + 1.0f;
}
float backInOut(float t) {
    if (t >= 1.0f) return 1.0f;
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * (t * t * ((kBackInOut + 1.0f) * t - kBackInOut));
    // The doubled t runs over [1,2] here and is shifted to [-1,0]. At the joint t is -1, which
    // gives 0.5 * (-1 + 2) = 0.5, where the first half ends.
    t -= 2.0f;
    return 0.5f * (t * t * ((kBackInOut + 1.0f) * t + kBackInOut) + 2.0f);
}

// Four parabolas of the same steepness. 7.5625 is 2.75 squared, so the first one reaches 1 just at
// t = 1 / 2.75. The others are centred on their own lowest point, at heights 0.75, 0.9375 and
// 0.984375, and climb back to 1 at their edges. The offsets, heights and limits depend on each
// other: changing one alone opens a jump in the curve.
float bounceOut(float t) {
    if (t >= 1.0f) return 1.0f;
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
float bounceIn(float t) { return t <= 0.0f ? 0.0f : 1.0f - bounceOut(1.0f - t); }
float bounceInOut(float t) {
    if (t >= 1.0f) return 1.0f;
    return t < 0.5f ? 0.5f * bounceIn(2.0f * t) : 0.5f * bounceOut(2.0f * t - 1.0f) + 0.5f;
}

float cubicBezier(float x, float x1, float y1, float x2, float y2) {
    if (x <= 0.0f) return 0.0f;
    if (x >= 1.0f) return 1.0f;
    // Clamping x1 and x2 keeps x(u) from turning back, which the search below needs. y1 and y2
    // stay free, so the curve may overshoot.
    x1 = clamp01(x1);
    x2 = clamp01(x2);
    auto coord = [](float a, float b, float u) { // from 0 through a, b to 1
        float v = 1.0f - u;
        return 3.0f * v * v * u * a + 3.0f * v * u * u * b + u * u * u;
    };
    // Bisection: x(u) is monotonic for controls in [0,1]; 30 halvings are below float precision.
    float lo = 0.0f, hi = 1.0f, u = x;
    // Halves [lo, hi] around the parameter that yields x. With controls (0,0) and (1,1) and x =
    // 0.25, u = 0.5 gives 0.5, too large, so hi = 0.5; then u = 0.25 gives 0.15625, too small, so
    // lo = 0.25. u leaves the loop as the last midpoint tried.
    for (int i = 0; i < 30; ++i) {
        u = 0.5f * (lo + hi);
        float xu = coord(x1, x2, u);
        if (std::fabs(xu - x) < 1e-7f) break;
        if (xu < x)
            lo = u;
        else
            hi = u;
    }
    return coord(y1, y2, u);
}

Params defaultParams(Type type) {
    Params p;
    switch (type) {
    case Type::ElasticIn:
    case Type::ElasticOut:
    case Type::ElasticInOut:
        p.p[0] = kDefaultElasticPeriod;
        break;
    case Type::Bezier:
        p.p[0] = 0.0f;
        p.p[1] = 0.0f;
        p.p[2] = 1.0f;
        p.p[3] = 1.0f;
        // With these controls x(u) and y(u) are the same polynomial, so y equals x.
        break; // linear
    default:
        // Rate 1 for the power curves; kinds without a parameter ignore it.
        p.p[0] = 1.0f;
        break;
    }
    return p;
}

float apply(Type type, float t, const Params& params) {
    // The first parameter is the rate, the period or x1, depending on the type. The cases below
    // swap a rate or period <= 0 for its default, so zeroed params still work.
    float a = params.p[0];
    switch (type) {
    case Type::Linear:
        return t;
    case Type::In:
        return powerIn(t, a > 0 ? a : 1.0f);
    case Type::Out:
        return powerOut(t, a > 0 ? a : 1.0f);
    case Type::InOut:
        return powerInOut(t, a > 0 ? a : 1.0f);
    case Type::SineIn:
        return sineIn(t);
    case Type::SineOut:
        return sineOut(t);
    case Type::SineInOut:
        return sineInOut(t);
    case Type::QuadraticIn:
        return quadraticIn(t);
    case Type::QuadraticOut:
        return quadraticOut(t);
    case Type::QuadraticInOut:
        return quadraticInOut(t);
    case Type::CubicIn:
        return cubicIn(t);
    case Type::CubicOut:
        return cubicOut(t);
    case Type::CubicInOut:
        return cubicInOut(t);
    case Type::QuarticIn:
        return quarticIn(t);
    case Type::QuarticOut:
        return quarticOut(t);
    case Type::QuarticInOut:
        return quarticInOut(t);
    case Type::QuinticIn:
        return quinticIn(t);
    case Type::QuinticOut:
        return quinticOut(t);
    case Type::QuinticInOut:
        return quinticInOut(t);
    case Type::ExponentialIn:
        return exponentialIn(t);
    case Type::ExponentialOut:
        return exponentialOut(t);
    case Type::ExponentialInOut:
        return exponentialInOut(t);
    case Type::CircularIn:
        return circularIn(t);
    case Type::CircularOut:
        return circularOut(t);
    case Type::CircularInOut:
        return circularInOut(t);
    case Type::ElasticIn:
        return elasticIn(t, a > 0 ? a : kDefaultElasticPeriod);
    case Type::ElasticOut:
        return elasticOut(t, a > 0 ? a : kDefaultElasticPeriod);
    case Type::ElasticInOut:
        return elasticInOut(t, a > 0 ? a : kDefaultElasticPeriod);
    case Type::BackIn:
        return backIn(t);
    case Type::BackOut:
        return backOut(t);
    case Type::BackInOut:
        return backInOut(t);
    case Type::BounceIn:
        return bounceIn(t);
    case Type::BounceOut:
        return bounceOut(t);
    case Type::BounceInOut:
        return bounceInOut(t);
    case Type::Bezier:
        return cubicBezier(t, params.p[0], params.p[1], params.p[2], params.p[3]);
    }
    // Reached for a value that is no enumerator, which then acts as linear. With no default label
    // above, a compiler can warn about a kind without a case.
    return t;
}

Type reversed(Type type) {
    switch (type) {
    case Type::In:
        return Type::Out;
    case Type::Out:
        return Type::In;
    case Type::SineIn:
        return Type::SineOut;
    case Type::SineOut:
        return Type::SineIn;
    case Type::QuadraticIn:
        return Type::QuadraticOut;
    case Type::QuadraticOut:
        return Type::QuadraticIn;
    case Type::CubicIn:
        return Type::CubicOut;
    case Type::CubicOut:
        return Type::CubicIn;
    case Type::QuarticIn:
        return Type::QuarticOut;
    case Type::QuarticOut:
        return Type::QuarticIn;
    case Type::QuinticIn:
        return Type::QuinticOut;
    case Type::QuinticOut:
        return Type::QuinticIn;
    case Type::ExponentialIn:
        return Type::ExponentialOut;
    case Type::ExponentialOut:
        return Type::ExponentialIn;
    case Type::CircularIn:
        return Type::CircularOut;
    case Type::CircularOut:
        return Type::CircularIn;
    case Type::ElasticIn:
        return Type::ElasticOut;
    case Type::ElasticOut:
        return Type::ElasticIn;
    case Type::BackIn:
        return Type::BackOut;
    case Type::BackOut:
        return Type::BackIn;
    case Type::BounceIn:
        return Type::BounceOut;
    case Type::BounceOut:
        return Type::BounceIn;
    // Linear and the in-out kinds are their own opposite, since 1 - f(1 - t) = f(t). A Bezier also
    // keeps its type, and Ease::reverse() mirrors its controls instead. A new in/out pair has to
    // be listed above, or it would be returned unchanged.
    default:
        return type;
    }
}

} // namespace ease
} // namespace eng
