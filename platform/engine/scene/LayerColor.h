// A layer filled with one colour. It keeps its four corner vertices and colours up to date
// (bottom-left, bottom-right, top-left, top-right), so drawing only has to hand them on.
// Colours are straight (not premultiplied) and carry the displayed opacity.
//
// Drawing queues one world-space quad with the renderer's white texture and the shared state of
// "ShaderPositionTextureColor_noMVP", so colour layers batch with sprites. With the default blend
// function (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) the quad goes out with premultiplied vertex colours and
// the sprites' blend (ONE, ONE_MINUS_SRC_ALPHA): the same colour on screen, the same batch as
// sprites, and a correct alpha in render textures (no alpha squared). Any other blend function
// is used as it is, with straight colours.
#pragma once

#include "engine/render/QuadCommand.h"
#include "engine/scene/Layer.h"

#include <array>

namespace eng {

class ProgramState;

class LayerColor : public Layer {
  public:
    static LayerColor* create();
    // Without a size the layer covers the window.
    static LayerColor* create(const Rgba8& color);
    static LayerColor* create(const Rgba8& color, float width, float height);
    LayerColor();
    ~LayerColor() override;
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

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  protected:
    void updateColor() override;

    std::array<Vec2, 4> m_vertices{};
    std::array<RgbaF, 4> m_cornerColors{};
    BlendFunc m_blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    RefPtr<ProgramState> m_programState; // taken on the first draw (a GL context is current then)
    Quad m_worldQuad;                    // what the quad command points at
    QuadCommand m_quadCommand;
};

} // namespace eng
