// An off-screen picture: a texture with its own framebuffer, drawn into between begin() and end(),
// and shown by an inner sprite.
//
// Drawing into it: `begin()` (or `beginWithClear`), then visit nodes with the current model-view,
// e.g. `node->visit(&renderer, stack.top(ModelView), FLAGS_TRANSFORM_DIRTY)` or `visitNode(node)`,
// then `end()`. Begin pushes the projection and model-view matrices and, unless the render texture
// keeps its matrix, loads the projection that maps world point (x, y) to texel (x, y); end pops both.
//
// Queued mode (the default, per render texture): begin adds a group command at the node's global
// z-order and pushes its render queue; everything visited until end goes into that group, between
// a command that binds the framebuffer (viewport and projection too) and one that restores what was
// bound before. It therefore works inside a frame and outside one: the pixels are there once the
// renderer has run its queue (`Renderer::render()` draws at once). Immediate mode
// (`setQueueRenderMode(false)`, an engine extension the framework's painting canvas relies on):
// begin, the clears and end do their framebuffer, viewport and projection work at once and open no
// group; whatever is drawn in between must reach GL before end (raw GL, or a `Renderer::render()`).
// A render texture may be begun again before the renderer ran its earlier queued passes: each pass
// keeps its own commands (they are reused once run).
//
// The inner sprite shows the texture flipped in y (GL rows run bottom-up); it is centred on the
// node's origin and is not a child, but it enters, exits and is cleaned up with the render texture,
// so actions run on it (a fade of the picture) play while the render texture is on stage. The texture holds
// premultiplied colours (sprites blend ONE / ONE_MINUS_SRC_ALPHA into it) and reports so.
//
// Pixel formats: RGBA8888 and the 16-bit ones (RGBA4444, RGB5A1, RGB565) and RGB888; a format the
// GPU cannot render to falls back to RGBA8888 with a log line. Depth-stencil: 0 for none, or
// GL_DEPTH24_STENCIL8 (0x88F0, packed where the GPU has it, else 16-bit depth and 8-bit stencil).
// A new render texture is cleared to transparent black.
//
// Read-back: `newImage(flipY)` makes an image (top row first when flipY); `readImage` fills an
// existing one in GL row order without allocating. On GPUs reporting "GL_QCOM", binding the
// framebuffer to draw or read first clears its tile memory through a spare texture (the driver
// could otherwise write stale tiles back over the picture).
// Engine thread only; the queued commands point at this object, so it must outlive the render run.
#pragma once

#include "engine/render/PixelFormat.h"
#include "engine/scene/Node.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class Image;
class Sprite;
class Texture2D;

class RenderTexture : public Node {
  public:
    static constexpr unsigned DEPTH24_STENCIL8 = 0x88F0;

    // Null (with a log line) for a size outside 1..the GPU's texture limit or without GL.
    static RenderTexture* create(int width, int height, PixelFormat format = PixelFormat::RGBA8888,
                                 unsigned depthStencilFormat = 0);
    RenderTexture();
    ~RenderTexture() override;
    bool initWithWidthAndHeight(int width, int height, PixelFormat format, unsigned depthStencilFormat);

    void begin();
    // Begins, then clears colour (and depth, and stencil) to the values given.
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depth);
    void beginWithClear(float r, float g, float b, float a, float depth, int stencil);
    void end();
    // Each is begin, the clear, end.
    void clear(float r, float g, float b, float a);
    void clearDepth(float depth);
    void clearStencil(int stencil);
    // Visits `node` with the current model-view and the transform marked dirty (between begin and end).
    void visitNode(Node* node);

    // True: begin uses the projection already loaded instead of the texture's own.
    void setKeepMatrix(bool keep) { m_keepMatrix = keep; }
    bool isKeepMatrix() const { return m_keepMatrix; }

    Sprite* getSprite() const { return m_sprite.get(); }
    Texture2D* getTexture() const { return m_texture.get(); }
    unsigned getFramebuffer() const { return m_fbo; }
    int getPixelsWide() const { return m_pixelsWide; }
    int getPixelsHigh() const { return m_pixelsHigh; }

    // A new RGBA8888 image of the texture's pixels (autoreleased); top row first when flipY.
    // Null without a framebuffer. Reads what GL holds now: run the renderer first in queued mode.
    Image* newImage(bool flipY = true);
    // newImage(true) written to `path` (format by extension).
    bool saveToFile(const std::string& path);

    // ---- engine extensions the framework's painting canvas relies on --------------------------
    // Queued (true, the default) or immediate render-texture work; see the top of this file.
    void setQueueRenderMode(bool queued) { m_queueRenderMode = queued; }
    bool isQueueRenderMode() const { return m_queueRenderMode; }
    // After the texture got a new GL name: a new framebuffer with that texture as colour
    // attachment 0 (no depth or stencil attachment); the binding before the call is kept.
    void xk_renderTextureChanged();
    // Reads image-width x image-height pixels from (0, 0) into the image's own buffer, rows in GL
    // order (bottom first); allocates nothing. Nothing without a texture; an image that is empty
    // or not RGBA8888 is refused with a log line (GL would write past its buffer).
    void readImage(Image* image);

    // Shows the inner sprite.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

  private:
    struct Pass;
    Pass* takePass();
    void openPass(Pass* p);  // framebuffer, viewport (and projection when queued) at run time
    void closePass(Pass* p); // restores them
    void runClear(const Pass& p) const;
    void beginClearPass(unsigned mask, float r, float g, float b, float a, float depth, int stencil);
    void clearTileMemory() const;
    bool attachColor(unsigned texture) const;
    void releaseGL();

    RefPtr<Texture2D> m_texture;
    RefPtr<Texture2D> m_spare; // only on "GL_QCOM" GPUs
    RefPtr<Sprite> m_sprite;
    unsigned m_fbo = 0;
    unsigned m_depthRb = 0;
    unsigned m_stencilRb = 0;
    int m_pixelsWide = 0;
    int m_pixelsHigh = 0;
    bool m_keepMatrix = false;
    bool m_queueRenderMode = true;
    std::vector<std::unique_ptr<Pass>> m_passes;
    std::vector<Pass*> m_open; // begun, not yet ended (innermost last)
};

} // namespace eng
