// A node that shows part of a sprite's image: a bar that grows, or a radial sweep.
//
// The timer draws its sprite's texture rectangle over its own content (the sprite's content size);
// the sprite itself is not a child and is never drawn. Coordinates below are fractions of that
// content, (0, 0) bottom-left and (1, 1) top-right.
//
// Bar: the shown box has, on each axis, the size (1 - rate) + rate * percentage / 100 (so a rate
// of 0 keeps the axis whole and a rate of 1 makes it grow), centred on the midpoint and then moved
// inside the content. Midpoint (0, 0) with rate (1, 0) fills from the left; with rate (0, 1) from
// the bottom; midpoint (0.5, 0.5) grows from the middle.
// Radial: a sweep around the midpoint that starts straight up (12 o'clock) and turns clockwise
// (counter-clockwise when reversed) through percentage * 3.6 degrees.
//
// Percentages are kept in [0, 100]. Colour and opacity are the timer's own, multiplied with the
// sprite's. Drawing queues quad commands with the sprite's texture, blend function and program
// state (the radial sweep's triangles go as quads with one corner doubled).
#pragma once

#include "engine/render/QuadCommand.h"
#include "engine/scene/Node.h"

namespace eng {

class Sprite;

class ProgressTimer : public Node {
  public:
    enum class Type { RADIAL, BAR };

    // Null (with a log line) without a sprite.
    static ProgressTimer* create(Sprite* sprite);
    ProgressTimer();
    ~ProgressTimer() override;
    bool initWithSprite(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return m_sprite.get(); }
    void setType(Type type);
    Type getType() const { return m_type; }
    void setPercentage(float percentage);
    float getPercentage() const { return m_percentage; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return m_midpoint; }
    // Each component kept in [0, 1].
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return m_barChangeRate; }
    void setReverseDirection(bool reverse);
    bool isReverseDirection() const { return m_reverse; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The shown area as node-space quads (for tests): bar gives one, radial up to six.
    int getQuadCount() const { return m_quadCount; }
    const Quad* getQuads() const { return m_quads; }

  protected:
    void updateColor() override { m_dirty = true; }

  private:
    void rebuild();
    QuadVertex vertexAt(float s, float t) const;

    RefPtr<Sprite> m_sprite;
    Type m_type = Type::RADIAL;
    float m_percentage = 0;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_barChangeRate{1, 1};
    bool m_reverse = false;
    bool m_dirty = true;

    static constexpr int kMaxQuads = 6;
    Quad m_quads[kMaxQuads];      // node space
    Quad m_worldQuads[kMaxQuads]; // what the command points at
    int m_quadCount = 0;
    QuadCommand m_command;
};

} // namespace eng
