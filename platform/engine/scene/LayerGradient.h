// A layer with a linear gradient from a start colour/opacity to an end colour/opacity along a
// direction vector (default (0, -1): start at the top, end at the bottom). With compressed
// interpolation (the default) the two extreme corners reach the start and end colours exactly,
// whatever the direction; without it the gradient spans the square's diagonal length.
#pragma once

#include "engine/scene/LayerColor.h"

namespace eng {

class LayerGradient : public LayerColor {
  public:
    static LayerGradient* create();
    static LayerGradient* create(const Rgba8& start, const Rgba8& end);
    static LayerGradient* create(const Rgba8& start, const Rgba8& end, const Vec2& vector);
    bool init() override;
    virtual bool initWithColor(const Rgba8& start, const Rgba8& end, const Vec2& vector);

    // The start colour is the node's own colour.
    void setStartColor(const Rgb8& c) { setColor(c); }
    const Rgb8& getStartColor() const { return m_realColor; }
    void setEndColor(const Rgb8& c);
    const Rgb8& getEndColor() const { return m_endColor; }
    void setStartOpacity(uint8_t o);
    uint8_t getStartOpacity() const { return m_startOpacity; }
    void setEndOpacity(uint8_t o);
    uint8_t getEndOpacity() const { return m_endOpacity; }
    void setVector(const Vec2& v);
    const Vec2& getVector() const { return m_vector; }
    void setCompressedInterpolation(bool on);
    bool isCompressedInterpolation() const { return m_compressed; }

  protected:
    void updateColor() override;

    Rgb8 m_endColor = Rgb8::BLACK;
    uint8_t m_startOpacity = 255, m_endOpacity = 255;
    Vec2 m_vector{0, -1};
    bool m_compressed = true;
};

} // namespace eng
