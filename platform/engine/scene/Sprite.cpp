/*
 * Keeps one node-space quad in step with a texture, a rectangle in it, flips and colour, and
 * queues a transformed copy of it when drawn. The factories and init forms funnel into
 * initWithTexture with a rotation flag, which resets the state and then goes through the ordinary
 * setters. Each setter stores its value and refreshes the part of the quad that depends on it:
 * updateVertices() for positions, updateTexCoords() for texture coordinates, updateColor() for
 * colours. Those helpers read the fields directly, so fields must be set before they run.
 */
#include "engine/scene/Sprite.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/render/Program.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/QuadTransform.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <typeinfo>
#include <utility>

namespace eng {

namespace {

// Every sprite asks for it when made: the name is built once, not once a sprite.
ProgramState* defaultState() {
    static const std::string name(ProgramCache::kPositionTextureColorNoMVP);
    return ProgramCache::getInstance().getProgramState(name);
}

} // namespace

Sprite* Sprite::create() {
    return createAutoreleased<Sprite>([](Sprite* s) { return s->init(); });
}
Sprite* Sprite::create(const std::string& file) {
    return createAutoreleased<Sprite>([&](Sprite* s) { return s->initWithFile(file); });
}
Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return createAutoreleased<Sprite>([&](Sprite* s) { return s->initWithFile(file, rect); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createAutoreleased<Sprite>([&](Sprite* s) { return s->initWithTexture(texture); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return createAutoreleased<Sprite>([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    // Returns before anything is made, so a null frame gives no log line here, unlike in
    // initWithSpriteFrame.
    if (!frame) return nullptr;
    return createAutoreleased<Sprite>([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createAutoreleased<Sprite>([&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

Sprite::Sprite() = default;

Sprite::~Sprite() = default;

// A subclass may draw otherwise, or read the matrix stack: only Sprite itself is plain.
bool Sprite::isPlainSprite() const { return typeid(*this) == typeid(Sprite); }

// The empty rectangle makes draw() return early, so such a sprite shows nothing until it is given
// a rectangle with a size.
bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO, false); }

bool Sprite::initWithFile(const std::string& file) {
    // An empty name skips the cache and fails like a file that cannot be loaded, before any of the
    // sprite's state is touched.
    Texture2D* tex = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    if (!tex) {
        logPrint(LogPriority::Warn, "engine", "Sprite: cannot load \"%s\"", file.c_str());
        return false;
    }
    return initWithTexture(tex);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* tex = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    if (!tex) {
        logPrint(LogPriority::Warn, "engine", "Sprite: cannot load \"%s\"", file.c_str());
        return false;
    }
    return initWithTexture(tex, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    Rect rect;
    if (texture) rect.size = texture->getContentSize();
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    // Flips and offset are cleared before the rectangle is set, because updateVertices() and
    // updateTexCoords() read them.
    m_flippedX = m_flippedY = false;
    m_frameOffset = Vec2();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setProgramState(nullptr);
    m_quad = Quad();
    m_quad.bl.color = m_quad.br.color = m_quad.tl.color = m_quad.tr.color = Rgba8::WHITE;
    // The texture goes in before the rectangle: coordinates computed here still use the old
    // m_rect, and setTextureRect then computes them again from the new one. Both setters are
    // virtual, so a subclass's overrides run during initialisation.
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        logPrint(LogPriority::Warn, "engine", "Sprite: null sprite frame");
        return false;
    }
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    // Must follow initWithTexture, which zeroes the frame offset and takes the trimmed rectangle
    // as content size; this call puts the frame's own offset and original size in place.
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        logPrint(LogPriority::Warn, "engine", "Sprite: no sprite frame \"%s\"", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Setting a texture resets the blend function and the opacity mode, so frames that share one
    // texture skip it and a blend function chosen by the caller survives the change of frame.
    if (m_texture != frame->getTexture()) setTexture(frame->getTexture());
    // Stored before setTextureRect, whose updateVertices() places the rectangle by it.
    m_frameOffset = frame->getOffset();
    Size original = frame->getOriginalSize();
    // A frame without a usable original size counts as untrimmed.
    if (original.width <= 0 || original.height <= 0) original = frame->getRect().size;
    setTextureRect(frame->getRect(), frame->isRotated(), original);
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        logPrint(LogPriority::Warn, "engine", "Sprite: no sprite frame \"%s\"", name.c_str());
        return;
    }
    setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (!m_texture) return nullptr;
    // The content size goes in as the original size, so passing the result to setSpriteFrame
    // restores the same layout. Flips and colour are not part of a frame.
    return SpriteFrame::create(m_texture.get(), m_rect, m_rectRotated, m_frameOffset, m_contentSize);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // The original size is not compared: frames differing only in that count as the same.
    return frame && m_texture == frame->getTexture() && frame->getRect() == m_rect &&
           frame->isRotated() == m_rectRotated && frame->getOffset() == m_frameOffset;
}

void Sprite::applyTextureDefaults() {
    // No texture counts as premultiplied: the fill is then drawn with opacity multiplied into its
    // RGB, matching the premultiplied blend function.
    bool premultiplied = !m_texture || m_texture->hasPremultipliedAlpha();
    m_blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    m_opacityModifyRGB = premultiplied;
}

void Sprite::setTexture(Texture2D* texture) {
    m_texture = texture;
    // Has to precede updateColor(), which reads the opacity mode chosen here. It also replaces
    // values set earlier through setBlendFunc or setOpacityModifyRGB.
    applyTextureDefaults();
    updateTexCoords();
    updateColor();
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    m_rect = rect;
    m_rectRotated = rotated;
    // Set before updateVertices(), which centres the rectangle in the content size.
    setContentSize(untrimmedSize);
    updateVertices();
    updateTexCoords();
}

void Sprite::setFlippedX(bool flipped) {
    if (m_flippedX == flipped) return;
    m_flippedX = flipped;
    // Positions change as well as texture coordinates, since a trimmed frame's offset is mirrored;
    // with a zero offset the corners stay where they were.
    updateVertices();
    updateTexCoords();
}

void Sprite::setFlippedY(bool flipped) {
    if (m_flippedY == flipped) return;
    m_flippedY = flipped;
    updateVertices();
    updateTexCoords();
}

void Sprite::setProgramState(ProgramState* state) {
    if (!state) state = defaultState();
    m_programState = state;
}

void Sprite::setProgram(Program* program) {
    if (!program) {
        logPrint(LogPriority::Warn, "engine", "Sprite: null program ignored");
        return;
    }
    setProgramState(ProgramState::getShared(program));
}

Program* Sprite::getProgram() const { return m_programState ? m_programState->getProgram() : nullptr; }

void Sprite::setOpacityModifyRGB(bool modify) {
    if (m_opacityModifyRGB == modify) return;
    m_opacityModifyRGB = modify;
    updateColor();
}

void Sprite::updateColor() {
    Rgba8 c(m_displayedColor, m_displayedOpacity);
    if (m_opacityModifyRGB) {
        // Red 200 at opacity 128 becomes 200 * 128 / 255 = 100, with the fraction cut off. Alpha
        // keeps the opacity itself.
        c.r = static_cast<uint8_t>(c.r * m_displayedOpacity / 255);
        c.g = static_cast<uint8_t>(c.g * m_displayedOpacity / 255);
        c.b = static_cast<uint8_t>(c.b * m_displayedOpacity / 255);
    }
    m_quad.bl.color = m_quad.br.color = m_quad.tl.color = m_quad.tr.color = c;
}

void Sprite::updateVertices() {
    // A trimmed rectangle sits in the untrimmed content at the frame's offset; flips mirror it.
    float ox = m_flippedX ? -m_frameOffset.x : m_frameOffset.x;
    float oy = m_flippedY ? -m_frameOffset.y : m_frameOffset.y;
    // Content 100 wide, rectangle 60 wide and offset 10 give x0 = 20 + 10 = 30 and x1 = 90.
    // Flipped in x the offset is -10 and the span 10 to 70, the exact mirror image within the
    // content.
    float x0 = (m_contentSize.width - m_rect.size.width) * 0.5f + ox;
    float y0 = (m_contentSize.height - m_rect.size.height) * 0.5f + oy;
    float x1 = x0 + m_rect.size.width, y1 = y0 + m_rect.size.height;
    m_quad.bl.x = x0;
    m_quad.bl.y = y0;
    m_quad.br.x = x1;
    m_quad.br.y = y0;
    m_quad.tl.x = x0;
    m_quad.tl.y = y1;
    m_quad.tr.x = x1;
    m_quad.tr.y = y1;
}

void Sprite::updateTexCoords() {
    if (!m_texture) {
        // The whole texture range, with v growing downwards as in the textured case, so the bottom
        // corners get 1.
        m_quad.bl.u = 0;
        m_quad.bl.v = 1;
        m_quad.br.u = 1;
        m_quad.br.v = 1;
        m_quad.tl.u = 0;
        m_quad.tl.v = 0;
        m_quad.tr.u = 1;
        m_quad.tr.v = 0;
        return;
    }
    float w = static_cast<float>(m_texture->getPixelsWide()), h = static_cast<float>(m_texture->getPixelsHigh());
    // Dividing by an empty texture's size is avoided; the previous coordinates stay.
    if (w <= 0 || h <= 0) return;
    // Texture points are pixels here (see Texture2D).
    const Rect& r = m_rect;
    if (m_rectRotated) {
        // Width and height trade places: a 30 x 50 rectangle at the origin of a 100 x 100 texture
        // spans u 0 to 0.5 and v 0 to 0.3. The image's bottom edge lies along the left of that
        // area and its left edge along the top, hence bl at (left, top).
        float left = r.origin.x / w, right = (r.origin.x + r.size.height) / w;
        float top = r.origin.y / h, bottom = (r.origin.y + r.size.width) / h;
        // The image's horizontal axis runs along v here, so a flip in x swaps top and bottom, and
        // a flip in y swaps left and right.
        if (m_flippedX) std::swap(top, bottom);
        if (m_flippedY) std::swap(left, right);
        m_quad.bl.u = left;
        m_quad.bl.v = top;
        m_quad.br.u = left;
        m_quad.br.v = bottom;
        m_quad.tl.u = right;
        m_quad.tl.v = top;
        m_quad.tr.u = right;
        m_quad.tr.v = bottom;
    } else {
        float left = r.origin.x / w, right = (r.origin.x + r.size.width) / w;
        float top = r.origin.y / h, bottom = (r.origin.y + r.size.height) / h;
        // A flip exchanges coordinates and leaves the corners in place, so bl stays the lower-left
        // vertex of the quad.
        if (m_flippedX) std::swap(left, right);
        if (m_flippedY) std::swap(top, bottom);
        m_quad.bl.u = left;
        m_quad.bl.v = bottom;
        m_quad.br.u = right;
        m_quad.br.v = bottom;
        m_quad.tl.u = left;
        m_quad.tl.v = top;
        m_quad.tr.u = right;
        m_quad.tr.v = top;
    }
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || m_rect.size.width <= 0 || m_rect.size.height <= 0) return;
    // Without a texture the rectangle shows the vertex colours, through the renderer's white texture.
    unsigned texName = m_texture ? m_texture->getName() : renderer->getWhiteTexture();
    if (texName == 0) return;
    // The world-space result goes into storage taken from the renderer. m_quad itself stays in
    // node space, so moving the node does not require rebuilding it, and getQuad() callers such as
    // ProgressTimer can apply their own transform.
    Quad* world = renderer->takeFrameQuads(1);
    transformQuads(&m_quad, 1, transform, world);
    renderer->addQuads(m_globalZOrder, texName, m_programState.get(), m_blendFunc, world, 1);
}

} // namespace eng
