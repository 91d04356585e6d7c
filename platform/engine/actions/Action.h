// Actions: timed changes of a node, run by the action manager.
//
// Life of an action: `startWithTarget(node)` when the manager adds it, then `step(dt)` every tick
// until `isDone()`, then `stop()`. Interval actions turn elapsed time into t in [0,1] and call
// `update(t)`; their first step after start passes dt = 0 (so t = 0 is always seen).
// Instant actions do their work once, in their first step.
//
// Creation functions return autoreleased objects (count 1, owned by the pool until retained);
// `clone()` and `reverse()` do the same.
#pragma once

#include "engine/base/RefCounted.h"

namespace eng {

class Node;

class Action : public RefCounted {
  public:
    static constexpr int INVALID_TAG = -1;

    virtual Action* clone() const = 0;
    virtual Action* reverse() const = 0;
    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual void step(float dt);
    virtual void update(float t);

    Node* getTarget() const { return m_target; }
    void setTarget(Node* target) { m_target = target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    void setOriginalTarget(Node* target) { m_originalTarget = target; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

  protected:
    Node* m_originalTarget = nullptr;
    Node* m_target = nullptr;
    int m_tag = INVALID_TAG;
};

class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return m_duration; }
    void setDuration(float d) { m_duration = d; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

  protected:
    float m_duration = 0;
};

class ActionInterval : public FiniteTimeAction {
  public:
    // Times closer than this (seconds) count as equal: frame steps of 1/60 s accumulate rounding,
    // and an action must end on the frame its duration names, not one later.
    static constexpr double TIME_EPSILON = 1e-5;

    bool initWithDuration(float d);
    float getElapsed() const { return m_elapsed; }
    bool isDone() const override;
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

  protected:
    // Progress in [0,1] for the elapsed time (1 once within TIME_EPSILON of the duration).
    float progress() const;

    float m_elapsed = 0;
    double m_elapsedExact = 0; // accumulated in double so long runs do not drift
    bool m_firstTick = true;
    bool m_done = false;
};

class ActionInstant : public FiniteTimeAction {
  public:
    bool isDone() const override { return m_done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;

  protected:
    bool m_done = false;
};

} // namespace eng
