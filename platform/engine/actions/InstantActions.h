// Instant actions: they do their work once, on the update that reaches them, and take no time.
//
// Show / Hide / ToggleVisibility   visibility of the target
// Place                            sets the target's position
// RemoveSelf                       removes the target from its parent (with clean-up by default)
// CallFunction / CallWithNode      calls a function (without arguments / with the target)
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Math.h"

#include <functional>

namespace eng {

class Show : public ActionInstant {
  public:
    static Show* create();
    void update(float t) override;
    Show* clone() const override;
    ActionInstant* reverse() const override; // a Hide
};

class Hide : public ActionInstant {
  public:
    static Hide* create();
    void update(float t) override;
    Hide* clone() const override;
    ActionInstant* reverse() const override; // a Show
};

class ToggleVisibility : public ActionInstant {
  public:
    static ToggleVisibility* create();
    void update(float t) override;
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;
};

class Place : public ActionInstant {
  public:
    static Place* create(const Vec2& position);
    void update(float t) override;
    Place* clone() const override;
    Place* reverse() const override; // the same placement
    const Vec2& getPlacePosition() const { return m_position; }

  protected:
    Vec2 m_position;
};

class RemoveSelf : public ActionInstant {
  public:
    // With clean-up the target's actions and schedules stop too (the usual case).
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override; // the same removal

  protected:
    bool m_cleanup = true;
};

class CallFunction : public ActionInstant {
  public:
    // An empty function is allowed and does nothing.
    static CallFunction* create(std::function<void()> fn);
    void update(float t) override;
    CallFunction* clone() const override;
    CallFunction* reverse() const override; // the same call

  protected:
    std::function<void()> m_function;
};

class CallWithNode : public ActionInstant {
  public:
    static CallWithNode* create(std::function<void(Node*)> fn);
    void update(float t) override;
    CallWithNode* clone() const override;
    CallWithNode* reverse() const override;

  protected:
    std::function<void(Node*)> m_function;
};

} // namespace eng
