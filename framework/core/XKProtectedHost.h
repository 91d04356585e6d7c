// XKProtectedHost: an engine node class with the node mixin and a protected node (XKProtectedNode.h),
// the common base of XKLayer (over eng::Layer) and XKSprite (over eng::Sprite).
//
// It owns the protected node (made on first use, released with the host) and forwards the engine
// hooks the protected node needs but cannot receive as a child: entering runs the mixin's
// doOnEnter, then the engine's handling, then the protected node's; leaving runs doOnExit, the
// engine's, then the protected node's. Transitions, clean-up, opacity and colour propagation and
// the camera mask go to the engine first, then to the protected node.
#pragma once

#include "framework/core/XKBase.h"
#include "framework/core/XKProtectedNode.h"

#include "engine/base/Math.h"
#include "engine/scene/Node.h"

#include <cstdint>

template <class EngineNode> class XKProtectedHost : public EngineNode, public XKBase {
  public:
    ~XKProtectedHost() override {
        xkprotected::release(m_protectedNode);
        m_protectedNode = nullptr;
    }

    bool hasProtectedNode() const { return m_protectedNode != nullptr; }
    // Made on first use.
    eng::Node* getProtectedNode() {
        if (!m_protectedNode) m_protectedNode = xkprotected::create(this);
        return m_protectedNode;
    }

    // ---- engine hooks --------------------------------------------------------------------------
    void onEnter() override {
        doOnEnter();
        EngineNode::onEnter();
        if (m_protectedNode) m_protectedNode->onEnter();
    }
    void onExit() override {
        doOnExit();
        EngineNode::onExit();
        if (m_protectedNode) m_protectedNode->onExit();
    }
    void onEnterTransitionDidFinish() override {
        EngineNode::onEnterTransitionDidFinish();
        if (m_protectedNode) m_protectedNode->onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        EngineNode::onExitTransitionDidStart();
        if (m_protectedNode) m_protectedNode->onExitTransitionDidStart();
    }
    void cleanup() override {
        EngineNode::cleanup();
        if (m_protectedNode) m_protectedNode->cleanup();
    }
    void updateDisplayedOpacity(uint8_t parentOpacity) override {
        EngineNode::updateDisplayedOpacity(parentOpacity);
        if (m_protectedNode) m_protectedNode->updateDisplayedOpacity(this->getDisplayedOpacity());
    }
    void updateDisplayedColor(const eng::Rgb8& parentColor) override {
        EngineNode::updateDisplayedColor(parentColor);
        if (m_protectedNode) m_protectedNode->updateDisplayedColor(this->getDisplayedColor());
    }
    void disableCascadeOpacity() override {
        EngineNode::disableCascadeOpacity();
        if (m_protectedNode) m_protectedNode->updateDisplayedOpacity(255);
    }
    void disableCascadeColor() override {
        EngineNode::disableCascadeColor();
        if (m_protectedNode) m_protectedNode->updateDisplayedColor(eng::Rgb8::WHITE);
    }
    void setCameraMask(unsigned short mask, bool applyChildren = true) override {
        EngineNode::setCameraMask(mask, applyChildren);
        if (m_protectedNode) m_protectedNode->setCameraMask(mask, applyChildren);
    }

  protected:
    XKProtectedHost() {
        this->setCascadeOpacityEnabled(true);
        this->setCascadeColorEnabled(true);
    }

    // The engine's drawing of this node, through the protected-node procedure when there is one.
    void visitWithProtectedNode(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) {
        if (m_protectedNode)
            xkprotected::visit(this, m_protectedNode, renderer, parentTransform, parentFlags);
        else
            EngineNode::visit(renderer, parentTransform, parentFlags);
    }

    // Cloning: the protected node's children, then the node's own, into the copy.
    void cloneProtectedAndChildren(XKProtectedHost* copy, bool withTouch, bool withPlainChildren) {
        if (m_protectedNode) cloneSubNodes(m_protectedNode, copy->getProtectedNode(), withTouch, withPlainChildren);
        cloneSubNodes(this, copy, withTouch, withPlainChildren);
    }

  private:
    eng::Node* m_protectedNode = nullptr; // one reference held
};
