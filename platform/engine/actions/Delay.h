// Waits. Its reverse is the same wait. A delay of 0 takes no time (inside a sequence it hands
// over on the same update).
#pragma once

#include "engine/actions/Action.h"

namespace eng {

class Delay : public ActionInterval {
  public:
    static Delay* create(float duration);

    Delay* clone() const override;
    Delay* reverse() const override;
    void update(float) override {}
};

} // namespace eng
