// XKSpriteBlendEquation: a sprite whose image, protected node and whole subtree are blended with
// the GL blend equation add, subtract or reverse subtract (with the sprite's blend function).
// Two custom render commands around its drawing set the equation and, when it was changed, put
// back add. Base of the shader sprites.
#pragma once

#include "framework/core/XKSprite.h"

#include "engine/render/CustomCommand.h"

class XKSpriteBlendEquation : public XKSprite {
  public:
    enum { kBlendAdd = 0, kBlendSubtract = 1, kBlendReverseSubtract = 2 };

    // The sprite is returned even when the file can't be loaded (it then shows nothing).
    static XKSpriteBlendEquation* create(const char* file);
    XKSpriteBlendEquation();
    ~XKSpriteBlendEquation() override;

    void setBlendGlFuncAdd() { m_blendEquation = kBlendAdd; }
    void setBlendGlFuncSubtract() { m_blendEquation = kBlendSubtract; }
    void setBlendGlFuncReverseSutract() { m_blendEquation = kBlendReverseSubtract; }
    int getBlendEquation() const { return m_blendEquation; }

    // Run in the renderer's pass, before and after the sprite's draw commands.
    virtual void onBeforeVisitScissor();
    virtual void onAfterVisitScissor();

    void visit(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) override;

  private:
    int m_blendEquation = kBlendAdd;
    eng::CustomCommand m_beforeDrawCommand;
    eng::CustomCommand m_afterDrawCommand;
};
