// HStencilNode: set-up, stencils, and the per-frame pass into the render texture.
#include "game/scenes/dining_dadroom/HStencilNode.h"

#include "game/shell/ShellLog.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

HStencilNode* HStencilNode::createStencil(float width, float height, eng::Sprite* background, eng::Sprite* stencil) {
    return eng::createAutoreleased<HStencilNode>(
        [&](HStencilNode* node) { return node->initStencil(width, height, background, stencil); });
}

// The callbacks are set once here; draw() only gives the commands a new z-order and queues them.
// They run later, when the renderer reaches them, so the stencil state changes between the sprite
// draws and not while draw() is running.
HStencilNode::HStencilNode() {
    m_beforeStencil.func = [] {};
    m_stencilWrite.func = [] {
        eng::Stencil::setClearValue(2);
        eng::Stencil::enable();
        // Never fails each fragment, so no colour is written, and the Replace on failure below
        // stores the reference value 1 in the stencil.
        eng::Stencil::setFunc(eng::CompareFunc::Never, 1, 2);
        eng::Stencil::setOp(eng::StencilOp::Replace, eng::StencilOp::Keep, eng::StencilOp::Keep);
    };
    m_afterStencil.func = [] {};
    // Passes where the stencil is not 1: a cleared pixel holds 0 and gets the background, a marked
    // pixel holds 1 and stays a hole.
    m_backgroundTest.func = [] { eng::Stencil::setFunc(eng::CompareFunc::NotEqual, 1, 255); };
    // Without this the last test would go on filtering whatever is drawn after this node.
    m_restore.func = [] {
        eng::Stencil::setFunc(eng::CompareFunc::Always, 0, 0xFFFFFFFF);
        eng::Stencil::setOp(eng::StencilOp::Keep, eng::StencilOp::Keep, eng::StencilOp::Keep);
        eng::Stencil::setWriteMask(0xFFFFFFFF);
        eng::Stencil::disable();
    };
}

HStencilNode::~HStencilNode() = default;

// Returning false makes createStencil return null. The sprites are checked before the render
// texture is made, so a bad call allocates none.
bool HStencilNode::initStencil(float width, float height, eng::Sprite* background, eng::Sprite* stencil) {
    if (!Node::init()) return false;
    if (!background || !stencil) {
        shellLog("HStencilNode::createStencil", background ? "no stencil" : "no background");
        return false;
    }
    eng::RenderTexture* rt =
        eng::RenderTexture::create(static_cast<int>(width), static_cast<int>(height), eng::PixelFormat::RGBA4444,
                                   eng::RenderTexture::DEPTH24_STENCIL8);
    if (!rt) {
        shellLog("HStencilNode::createStencil", "no render texture");
        return false;
    }
    m_renderTexture = rt;
    // With the anchor honoured and set to the middle, the picture is centred on this node's
    // origin.
    rt->setIgnoreAnchorPointForPosition(false);
    rt->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    if (rt->getSprite() && rt->getSprite()->getTexture()) rt->getSprite()->getTexture()->setAntiAliasTexParameters();

    // The background is never added as a child; draw() visits it by hand, so this reference is
    // what keeps it alive. The stencils are held the same way by their list.
    m_background = background;
    background->setPosition(eng::Vec2(width / 2, height / 2));
    m_size = eng::Size(width, height);
    m_stencils.pushBack(stencil);

    // The first picture, before the first frame: the stencils alone.
    drawBeginClear();
    for (eng::Sprite* s : m_stencils)
        rt->visitNode(s);
    drawEnd();
    // Flushes the queued commands at once, so the texture has its contents before it joins the
    // scene.
    eng::Renderer::instance().render();

    addChild(rt, kRenderTextureZ);
    return true;
}

// A sprite made for null takes the first stencil's texture only, not its scale, rotation or
// children.
void HStencilNode::setStencil(eng::Sprite* stencil, const eng::Vec2& position) {
    if (!stencil) {
        eng::Sprite* first = m_stencils.front();
        if (!first || !first->getTexture()) {
            shellLog("HStencilNode::setStencil", "no first stencil to copy");
            return;
        }
        stencil = eng::Sprite::createWithTexture(first->getTexture());
        if (!stencil) return;
    }
    stencil->setPosition(position);
    m_stencils.pushBack(stencil);
}

void HStencilNode::drawBeginClear() {
    // Colour and stencil: the marks of the last frame must not survive into this one.
    if (m_renderTexture) m_renderTexture->beginWithClear(0, 0, 0, 0, 1, 0);
}

void HStencilNode::drawEnd() {
    if (m_renderTexture) m_renderTexture->end();
}

void HStencilNode::drawBegin() {
    if (m_renderTexture) m_renderTexture->begin();
}

// Goes through the whole subtree, since children of a stencil cut holes too. Nodes that are not
// sprites are passed over but their children are still reached, and a state already in place is
// not set again.
void HStencilNode::useAlphaTest(eng::Node* node, eng::ProgramState* alphaTest) {
    if (auto* sprite = dynamic_cast<eng::Sprite*>(node))
        if (sprite->getProgramState() != alphaTest) sprite->setProgramState(alphaTest);
    for (eng::Node* child : node->getChildren())
        useAlphaTest(child, alphaTest);
}

void HStencilNode::draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) {
    if (!m_renderTexture || !m_background) return;
    eng::MatrixStack& stack = renderer->getMatrixStack();
    stack.push(eng::MatrixStackType::ModelView);
    stack.load(eng::MatrixStackType::ModelView, transform);
    Node::draw(renderer, transform, flags);

    // Everything inside the group runs in adding order only while it shares one global z-order.
    const float z = getGlobalZOrder();
    m_renderTexture->setGlobalZOrder(z);
    m_background->setGlobalZOrder(z);
    m_group.init(z, transform, flags);
    // From pushGroup to popGroup the queued commands land in this group's own queue, which keeps
    // the begin, mark, test, draw and restore steps together. Each push here needs its pop at the
    // end, or later nodes would be queued inside the group.
    renderer->addCommand(&m_group);
    renderer->pushGroup(m_group.getRenderQueueId());

    // A sprite draws a full rectangle. The alpha test discards its clear texels before the stencil
    // operation, so only the visible shape is marked: alpha 0.05 leaves no mark, alpha 0.5 does.
    eng::ProgramState* alphaTest =
        eng::ProgramCache::getInstance().getProgramState(eng::ProgramCache::kPositionTextureColorAlphaTest);
    if (alphaTest) alphaTest->setUniformFloat(eng::shader::kUniformAlphaThreshold, kStencilAlphaThreshold);
    for (eng::Sprite* s : m_stencils) {
        s->setGlobalZOrder(z);
        if (alphaTest) useAlphaTest(s, alphaTest);
    }

    drawBeginClear();
    m_beforeStencil.init(z, transform, flags);
    renderer->addCommand(&m_beforeStencil);
    m_stencilWrite.init(z, transform, flags);
    renderer->addCommand(&m_stencilWrite);
    // The picture's own pixel space: the stencils and the background ignore where the node is.
    for (eng::Sprite* s : m_stencils)
        s->visit(renderer, eng::Mat4::IDENTITY, eng::FLAGS_TRANSFORM_DIRTY);
    m_afterStencil.init(z, transform, flags);
    renderer->addCommand(&m_afterStencil);
    // Has to be queued after the stencils and before the background, because it swaps the marking
    // test for the one that reads the marks.
    m_backgroundTest.init(z, transform, flags);
    renderer->addCommand(&m_backgroundTest);
    m_background->visit(renderer, eng::Mat4::IDENTITY, eng::FLAGS_TRANSFORM_DIRTY);
    drawEnd();
    m_restore.init(z, transform, flags);
    renderer->addCommand(&m_restore);

    renderer->popGroup();
    stack.pop(eng::MatrixStackType::ModelView);
}
