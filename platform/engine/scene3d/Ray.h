// A ray: an origin and a unit direction.
#pragma once

#include "engine/base/Math.h"
#include "engine/scene3d/AABB.h"
#include "engine/scene3d/OBB.h"

namespace eng {

class Camera;

struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, -1}; // unit length

    Ray() = default;
    // The direction is normalised; a zero direction leaves the default (0, 0, -1).
    Ray(const Vec3& origin, const Vec3& direction);

    // The ray from the camera through a point of the view (origin top-left, y down) of a viewport
    // of `viewport` size: from the near plane's point towards the far plane's point.
    static Ray fromCamera(const Camera& camera, const Size& viewport, const Vec2& viewPoint);

    // Whether the ray meets the box in front of its origin (an origin inside counts, distance 0).
    // `distance` gets the distance along the ray to the first point met.
    bool intersects(const AABB& box, float* distance = nullptr) const;
    bool intersects(const OBB& box, float* distance = nullptr) const;
};

} // namespace eng
