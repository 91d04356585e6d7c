// Repeating an action: n times, or for ever.
//
// Repeat is driven by progress (an ease around it bends all cycles); each cycle ends the inner
// action with t = 1 and starts it again, so moves by and calls inside repeat per cycle. The
// inner length is read again at every cycle start (it may be drawn anew then).
// RepeatForever never ends; it keeps the time left over at a cycle's end for the next cycle, so
// a 1 s cycle stepped at 1/60 s takes exactly 60 frames per cycle. An inner action without
// length runs one cycle per frame rather than looping without end.
#pragma once

#include "engine/actions/Action.h"

namespace eng {

class Repeat : public ActionInterval {
  public:
    // Null action gives null. times = 0 does nothing.
    static Repeat* create(FiniteTimeAction* action, unsigned times);

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    FiniteTimeAction* getInnerAction() const { return m_inner.get(); }
    unsigned getTimes() const { return m_times; }

  protected:
    void restartCycle();

    RefPtr<FiniteTimeAction> m_inner;
    unsigned m_times = 0;
    unsigned m_cycle = 0;       // the cycle being run
    double m_cycleStart = 0;    // its start time
    double m_innerDuration = 0; // its length
    bool m_innerRunning = false;
};

class RepeatForever : public ActionInterval {
  public:
    static RepeatForever* create(ActionInterval* action);

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

    ActionInterval* getInnerAction() const { return m_inner.get(); }

  protected:
    RefPtr<ActionInterval> m_inner;
    double m_cycleTime = 0;
    bool m_innerRunning = false;
};

} // namespace eng
