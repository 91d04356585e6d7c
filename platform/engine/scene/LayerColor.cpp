/*
 * Turns a colour and a size into four cached corners, then into one world-space quad when drawn.
 * The create and init variants all end in the sized initWithColor. From then on setContentSize
 * refreshes the corner positions and updateColor the corner colours, while draw combines the two.
 * Index i must name the same corner in both arrays and in draw's output table.
 */
#include "engine/scene/LayerColor.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"

namespace eng {

LayerColor* LayerColor::create() {
    return createAutoreleased<LayerColor>([](LayerColor* l) { return l->init(); });
}

LayerColor* LayerColor::create(const Rgba8& color) {
    return createAutoreleased<LayerColor>([&](LayerColor* l) { return l->initWithColor(color); });
}

LayerColor* LayerColor::create(const Rgba8& color, float width, float height) {
    return createAutoreleased<LayerColor>([&](LayerColor* l) { return l->initWithColor(color, width, height); });
}

LayerColor::LayerColor() = default;
LayerColor::~LayerColor() = default;

bool LayerColor::init() { return initWithColor(Rgba8(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Rgba8& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Rgba8& color, float width, float height) {
    // Layer::init calls the virtual setContentSize, so the corners first take the window's size;
    // the call further down replaces it with the requested one.
    if (!Layer::init()) return false;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    // The displayed values are written directly as well, because updateColor reads those and not
    // the real ones.
    m_displayedColor = m_realColor = color.rgb();
    m_displayedOpacity = m_realOpacity = color.a;
    setContentSize(Size(width, height));
    // This call is virtual: a subclass that overrides updateColor must have its own fields set
    // before it calls this init, as LayerGradient does.
    updateColor();
    return true;
}

void LayerColor::setContentSize(const Size& size) {
    m_vertices[0] = Vec2(0, 0);
    m_vertices[1] = Vec2(size.width, 0);
    m_vertices[2] = Vec2(0, size.height);
    m_vertices[3] = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || m_contentSize.width <= 0 || m_contentSize.height <= 0) return;
    const unsigned white = renderer->getWhiteTexture();
    if (white == 0) return;
    const bool premultiply = m_blendFunc == BlendFunc::ALPHA_NON_PREMULTIPLIED;
    const float* m = transform.m;
    QuadVertex* out[4] = {&m_worldQuad.bl, &m_worldQuad.br, &m_worldQuad.tl, &m_worldQuad.tr};
    for (int i = 0; i < 4; ++i) {
        const Vec2& p = m_vertices[static_cast<size_t>(i)];
        const RgbaF& c = m_cornerColors[static_cast<size_t>(i)];
        QuadVertex& v = *out[i];
        // The program applies no matrix, so the corners are transformed here. The matrix is
        // column-major with its translation in m[12] to m[14]; the z column drops out because
        // corners have z = 0.
        v.x = m[0] * p.x + m[4] * p.y + m[12];
        v.y = m[1] * p.x + m[5] * p.y + m[13];
        v.z = m[2] * p.x + m[6] * p.y + m[14];
        // White at alpha 0.5 goes out as (0.5, 0.5, 0.5, 0.5) when premultiplied and as (1, 1, 1,
        // 0.5) when straight.
        v.color = premultiply ? Rgba8(RgbaF(c.r * c.a, c.g * c.a, c.b * c.a, c.a)) : Rgba8(c);
        // Bit 0 of i means right and bit 1 means top: i = 2, the top-left corner, gets u = 0 and v
        // = 0.
        v.u = (i & 1) ? 1.0f : 0.0f;
        v.v = (i & 2) ? 0.0f : 1.0f;
    }
    if (!m_programState)
        m_programState = ProgramCache::getInstance().getProgramState(ProgramCache::kPositionTextureColorNoMVP);
    if (!m_programState) return;
    m_quadCommand.init(m_globalZOrder, white, m_programState.get(),
                       premultiply ? BlendFunc::ALPHA_PREMULTIPLIED : m_blendFunc, &m_worldQuad, 1, transform, flags);
    renderer->addCommand(&m_quadCommand);
}

void LayerColor::updateColor() {
    RgbaF c(m_displayedColor, m_displayedOpacity / 255.0f);
    m_cornerColors.fill(c);
}

} // namespace eng
