// HStencilNode: a background sprite with holes cut out of it in the shapes of stencil sprites.
// The dining room makes one per cake slice (the slice's image, with circles for the bites).
//
// Every frame the node draws the background into its own render texture through the stencil
// buffer: the stencil sprites mark the stencil where their texels are more than 10 % opaque (they
// draw through the alpha-test program and write no colour), then the background is drawn where the
// stencil is unmarked. The render texture, a child at local z 100, shows the result centred on the
// node's origin.
//
// Stencil and background positions are in the render texture's pixel space: (0, 0) is its
// bottom-left corner, (width / 2, height / 2) its centre (the background is placed there).
//
// Each pass clears the colour to transparent and the stencil to 0, so a fresh depth-stencil buffer
// can never show stray holes. After drawing, the GL stencil state is the engine's default again
// (test off, function ALWAYS 0 / all bits, operations KEEP, write mask all bits); a node drawn
// inside a clipping node would switch the enclosing clip's stencil test off with it.
//
// Render texture: RGBA4444 (half the memory; it is redrawn every frame) with a 24/8 depth-stencil
// buffer, linear filtering. Engine thread only.
#pragma once

#include "engine/render/CustomCommand.h"
#include "engine/render/GroupCommand.h"
#include "engine/scene/Node.h"

namespace eng {
class ProgramState;
class RenderTexture;
class Sprite;
} // namespace eng

class HStencilNode : public eng::Node {
  public:
    static constexpr int kRenderTextureZ = 100;
    static constexpr float kStencilAlphaThreshold = 0.1f;

    // Autoreleased; null (with a log line) without a background or a first stencil, or when the
    // render texture cannot be made (a size below 1 x 1, no GL).
    static HStencilNode* createStencil(float width, float height, eng::Sprite* background, eng::Sprite* stencil);

    HStencilNode();
    ~HStencilNode() override;
    bool initStencil(float width, float height, eng::Sprite* background, eng::Sprite* stencil);

    // Adds a stencil at the position (render-texture pixels). Null adds a new plain sprite on the
    // first stencil's texture.
    void setStencil(eng::Sprite* stencil, const eng::Vec2& position);

    eng::RenderTexture* getRenderTexture() const { return m_renderTexture; }
    const eng::RefVector<eng::Sprite>& getStencilList() const { return m_stencils; }
    eng::Sprite* getBackground() const { return m_background.get(); }
    const eng::Size& getStencilSize() const { return m_size; }

    // Begin the render texture with a transparent clear, end it, begin it without a clear.
    void drawBeginClear();
    void drawEnd();
    void drawBegin();

    void draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) override;

  private:
    // The stencil pass program for the sprite and every sprite below it.
    void useAlphaTest(eng::Node* node, eng::ProgramState* alphaTest);

    eng::RenderTexture* m_renderTexture = nullptr; // held as a child
    eng::RefPtr<eng::Sprite> m_background;
    eng::RefVector<eng::Sprite> m_stencils;
    eng::Size m_size;
    // Run by the renderer in this order; see draw().
    eng::GroupCommand m_group;
    eng::CustomCommand m_beforeStencil;
    eng::CustomCommand m_stencilWrite;
    eng::CustomCommand m_afterStencil;
    eng::CustomCommand m_backgroundTest;
    eng::CustomCommand m_restore;
};
