// An axis-aligned box in 3D, given by its minimum and maximum corners.
//
// A reset box is empty: min is +max float and max is -max float, so merging anything into it
// gives that thing, and an empty box merged into a box changes nothing.
#pragma once

#include "engine/base/Math.h"

#include <cstddef>

namespace eng {

struct AABB {
    Vec3 min;
    Vec3 max;

    AABB() { reset(); }
    AABB(const Vec3& minPoint, const Vec3& maxPoint) : min(minPoint), max(maxPoint) {}

    void reset();
    bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    Vec3 getCenter() const { return (min + max) * 0.5f; }
    Vec3 getSize() const { return isEmpty() ? Vec3() : max - min; }

    // The eight corners in this order: 0 (min x, max y, max z), 1 (min x, min y, max z),
    // 2 (max x, min y, max z), 3 (max x, max y, max z), 4 (max x, max y, min z),
    // 5 (max x, min y, min z), 6 (min x, min y, min z), 7 (min x, max y, min z).
    void getCorners(Vec3* dst) const;

    void merge(const AABB& other);
    void merge(const Vec3& point);
    // Grows the box to hold the points.
    void updateMinMax(const Vec3* points, size_t count);
    bool containPoint(const Vec3& point) const;
    bool intersects(const AABB& other) const;
    // The box around the eight transformed corners (an empty box stays empty).
    void transform(const Mat4& m);
};

} // namespace eng
