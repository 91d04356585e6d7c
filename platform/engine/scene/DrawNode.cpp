/*
 * Turns shape calls into two growing lists of vertices, one for triangles and one for lines, and
 * draws them later from a GL buffer. The public shape methods check their input, convert the
 * colour to bytes and break the shape down through band() and fan() until only tri() and line()
 * append anything. Each append or clear() sets the dirty flag. draw() merely queues the command;
 * render() runs from it, merges the lists, uploads when the flag or the opacity calls for it, and
 * issues the GL calls, so that work needs a current GL context.
 */
#include "engine/scene/DrawNode.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Program.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSources.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace eng {

// Contents: 1. creation  2. shapes  3. drawing

namespace {

Rgba8 toColor(const RgbaF& c) { return Rgba8(c); }

bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The list is checked in full before a caller appends anything, so a rejected shape leaves the
// vertex lists as they were. The logged name is the caller's, passed in as `what`.
bool usable(const char* what, std::initializer_list<float> numbers) {
    for (float f : numbers)
        if (!std::isfinite(f)) {
            logPrint(LogPriority::Warn, "engine", "DrawNode::%s: a number is not finite; nothing drawn", what);
            return false;
        }
    return true;
}

// Enough segments that a dot's edge looks round at its size.
int segmentsForRadius(float r) { return std::max(12, std::min(64, static_cast<int>(r * 0.75f) + 12)); }

} // namespace

// ---- 1. creation ----------------------------------------------------------------------------------------

DrawNode* DrawNode::create() {
    return createAutoreleased<DrawNode>([](DrawNode* n) { return n->init(); });
}

DrawNode::DrawNode() {
    // The callback holds a plain `this`, which stays good because the command is a member and goes
    // away with the node. It is set only here; draw() re-inits the command each time and relies on
    // the callback staying in place.
    m_command.func = [this] { render(); };
}

DrawNode::~DrawNode() {
    // Zero means render() never got as far as making a buffer, so a node that was never drawn
    // makes no GL call here.
    if (m_vbo) glDeleteBuffers(1, &m_vbo);
}

// ---- 2. shapes ------------------------------------------------------------------------------------------

void DrawNode::tri(const Vec2& a, const Vec2& b, const Vec2& c, const Rgba8& color) {
    m_triangles.push_back({a.x, a.y, color});
    m_triangles.push_back({b.x, b.y, color});
    m_triangles.push_back({c.x, c.y, color});
    m_dirty = true;
}

void DrawNode::line(const Vec2& a, const Vec2& b, const Rgba8& color) {
    m_lines.push_back({a.x, a.y, color});
    m_lines.push_back({b.x, b.y, color});
    m_dirty = true;
}

void DrawNode::band(const Vec2& a, const Vec2& b, float halfWidth, const Rgba8& color) {
    // A zero direction has no side to widen towards, so the band adds nothing. In drawSegment()
    // the two end fans are still added, which leaves a disc.
    const Vec2 d = (b - a).normalized();
    if (d == Vec2::ZERO) return;
    // The direction turned by 90 degrees and scaled to half the width. From (0,0) to (10,0) with
    // halfWidth 2, n is (0,2) and the corners are (0,2), (0,-2), (10,2) and (10,-2); the two
    // triangles share the diagonal from a - n to b + n.
    const Vec2 n(-d.y * halfWidth, d.x * halfWidth);
    tri(a + n, a - n, b + n, color);
    tri(b + n, a - n, b - n, color);
}

void DrawNode::fan(const Vec2& center, float rx, float ry, float angle, int segments, const Rgba8& color) {
    // Divides by `segments`, so it must be positive: segmentsForRadius() gives at least 12 and
    // drawSolidCircle() refuses fewer than 3. A fan adds 3 * segments vertices.
    const float step = 2.0f * kPi / static_cast<float>(segments);
    Vec2 prev(center.x + std::cos(angle) * rx, center.y + std::sin(angle) * ry);
    for (int i = 1; i <= segments; ++i) {
        // Computed from the index instead of adding up steps, so rounding errors don't pile up
        // around the circle.
        const float a = angle + step * static_cast<float>(i);
        const Vec2 p(center.x + std::cos(a) * rx, center.y + std::sin(a) * ry);
        tri(center, prev, p, color);
        prev = p;
    }
}

void DrawNode::drawDot(const Vec2& center, float radius, const RgbaF& color) {
    // The finite test has to go with the sign test, since NaN <= 0 is false and would let a NaN
    // radius through.
    if (!finite(center) || !usable("drawDot", {radius}) || radius <= 0) return;
    // The segment count grows with the radius and stops at 64: radius 10 gives 7 + 12 = 19, radius
    // 40 gives 30 + 12 = 42, and from about 70 up it stays at 64.
    fan(center, radius, radius, 0, segmentsForRadius(radius), toColor(color));
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const RgbaF& color) {
    if (!finite(from) || !finite(to) || !usable("drawSegment", {radius}) || radius <= 0) return;
    const Rgba8 c = toColor(color);
    band(from, to, radius, c);
    fan(from, radius, radius, 0, segmentsForRadius(radius), c);
    fan(to, radius, radius, 0, segmentsForRadius(radius), c);
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const RgbaF& fillColor, float borderWidth,
                           const RgbaF& borderColor) {
    if (!verts || count < 3) {
        logPrint(LogPriority::Warn, "engine", "DrawNode::drawPolygon: needs three or more vertices; nothing drawn");
        return;
    }
    // All vertices are checked before the first append, so a bad one late in the array can't leave
    // half a polygon behind.
    for (int i = 0; i < count; ++i)
        if (!finite(verts[i])) {
            logPrint(LogPriority::Warn, "engine", "DrawNode::drawPolygon: a vertex is not finite; nothing drawn");
            return;
        }
    if (!usable("drawPolygon", {borderWidth})) return;
    const Rgba8 fill = toColor(fillColor);
    // A fully transparent fill is skipped, which allows a border-only polygon. Otherwise count - 2
    // triangles are added: four vertices give (0,1,2) and (0,2,3).
    if (fill.a > 0)
        for (int i = 1; i + 1 < count; ++i)
            tri(verts[0], verts[i], verts[i + 1], fill);
    if (borderWidth > 0) {
        const Rgba8 border = toColor(borderColor);
        const float half = borderWidth * 0.5f;
        for (int i = 0; i < count; ++i) {
            // The modulo closes the outline: with four vertices the last band runs from 3 back to
            // 0. The fan at each edge's start covers the notch between neighbouring bands.
            band(verts[i], verts[(i + 1) % count], half, border);
            fan(verts[i], half, half, 0, segmentsForRadius(half), border); // round joins
        }
    }
}

void DrawNode::drawSolidPolygon(const Vec2* verts, int count, const RgbaF& color) {
    // Width 0 skips the border branch, so the second colour is not used.
    drawPolygon(verts, count, color, 0, color);
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const RgbaF& color) {
    if (!finite(p1) || !finite(p2) || !finite(p3)) return;
    tri(p1, p2, p3, toColor(color));
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, int segments, bool drawLineToCenter,
                          float scaleX, float scaleY, const RgbaF& color) {
    if (segments < 3) {
        logPrint(LogPriority::Warn, "engine", "DrawNode::drawCircle: fewer than three segments; nothing drawn");
        return;
    }
    if (!finite(center) || !usable("drawCircle", {radius, angle, scaleX, scaleY})) return;
    const Rgba8 c = toColor(color);
    const float step = 2.0f * kPi / static_cast<float>(segments);
    const float rx = radius * scaleX, ry = radius * scaleY;
    Vec2 first(center.x + std::cos(angle) * rx, center.y + std::sin(angle) * ry), prev = first;
    for (int i = 1; i <= segments; ++i) {
        const float a = angle + step * static_cast<float>(i);
        // The last point reuses `first` because sin and cos a full turn later may round
        // differently, which would leave the outline not quite closed.
        const Vec2 p = i == segments ? first : Vec2(center.x + std::cos(a) * rx, center.y + std::sin(a) * ry);
        line(prev, p, c);
        prev = p;
    }
    if (drawLineToCenter) line(center, first, c);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, int segments, float scaleX, float scaleY,
                               const RgbaF& color) {
    if (segments < 3) {
        logPrint(LogPriority::Warn, "engine", "DrawNode::drawSolidCircle: fewer than three segments; nothing drawn");
        return;
    }
    if (!finite(center) || !usable("drawSolidCircle", {radius, angle, scaleX, scaleY})) return;
    fan(center, radius * scaleX, radius * scaleY, angle, segments, toColor(color));
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const RgbaF& color) {
    if (!finite(origin) || !finite(destination)) return;
    const Rgba8 c = toColor(color);
    // The corners in order around the rectangle, so the corner arguments may come in either order.
    // drawSolidRect() splits the same four along the a-d diagonal.
    const Vec2 a = origin, b(destination.x, origin.y), d = destination, e(origin.x, destination.y);
    line(a, b, c);
    line(b, d, c);
    line(d, e, c);
    line(e, a, c);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const RgbaF& color) {
    if (!finite(origin) || !finite(destination)) return;
    const Rgba8 c = toColor(color);
    const Vec2 a = origin, b(destination.x, origin.y), d = destination, e(origin.x, destination.y);
    tri(a, b, d, c);
    tri(a, d, e, c);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const RgbaF& color) {
    if (!finite(from) || !finite(to)) return;
    line(from, to, toColor(color));
}

void DrawNode::drawPoly(const Vec2* verts, int count, bool closed, const RgbaF& color) {
    if (!verts || count < 2) {
        logPrint(LogPriority::Warn, "engine", "DrawNode::drawPoly: needs two or more vertices; nothing drawn");
        return;
    }
    const Rgba8 c = toColor(color);
    for (int i = 0; i + 1 < count; ++i)
        line(verts[i], verts[i + 1], c);
    // With two points the closing line would only draw the same segment again.
    if (closed && count > 2) line(verts[count - 1], verts[0], c);
}

void DrawNode::drawPoint(const Vec2& position, float pointSize, const RgbaF& color) {
    if (!finite(position) || !usable("drawPoint", {pointSize}) || pointSize <= 0) return;
    const float h = pointSize * 0.5f;
    // Size 4 at (10,10) gives the square from (8,8) to (12,12). It goes into the triangle list, so
    // it is drawn before all lines, whatever the call order.
    drawSolidRect(Vec2(position.x - h, position.y - h), Vec2(position.x + h, position.y + h), color);
}

void DrawNode::clear() {
    m_triangles.clear();
    m_lines.clear();
    m_dirty = true;
}

// ---- 3. drawing -----------------------------------------------------------------------------------------

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || (m_triangles.empty() && m_lines.empty())) return;
    // The command carries the transform but no vertices: render() reads the lists as they are when
    // it runs.
    m_command.init(m_globalZOrder, transform, flags);
    renderer->addCommand(&m_command);
}

void DrawNode::render() {
    Program* program = ProgramCache::getInstance().getProgram(ProgramCache::kPositionColor);
    // Returns before the dirty flag is cleared, so the upload stays pending for a later run.
    if (!program) return;
    if (!m_vbo) glGenBuffers(1, &m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // The opacity is baked into the uploaded colours, so a change of opacity needs an upload even
    // when no shape changed.
    if (m_dirty || m_uploadedOpacity != m_displayedOpacity) {
        m_upload.clear();
        m_upload.insert(m_upload.end(), m_triangles.begin(), m_triangles.end());
        m_upload.insert(m_upload.end(), m_lines.begin(), m_lines.end());
        if (m_displayedOpacity != 255)
            for (Vertex& v : m_upload)
                v.color.a = static_cast<uint8_t>(v.color.a * m_displayedOpacity / 255);
        const size_t bytes = m_upload.size() * sizeof(Vertex);
        // glBufferSubData can't enlarge a buffer, so storage is reallocated only on growth and
        // never shrinks. With 12-byte vertices, going from 3 to 6 reallocates from 36 to 72 bytes;
        // going back to 3 rewrites the first 36.
        if (bytes > m_vboBytes) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), m_upload.data(), GL_DYNAMIC_DRAW);
            m_vboBytes = bytes;
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m_upload.data());
        }
        m_dirty = false;
        m_uploadedOpacity = m_displayedOpacity;
    }
    program->use();
    program->setBuiltinUniforms(m_command.getModelView());
    GLStateCache::blendFunc(m_blendFunc);
    GLStateCache::enableVertexAttribs(VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR);
    // With a buffer bound, the pointer arguments are byte offsets into it: 0 for the position, the
    // offset of `color` for the colour, whose bytes are normalised to 0..1.
    glVertexAttribPointer(shader::kAttribPositionIndex, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(shader::kAttribColorIndex, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    const GLsizei tris = static_cast<GLsizei>(m_triangles.size()), lines = static_cast<GLsizei>(m_lines.size());
    unsigned batches = 0;
    if (tris) {
        glDrawArrays(GL_TRIANGLES, 0, tris);
        ++batches;
    }
    if (lines) {
        // Lines start at index `tris` because the upload puts them after the triangles; the two
        // orders must change together.
        glDrawArrays(GL_LINES, tris, lines);
        ++batches;
    }
    // Unbound so that later code passing client-side vertex pointers doesn't have them read as
    // offsets into this buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    Renderer::instance().addDrawnBatches(batches);
    Renderer::instance().addDrawnVertices(static_cast<unsigned>(tris + lines));
}

} // namespace eng
