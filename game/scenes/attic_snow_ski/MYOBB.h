// MYOBB: an oriented bounding box, the four world-space corners of a node's content rectangle as
// the node's whole transform (its own and its parents' position, scale, rotation and skew) places
// them, with a separating-axis overlap test. The snowball fight tests the water gun's spray against
// turned and scaled characters with it, which axis-aligned rectangles would fit badly.
//
// Corners run (0, 0), (w, 0), (w, h), (0, h) of the content rectangle, so corner i and corner i + 1
// (and corner 3 with corner 0) are the box's edges. A box made by the plain constructor starts with
// every corner at (0, 0).
//
// A box whose four corners coincide (made from a node of size zero) has no extent and collides
// with nothing.
#pragma once

#include "game/scenes/attic_snow_ski/Projection.h"
#include "game/scenes/attic_snow_ski/VECTOR2.h"

#include "engine/base/RefCounted.h"

namespace eng {
class Node;
}

class MYOBB : public eng::RefCounted {
  public:
    static constexpr int kCorners = 4;

    // The box of the node's content rectangle in world space (autoreleased); null for a null node.
    static MYOBB* getMYOBB(eng::Node* node);

    MYOBB() = default;

    // Corner i (0..3); (0, 0) with a log line for another index.
    VECTOR2 getVertex(int i) const;
    // Sets corner i (0..3); another index is refused with a log line.
    void setVertex(int i, float x, float y);
    void setVertex(int i, VECTOR2 v);

    // The unit normals of the four edges into axes[0..3]: axis i is normal to corner i - corner i+1.
    void getAxies(VECTOR2* axes) const;
    // The interval of the four corners' dot products with the axis.
    Projection getProjection(VECTOR2 axis) const;
    // True when the boxes overlap: no axis of either box separates them (touching counts).
    // False for null and for a box without extent.
    bool isCollidWithMYOBB(const MYOBB* other) const;

  private:
    bool hasExtent() const;

    VECTOR2 m_vertices[kCorners];
};
