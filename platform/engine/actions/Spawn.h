// A spawn runs its actions at the same time; its duration is the longest of theirs.
//
// Driven by progress like a sequence, so an ease around it bends every inner action's time.
// Shorter actions end (held at t = 1) when the spawn's time passes their length; instant ones
// fire on the first update. The longest action sees overshoot (t outside [0,1]).
#pragma once

#include "engine/actions/Action.h"

#include <initializer_list>
#include <vector>

namespace eng {

class Spawn : public ActionInterval {
  public:
    // Null entries are skipped with a log line; no action at all gives null.
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::vector<FiniteTimeAction*>(actions));
    }
    template <class... A> static Spawn* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(rest)...});
    }

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    size_t getActionCount() const { return m_children.size(); }

  protected:
    struct Child {
        RefPtr<FiniteTimeAction> action;
        bool finished;
    };
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
    void readDurations();

    std::vector<Child> m_children;
    bool m_started = false;
};

} // namespace eng
