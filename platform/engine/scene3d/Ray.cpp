#include "engine/scene3d/Ray.h"

#include "engine/render/Camera.h"

#include <cfloat>
#include <cmath>

namespace eng {

namespace {

// Slab test of origin + t * dir against the box lo..hi, t >= 0.
bool slabs(const float o[3], const float d[3], const float lo[3], const float hi[3], float* distance) {
    float tNear = 0, tFar = FLT_MAX;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    if (distance) *distance = tNear;
    return true;
}

} // namespace

Ray::Ray(const Vec3& o, const Vec3& d) : origin(o) {
    if (d.length() > 0) direction = d.normalized();
}

Ray Ray::fromCamera(const Camera& camera, const Size& viewport, const Vec2& p) {
    const Vec3 nearPoint = camera.unproject(viewport, Vec3(p.x, p.y, 0));
    const Vec3 farPoint = camera.unproject(viewport, Vec3(p.x, p.y, 1));
    return Ray(nearPoint, farPoint - nearPoint);
}

bool Ray::intersects(const AABB& box, float* distance) const {
    if (box.isEmpty()) return false;
    const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
    return slabs(o, d, lo, hi, distance);
}

bool Ray::intersects(const OBB& box, float* distance) const {
    // In box coordinates the box is -1..1 on every axis; the map is affine, so the ray parameter
    // (and so the distance along the unit direction) is the same in both spaces.
    Vec3 lo3, ld3;
    if (!box.toBoxCoordinates(origin - box.center, lo3) || !box.toBoxCoordinates(direction, ld3)) return false;
    const float o[3] = {lo3.x, lo3.y, lo3.z}, d[3] = {ld3.x, ld3.y, ld3.z};
    const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
    return slabs(o, d, lo, hi, distance);
}

} // namespace eng
