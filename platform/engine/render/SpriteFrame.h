// A named part of a texture: the rectangle a sprite shows, and how it sat in its original picture.
//
// Coordinates are texture pixels with the origin at the top-left of the texture (image order);
// points equal pixels in this engine, so the point and pixel accessors answer the same values.
// - rect: origin of the part in the texture and the size of the part as the sprite shows it.
//   When rotated, the part is stored turned 90 degrees clockwise in the texture, so it covers
//   rect.size.height x rect.size.width texels from rect.origin.
// - offset: where the trimmed part's centre sits relative to the original picture's centre
//   (x to the right, y up).
// - originalSize: the size of the untrimmed picture.
#pragma once

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"

namespace eng {

class Texture2D;

class SpriteFrame : public RefCounted {
  public:
    // Autoreleased; null (with a log line) without a texture or with an empty rectangle.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated = false, const Vec2& offset = Vec2(),
                               const Size& originalSize = Size());
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return m_texture.get(); }
    void setTexture(Texture2D* texture);

    const Rect& getRect() const { return m_rect; }
    const Rect& getRectInPixels() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    const Vec2& getOffset() const { return m_offset; }
    const Vec2& getOffsetInPixels() const { return m_offset; }
    const Size& getOriginalSize() const { return m_originalSize; }
    const Size& getOriginalSizeInPixels() const { return m_originalSize; }

    // A new frame with the same texture and geometry (autoreleased).
    SpriteFrame* clone() const;

  private:
    template <class T, class Init> friend T* createAutoreleased(Init&& init);
    SpriteFrame() = default;
    RefPtr<Texture2D> m_texture;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
};

} // namespace eng
