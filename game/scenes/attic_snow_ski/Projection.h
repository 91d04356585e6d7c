// Projection: an interval [min, max] on an axis, the shadow of a box in the separating-axis test.
#pragma once

class Projection {
  public:
    Projection(float min, float max) : m_min(min), m_max(max) {}

    float getMin() const { return m_min; }
    float getMax() const { return m_max; }

    // True unless the intervals lie apart; intervals that only touch overlap. False for null.
    bool overlap(const Projection* other) const;

  private:
    float m_min;
    float m_max;
};
