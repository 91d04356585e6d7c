/*
 * Turns a linear progress into an eased one, given a tween type. Types 1 to 30 go to the engine's
 * ease curves, the custom type to a curve built here from the frame's points, and the rest come
 * back unchanged.
 */
#include "TweenCurve.h"

#include "engine/actions/EaseCurves.h"

#include <algorithm>
#include <cmath>

namespace timeline {

namespace {

struct Pt {
    float x, y;
};

float bezier1(float a, float b, float c, float d, float s) {
    float u = 1 - s;
    return u * u * u * a + 3 * s * u * u * b + 3 * s * s * u * c + s * s * s * d;
}

// Solves x(s) = x on one segment by bisection (x of a segment is taken as monotonic).
float solveSegment(const Pt& p0, const Pt& p1, const Pt& p2, const Pt& p3, float x) {
    float lo = 0, hi = 1;
    bool rising = p3.x >= p0.x;
    for (int i = 0; i < 32; ++i) {
        float mid = 0.5f * (lo + hi);
        float mx = bezier1(p0.x, p1.x, p2.x, p3.x, mid);
        // On a segment whose x falls, the comparison flips, so the halving still closes in on x.
        // After 32 halvings the interval is as narrow as a float can use.
        if ((mx < x) == rising)
            lo = mid;
        else
            hi = mid;
    }
    float s = 0.5f * (lo + hi);
    return bezier1(p0.y, p1.y, p2.y, p3.y, s);
}

float customCurve(const std::vector<float>& params, float x) {
    std::vector<Pt> pts;
    pts.reserve(params.size() / 2 + 2);
    for (size_t i = 0; i + 1 < params.size(); i += 2)
        pts.push_back({params[i], params[i + 1]});
    if (pts.empty() || pts.front().x != 0 || pts.front().y != 0) pts.insert(pts.begin(), Pt{0, 0});
    if (pts.back().x != 1 || pts.back().y != 1) pts.push_back({1, 1});
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    const size_t n = pts.size();
    // Counted after the end points were added: 4 points make one cubic segment and 7 make two,
    // neighbours sharing an end. Two given inner points thus become a single Bezier.
    if ((n - 1) % 3 == 0) {
        for (size_t i = 0; i + 3 < n; i += 3) {
            float x0 = std::min(pts[i].x, pts[i + 3].x), x1 = std::max(pts[i].x, pts[i + 3].x);
            if (x >= x0 && x <= x1) return solveSegment(pts[i], pts[i + 1], pts[i + 2], pts[i + 3], x);
        }
        return x;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        const Pt& a = pts[i];
        const Pt& b = pts[i + 1];
        if (x >= a.x && x <= b.x) {
            // A vertical step has no width to divide by, so its upper end is taken.
            if (b.x == a.x) return b.y;
            return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        }
    }
    return x;
}

} // namespace

static_assert(static_cast<int>(eng::ease::Type::BounceInOut) - static_cast<int>(eng::ease::Type::SineIn) == 29,
              "tween types 1-30 map onto the ease curves in this order");

float tweenCurve(int tweenType, const std::vector<float>& easingPoints, float percent) {
    if (tweenType == kTweenCustom) return customCurve(easingPoints, percent);
    if (tweenType < 1 || tweenType > 30) return percent;
    // Type 1 lands on SineIn and type 30 on BounceInOut, 29 places further.
    auto type = static_cast<eng::ease::Type>(static_cast<int>(eng::ease::Type::SineIn) + tweenType - 1);
    return eng::ease::apply(type, percent);
}

} // namespace timeline
