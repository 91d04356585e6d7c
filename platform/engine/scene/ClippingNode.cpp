// Contents: 1. creation and stencil  2. life cycle  3. visit  4. the stencil commands
//
// Stencil use of a clipping node on layer d (bit = 1 << d, below = bit - 1):
//   begin stencil  stencil test on, write mask = bit; the bit is cleared (to 0, or to 1 when
//                  inverted) over the whole buffer; func NEVER with ref = bit (inverted: 0), op on
//                  stencil fail REPLACE: every stencil fragment that survives the alpha test marks
//                  the bit and writes no colour; depth writes off.
//   begin content  func EQUAL, ref = bit | below, mask = bit | below, ops KEEP: content shows where
//                  this bit and every enclosing node's bit are set.
//   end            the saved stencil and depth-write state back as they were.
#include "engine/scene/ClippingNode.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/GroupCommand.h"
#include "engine/render/Program.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSources.h"
#include "engine/scene/Sprite.h"

#include <GLES2/gl2.h>

namespace eng {

namespace {
constexpr int kStencilBits = 8; // the GL context's stencil buffer and the render textures' have 8
} // namespace

int ClippingNode::s_runningLayers = 0;

struct ClippingNode::Use {
    GroupCommand group;
    CustomCommand beginStencil, beginContent, end;
    bool busy = false;     // queued, not yet run
    bool inverted = false; // as it was when visited
    int layer = -1;        // -1: this use draws unclipped (too deep)
    bool savedTest = false;
    GLint savedWriteMask = 0, savedFunc = 0, savedRef = 0, savedValueMask = 0;
    GLint savedFail = 0, savedDepthFail = 0, savedDepthPass = 0;
    bool savedDepthWrite = true;
    GLboolean savedColorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE}; // too deep only
};

// ---- 1. creation and stencil -----------------------------------------------------------------------
ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
    return createAutoreleased<ClippingNode>([&](ClippingNode* n) { return n->init(stencil); });
}

ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode() {
    restoreStencilPrograms();
    if (m_stencil && m_running) m_stencil->onExit();
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    if (m_stencil == stencil) return;
    RefPtr<Node> incoming(stencil);
    if (m_stencil && m_running) {
        m_stencil->onExitTransitionDidStart();
        m_stencil->onExit();
    }
    m_stencil = std::move(incoming);
    if (m_stencil && m_running) {
        m_stencil->onEnter();
        if (m_transitionFinished) m_stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::setAlphaThreshold(float threshold) { m_alphaThreshold = clampf(threshold, 0, 1); }

// ---- 2. life cycle (the stencil follows the node, before the children) -----------------------------
void ClippingNode::onEnter() {
    Node::onEnter();
    if (m_stencil) m_stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (m_stencil) m_stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (m_stencil) m_stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (m_stencil) m_stencil->onExit();
    Node::onExit();
}

// ---- 3. visit ---------------------------------------------------------------------------------------------
void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!m_visible) return;
    if (!renderer || !m_stencil || !m_stencil->isVisible()) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* dir = Director::getInstance();
    dir->pushMatrix(Director::MatrixStack::MODELVIEW);
    dir->loadMatrix(Director::MatrixStack::MODELVIEW, m_modelViewTransform);

    Use* use = takeUse();
    use->busy = true;
    use->inverted = m_inverted;
    use->group.init(m_globalZOrder);
    renderer->addCommand(&use->group);
    renderer->pushGroup(use->group.getRenderQueueId());

    use->beginStencil.init(m_globalZOrder, m_modelViewTransform, flags);
    renderer->addCommand(&use->beginStencil);
    swapStencilPrograms();
    m_stencil->visit(renderer, m_modelViewTransform, flags);
    restoreStencilPrograms();
    use->beginContent.init(m_globalZOrder, m_modelViewTransform, flags);
    renderer->addCommand(&use->beginContent);

    // As Node::visit: children below zero, the node itself, the rest.
    const bool drawSelf = isVisitableByVisitingCamera();
    sortAllChildren();
    size_t i = 0;
    for (; i < m_children.size(); ++i) {
        Node* c = m_children.at(i);
        if (c->getLocalZOrder() >= 0) break;
        c->visit(renderer, m_modelViewTransform, flags);
    }
    if (drawSelf) draw(renderer, m_modelViewTransform, flags);
    for (; i < m_children.size(); ++i)
        m_children.at(i)->visit(renderer, m_modelViewTransform, flags);

    use->end.init(m_globalZOrder, m_modelViewTransform, flags);
    renderer->addCommand(&use->end);
    renderer->popGroup();
    dir->popMatrix(Director::MatrixStack::MODELVIEW);
}

ClippingNode::Use* ClippingNode::takeUse() {
    const Renderer& r = Renderer::instance();
    const bool idle = !r.isRendering() && r.getQueuedCommandCount() == 0;
    for (auto& u : m_uses)
        if (!u->busy || idle) return u.get();
    m_uses.push_back(std::make_unique<Use>());
    Use* u = m_uses.back().get();
    u->beginStencil.func = [this, u] { beginStencil(*u); };
    u->beginContent.func = [this, u] { beginContent(*u); };
    u->end.func = [this, u] { endClipping(*u); };
    return u;
}

// The quads keep the program state they were queued with, so the sprites get their own states back
// as soon as the stencil has been visited.
void ClippingNode::swapStencilPrograms() {
    if (m_alphaThreshold >= 1) return;
    if (!m_alphaTestState) {
        Program* program = ProgramCache::getInstance().getProgram(ProgramCache::kPositionTextureColorAlphaTest);
        m_alphaTestState = ProgramState::create(program);
        if (!m_alphaTestState) return;
    }
    m_alphaTestState->setUniformFloat(shader::kUniformAlphaThreshold, m_alphaThreshold);
    // Depth first over the stencil's subtree, without recursion.
    std::vector<Node*>& todo = m_walk;
    todo.clear();
    todo.push_back(m_stencil.get());
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        if (auto* sprite = dynamic_cast<Sprite*>(n)) {
            ProgramState* own = sprite->getProgramState();
            if (own) own->retain();
            m_swapped.emplace_back(sprite, own);
            sprite->setProgramState(m_alphaTestState.get());
        }
        for (Node* c : n->getChildren())
            todo.push_back(c);
    }
}

void ClippingNode::restoreStencilPrograms() {
    for (auto& [sprite, own] : m_swapped) {
        sprite->setProgramState(own);
        if (own) own->release();
    }
    m_swapped.clear();
}

// ---- 4. the stencil commands (run by the renderer) ---------------------------------------------------
void ClippingNode::beginStencil(Use& u) {
    if (s_runningLayers >= kStencilBits) {
        if (s_runningLayers == kStencilBits)
            logPrint(LogPriority::Warn, "engine", "ClippingNode: nested deeper than %d; drawn unclipped", kStencilBits);
        u.layer = -1;
        ++s_runningLayers;
        // No bit left to mark: the stencil must still not show.
        glGetBooleanv(GL_COLOR_WRITEMASK, u.savedColorMask);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        return;
    }
    u.layer = s_runningLayers++;
    u.savedTest = glIsEnabled(GL_STENCIL_TEST) == GL_TRUE;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &u.savedWriteMask);
    glGetIntegerv(GL_STENCIL_FUNC, &u.savedFunc);
    glGetIntegerv(GL_STENCIL_REF, &u.savedRef);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &u.savedValueMask);
    glGetIntegerv(GL_STENCIL_FAIL, &u.savedFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &u.savedDepthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &u.savedDepthPass);
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    u.savedDepthWrite = depthWrite == GL_TRUE;

    const GLuint bit = 1u << u.layer;
    glEnable(GL_STENCIL_TEST);
    glStencilMask(bit);
    glClearStencil(u.inverted ? static_cast<GLint>(bit) : 0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(0);
    glStencilFunc(GL_NEVER, u.inverted ? 0 : static_cast<GLint>(bit), bit);
    glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
    glDepthMask(GL_FALSE);
}

void ClippingNode::beginContent(Use& u) {
    if (u.layer < 0) {
        glColorMask(u.savedColorMask[0], u.savedColorMask[1], u.savedColorMask[2], u.savedColorMask[3]);
        return;
    }
    const GLuint bit = 1u << u.layer;
    const GLuint upTo = bit | (bit - 1);
    glDepthMask(u.savedDepthWrite ? GL_TRUE : GL_FALSE);
    glStencilFunc(GL_EQUAL, static_cast<GLint>(upTo), upTo);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void ClippingNode::endClipping(Use& u) {
    --s_runningLayers;
    u.busy = false;
    if (u.layer < 0) return;
    glStencilFunc(static_cast<GLenum>(u.savedFunc), u.savedRef, static_cast<GLuint>(u.savedValueMask));
    glStencilOp(static_cast<GLenum>(u.savedFail), static_cast<GLenum>(u.savedDepthFail),
                static_cast<GLenum>(u.savedDepthPass));
    glStencilMask(static_cast<GLuint>(u.savedWriteMask));
    glDepthMask(u.savedDepthWrite ? GL_TRUE : GL_FALSE);
    if (!u.savedTest) glDisable(GL_STENCIL_TEST);
    u.layer = -1;
}

} // namespace eng
