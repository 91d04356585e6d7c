// A transition through a colour (black by default): the out-scene fades to the colour during the
// first half, the in-scene fades in from it during the second half.
#pragma once

#include "engine/core/TransitionScene.h"

namespace eng {

class LayerColor;

class TransitionFade : public TransitionScene {
  public:
    static TransitionFade* create(float duration, Scene* scene, const Rgb8& color = Rgb8::BLACK);
    bool initWithDuration(float duration, Scene* scene, const Rgb8& color);
    bool initWithDuration(float duration, Scene* scene) override {
        return initWithDuration(duration, scene, Rgb8::BLACK);
    }

    // Opacity of the colour over the scenes now (0..255).
    uint8_t getCoverOpacity() const;

    void onEnter() override;

  protected:
    void progress(float t) override;

    Rgb8 m_color = Rgb8::BLACK;
    LayerColor* m_cover = nullptr; // a child of the transition
};

} // namespace eng
