// GLESDebugDraw: Box2D's debug-draw interface drawn with the engine's program for positions with
// one uniform colour, scaled from metres to points by `ratio`. A debugging aid: it draws what the
// world's debug-draw flags select as outlines and translucent fills.
#pragma once

#include "engine/base/Math.h"
#include "engine/render/ArrayCommand.h"
#include "engine/render/CustomCommand.h"

#include <box2d/box2d.h>

namespace eng {
class Program;
class Renderer;
} // namespace eng

class GLESDebugDraw : public b2Draw {
  public:
    GLESDebugDraw();
    explicit GLESDebugDraw(float ratio);
    ~GLESDebugDraw() override;

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
    // Box2D 2.4 has no particles; kept for the game's calls and never called by the world.
    virtual void DrawParticles(const b2Vec2* centers, float radius, const b2Color* colors, int32 count);
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override;

    virtual void DrawFlatPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color);
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;
    virtual void DrawString(int x, int y, const char* format, ...);
    virtual void DrawAABB(b2AABB* aabb, const b2Color& color);

    void initShader();
    // Queues the world's debug drawing at globalOrder with the given model-view transform.
    void draw(b2World* world, float globalOrder, eng::Renderer* renderer, const eng::Mat4& transform);
    void onDebugDraw(b2World* world, const eng::Mat4& transform);

    float getRatio() const { return ratio; }

  protected:
    float ratio;
    eng::Program* shaderProgram;
    int pointSizeLocation;
    int colorLocation;
    eng::CustomCommand drawCommand;

  private:
    // Uses the program, sets the built-in uniforms and the colour, hands the scaled points over as
    // attribute 0 and draws them; counts the draw in the renderer's statistics.
    void drawPoints(const b2Vec2* points, int32 count, eng::Primitive mode, float r, float g, float b, float a);
};
