/*
 * Builds sprite frames: create() refuses bad input first, then fills a new autoreleased object in
 * place, so a caller gets either a complete frame or null.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    if (!texture || rect.size.width <= 0 || rect.size.height <= 0) {
        engineLog("SpriteFrame: needs a texture and a non-empty rectangle");
        return nullptr;
    }
    return createAutoreleased<SpriteFrame>([&](SpriteFrame* f) {
        f->setTexture(texture);
        f->m_rect = rect;
        f->m_rotated = rotated;
        f->m_offset = offset;
        // An untrimmed frame's original picture is the frame itself.
        f->m_originalSize = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
        return true;
    });
}

SpriteFrame::~SpriteFrame() = default;

// Only the texture changes; the rectangle is kept and isn't checked against the new texture's
// size.
void SpriteFrame::setTexture(Texture2D* texture) { m_texture = texture; }

// Goes through create() and its checks, so a frame whose texture was set to null can't be cloned
// and answers null.
SpriteFrame* SpriteFrame::clone() const { return create(m_texture.get(), m_rect, m_rotated, m_offset, m_originalSize); }

} // namespace eng
