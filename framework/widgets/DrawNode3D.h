// DrawNode3D: coloured 3D line segments, depth-tested.
//
// Lines are collected in the node's own memory (16 bytes a vertex: x, y, z floats, then R, G, B, A
// bytes) and drawn from there as client-side arrays, so no GL object has to outlive a lost
// context. The buffer starts with room for 512 vertices and grows by doubling (or by the request,
// when that is larger).
//
// When the app comes back to the foreground ("event_come_to_foreground") the node takes its
// program again, because the GL context may have been lost meanwhile; the blend function goes back
// to premultiplied alpha then. The listener is registered once, at the first initialisation, with
// the node's scene-graph priority (it hears the event while the node runs).
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "engine/render/CustomCommand.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <vector>

namespace eng {
class Program;
} // namespace eng

class DrawNode3D : public eng::Node {
  public:
    static constexpr const char* kForegroundEvent = "event_come_to_foreground";
    static constexpr int kInitialCapacity = 512;

    struct Vertex {
        float x, y, z;
        uint8_t r, g, b, a;
    };
    static_assert(sizeof(Vertex) == 16, "the vertex layout is 16 bytes");

    // Null when the initialisation fails.
    static DrawNode3D* create();
    DrawNode3D();
    ~DrawNode3D() override;

    bool init() override;

    // Room for `count` more vertices (see the header for the growth rule).
    void ensureCapacity(int count);
    void drawLine(const eng::Vec3& from, const eng::Vec3& to, const eng::RgbaF& color);
    // The 12 edges of a box whose corners come in eng::AABB::getCorners order.
    void drawCube(const eng::Vec3* corners, const eng::RgbaF& color);
    void clear();

    const eng::BlendFunc& getBlendFunc() const { return m_blendFunc; }
    void setBlendFunc(const eng::BlendFunc& blend) { m_blendFunc = blend; }

    int getBufferCount() const { return m_bufferCount; }
    int getBufferCapacity() const { return m_bufferCapacity; }
    const Vertex* getVertices() const { return m_buffer.data(); }

    void draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) override;

  private:
    // Program, blend and capacity.
    void setupGL();
    void onDraw(const eng::Mat4& modelView);

    int m_bufferCapacity = 0;
    int m_bufferCount = 0;
    std::vector<Vertex> m_buffer; // m_bufferCapacity vertices, the first m_bufferCount in use
    eng::BlendFunc m_blendFunc = eng::BlendFunc::ALPHA_PREMULTIPLIED;
    eng::RefPtr<eng::Program> m_program;
    eng::CustomCommand m_customCommand;
    bool m_listening = false;
};
