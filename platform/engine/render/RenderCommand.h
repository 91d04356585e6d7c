// The base of the renderer's commands, and the vertex layout of quads.
//
// A command carries a global z-order: the renderer runs a queue's commands from the lowest to the
// highest global z-order, and commands of equal z-order in the order they were added (so
// everything at z 0 keeps the visiting order). Commands are owned by whoever adds them (usually
// a node, as a member) and must stay alive, unchanged, until the renderer has run them.
#pragma once

#include "engine/base/Math.h"

#include <cstdint>

namespace eng {

// One vertex of a quad: position (x, y, z) in world space, colour RGBA8, texture coordinate.
struct QuadVertex {
    float x = 0, y = 0, z = 0;
    Rgba8 color;
    float u = 0, v = 0;
};
static_assert(sizeof(QuadVertex) == 24, "quad vertices are uploaded as they are");

// Corner order bottom-left, bottom-right, top-left, top-right; drawn as the triangles
// (bl, br, tl) and (tr, tl, br).
struct Quad {
    QuadVertex bl, br, tl, tr;
};

class RenderCommand {
  public:
    enum class Type { Quad, Custom, Group };

    virtual ~RenderCommand() = default;
    Type getType() const { return m_type; }
    float getGlobalZOrder() const { return m_globalZOrder; }

  protected:
    explicit RenderCommand(Type type) : m_type(type) {}
    void initBase(float globalZOrder) { m_globalZOrder = globalZOrder; }

  private:
    Type m_type;
    float m_globalZOrder = 0;
};

} // namespace eng
