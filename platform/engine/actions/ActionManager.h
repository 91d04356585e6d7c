// The action manager: runs every node's actions once per tick.
// Actions are retained while they run; a target is not retained (the node removes its actions
// in its clean-up and destructor). Removing actions from inside an action's update is safe.
// Every started action is stopped once: when it is done, or when it is removed.
#pragma once

#include "engine/base/RefCounted.h"

#include <cstddef>
#include <memory>

namespace eng {

class Action;
class Node;

class ActionManager : public RefCounted {
  public:
    ActionManager();
    ~ActionManager() override;

    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace eng
