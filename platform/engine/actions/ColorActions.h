// Actions on a node's opacity (0-255) and colour. Values are rounded and kept in range, also
// under overshooting eases.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Math.h"

#include <cstdint>

namespace eng {

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    FadeTo* reverse() const override; // null
    void startWithTarget(Node* target) override;
    void update(float t) override;
    uint8_t getEndOpacity() const { return m_end; }

  protected:
    uint8_t m_end = 255;
    uint8_t m_start = 255;
};

// From the present opacity to 255. Reverse: a fade out.
class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

// From the present opacity to 0. Reverse: a fade in.
class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

class TintTo : public ActionInterval {
  public:
    static TintTo* create(float duration, const Rgb8& color);
    TintTo* clone() const override;
    TintTo* reverse() const override; // null
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Rgb8 m_end;
    Rgb8 m_start;
};

class TintBy : public ActionInterval {
  public:
    static TintBy* create(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB);
    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    int16_t m_deltaR = 0, m_deltaG = 0, m_deltaB = 0;
    Rgb8 m_start;
};

} // namespace eng
