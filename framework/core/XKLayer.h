// XKLayer: the framework's layer, the engine's layer with the node mixin. Base of every scene,
// of layout nodes, dialogs, toolbars, scroll lists and page dots.
//
// What it adds to the engine's layer:
//   - an optional rectangular clip area, enforced with the GL scissor test by two custom render
//     commands around the layer's drawing and intersected with any scissor box already in force
//     (nested clips work at any depth: each puts back the box it found);
//   - a protected node (XKProtectedHost.h, XKProtectedNode.h), drawn between the children of
//     negative z-order and the others;
//   - the mixin's content rectangles, answered from the framework children;
//   - texture loading, unloading and suffix swaps, passed on to every framework child (plain
//     engine children and everything below them are skipped);
//   - cloning with the protected node's children and the layer's children (not the clip).
//
// Life cycle and the other engine hooks: XKProtectedHost.h.
#pragma once

#include "framework/core/XKProtectedHost.h"

#include "engine/render/CustomCommand.h"
#include "engine/scene/Layer.h"

// Screen-capture state read by the clip while a capture renders the node; the screen capture
// sets it. `offset` is the captured node's position during the capture (not reset afterwards).
// Kept here until the utility class carries it (as XKUtils::s_isCaptureScreen,
// s_isCaptureScreenFrameSize and s_isCaptureScreenOffset).
namespace xkcapture {
extern bool s_isCaptureScreen;
extern bool s_isCaptureScreenFrameSize;
extern eng::Vec2 s_isCaptureScreenOffset;
} // namespace xkcapture

class XKLayer : public XKProtectedHost<eng::Layer> {
  public:
    static XKLayer* create();
    XKLayer();
    ~XKLayer() override;
    bool init() override;

    // ---- clip area -----------------------------------------------------------------------------
    // rect in the layer's own node space, or in its parent's when inParentSpace. Switches the clip on.
    void setClipArea(const eng::Rect& rect, bool inParentSpace = false);
    // The rectangle and the space flag keep their values.
    void setClipEnabled(bool enabled) { m_clipEnabled = enabled; }
    bool isClipAreaEnabled() const { return m_clipEnabled; }
    const eng::Rect& getClipRect() const { return m_clipRect; }
    bool isClipInParentSpace() const { return m_clipInParentSpace; }
    // The box last applied on screen, in GL window pixels (reused while a capture renders).
    const eng::Rect& getScissorRect() const { return m_scissorRect; }

    // ---- content and mixin operations ----------------------------------------------------------
    // May seed the four edges before getContentRectInWorld gathers the children.
    virtual void initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY) {}
    void loadSpriteTexture(bool async) override;
    void unloadSpriteTexture() override;
    eng::Size getContentScaleSize() override;
    // The box around the framework children's content rectangles; the layer's own rectangle when
    // there are none.
    eng::Rect getContentRectInWorld() override;
    eng::Rect getContentRectInNode() override;
    virtual eng::Rect getSelfRectInWorld();
    virtual eng::Rect getSelfRectInNode();
    // A plain XKLayer (whatever this class is) without the clip settings.
    XKBase* clone(bool withTouch, bool withPlainChildren) override;
    void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override;

    // ---- engine hooks (the others: XKProtectedHost) ----------------------------------------------
    void visit(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) override;

  protected:
    int xkInstanceKind() const override { return kTypeLayer; }
    // Run by the two clip commands inside the renderer's pass.
    void onBeforeVisitScissor();
    void onAfterVisitScissor();
    // The engine's drawing of this layer, through the protected-node procedure when there is one.
    void visitContent(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags);

  private:
    bool m_clipEnabled = false;
    eng::Rect m_clipRect;
    bool m_clipInParentSpace = false;
    eng::Rect m_scissorRect;
    bool m_scissorWasEnabled = false;
    eng::Rect m_savedScissorBox;
    eng::CustomCommand m_beforeClipCommand;
    eng::CustomCommand m_afterClipCommand;
};
