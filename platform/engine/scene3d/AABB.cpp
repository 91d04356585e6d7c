/*
 * Keeps a box as two corners and grows it by taking the smaller and larger value on each axis.
 * Growth starts from the corners already stored, so reset() must come first when old bounds should
 * not count. Both tests count touching faces as a hit.
 */
#include "engine/scene3d/AABB.h"

#include <cfloat>

namespace eng {

void AABB::reset() {
    min = Vec3(FLT_MAX, FLT_MAX, FLT_MAX);
    max = Vec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void AABB::getCorners(Vec3* dst) const {
    dst[0] = Vec3(min.x, max.y, max.z);
    dst[1] = Vec3(min.x, min.y, max.z);
    dst[2] = Vec3(max.x, min.y, max.z);
    dst[3] = Vec3(max.x, max.y, max.z);
    dst[4] = Vec3(max.x, max.y, min.z);
    dst[5] = Vec3(max.x, min.y, min.z);
    dst[6] = Vec3(min.x, min.y, min.z);
    dst[7] = Vec3(min.x, max.y, min.z);
}

void AABB::merge(const AABB& o) {
    // A box inverted on a single axis is empty too; without this return its other two axes would
    // still widen this one.
    if (o.isEmpty()) return;
    min = Vec3(std::min(min.x, o.min.x), std::min(min.y, o.min.y), std::min(min.z, o.min.z));
    max = Vec3(std::max(max.x, o.max.x), std::max(max.y, o.max.y), std::max(max.z, o.max.z));
}

void AABB::merge(const Vec3& p) {
    min = Vec3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max = Vec3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
}

void AABB::updateMinMax(const Vec3* points, size_t count) {
    for (size_t i = 0; i < count; ++i)
        merge(points[i]);
}

bool AABB::containPoint(const Vec3& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

bool AABB::intersects(const AABB& o) const {
    if (isEmpty() || o.isEmpty()) return false;
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
}

void AABB::transform(const Mat4& m) {
    if (isEmpty()) return;
    Vec3 corners[8];
    getCorners(corners);
    // The corners must be copied out before this wipes them. The result can grow: -1..1 turned 45
    // degrees about z spans about -1.414..1.414 in x and y.
    reset();
    for (Vec3& c : corners)
        merge(m.transformPoint(c));
}

} // namespace eng
