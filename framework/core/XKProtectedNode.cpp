/*
 * Makes, releases and draws a node that has an owner as its parent but is missing from the owner's
 * child list. create takes the reference that release gives back, so the calls must be paired.
 * visit stands in for the owner's engine visit and slots the extra node in between its children.
 */
#include "framework/core/XKProtectedNode.h"

#include "engine/core/Director.h"
#include "engine/scene/Node.h"

namespace xkprotected {

eng::Node* create(eng::Node* owner) {
    eng::Node* node = eng::Node::create();
    if (!node) return nullptr;
    // No child list holds this node, so this reference is what keeps it alive.
    node->retain();
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
    node->setParent(owner);
    if (owner) {
        // Start from what the owner shows now; later changes arrive through the owner's forwarding.
        node->updateDisplayedOpacity(owner->isCascadeOpacityEnabled() ? owner->getDisplayedOpacity() : 255);
        node->updateDisplayedColor(owner->isCascadeColorEnabled() ? owner->getDisplayedColor() : eng::Rgb8::WHITE);
        node->setCameraMask(owner->getCameraMask(), false);
        // A running owner has already had its enter hooks, so the node is brought to the same
        // state here.
        if (owner->isRunning()) {
            node->onEnter();
            node->onEnterTransitionDidFinish();
        }
    }
    return node;
}

void release(eng::Node* protectedNode) {
    if (!protectedNode) return;
    // The exit hooks run while the parent link is still set.
    if (protectedNode->isRunning()) {
        protectedNode->onExitTransitionDidStart();
        protectedNode->onExit();
    }
    protectedNode->setParent(nullptr);
    protectedNode->release();
}

void visit(eng::Node* owner, eng::Node* protectedNode, eng::Renderer* renderer, const eng::Mat4& parentTransform,
           uint32_t parentFlags) {
    if (!owner->isVisible()) return;
    if (!owner->isVisitableByVisitingCamera()) return;
    const uint32_t flags = owner->processParentFlags(parentTransform, parentFlags);

    eng::Director* dir = eng::Director::getInstance();
    dir->pushMatrix(eng::Director::MatrixStack::MODELVIEW);
    const eng::Mat4& mv = owner->getModelViewTransform();
    dir->loadMatrix(eng::Director::MatrixStack::MODELVIEW, mv);

    owner->sortAllChildren();
    const auto& children = owner->getChildren();
    size_t i = 0;
    for (; i < children.size(); ++i) {
        eng::Node* c = children.at(i);
        // Relies on the ascending order left by sortAllChildren. With z-orders -1, 0 and 2 the
        // first child is drawn here, i stops at 1, and the last loop goes on from there.
        if (c->getLocalZOrder() >= 0) break;
        c->visit(renderer, mv, flags);
    }
    owner->draw(renderer, mv, flags);
    protectedNode->visit(renderer, mv, flags);
    for (; i < children.size(); ++i)
        children.at(i)->visit(renderer, mv, flags);

    // Both early returns come before the push, so the matrix stack stays balanced.
    dir->popMatrix(eng::Director::MatrixStack::MODELVIEW);
}

} // namespace xkprotected
