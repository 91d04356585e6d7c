/*
 * Switches the GL blend equation around a sprite's drawing by queueing one custom command before
 * and one after whatever visitSprite queues. The equation therefore changes when the renderer runs
 * those commands, not during the visit. Both commands take the sprite's global z-order, so that
 * they are queued alongside its own drawing.
 */
#include "framework/core/XKSpriteBlendEquation.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/render/RenderState.h"
#include "engine/render/Renderer.h"

XKSpriteBlendEquation* XKSpriteBlendEquation::create(const char* file) {
    // Callers always get a sprite, even when the picture cannot be read.
    return eng::createAutoreleased<XKSpriteBlendEquation>([file](XKSpriteBlendEquation* s) {
        s->initWithFile(file, true);
        return true;
    });
}

XKSpriteBlendEquation::XKSpriteBlendEquation() {
    // Virtual calls, so subclasses' versions run.
    m_beforeDrawCommand.func = [this] { onBeforeVisitScissor(); };
    m_afterDrawCommand.func = [this] { onAfterVisitScissor(); };
}

XKSpriteBlendEquation::~XKSpriteBlendEquation() = default;

void XKSpriteBlendEquation::onBeforeVisitScissor() {
    if (m_blendEquation == kBlendSubtract)
        eng::setBlendEquation(eng::BlendEquation::Subtract);
    else if (m_blendEquation == kBlendReverseSubtract)
        eng::setBlendEquation(eng::BlendEquation::ReverseSubtract);
}

void XKSpriteBlendEquation::onAfterVisitScissor() {
    // Nothing is undone for add, because onBeforeVisitScissor makes no call in that case either.
    if (m_blendEquation != kBlendAdd) eng::setBlendEquation(eng::BlendEquation::Add);
}

void XKSpriteBlendEquation::visit(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) {
    // Without a renderer there is no queue for the two equation commands, so the visit is only
    // passed on.
    if (!renderer) {
        visitSprite(renderer, parentTransform, parentFlags);
        return;
    }
    m_beforeDrawCommand.init(getGlobalZOrder());
    renderer->addCommand(&m_beforeDrawCommand);
    visitSprite(renderer, parentTransform, parentFlags);
    m_afterDrawCommand.init(getGlobalZOrder());
    renderer->addCommand(&m_afterDrawCommand);
}
