// Actions on a progress timer's percentage (ProgressTimer.h). On a target that is not a progress
// timer they log once at start and change nothing.
#pragma once

#include "engine/actions/Action.h"

namespace eng {

class ProgressTimer;

// From the timer's percentage when the action starts to `percentage`. No reverse (null).
class ProgressTo : public ActionInterval {
  public:
    static ProgressTo* create(float duration, float percentage);
    ProgressTo* clone() const override;
    ProgressTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float m_to = 0;
    float m_from = 0;
    ProgressTimer* m_timer = nullptr; // the target, when it is a progress timer
};

// From `from` to `to`; the reverse goes from `to` to `from`.
class ProgressFromTo : public ActionInterval {
  public:
    static ProgressFromTo* create(float duration, float from, float to);
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float m_from = 0;
    float m_to = 0;
    ProgressTimer* m_timer = nullptr;
};

} // namespace eng
