// A sequence runs its actions one after the other; its duration is the sum of theirs.
//
// It is driven by progress (update(t)), so an ease around it bends the whole timeline: an inner
// instant action fires when the eased time reaches its place. Each action is started when the
// sequence reaches it (a move reads its start position then). Instant actions and zero-length
// actions take no time and fire once per pass, in order, on the update that reaches them.
// Durations are read again when an action starts, so an action that draws its length at start
// (a random wait) is honoured. Overshooting eases pass t < 0 to the first action and t > 1 to
// the last.
#pragma once

#include "engine/actions/Action.h"

#include <initializer_list>
#include <vector>

namespace eng {

class Sequence : public ActionInterval {
  public:
    // Null entries are skipped with a log line; no action at all gives null.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::vector<FiniteTimeAction*>(actions));
    }
    template <class... A> static Sequence* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(rest)...});
    }

    Sequence* clone() const override;
    // The reversed actions in reverse order; null when one of them has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    size_t getActionCount() const { return m_actions.size(); }
    FiniteTimeAction* getActionAt(size_t i) const { return m_actions.at(i); }

  protected:
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
    void startChild();
    void syncDuration(size_t i);

    RefVector<FiniteTimeAction> m_actions;
    std::vector<double> m_durations; // as last read
    size_t m_current = 0;            // index of the action being run
    double m_currentStart = 0;       // time at which it started
    bool m_currentStarted = false;
};

} // namespace eng
