#include "engine/scene3d/OBB.h"

#include <algorithm>
#include <cmath>

namespace eng {

OBB::OBB(const AABB& box) {
    if (box.isEmpty()) return;
    center = box.getCenter();
    extents = (box.max - box.min) * 0.5f;
}

OBB::OBB(const AABB& box, const Mat4& m) : OBB(box) { transform(m); }

void OBB::transform(const Mat4& m) {
    // Half-edge vectors go through the linear part; their lengths become the new extents.
    const Vec3 hx = m.transformVector(xAxis * extents.x);
    const Vec3 hy = m.transformVector(yAxis * extents.y);
    const Vec3 hz = m.transformVector(zAxis * extents.z);
    center = m.transformPoint(center);
    // A zero half-edge keeps its direction (transformed) so a flat box still has three axes.
    auto axisOf = [&m](const Vec3& half, const Vec3& oldAxis) {
        const float l = half.length();
        return l > 0 ? half / l : m.transformVector(oldAxis).normalized();
    };
    xAxis = axisOf(hx, xAxis);
    yAxis = axisOf(hy, yAxis);
    zAxis = axisOf(hz, zAxis);
    extents = Vec3(hx.length(), hy.length(), hz.length());
}

void OBB::getCorners(Vec3* dst) const {
    const Vec3 x = xAxis * extents.x, y = yAxis * extents.y, z = zAxis * extents.z;
    dst[0] = center - x + y + z;
    dst[1] = center - x - y + z;
    dst[2] = center + x - y + z;
    dst[3] = center + x + y + z;
    dst[4] = center + x + y - z;
    dst[5] = center + x - y - z;
    dst[6] = center - x - y - z;
    dst[7] = center - x + y - z;
}

bool OBB::toBoxCoordinates(const Vec3& d, Vec3& out) const {
    // The half-edges are the columns of the box's frame; its inverse has the rows (b x c, c x a,
    // a x b) / det. Flat sides get a thickness far below anything drawn.
    const float largest = std::max(extents.x, std::max(extents.y, extents.z));
    const float thin = largest > 0 ? largest * 1e-5f : 1e-6f;
    const Vec3 a = xAxis * std::max(extents.x, thin), b = yAxis * std::max(extents.y, thin),
               c = zAxis * std::max(extents.z, thin);
    const Vec3 bc = b.cross(c), ca = c.cross(a), ab = a.cross(b);
    const float det = a.dot(bc);
    if (!(std::fabs(det) > 1e-30f)) return false;
    out = Vec3(bc.dot(d) / det, ca.dot(d) / det, ab.dot(d) / det);
    return true;
}

bool OBB::containPoint(const Vec3& p) const {
    Vec3 q;
    if (!toBoxCoordinates(p - center, q)) return false;
    const float lim = 1 + 1e-5f;
    return std::fabs(q.x) <= lim && std::fabs(q.y) <= lim && std::fabs(q.z) <= lim;
}

} // namespace eng
