// Runs an interval action faster or slower: its steps see dt x speed. Speed 0 holds it still;
// a negative speed is taken as 0 (time does not run backwards).
#pragma once

#include "engine/actions/Action.h"

namespace eng {

class Speed : public Action {
  public:
    static Speed* create(ActionInterval* action, float speed);

    Speed* clone() const override;
    Speed* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

    float getSpeed() const { return m_speed; }
    void setSpeed(float speed) { m_speed = speed > 0 ? speed : 0; }
    ActionInterval* getInnerAction() const { return m_inner.get(); }

  protected:
    RefPtr<ActionInterval> m_inner;
    float m_speed = 1;
};

} // namespace eng
