/*
 * Builds world-space polygons for the bounding boxes a skeleton currently shows and answers point
 * and segment queries against them. The update fills two parallel lists, attachments and polygons,
 * plus a count of valid entries; the queries walk them in that order and stop at the first hit.
 * The tests against the enclosing box are a cheap first pass and read the limits left by the last
 * update that computed them. Bone world transforms have to be current before the update.
 */
#include "skeleton/SkeletonBounds.h"

#include "skeleton/Skeleton.h"

#include <algorithm>
#include <cfloat>

namespace skel {

// Flips the result at each edge that a ray towards larger x meets. For the square (0,0) (10,0)
// (10,10) (0,10) and point (5,5), the edge at x = 10 counts and the one at x = 0 does not, so one
// flip leaves it inside.
bool Polygon::containsPoint(float x, float y) const {
    const size_t n = vertices.size() / 2;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = vertices[i * 2], yi = vertices[i * 2 + 1];
        const float xj = vertices[j * 2], yj = vertices[j * 2 + 1];
        // The first test skips horizontal edges, which keeps the divisor non-zero.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

namespace {
float cross(float ax, float ay, float bx, float by, float cx, float cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

bool segmentsCross(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
    const float d1 = cross(cx, cy, dx, dy, ax, ay), d2 = cross(cx, cy, dx, dy, bx, by);
    const float d3 = cross(ax, ay, bx, by, cx, cy), d4 = cross(ax, ay, bx, by, dx, dy);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    auto onSegment = [](float px, float py, float qx, float qy, float rx, float ry) {
        return std::min(px, qx) <= rx && rx <= std::max(px, qx) && std::min(py, qy) <= ry && ry <= std::max(py, qy);
    };
    // A zero product only puts an end on the other segment's infinite line, so the range check
    // decides whether they touch.
    return (d1 == 0 && onSegment(cx, cy, dx, dy, ax, ay)) || (d2 == 0 && onSegment(cx, cy, dx, dy, bx, by)) ||
           (d3 == 0 && onSegment(ax, ay, bx, by, cx, cy)) || (d4 == 0 && onSegment(ax, ay, bx, by, dx, dy));
}
} // namespace

// Tests the outline only: a segment wholly inside the polygon gives false.
bool Polygon::intersectsSegment(float x1, float y1, float x2, float y2) const {
    const size_t n = vertices.size() / 2;
    if (n < 2) return false;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        if (segmentsCross(x1, y1, x2, y2, vertices[j * 2], vertices[j * 2 + 1], vertices[i * 2], vertices[i * 2 + 1]))
            return true;
    return false;
}

void SkeletonBounds::update(const Skeleton& skeleton, bool updateAabb) {
    m_boxes.clear();
    m_count = 0;
    for (const Slot* slot : skeleton.slots()) {
        const Attachment* a = slot->attachment();
        if (!a || a->type() != AttachmentType::BoundingBox) continue;
        const auto* box = static_cast<const BoundingBoxAttachment*>(a);
        // The list only grows; entries from m_count on are leftovers of earlier updates and must
        // not be read.
        if (m_count == m_polygons.size()) m_polygons.emplace_back();
        Polygon& p = m_polygons[m_count++];
        p.vertices.resize(static_cast<size_t>(box->worldVerticesLength));
        if (!p.vertices.empty()) box->computeWorldVertices(*slot, skeleton.bones(), p.vertices.data());
        m_boxes.push_back(box);
    }
    if (!updateAabb) return;
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    for (size_t i = 0; i < m_count; ++i)
        for (size_t k = 0; k + 1 < m_polygons[i].vertices.size(); k += 2) {
            x0 = std::min(x0, m_polygons[i].vertices[k]);
            x1 = std::max(x1, m_polygons[i].vertices[k]);
            y0 = std::min(y0, m_polygons[i].vertices[k + 1]);
            y1 = std::max(y1, m_polygons[i].vertices[k + 1]);
        }
    // Still inverted means no vertex was seen.
    if (x0 > x1) x0 = y0 = x1 = y1 = 0;
    minX = x0;
    minY = y0;
    maxX = x1;
    maxY = y1;
}

bool SkeletonBounds::aabbContainsPoint(float x, float y) const {
    return m_count > 0 && x >= minX && x <= maxX && y >= minY && y <= maxY;
}

bool SkeletonBounds::aabbIntersectsSegment(float x1, float y1, float x2, float y2) const {
    if (m_count == 0) return false;
    if ((x1 < minX && x2 < minX) || (x1 > maxX && x2 > maxX) || (y1 < minY && y2 < minY) || (y1 > maxY && y2 > maxY))
        return false;
    // Needed because a segment wholly inside the box crosses none of its edges.
    if (aabbContainsPoint(x1, y1) || aabbContainsPoint(x2, y2)) return true;
    Polygon box;
    box.vertices = {minX, minY, maxX, minY, maxX, maxY, minX, maxY};
    return box.intersectsSegment(x1, y1, x2, y2);
}

const BoundingBoxAttachment* SkeletonBounds::containsPoint(float x, float y) const {
    for (size_t i = 0; i < m_count; ++i)
        if (m_polygons[i].containsPoint(x, y)) return m_boxes[i];
    return nullptr;
}

const BoundingBoxAttachment* SkeletonBounds::intersectsSegment(float x1, float y1, float x2, float y2) const {
    for (size_t i = 0; i < m_count; ++i)
        if (m_polygons[i].intersectsSegment(x1, y1, x2, y2)) return m_boxes[i];
    return nullptr;
}

const Polygon* SkeletonBounds::getPolygon(const BoundingBoxAttachment* attachment) const {
    for (size_t i = 0; i < m_count; ++i)
        if (m_boxes[i] == attachment) return &m_polygons[i];
    return nullptr;
}

} // namespace skel
