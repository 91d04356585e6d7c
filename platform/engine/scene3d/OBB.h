// An oriented box: a centre, three unit axes and the half-lengths along them.
//
// Made from an axis-aligned box and a 4x4 transform (usually a node-to-world transform): the
// centre is the transformed centre, each axis the transformed edge direction. Under a transform
// with skew the axes are not at right angles; the box is then the slanted box the corners span,
// and the ray test below still answers for exactly that shape.
#pragma once

#include "engine/base/Math.h"
#include "engine/scene3d/AABB.h"

namespace eng {

struct OBB {
    Vec3 center;
    Vec3 xAxis{1, 0, 0}, yAxis{0, 1, 0}, zAxis{0, 0, 1}; // unit length (or zero for a flat box)
    Vec3 extents;                                        // half-lengths along the axes

    OBB() = default;
    explicit OBB(const AABB& box);
    OBB(const AABB& box, const Mat4& transform);

    // Applies a transform to the box as it stands.
    void transform(const Mat4& m);
    // Corners in the order of AABB::getCorners (min x means -x axis, max z means +z axis, ...).
    void getCorners(Vec3* dst) const;
    bool containPoint(const Vec3& point) const;
    // Box coordinates of a world offset from the centre: each component is -1..1 inside the box.
    // A flat side (extent 0) counts as a very thin one, so a point on a flat box is inside.
    // False when the axes span no space (two of them parallel).
    bool toBoxCoordinates(const Vec3& offsetFromCenter, Vec3& out) const;
};

} // namespace eng
