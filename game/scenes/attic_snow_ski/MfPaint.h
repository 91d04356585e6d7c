// MfPaint: a round brush for MfCanvus's segment drawing: a colour, a radius and a blend function,
// drawn through a draw node of its own. The snowball fight rubs with a sprite brush instead; no
// canvas of the game is given a paint.
#pragma once

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"

namespace eng {
class DrawNode;
}

class MfPaint : public eng::RefCounted {
  public:
    // Autoreleased; null when the draw node cannot be made.
    static MfPaint* create(const eng::RgbaF& color, float radius);
    ~MfPaint() override;

    void setColor(const eng::RgbaF& color) { m_color = color; }
    const eng::RgbaF& getColor() const { return m_color; }
    void setRadius(float radius) { m_radius = radius; }
    float getRadius() const { return m_radius; }
    void setBlendFunc(const eng::BlendFunc& blend);
    eng::DrawNode* getDrawNode() const { return m_drawNode.get(); }

  private:
    template <class T, class Init> friend T* eng::createAutoreleased(Init&& init);
    MfPaint() = default;

    eng::RgbaF m_color = eng::RgbaF::WHITE;
    float m_radius = 1;
    eng::RefPtr<eng::DrawNode> m_drawNode;
};
