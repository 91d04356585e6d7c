// A nine-slice sprite: an image drawn over any content size, either stretched whole or cut by its
// cap insets into a 3 x 3 grid whose corners keep their size, whose edges stretch along one axis
// and whose middle stretches along both.
//
// Cap insets are the middle cell of the grid, in the image rectangle's pixels with the origin at
// its top-left (x, y the cell's top-left corner, then its width and height). A zero rectangle
// means thirds: each cap is a third of the image. Every initialisation resets the insets to zero
// and the content size to the image's own size (`getOriginalSize`); the nine-slice switch and the
// state stay. With nine-slice off the whole image is stretched over the content size. When the
// content is narrower (lower) than the two caps together, the caps shrink in proportion and the
// middle vanishes.
//
// States: NORMAL draws with the standard sprite program, GRAY with a grey-scale program
// (luminance 0.299 r + 0.587 g + 0.114 b) made on first use; without a GL context it stays normal.
//
// Colour and blending follow the texture as for sprites: premultiplied textures get
// ONE / ONE_MINUS_SRC_ALPHA and the opacity multiplied into the colour. The node's quads (at most
// nine) are drawn with one quad command, so one draw call.
#pragma once

#include "engine/render/QuadCommand.h"
#include "engine/scene/Node.h"

#include <memory>
#include <string>

namespace eng {

class ProgramState;
class Texture2D;

class NineSliceSprite : public Node {
  public:
    enum class State { NORMAL, GRAY };

    static NineSliceSprite* create();
    static NineSliceSprite* create(const std::string& file);
    static NineSliceSprite* create(const std::string& file, const Rect& rect);

    NineSliceSprite();
    ~NineSliceSprite() override;

    // No image: draws nothing until initialised from a file or a texture.
    bool init() override;
    // From the texture cache; false (with a log line) when the file cannot be loaded, leaving the
    // sprite without an image. rect: the part of the image, in pixels, origin top-left.
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_scale9Enabled; }
    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return m_capInsets; }
    void setState(State state);
    State getState() const { return m_state; }

    // The image rectangle's own size (zero without an image).
    const Size& getOriginalSize() const { return m_originalSize; }
    Texture2D* getTexture() const { return m_texture; }
    const Rect& getTextureRect() const { return m_rect; }
    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }

    // The node-space quads of the current layout (for tests and copies).
    const Quad* getQuads() const {
        layoutIfNeeded();
        return m_quads;
    }
    size_t getQuadCount() const {
        layoutIfNeeded();
        return m_quadCount;
    }

    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // Program name under which the grey program is kept in the program cache.
    static constexpr const char* kGrayProgramName = "ShaderPositionTextureGray_noMVP";

  protected:
    void updateColor() override;

  private:
    // A layout is built while its nodes are set up one property at a time (image, size, slices,
    // caps): the quads are laid out once, when they are next read or drawn.
    void relayout() { m_layoutPending = true; }
    void layoutIfNeeded() const {
        if (m_layoutPending) const_cast<NineSliceSprite*>(this)->layOut();
    }
    void layOut();
    void addQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1);

    Texture2D* m_texture = nullptr; // retained
    Rect m_rect;
    Size m_originalSize;
    Rect m_capInsets;
    bool m_scale9Enabled = false;
    State m_state = State::NORMAL;
    ProgramState* m_grayState = nullptr; // retained while grey
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool m_opacityModifyRGB = true;
    Rgba8 m_vertexColor = Rgba8::WHITE;

    // The laid-out quads and, after them, their world copies, in one block sized by the most quads
    // laid out so far: one for a plain image, nine with the slices on, none without a texture.
    void reserveQuads(size_t count);
    std::unique_ptr<Quad[]> m_quadStore;
    size_t m_quadCapacity = 0;
    Quad* m_quads = nullptr;
    Quad* m_worldQuads = nullptr;
    size_t m_quadCount = 0;
    bool m_layoutPending = false;
    QuadCommand m_command;
};

} // namespace eng
