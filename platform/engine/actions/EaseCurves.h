// Ease curves: pure functions from progress t in [0,1] to eased progress.
//
// Every curve gives exactly 0 at t = 0 and exactly 1 at t = 1. Elastic and back curves leave
// [0,1] in between (overshoot); callers must accept values outside it. The ease actions and the
// timeline runtime share these functions, so a curve is defined once.
#pragma once

namespace eng {
namespace ease {

float linear(float t);

// Power curves with a rate: in t^rate, out t^(1/rate), in-out the two halves. Rate 1 is linear.
float powerIn(float t, float rate);
float powerOut(float t, float rate);
float powerInOut(float t, float rate);

float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float quadraticIn(float t);
float quadraticOut(float t);
float quadraticInOut(float t);
float cubicIn(float t);
float cubicOut(float t);
float cubicInOut(float t);
float quarticIn(float t);
float quarticOut(float t);
float quarticInOut(float t);
float quinticIn(float t);
float quinticOut(float t);
float quinticInOut(float t);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float circularIn(float t);
float circularOut(float t);
float circularInOut(float t);

// Elastic: `period` is the length of one oscillation in units of t (0.3 is the usual value).
constexpr float kDefaultElasticPeriod = 0.3f;
float elasticIn(float t, float period = kDefaultElasticPeriod);
float elasticOut(float t, float period = kDefaultElasticPeriod);
float elasticInOut(float t, float period = kDefaultElasticPeriod);

// Back: pulls back by about 10% before moving (in) or overshoots by about 10% (out).
float backIn(float t);
float backOut(float t);
float backInOut(float t);

float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);

// The curve y(x) of the cubic Bezier (0,0) (x1,y1) (x2,y2) (1,1): finds the curve parameter whose
// x is `x` (x1 and x2 are clamped into [0,1] so that x is monotonic), then answers its y.
float cubicBezier(float x, float x1, float y1, float x2, float y2);

// The curves by kind, for callers that pick a curve from data.
enum class Type {
    Linear,
    In,
    Out,
    InOut, // power curves, parameter = rate
    SineIn,
    SineOut,
    SineInOut,
    QuadraticIn,
    QuadraticOut,
    QuadraticInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    QuarticIn,
    QuarticOut,
    QuarticInOut,
    QuinticIn,
    QuinticOut,
    QuinticInOut,
    ExponentialIn,
    ExponentialOut,
    ExponentialInOut,
    CircularIn,
    CircularOut,
    CircularInOut,
    ElasticIn,
    ElasticOut,
    ElasticInOut, // parameter = period
    BackIn,
    BackOut,
    BackInOut,
    BounceIn,
    BounceOut,
    BounceInOut,
    Bezier, // parameters = x1, y1, x2, y2
};

// Parameters of a curve; unused ones are ignored. A rate or period <= 0 falls back to the default.
struct Params {
    float p[4] = {1.0f, 0.0f, 0.0f, 0.0f};
};
Params defaultParams(Type type);

float apply(Type type, float t, const Params& params);
inline float apply(Type type, float t) { return apply(type, t, defaultParams(type)); }

// The curve that plays `type` backwards in time: in <-> out, in-out stays (used by reverse()).
Type reversed(Type type);

} // namespace ease
} // namespace eng
