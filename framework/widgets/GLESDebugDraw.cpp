/*
 * Turns the shapes Box2D reports during its debug pass into flat-coloured GL primitives. draw
 * queues a command; when the renderer runs it, onDebugDraw loads the transform and starts the
 * world's debug drawing, which calls back into the Draw methods here. These build point lists in
 * world units and pass them to drawPoints, the one place that applies ratio and issues the draw.
 * The world calls back only if this object was set as its debug draw.
 */
#include "framework/widgets/GLESDebugDraw.h"

#include "engine/core/Director.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Program.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSources.h"
#include "framework/widgets/Box2DAdapter.h"

#include <cmath>
#include <vector>

namespace {
constexpr int kCircleSegments = 16;

// Points in world units, spaced 22.5 degrees apart from angle 0, so index 4 lies straight above
// the centre. The first point is not repeated at the end: a line loop closes itself and a convex
// fan needs no closing point.
std::vector<b2Vec2> circlePoints(const b2Vec2& c, float radius) {
    std::vector<b2Vec2> pts(kCircleSegments);
    const float step = 2.0f * b2_pi / kCircleSegments;
    for (int i = 0; i < kCircleSegments; ++i) {
        float a = step * static_cast<float>(i);
        pts[static_cast<size_t>(i)].Set(c.x + radius * std::cos(a), c.y + radius * std::sin(a));
    }
    return pts;
}
} // namespace

GLESDebugDraw::GLESDebugDraw() : GLESDebugDraw(1.0f) {}

GLESDebugDraw::GLESDebugDraw(float r) : ratio(r), shaderProgram(nullptr), pointSizeLocation(-1), colorLocation(-1) {
    initShader();
}

GLESDebugDraw::~GLESDebugDraw() = default;

// If the program is missing, both locations stay as they were and drawPoints returns early, so
// nothing is drawn. Calling this again later picks the program up.
void GLESDebugDraw::initShader() {
    shaderProgram = eng::ProgramCache::getInstance().getProgram(eng::ProgramCache::kPositionUColor);
    if (!shaderProgram) return;
    pointSizeLocation = shaderProgram->getUniformLocation("u_pointSize");
    colorLocation = shaderProgram->getUniformLocation("u_color");
}

void GLESDebugDraw::drawPoints(const b2Vec2* points, int32 count, eng::Primitive mode, float r, float g, float b,
                               float a) {
    if (!shaderProgram || count <= 0) return;
    shaderProgram->use();
    shaderProgram->setBuiltinUniforms();
    shaderProgram->setUniform4f(colorLocation, r, g, b, a);
    // Holds the scaled copy, packed as x, y pairs: with a ratio of 32, the point (1.5, 2) becomes
    // (48, 64). The draw gets a bare pointer into it, so it has to live until drawArrays returns.
    std::vector<float> v(static_cast<size_t>(count) * 2);
    for (int32 i = 0; i < count; ++i) {
        v[static_cast<size_t>(i) * 2] = points[i].x * ratio;
        v[static_cast<size_t>(i) * 2 + 1] = points[i].y * ratio;
    }
    eng::ArrayDraw draw;
    draw.primitive = mode;
    draw.count = count;
    draw.addArray({eng::shader::kAttribPositionIndex, 2, eng::AttribType::Float, false, 0, v.data()});
    eng::drawArrays(draw, eng::Mat4::IDENTITY);
}

void GLESDebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    drawPoints(vertices, vertexCount, eng::Primitive::LineLoop, color.r, color.g, color.b, 1);
}

void GLESDebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    // The fill goes first so that the opaque outline lies on top. Its colour is halved and its
    // alpha is 0.5: pure red goes in as (0.5, 0, 0, 0.5). A fan fills correctly here because Box2D
    // polygons are convex.
    drawPoints(vertices, vertexCount, eng::Primitive::TriangleFan, color.r * 0.5f, color.g * 0.5f, color.b * 0.5f,
               0.5f);
    drawPoints(vertices, vertexCount, eng::Primitive::LineLoop, color.r, color.g, color.b, 1);
}

void GLESDebugDraw::DrawFlatPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    drawPoints(vertices, vertexCount, eng::Primitive::TriangleFan, color.r, color.g, color.b, 1);
}

void GLESDebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
    std::vector<b2Vec2> pts = circlePoints(center, radius);
    drawPoints(pts.data(), kCircleSegments, eng::Primitive::LineLoop, color.r, color.g, color.b, 1);
}

void GLESDebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) {
    std::vector<b2Vec2> pts = circlePoints(center, radius);
    drawPoints(pts.data(), kCircleSegments, eng::Primitive::TriangleFan, color.r * 0.5f, color.g * 0.5f, color.b * 0.5f,
               0.5f);
    drawPoints(pts.data(), kCircleSegments, eng::Primitive::LineLoop, color.r, color.g, color.b, 1);
    // The axis is a unit vector that turns with the body, so this radius ends on the rim and makes
    // the rotation visible.
    DrawSegment(center, center + radius * axis, color);
}

void GLESDebugDraw::DrawParticles(const b2Vec2* centers, float radius, const b2Color* colors, int32 count) {
    if (!shaderProgram || count <= 0) return;
    shaderProgram->use();
    // The uniform belongs to the program in use, hence the use() call before it. drawPoints
    // selects the same program again, so the value still holds when the points are drawn.
    shaderProgram->setUniform1f(pointSizeLocation, radius * ratio * 8.0f);
    eng::GLStateCache::blendFunc(eng::BlendFunc::ADDITIVE); // additive; left so, as the debug drawing always did
    eng::setConstantAttrib(eng::shader::kAttribTexCoordIndex, eng::Vec4(0, 0, 1, 1));
    if (colors) {
        // The first particle's colour bytes taken as numbers (0 to 255).
        drawPoints(centers, count, eng::Primitive::Points, colors[0].r * 255.0f, colors[0].g * 255.0f,
                   colors[0].b * 255.0f, 0.35f);
    } else {
        eng::setConstantAttrib(eng::shader::kAttribColorIndex, eng::Vec4(1, 1, 1, 0.35f));
        drawPoints(centers, count, eng::Primitive::Points, 0.1f, 0.2f, 0.3f, 0.35f);
    }
}

void GLESDebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
    b2Vec2 pts[2] = {p1, p2};
    drawPoints(pts, 2, eng::Primitive::Lines, color.r, color.g, color.b, 1);
}

void GLESDebugDraw::DrawTransform(const b2Transform& xf) {
    const float axisScale = 0.4f;
    // The x axis is red and the y axis green, each 0.4 world units long before scaling: 12.8
    // points at a ratio of 32.
    DrawSegment(xf.p, xf.p + axisScale * xf.q.GetXAxis(), b2Color(1, 0, 0));
    DrawSegment(xf.p, xf.p + axisScale * xf.q.GetYAxis(), b2Color(0, 1, 0));
}

void GLESDebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& color) {
    (void)size;
    drawPoints(&p, 1, eng::Primitive::Points, color.r, color.g, color.b, 1);
}

void GLESDebugDraw::DrawString(int, int, const char*, ...) {}

void GLESDebugDraw::DrawAABB(b2AABB* aabb, const b2Color& color) {
    if (!aabb) return;
    // Corners in order around the box; listing both bounds next to each other would make the loop
    // cross itself.
    b2Vec2 pts[4] = {aabb->lowerBound, b2Vec2(aabb->upperBound.x, aabb->lowerBound.y), aabb->upperBound,
                     b2Vec2(aabb->lowerBound.x, aabb->upperBound.y)};
    drawPoints(pts, 4, eng::Primitive::LineLoop, color.r, color.g, color.b, 1);
}

// The command runs after this call returns, so the matrix is captured by value, while the world is
// captured as a pointer and has to stay alive until the renderer is done. There is one command per
// object: a second call before the render replaces the first one's world and transform.
void GLESDebugDraw::draw(b2World* world, float globalOrder, eng::Renderer* renderer, const eng::Mat4& transform) {
    if (!renderer) return;
    drawCommand.init(globalOrder);
    eng::Mat4 copy = transform;
    drawCommand.func = [this, world, copy] { onDebugDraw(world, copy); };
    renderer->addCommand(&drawCommand);
}

void GLESDebugDraw::onDebugDraw(b2World* world, const eng::Mat4& transform) {
    eng::Director* director = eng::Director::getInstance();
    // The matrix stack is the only way the transform leaves this method, so it is loaded before
    // the world draws. The push and pop must stay paired to give later drawing its matrix back.
    director->pushMatrix(eng::Director::MatrixStack::MODELVIEW);
    director->loadMatrix(eng::Director::MatrixStack::MODELVIEW, transform);
    // Translucent fills need blending; the renderer restores its own state after this command.
    eng::GLStateCache::blendFunc(eng::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    b2compat::drawDebugData(world);
    director->popMatrix(eng::Director::MatrixStack::MODELVIEW);
}
