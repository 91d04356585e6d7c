// A fading ribbon that follows the node's position (a trail behind a finger or a moving thing).
//
// Every update ages the recorded points and drops those older than the fade time; when the node
// has moved at least the minimum segment from the newest point (and moved at all), its position is
// recorded. The ribbon is `stroke` points wide, runs through the recorded points in the parent's
// space (the node's own transform moves only the head) and fades from the node's colour at the
// newest point to transparent at points `fade` seconds old. The texture spans the stroke across
// (u from one side to the other) and the ribbon along (v from the oldest point to the newest).
//
// Points live in a buffer sized at creation for the fade time at 60 frames a second (twice over);
// when it is full the oldest point goes. Nothing is allocated per frame.
#pragma once

#include "engine/render/QuadCommand.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

namespace eng {

class ProgramState;
class Texture2D;

class MotionStreak : public Node {
  public:
    // fade in seconds (> 0), minSeg and stroke in points. Null with a log line when the texture
    // cannot be loaded or the numbers are unusable.
    static MotionStreak* create(float fade, float minSeg, float stroke, const Rgb8& color,
                                const std::string& texturePath);
    static MotionStreak* create(float fade, float minSeg, float stroke, const Rgb8& color, Texture2D* texture);
    MotionStreak();
    ~MotionStreak() override;
    bool initWithFade(float fade, float minSeg, float stroke, const Rgb8& color, Texture2D* texture);

    // Forgets every recorded point (the next update starts a new ribbon at the current position).
    void reset();
    size_t getPointCount() const { return m_count; }

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture.get(); }
    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }
    void setStroke(float stroke) { m_stroke = stroke > 0 ? stroke : 0; }
    float getStroke() const { return m_stroke; }
    void setMinSeg(float minSeg) { m_minSeg = minSeg > 0 ? minSeg : 0; }
    float getMinSeg() const { return m_minSeg; }
    float getFadeTime() const { return m_fade; }

    void update(float dt) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;

  private:
    struct Point {
        Vec2 pos;  // parent space
        float age; // seconds since recorded
    };
    std::vector<Point> m_points; // ring buffer of capacity m_points.size()
    size_t m_first = 0, m_count = 0;
    std::vector<Quad> m_quads; // one per segment
    float m_fade = 0, m_minSeg = 0, m_stroke = 0;
    RefPtr<Texture2D> m_texture;
    ProgramState* m_programState = nullptr; // shared, not retained (the program cache holds it)
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Mat4 m_parentTransform;
    QuadCommand m_command;
};

} // namespace eng
