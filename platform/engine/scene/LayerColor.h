// A layer filled with one colour. It keeps its four corner vertices and colours up to date
// (bottom-left, bottom-right, top-left, top-right), so drawing only has to hand them on.
// Colours are straight (not premultiplied) and carry the displayed opacity.
#pragma once

#include "engine/scene/Layer.h"

#include <array>

namespace eng {

class LayerColor : public Layer {
  public:
    static LayerColor* create();
    // Without a size the layer covers the window.
    static LayerColor* create(const Rgba8& color);
    static LayerColor* create(const Rgba8& color, float width, float height);
    LayerColor();
    bool init() override;
    virtual bool initWithColor(const Rgba8& color);
    virtual bool initWithColor(const Rgba8& color, float width, float height);

    void setContentSize(const Size& size) override;
    void changeWidth(float w) { setContentSize(Size(w, m_contentSize.height)); }
    void changeHeight(float h) { setContentSize(Size(m_contentSize.width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

    void setBlendFunc(const BlendFunc& f) { m_blendFunc = f; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }

    // Corners in node space and their colours, in the order bottom-left, bottom-right, top-left, top-right.
    const std::array<Vec2, 4>& getCornerVertices() const { return m_vertices; }
    const std::array<RgbaF, 4>& getCornerColors() const { return m_cornerColors; }

  protected:
    void updateColor() override;

    std::array<Vec2, 4> m_vertices{};
    std::array<RgbaF, 4> m_cornerColors{};
    BlendFunc m_blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

} // namespace eng
