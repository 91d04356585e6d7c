// Blinks a node: `times` off-on cycles over the duration, each half hidden, half shown.
// When it stops (done or removed through the manager's stop) the node's visibility is what it
// was at the start.
#pragma once

#include "engine/actions/Action.h"

namespace eng {

class Blink : public ActionInterval {
  public:
    static Blink* create(float duration, int times);
    Blink* clone() const override;
    Blink* reverse() const override; // the same blink
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  protected:
    int m_times = 1;
    bool m_originalVisible = true;
};

} // namespace eng
