// XKLayer: clip area, protected node, content rectangles, texture passing and cloning.
#include "framework/core/XKLayer.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/render/RenderState.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace xkcapture {
bool s_isCaptureScreen = false;
bool s_isCaptureScreenFrameSize = false;
eng::Vec2 s_isCaptureScreenOffset;
} // namespace xkcapture

XKLayer* XKLayer::create() {
    return eng::createAutoreleased<XKLayer>([](XKLayer* layer) { return layer->init(); });
}

XKLayer::XKLayer() {
    // Set once: assigning a function every frame would be needless work on the frame path.
    m_beforeClipCommand.func = [this] { onBeforeVisitScissor(); };
    m_afterClipCommand.func = [this] { onAfterVisitScissor(); };
}

XKLayer::~XKLayer() = default;

bool XKLayer::init() { return eng::Layer::init(); }

// ---- clip area ------------------------------------------------------------------------------------

void XKLayer::setClipArea(const eng::Rect& rect, bool inParentSpace) {
    // The rectangle is stored untransformed and converted to pixels when the layer is drawn, so
    // the clip follows later moves and scaling.
    m_clipEnabled = true;
    m_clipRect = rect;
    m_clipInParentSpace = inParentSpace;
}

// Saves the scissor state it finds, then sets this layer's box. It runs when the renderer reaches
// the command, after the enclosing layers' own before-commands, so the saved box is the one the
// nearest outer clip set. onAfterVisitScissor relies on both saved values, so nothing may change
// them in between.
void XKLayer::onBeforeVisitScissor() {
    m_scissorWasEnabled = eng::Scissor::isEnabled();
    if (m_scissorWasEnabled) m_savedScissorBox = eng::Scissor::getBox();
    eng::Scissor::enable();

    float vx = 0, vy = 0, sx = 1, sy = 1;
    if (eng::GLView* view = eng::Director::getInstance()->getOpenGLView()) {
        const eng::Rect vp = view->getViewPortRect();
        vx = vp.origin.x;
        vy = vp.origin.y;
        sx = view->getScaleX();
        sy = view->getScaleY();
    }

    if (xkcapture::s_isCaptureScreen) {
        // The capture renders off screen: reuse the box of the last on-screen draw, moved to where
        // the captured node sits in the capture.
        eng::Rect r = m_scissorRect;
        // Undoes the on-screen mapping on a copy, so m_scissorRect serves later captures
        // unchanged. With vx 10, sx 2 and a stored x of 210, removing the viewport gives 200 and
        // dividing by the scale gives 100; a frame-size capture skips the division and keeps 200.
        r.origin.x -= vx;
        r.origin.y -= vy;
        if (!xkcapture::s_isCaptureScreenFrameSize && sx != 0 && sy != 0) {
            r.origin.x /= sx;
            r.size.width /= sx;
            r.origin.y /= sy;
            r.size.height /= sy;
        }
        r.origin.x += xkcapture::s_isCaptureScreenOffset.x;
        r.origin.y += xkcapture::s_isCaptureScreenOffset.y;
        eng::Scissor::setBox(r);
        return;
    }

    eng::Node* parent = getParent();
    const eng::AffineTransform t =
        m_clipInParentSpace ? (parent ? parent->getNodeToWorldAffineTransform() : eng::AffineTransform::IDENTITY)
                            : getNodeToWorldAffineTransform();
    eng::Rect r = t.applyRect(m_clipRect);
    // Scale first, then the viewport offset: a world x of 100 with sx 2 and vx 10 becomes pixel
    // 210. The size takes the scale alone, so a width of 50 becomes 100.
    r.origin.x = sx * r.origin.x + vx;
    r.origin.y = sy * r.origin.y + vy;
    r.size.width *= sx;
    r.size.height *= sy;
    m_scissorRect = r;

    if (!m_scissorWasEnabled) {
        eng::Scissor::setBox(m_scissorRect);
        return;
    }
    const eng::Rect& s = m_savedScissorBox;
    // Setting a box replaces the one in force, so a nested clip has to narrow it: own edges 10 to
    // 110 against outer edges 50 to 200 leave 50 to 110, a width of 60. Without overlap the
    // subtraction could give a negative size, so a zero box is set and nothing is drawn.
    if (m_scissorRect.intersectsRect(s)) {
        const float left = std::max(m_scissorRect.getMinX(), s.getMinX());
        const float right = std::min(m_scissorRect.getMaxX(), s.getMaxX());
        const float bottom = std::max(m_scissorRect.getMinY(), s.getMinY());
        const float top = std::min(m_scissorRect.getMaxY(), s.getMaxY());
        m_scissorRect = eng::Rect(left, bottom, right - left, top - bottom);
    } else {
        m_scissorRect = eng::Rect::ZERO;
    }
    eng::Scissor::setBox(m_scissorRect);
}

void XKLayer::onAfterVisitScissor() {
    eng::Director::getInstance()->setViewport();
    if (!m_scissorWasEnabled)
        eng::Scissor::disable();
    else
        eng::Scissor::setBox(m_savedScissorBox);
}

void XKLayer::visitContent(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) {
    visitWithProtectedNode(renderer, parentTransform, parentFlags);
}

void XKLayer::visit(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) {
    if (!m_clipEnabled || !renderer) {
        visitContent(renderer, parentTransform, parentFlags);
        return;
    }
    // Queued also when the layer is invisible: they then only set and put back the scissor state.
    m_beforeClipCommand.init(m_globalZOrder);
    // The renderer gets pointers to command members that call back into this object, so the layer
    // must stay alive until the queue has run.
    renderer->addCommand(&m_beforeClipCommand);
    visitContent(renderer, parentTransform, parentFlags);
    m_afterClipCommand.init(m_globalZOrder);
    renderer->addCommand(&m_afterClipCommand);
}

// ---- content rectangles ---------------------------------------------------------------------------

eng::Rect XKLayer::getSelfRectInNode() { return eng::Rect(eng::Vec2(), getContentSize()); }

eng::Rect XKLayer::getSelfRectInWorld() { return getNodeToWorldAffineTransform().applyRect(getSelfRectInNode()); }

eng::Rect XKLayer::getContentRectInWorld() {
    const auto& children = getChildren();
    // A childless layer does not ask initContentRectInWorldEdge; the hook counts just when there
    // are children.
    if (children.empty()) return getSelfRectInWorld();
    // Edges no content reaches; a box still at them means no framework child was measured.
    constexpr float kNoEdge = 99999;
    float minX = kNoEdge, minY = kNoEdge, maxX = -kNoEdge, maxY = -kNoEdge;
    initContentRectInWorldEdge(&minX, &minY, &maxX, &maxY);
    for (size_t i = 0; i < children.size(); ++i) {
        XKBase* b = convertToXKBase(children.at(i));
        if (!b) continue;
        // Visibility is not tested here, so a hidden child still widens the box. Children spanning
        // x 10 to 50 and 30 to 90 give 10 to 90, a width of 80.
        const eng::Rect r = b->getContentRectInWorld();
        minX = std::min(minX, r.getMinX());
        minY = std::min(minY, r.getMinY());
        maxX = std::max(maxX, r.getMaxX());
        maxY = std::max(maxY, r.getMaxY());
    }
    // minX stands for all four edges: a hook that seeds it gets its box even if no child was
    // measured, one that seeds only the others does not.
    if (minX == kNoEdge) return getSelfRectInWorld();
    return eng::Rect(minX, minY, maxX - minX, maxY - minY);
}

eng::Rect XKLayer::getContentRectInNode() { return getWorldToNodeAffineTransform().applyRect(getContentRectInWorld()); }

// Measured in world space, so the scale of the layer and of its ancestors is included.
eng::Size XKLayer::getContentScaleSize() { return getContentRectInWorld().size; }

// ---- texture passing ------------------------------------------------------------------------------

void XKLayer::loadSpriteTexture(bool async) {
    // The layer shows at once, also when async is true. A child layer running this same method is
    // made visible too, so a child hidden on purpose has to be hidden again afterwards.
    setVisible(true);
    const auto& children = getChildren();
    for (size_t i = 0; i < children.size(); ++i)
        if (XKBase* b = convertToXKBase(children.at(i))) b->loadSpriteTexture(async);
}

void XKLayer::unloadSpriteTexture() {
    setVisible(false);
    const auto& children = getChildren();
    for (size_t i = 0; i < children.size(); ++i)
        if (XKBase* b = convertToXKBase(children.at(i))) b->unloadSpriteTexture();
}

void XKLayer::loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) {
    const auto& children = getChildren();
    for (size_t i = 0; i < children.size(); ++i)
        if (XKBase* b = convertToXKBase(children.at(i))) b->loadSpriteTextureAddSuffix(suffix, extra, async);
}

void XKLayer::loadSpriteTextureRemoveSuffix(const char* suffix, bool async) {
    const auto& children = getChildren();
    for (size_t i = 0; i < children.size(); ++i)
        if (XKBase* b = convertToXKBase(children.at(i))) b->loadSpriteTextureRemoveSuffix(suffix, async);
}

// ---- cloning --------------------------------------------------------------------------------------

XKBase* XKLayer::clone(bool withTouch, bool withPlainChildren) {
    XKLayer* copy = XKLayer::create();
    // The copy is autoreleased: a caller that keeps it must retain it or give it a parent.
    if (!copy) return nullptr;
    copy->setContentSize(getContentSize());
    copy->setIgnoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    copyProperties(this, copy, withTouch);
    cloneProtectedAndChildren(copy, withTouch, withPlainChildren);
    return copy;
}
