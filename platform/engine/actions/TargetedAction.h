// Runs an action on another node than the one that runs this action (inside a sequence, for
// example). The other node is retained while this action exists, so it cannot vanish under it.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/RefCounted.h"

namespace eng {

class TargetedAction : public ActionInterval {
  public:
    // Null target or action gives null.
    static TargetedAction* create(Node* target, FiniteTimeAction* action);

    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    Node* getForcedTarget() const { return m_forcedTarget.get(); }

  protected:
    RefPtr<Node> m_forcedTarget;
    RefPtr<FiniteTimeAction> m_inner;
    bool m_innerRunning = false;
};

} // namespace eng
