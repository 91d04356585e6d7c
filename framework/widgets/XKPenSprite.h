// XKPenSprite: the brush image a pen stamps. An engine sprite that, while the painting canvas works
// in immediate mode (XKCanvas::isUseRenderQueueMode() false), draws itself at once with direct GL
// calls into whatever framebuffer is bound instead of queueing a quad command.
//
// A brush made while the canvas-wide flag is off gets the position-texture-colour program that
// applies the model-view-projection matrix itself; the immediate draw needs that program and falls
// back to it for a brush made in queued mode, so switching the flag later still draws correctly.
#pragma once

#include "engine/scene/Sprite.h"

#include <string>

class XKPenSprite : public eng::Sprite {
  public:
    // Null (with the engine's log line) when the image cannot be loaded.
    static XKPenSprite* create(const std::string& file);
    static XKPenSprite* createWithTexture(eng::Texture2D* texture);

    XKPenSprite() = default;
    ~XKPenSprite() override = default;

    void draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) override;

  private:
    void chooseProgram();
    void drawNow(const eng::Mat4& transform);
};
