// A textured rectangle: a rectangle of a texture drawn with the node's transform, colour and opacity.
//
// Every initialisation ends in initWithTexture(texture, rect, rotated), which resets the texture
// rectangle, the content size (the rectangle's size), the flips, the anchor point (0.5, 0.5), the
// blend function and the program state. Texture rectangles are in texture points with the origin
// at the image's top-left (as sprite sheets give them); a rotated rectangle is stored in the
// texture turned 90 degrees clockwise, so it covers (height x width) there. A trimmed frame's
// rectangle sits in its untrimmed content at the frame's offset (mirrored by the flips).
//
// Blend function and colour follow the texture: a premultiplied texture gets ONE / ONE_MINUS_SRC_ALPHA
// and colours with the opacity multiplied in (opacity modifies RGB); a straight one gets
// SRC_ALPHA / ONE_MINUS_SRC_ALPHA and the plain colour. Without a texture the sprite shows its
// rectangle (set with setTextureRect) filled with its colour; getTexture() stays null.
//
// Drawing queues one world-space quad with the texture, the program state and the blend function
// (Renderer::addQuads); quads of sprites with equal texture, state and blend are batched into one
// draw call.
// The default program state is the shared state of "ShaderPositionTextureColor_noMVP".
#pragma once

#include "engine/render/QuadCommand.h"
#include "engine/scene/Node.h"

#include <string>

namespace eng {

class Program;
class ProgramState;
class SpriteFrame;
class Texture2D;

class Sprite : public Node {
  public:
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // The frame of that name in the sprite-frame cache; null (with a log line) when there is none.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    Sprite();
    ~Sprite() override;
    bool init() override;
    // From the texture cache; false with a log line when the file cannot be loaded.
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    // The frame's texture, rectangle, rotation, offset and original size (the content size).
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);

    // Changes the texture only (rectangle, flips and program stay); blend and colour follow it.
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture.get(); }
    // The content size becomes the rectangle's size (or `untrimmedSize`).
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    // Shows another frame: its texture (blend and colour follow), rectangle and offset.
    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);
    // A new frame of what the sprite shows (autoreleased); null without a texture.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return m_flippedX; }
    bool isFlippedY() const { return m_flippedY; }

    virtual void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }
    // Null gives back the default program state.
    virtual void setProgramState(ProgramState* state);
    ProgramState* getProgramState() const { return m_programState.get(); }
    // The shared state of `program`.
    void setProgram(Program* program);
    Program* getProgram() const;

    virtual void setOpacityModifyRGB(bool modify);
    bool isOpacityModifyRGB() const { return m_opacityModifyRGB; }

    // The quad in node space (positions, colours, texture coordinates).
    const Quad& getQuad() const { return m_quad; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  protected:
    bool isPlainSprite() const override;
    void updateColor() override;
    void updateTexCoords();
    void updateVertices();
    void applyTextureDefaults();

    // What drawing reads, first of the sprite's own fields.
    RefPtr<Texture2D> m_texture;
    RefPtr<ProgramState> m_programState;
    Rect m_rect;
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Quad m_quad; // node space; the world-space one is in the renderer's frame quads

    bool m_rectRotated = false;
    bool m_flippedX = false;
    bool m_flippedY = false;
    bool m_opacityModifyRGB = true;
    Vec2 m_frameOffset; // trimmed rectangle's centre from the content's centre (x right, y up)
};

} // namespace eng
