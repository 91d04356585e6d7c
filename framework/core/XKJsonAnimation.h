// XKJsonAnimation: one named animation of a generation-1 layout: for each animated node, one
// engine action (a sequence of eased steps, repeated forever when the animation loops), run again
// on every play. Owned by its layout.
//
// Each entry holds a reference to its node as well as to its action, so a node that leaves the
// layout's tree is never touched after it is gone.
#pragma once

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

#include <vector>

class XKJsonAnimation {
  public:
    XKJsonAnimation() = default;
    ~XKJsonAnimation() = default;
    XKJsonAnimation(const XKJsonAnimation&) = delete;
    XKJsonAnimation& operator=(const XKJsonAnimation&) = delete;

    void add(eng::Node* node, eng::Action* action);
    size_t size() const { return m_nodes.size(); }
    eng::Node* getNode(size_t i) const { return i < m_nodes.size() ? m_nodes[i].get() : nullptr; }
    eng::Action* getAction(size_t i) const { return i < m_actions.size() ? m_actions[i].get() : nullptr; }

    // stopAll: every action of each node stops first; otherwise only its own tag's.
    void playAnimation(bool stopAll);
    void stopAnimation();
    bool isAnimationPlaying() const;

    float getDuration() const { return m_duration; }
    void setDuration(float seconds) { m_duration = seconds; }
    bool isLoop() const { return m_loop; }
    void setLoop(bool loop) { m_loop = loop; }

  private:
    std::vector<eng::RefPtr<eng::Node>> m_nodes;
    std::vector<eng::RefPtr<eng::Action>> m_actions; // parallel to m_nodes
    float m_duration = 0;
    bool m_loop = false;
};
