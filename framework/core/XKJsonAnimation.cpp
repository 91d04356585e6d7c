/*
 * Plays, stops and queries a set of node and action pairs held in two parallel vectors, finding
 * running actions by their tag.
 */
#include "framework/core/XKJsonAnimation.h"

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

void XKJsonAnimation::add(eng::Node* node, eng::Action* action) {
    if (!node || !action) return;
    m_nodes.emplace_back(node);
    m_actions.emplace_back(action);
}

void XKJsonAnimation::playAnimation(bool stopAll) {
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        eng::Node* node = m_nodes[i].get();
        eng::Action* action = m_actions[i].get();
        // The same action object is run again on each play, so its earlier run has to be stopped
        // first; otherwise the node would hold it twice.
        if (stopAll)
            node->stopAllActions();
        else
            node->stopActionByTag(action->getTag());
        node->runAction(action);
    }
}

void XKJsonAnimation::stopAnimation() {
    for (size_t i = 0; i < m_nodes.size(); ++i)
        m_nodes[i]->stopActionByTag(m_actions[i]->getTag());
}

bool XKJsonAnimation::isAnimationPlaying() const {
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i]->getActionByTag(m_actions[i]->getTag())) return true;
    return false;
}
