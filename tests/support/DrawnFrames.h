// While one of these lives, the director draws every frame through the renderer onto a screen
// cleared to `clear` (transparent black unless told), starting from an empty renderer. Its end
// stops the drawing, gives the renderer its clear colour back and empties it again.
#pragma once

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace testenv {

class DrawnFrames {
  public:
    explicit DrawnFrames(const eng::RgbaF& clear = eng::RgbaF(0, 0, 0, 0)) {
        eng::Renderer& renderer = eng::Renderer::instance();
        renderer.reset();
        m_savedClear = renderer.getClearColor();
        renderer.setClearColor(clear);
        eng::Director::getInstance()->setRenderer(&renderer);
    }
    ~DrawnFrames() {
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::Renderer::instance().setClearColor(m_savedClear);
        eng::Renderer::instance().reset();
    }
    DrawnFrames(const DrawnFrames&) = delete;
    DrawnFrames& operator=(const DrawnFrames&) = delete;

  private:
    eng::RgbaF m_savedClear;
};

} // namespace testenv
