// Actions on a node's scale, rotation and skew (degrees; positive rotation turns clockwise).
//
// "To" actions end exactly on their value. RotateTo takes the shorter way round (at most 180
// degrees) and ends on the angle asked for, not on an equivalent one. A single-angle rotation
// keeps any difference between the two rotation skews.
#pragma once

#include "engine/actions/Action.h"

namespace eng {

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override; // null
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float m_endX = 1, m_endY = 1;
    float m_startX = 1, m_startY = 1;
};

class ScaleBy : public ScaleTo {
  public:
    static ScaleBy* create(float duration, float factor) { return create(duration, factor, factor); }
    static ScaleBy* create(float duration, float factorX, float factorY);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override; // by 1/factor; null for a factor of 0
    void startWithTarget(Node* target) override;

  protected:
    float m_factorX = 1, m_factorY = 1;
};

class RotateTo : public ActionInterval {
  public:
    static RotateTo* create(float duration, float degrees) { return create(duration, degrees, degrees); }
    static RotateTo* create(float duration, float degreesX, float degreesY);
    RotateTo* clone() const override;
    RotateTo* reverse() const override; // null
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float m_endX = 0, m_endY = 0;
    float m_startX = 0, m_startY = 0;
    float m_deltaX = 0, m_deltaY = 0;
};

class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float duration, float degrees) { return create(duration, degrees, degrees); }
    static RotateBy* create(float duration, float degreesX, float degreesY);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float m_deltaX = 0, m_deltaY = 0;
    float m_startX = 0, m_startY = 0;
};

class SkewTo : public ActionInterval {
  public:
    static SkewTo* create(float duration, float skewX, float skewY);
    SkewTo* clone() const override;
    SkewTo* reverse() const override; // null
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float m_endX = 0, m_endY = 0;
    float m_startX = 0, m_startY = 0;
};

class SkewBy : public SkewTo {
  public:
    static SkewBy* create(float duration, float deltaX, float deltaY);
    SkewBy* clone() const override;
    SkewBy* reverse() const override;
    void startWithTarget(Node* target) override;

  protected:
    float m_deltaX = 0, m_deltaY = 0;
};

} // namespace eng
