// A node that draws coloured shapes: dots, segments, polygons, circles, rectangles, lines, points.
//
// Every draw call appends vertices in node space to one list (filled shapes as triangles, outlines
// as lines); `clear()` empties it. The list lives in one GL vertex buffer that is uploaded only
// after a change, and it is drawn by one custom command (triangles, then lines) with the
// per-vertex colour program and the node's transform. Colours are straight (not premultiplied),
// 0..1 per channel, and are multiplied by the node's displayed opacity; the default blend function
// is SRC_ALPHA / ONE_MINUS_SRC_ALPHA.
//
// Polygons are filled as a fan from their first vertex, so fills are right for convex polygons
// (and star-shaped ones seen from the first vertex). Degenerate input (fewer than three polygon
// vertices, fewer than three circle segments, a null vertex list, non-finite numbers) draws
// nothing and logs a line.
#pragma once

#include "engine/render/CustomCommand.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <vector>

namespace eng {

class DrawNode : public Node {
  public:
    static DrawNode* create();
    DrawNode();
    ~DrawNode() override;

    // Filled circle of `radius`.
    void drawDot(const Vec2& center, float radius, const RgbaF& color);
    // A band of width 2 * radius from `from` to `to` with round ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const RgbaF& color);
    // Filled polygon with an optional border of `borderWidth` (0: none) centred on its edges.
    void drawPolygon(const Vec2* verts, int count, const RgbaF& fillColor, float borderWidth, const RgbaF& borderColor);
    void drawSolidPolygon(const Vec2* verts, int count, const RgbaF& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const RgbaF& color);
    // Outline of a circle (or an ellipse with scales), from `angle` radians, with a line from the
    // centre to the start when asked.
    void drawCircle(const Vec2& center, float radius, float angle, int segments, bool drawLineToCenter, float scaleX,
                    float scaleY, const RgbaF& color);
    void drawCircle(const Vec2& center, float radius, float angle, int segments, bool drawLineToCenter,
                    const RgbaF& color) {
        drawCircle(center, radius, angle, segments, drawLineToCenter, 1, 1, color);
    }
    void drawSolidCircle(const Vec2& center, float radius, float angle, int segments, float scaleX, float scaleY,
                         const RgbaF& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, int segments, const RgbaF& color) {
        drawSolidCircle(center, radius, angle, segments, 1, 1, color);
    }
    // Axis-aligned rectangle between two corners: outline / filled.
    void drawRect(const Vec2& origin, const Vec2& destination, const RgbaF& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const RgbaF& color);
    // One-pixel lines.
    void drawLine(const Vec2& from, const Vec2& to, const RgbaF& color);
    void drawPoly(const Vec2* verts, int count, bool closed, const RgbaF& color);
    // A square point of `pointSize` points.
    void drawPoint(const Vec2& position, float pointSize, const RgbaF& color);
    void clear();

    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }
    size_t getTriangleVertexCount() const { return m_triangles.size(); }
    size_t getLineVertexCount() const { return m_lines.size(); }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  private:
    struct Vertex {
        float x, y;
        Rgba8 color;
    };
    static_assert(sizeof(Vertex) == 12, "uploaded as it is");
    void tri(const Vec2& a, const Vec2& b, const Vec2& c, const Rgba8& color);
    void line(const Vec2& a, const Vec2& b, const Rgba8& color);
    void band(const Vec2& a, const Vec2& b, float halfWidth, const Rgba8& color);
    void fan(const Vec2& center, float rx, float ry, float angle, int segments, const Rgba8& color);
    void render();

    std::vector<Vertex> m_triangles;
    std::vector<Vertex> m_lines;
    std::vector<Vertex> m_upload; // both lists, opacity applied
    bool m_dirty = true;
    uint8_t m_uploadedOpacity = 255;
    unsigned m_vbo = 0;
    size_t m_vboBytes = 0;
    BlendFunc m_blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    CustomCommand m_command;
};

} // namespace eng
