/*
 * Turns a node's content rectangle into four world-space corners and tests two such boxes for
 * overlap. The corners are a snapshot, so a node that moves later needs a new box. The test takes
 * the edge normals of both boxes, projects both sets of corners onto each normal and stops at the
 * first one where the two intervals lie apart.
 */
#include "game/scenes/attic_snow_ski/MYOBB.h"

#include "game/shell/ShellLog.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/scene/Node.h"

#include <string>

MYOBB* MYOBB::getMYOBB(eng::Node* node) {
    if (!node) {
        shellLog("MYOBB::getMYOBB", "no node");
        return nullptr;
    }
    const eng::Size& size = node->getContentSize();
    const eng::Vec2 local[kCorners] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    return eng::createAutoreleased<MYOBB>([&](MYOBB* box) {
        for (int i = 0; i < kCorners; ++i) {
            const eng::Vec2 world = node->convertToWorldSpace(local[i]);
            box->setVertex(i, world.x, world.y);
        }
        return true;
    });
}

VECTOR2 MYOBB::getVertex(int i) const {
    if (i < 0 || i >= kCorners) {
        shellLog("MYOBB::getVertex", "corner " + std::to_string(i) + " out of range");
        return VECTOR2();
    }
    return m_vertices[i];
}

void MYOBB::setVertex(int i, float x, float y) {
    if (i < 0 || i >= kCorners) {
        shellLog("MYOBB::setVertex", "corner " + std::to_string(i) + " out of range");
        return;
    }
    m_vertices[i].x = x;
    m_vertices[i].y = y;
}

void MYOBB::setVertex(int i, VECTOR2 v) { setVertex(i, v.x, v.y); }

void MYOBB::getAxies(VECTOR2* axes) const {
    if (!axes) return;
    for (int i = 0; i < kCorners; ++i) {
        VECTOR2 edge;
        Vec2Sub(&edge, m_vertices[i], m_vertices[(i + 1) % kCorners]);
        Vec2Normalize(&edge, edge);
        // A quarter turn makes the edge its own normal: (1, 0) becomes (0, 1). Its sign does not
        // matter to the overlap test, as both boxes are projected on the same axis.
        axes[i].x = -edge.y;
        axes[i].y = edge.x;
    }
}

Projection MYOBB::getProjection(VECTOR2 axis) const {
    float min = 0;
    // Starting from corner 0's dot product keeps the interval tight: products of 5 to 8 would
    // become 0 to 8 if it started from zero.
    Vec2Dot(&min, m_vertices[0], axis);
    float max = min;
    for (int i = 1; i < kCorners; ++i) {
        float d = 0;
        Vec2Dot(&d, m_vertices[i], axis);
        if (d < min) min = d;
        if (d > max) max = d;
    }
    return Projection(min, max);
}

bool MYOBB::hasExtent() const {
    for (int i = 1; i < kCorners; ++i)
        if (m_vertices[i].x != m_vertices[0].x || m_vertices[i].y != m_vertices[0].y) return true;
    return false;
}

bool MYOBB::isCollidWithMYOBB(const MYOBB* other) const {
    // A box shrunk to a point is turned away first, as its edges have no direction to take a
    // normal from.
    if (!other || !hasExtent() || !other->hasExtent()) return false;
    VECTOR2 axes[2][kCorners];
    getAxies(axes[0]);
    other->getAxies(axes[1]);
    for (const auto& set : axes)
        for (const VECTOR2& axis : set) {
            const Projection mine = getProjection(axis);
            const Projection theirs = other->getProjection(axis);
            if (!mine.overlap(&theirs)) return false;
        }
    return true;
}
