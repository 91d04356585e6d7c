// An ease wraps an interval action and bends its progress through a curve (EaseCurves.h).
//
// Around a sequence, spawn or repeat the bent time reaches every inner action: an instant call
// fires when the eased time reaches its place. Reverse gives the opposite curve (in <-> out)
// around the reversed inner action.
#pragma once

#include "engine/actions/Action.h"
#include "engine/actions/EaseCurves.h"

namespace eng {

class Ease : public ActionInterval {
  public:
    // `param` is the rate of In/Out/InOut or the period of the elastic curves; <= 0 or omitted
    // takes the curve's default. Null action gives null.
    static Ease* create(ActionInterval* action, ease::Type type, float param = 0.0f);
    // A cubic Bezier curve (0,0) (x1,y1) (x2,y2) (1,1).
    static Ease* createBezier(ActionInterval* action, float x1, float y1, float x2, float y2);

    // Shorthands for the common ones.
    static Ease* in(ActionInterval* action, float rate) { return create(action, ease::Type::In, rate); }
    static Ease* out(ActionInterval* action, float rate) { return create(action, ease::Type::Out, rate); }
    static Ease* inOut(ActionInterval* action, float rate) { return create(action, ease::Type::InOut, rate); }

    Ease* clone() const override;
    Ease* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;

    ease::Type getType() const { return m_type; }
    const ease::Params& getParams() const { return m_params; }
    ActionInterval* getInnerAction() const { return m_inner.get(); }

  protected:
    static Ease* make(ActionInterval* action, ease::Type type, const ease::Params& params);

    RefPtr<ActionInterval> m_inner;
    ease::Type m_type = ease::Type::Linear;
    ease::Params m_params;
    bool m_innerRunning = false;
};

} // namespace eng
