// Tween types of the UI editor's timeline frames ("EasingData" -> "Type"):
//   -1  a custom curve from the frame's easing points
//    0  linear
//  1-3  sine in, out, in-out          4-6  quadratic      7-9  cubic      10-12 quartic
// 13-15 quintic   16-18 exponential  19-21 circular     22-24 elastic    25-27 back   28-30 bounce
// Any other value is linear. The curves are the engine's ease curves.
//
// Custom curve: the easing parameters are points x0, y0, x1, y1, ... The curve runs from (0, 0) to
// (1, 1): when the list does not start at (0, 0) or end at (1, 1) those points are added. With 3k+1
// points the curve is k cubic Bezier segments (end, control, control, end, ...); with any other count
// it is the polyline through the points. For a given progress x the segment whose x-span holds x is
// solved for its parameter and its y is the eased progress.
#pragma once

#include <vector>

namespace timeline {

constexpr int kTweenCustom = -1;
constexpr int kTweenLinear = 0;

float tweenCurve(int tweenType, const std::vector<float>& easingPoints, float percent);

} // namespace timeline
