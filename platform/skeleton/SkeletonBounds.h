// World polygons of the bounding-box attachments a skeleton shows, for hit tests.
// update() after the skeleton's world transform; the polygons then stay as they are until the next
// update (they do not follow the skeleton by themselves).
#pragma once

#include "skeleton/Attachment.h"

#include <vector>

namespace skel {

class Skeleton;

struct Polygon {
    std::vector<float> vertices;                // x, y pairs
    bool containsPoint(float x, float y) const; // even-odd rule
    bool intersectsSegment(float x1, float y1, float x2, float y2) const;
};

class SkeletonBounds {
  public:
    // Every slot that shows a bounding box, in slot order; with updateAabb also the box around them.
    void update(const Skeleton& skeleton, bool updateAabb = true);

    bool aabbContainsPoint(float x, float y) const;
    bool aabbIntersectsSegment(float x1, float y1, float x2, float y2) const;
    // The first bounding box whose polygon holds the point / crosses the segment, or null.
    const BoundingBoxAttachment* containsPoint(float x, float y) const;
    const BoundingBoxAttachment* intersectsSegment(float x1, float y1, float x2, float y2) const;
    // The polygon of that attachment from the last update, or null.
    const Polygon* getPolygon(const BoundingBoxAttachment* attachment) const;

    const std::vector<const BoundingBoxAttachment*>& boundingBoxes() const { return m_boxes; }
    float minX = 0, minY = 0, maxX = 0, maxY = 0;

  private:
    std::vector<const BoundingBoxAttachment*> m_boxes;
    std::vector<Polygon> m_polygons; // kept between updates to reuse their storage
    size_t m_count = 0;
};

} // namespace skel
