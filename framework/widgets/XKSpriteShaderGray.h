// XKSpriteShaderGray: a sprite shown in grey through the node mixin's grey mode.
//
// Not a member of the XKSpriteShader family: it derives from XKSprite, and onInit() (run by its
// creation functions) switches grey mode on for the sprite and its children, which puts the
// "gray" program (luminance 0.299 r + 0.587 g + 0.114 b of vertex colour x texture) on them.
#pragma once

#include "framework/core/XKSprite.h"

namespace eng {
class Program;
}

class XKSpriteShaderGray : public XKSprite {
  public:
    // The grey program of the process-wide cache (compiled on first use); null without GL.
    static eng::Program* getShader();

    // Null when the initialisation fails; onInit() has run on what they answer.
    static XKSpriteShaderGray* create(const char* file);
    static XKSpriteShaderGray* createWithTexture(eng::Texture2D* texture);
    static XKSpriteShaderGray* createWithTexture(eng::Texture2D* texture, const eng::Rect& rect);

    virtual void onInit();
};
