/*
 * Turns an image rectangle into one quad or up to nine, and hands them to the renderer as a single
 * command. Initialisation takes the texture and derives blending, colour and size from it. The
 * setters that affect geometry only mark the layout as pending, so draw and the quad getters bring
 * it up to date before they touch the quads. Each layout is kept in node space, and draw writes a
 * transformed copy beside it. Colour changes are written straight into the existing quads unless a
 * layout is due anyway.
 */
#include "engine/scene/NineSliceSprite.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/render/GLContext.h"
#include "engine/render/Program.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/QuadTransform.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <algorithm>

namespace eng {

namespace {

// The grey program's shared state, compiled on first need; null without a GL context.
ProgramState* grayState() {
    if (!GLContext::current()) return nullptr;
    ProgramCache& cache = ProgramCache::getInstance();
    Program* program = cache.getProgram(NineSliceSprite::kGrayProgramName);
    if (!program) {
        program =
            Program::createWithSources(shader::kPositionTextureColorNoMVPVert, shader::kPositionTextureColorGrayFrag);
        if (!program) return nullptr;
        cache.addProgram(program, NineSliceSprite::kGrayProgramName);
    }
    // The state is returned without a reference taken here; setState retains it.
    return cache.getSharedState(program);
}

} // namespace

NineSliceSprite* NineSliceSprite::create() {
    return createAutoreleased<NineSliceSprite>([](NineSliceSprite* s) { return s->init(); });
}
NineSliceSprite* NineSliceSprite::create(const std::string& file) {
    return createAutoreleased<NineSliceSprite>([&](NineSliceSprite* s) { return s->initWithFile(file); });
}
NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& rect) {
    return createAutoreleased<NineSliceSprite>([&](NineSliceSprite* s) { return s->initWithFile(file, rect); });
}

NineSliceSprite::NineSliceSprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

NineSliceSprite::~NineSliceSprite() {
    if (m_texture) m_texture->release();
    if (m_grayState) m_grayState->release();
}

bool NineSliceSprite::init() { return initWithTexture(nullptr, Rect::ZERO); }

bool NineSliceSprite::initWithFile(const std::string& file) {
    Texture2D* tex = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    if (!tex) {
        logPrint(LogPriority::Warn, "engine", "NineSliceSprite: cannot load \"%s\"", file.c_str());
        // A failed load also drops any earlier image, so the sprite does not go on showing the old
        // one.
        initWithTexture(nullptr, Rect::ZERO);
        return false;
    }
    return initWithTexture(tex, Rect(Vec2(), tex->getContentSize()));
}

bool NineSliceSprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* tex = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    if (!tex) {
        logPrint(LogPriority::Warn, "engine", "NineSliceSprite: cannot load \"%s\"", file.c_str());
        initWithTexture(nullptr, Rect::ZERO);
        return false;
    }
    return initWithTexture(tex, rect);
}

bool NineSliceSprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!Node::init()) return false;
    // Retained before the old one is released: when the same texture is set again, the sprite's
    // reference may be the last one.
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
    m_rect = texture ? rect : Rect::ZERO;
    m_originalSize = m_rect.size;
    m_capInsets = Rect::ZERO;
    const bool premultiplied = !texture || texture->hasPremultipliedAlpha();
    m_blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    m_opacityModifyRGB = premultiplied;
    // Needs m_opacityModifyRGB from the line above, as the new texture may want the other colour
    // form.
    updateColor();
    Node::setContentSize(m_originalSize);
    // Asked for explicitly, because the texture or rectangle may have changed while the size
    // stayed equal.
    relayout();
    return true;
}

void NineSliceSprite::setScale9Enabled(bool enabled) {
    if (enabled == m_scale9Enabled) return;
    m_scale9Enabled = enabled;
    relayout();
}

void NineSliceSprite::setCapInsets(const Rect& insets) {
    m_capInsets = insets;
    relayout();
}

void NineSliceSprite::setState(State state) {
    // Recorded even if no grey program can be had; draw then passes a null state, and another call
    // with GRAY tries again.
    m_state = state;
    if (state == State::GRAY) {
        ProgramState* s = grayState();
        // The shared state may be the very one already held, so it is retained before the release.
        if (s) s->retain();
        if (m_grayState) m_grayState->release();
        m_grayState = s;
    } else if (m_grayState) {
        m_grayState->release();
        m_grayState = nullptr;
    }
}

void NineSliceSprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    relayout();
}

void NineSliceSprite::updateColor() {
    Rgba8 c(m_displayedColor, m_displayedOpacity);
    if (m_opacityModifyRGB) {
        // The product is computed as int, so it does not overflow eight bits: red 200 at opacity
        // 128 gives 25600 / 255 = 100.
        c.r = static_cast<uint8_t>(c.r * m_displayedOpacity / 255);
        c.g = static_cast<uint8_t>(c.g * m_displayedOpacity / 255);
        c.b = static_cast<uint8_t>(c.b * m_displayedOpacity / 255);
    }
    m_vertexColor = c;
    if (m_layoutPending) return; // the layout to come takes the colour
    for (size_t i = 0; i < m_quadCount; ++i)
        m_quads[i].bl.color = m_quads[i].br.color = m_quads[i].tl.color = m_quads[i].tr.color = c;
}

// Texture coordinates: v grows downwards (image rows from the top), node y upwards.
void NineSliceSprite::addQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
    // Cells without area are left out, so a grid with a zero cap or a vanished middle yields fewer
    // than nine quads.
    if (x1 <= x0 || y1 <= y0 || m_quadCount >= m_quadCapacity) return;
    Quad& q = m_quads[m_quadCount++];
    q.bl.x = x0, q.bl.y = y0, q.bl.u = u0, q.bl.v = v1;
    q.br.x = x1, q.br.y = y0, q.br.u = u1, q.br.v = v1;
    q.tl.x = x0, q.tl.y = y1, q.tl.u = u0, q.tl.v = v0;
    q.tr.x = x1, q.tr.y = y1, q.tr.u = u1, q.tr.v = v0;
    q.bl.z = q.br.z = q.tl.z = q.tr.z = 0;
    q.bl.color = q.br.color = q.tl.color = q.tr.color = m_vertexColor;
}

// Grows only, and does not carry old quads over, so it must run before the first addQuad of a
// layout. Growing invalidates pointers obtained from getQuads earlier.
void NineSliceSprite::reserveQuads(size_t count) {
    if (count <= m_quadCapacity) return;
    m_quadStore.reset(new Quad[2 * count]);
    m_quadCapacity = count;
    m_quads = m_quadStore.get();
    m_worldQuads = m_quads + count;
}

void NineSliceSprite::layOut() {
    // Cleared before the early returns: a sprite with nothing to lay out stays at zero quads until
    // the next relayout.
    m_layoutPending = false;
    m_quadCount = 0;
    if (!m_texture) return;
    const float tw = static_cast<float>(m_texture->getPixelsWide());
    const float th = static_cast<float>(m_texture->getPixelsHigh());
    const float W = m_rect.size.width, H = m_rect.size.height;
    if (tw <= 0 || th <= 0 || W <= 0 || H <= 0) return;
    const float w = m_contentSize.width, h = m_contentSize.height;
    const float rx = m_rect.origin.x, ry = m_rect.origin.y;

    if (!m_scale9Enabled) {
        reserveQuads(1);
        addQuad(0, 0, w, h, rx / tw, ry / th, (rx + W) / tw, (ry + H) / th);
        return;
    }
    reserveQuads(9);

    Rect c = m_capInsets;
    // Only an all-zero rectangle means thirds. One with just an origin set is used as given, with
    // a middle cell of no size in the image.
    if (c.size.width == 0 && c.size.height == 0 && c.origin.x == 0 && c.origin.y == 0)
        c = Rect(W / 3, H / 3, W / 3, H / 3);
    // Caps in image pixels, kept inside the image.
    float left = clampf(c.origin.x, 0, W);
    // Limited to what the left cap leaves over, so the caps cannot overlap in the image. With W =
    // 90 and a middle cell at x = 20, 50 wide, left and right are both 20.
    float right = clampf(W - (c.origin.x + c.size.width), 0, W - left);
    float top = clampf(c.origin.y, 0, H);
    float bottom = clampf(H - (c.origin.y + c.size.height), 0, H - top);

    // Caps on screen: their own size, or shrunk in proportion when the content is too small.
    float capL = left, capR = right, capB = bottom, capT = top;
    // Caps of 30 and 10 in a width of 20 give f = 0.5, so 15 and 5, and the middle column has no
    // width. Only the screen sizes shrink; the texture coordinates below keep the full caps, so
    // the caps are squeezed, not cropped. The zero test matters only for a negative width.
    if (left + right > w) {
        const float f = (left + right) > 0 ? w / (left + right) : 0;
        capL = left * f;
        capR = right * f;
    }
    if (top + bottom > h) {
        const float f = (top + bottom) > 0 ? h / (top + bottom) : 0;
        capB = bottom * f;
        capT = top * f;
    }
    const float xs[4] = {0, capL, w - capR, w};
    const float ys[4] = {0, capB, h - capT, h};
    const float us[4] = {rx / tw, (rx + left) / tw, (rx + W - right) / tw, (rx + W) / tw};
    // Image rows for the node rows bottom, middle, top (v from the image's top).
    const float vs[4] = {(ry + H) / th, (ry + H - bottom) / th, (ry + top) / th, ry / th};
    // vs falls as the row rises, so vs[row + 1] is a cell's upper edge. With ry = 0, H = th = 90
    // and bottom = 30, row 0 spans v from 60 / 90 down to 1.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            addQuad(xs[col], ys[row], xs[col + 1], ys[row + 1], us[col], vs[row + 1], us[col + 1], vs[row]);
}

void NineSliceSprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || !m_texture) return;
    // Must come before the count and quad pointers are read, since a layout may replace the whole
    // block.
    layoutIfNeeded();
    if (m_quadCount == 0) return;
    const unsigned texName = m_texture->getName();
    if (texName == 0) return;
    // Written to the second half of the block, so the node-space quads stay valid for the next
    // draw under another transform.
    transformQuads(m_quads, m_quadCount, transform, m_worldQuads);
    ProgramState* state = m_state == State::GRAY ? m_grayState : nullptr;
    m_command.init(m_globalZOrder, texName, state, m_blendFunc, m_worldQuads, m_quadCount, transform, flags);
    renderer->addCommand(&m_command);
}

} // namespace eng
