// A 3D model's skeletal animation, and the action that plays it.
//
// Animations come from a model file and an animation name ("" for the model's first). The model
// formats read here (OBJ) carry no animation, so creation answers null with a log line for them,
// and the animate action made from a null animation is null as well. The types exist so that
// code written for animated models runs unchanged and takes the null path.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/RefCounted.h"

#include <string>

namespace eng {

class Animation3D : public RefCounted {
  public:
    // Null with a log line: missing file, a format without animations, or no such animation.
    static Animation3D* create(const std::string& modelFile, const std::string& animationName = "");

    const std::string& getName() const { return m_name; }
    float getDuration() const { return m_duration; }

  private:
    Animation3D() = default;
    std::string m_name;
    float m_duration = 0;
};

class Animate3D : public ActionInterval {
  public:
    // The whole animation; null when `animation` is null.
    static Animate3D* create(Animation3D* animation);
    // `duration` seconds of it from `fromTime`; null when `animation` is null or the span is empty.
    static Animate3D* create(Animation3D* animation, float fromTime, float duration);

    Animation3D* getAnimation() const { return m_animation.get(); }
    float getFromTime() const { return m_from; }

    Animate3D* clone() const override;
    Animate3D* reverse() const override;
    // No curves exist for the formats read here; a pose would be sampled at from + t * duration.
    void update(float t) override {}

  private:
    template <class T, class Init> friend T* createAutoreleased(Init&& init);
    Animate3D() = default;
    RefPtr<Animation3D> m_animation;
    float m_from = 0;
};

} // namespace eng
