// Quads already in world space, drawn with one GL texture, one program state and one blend function.
//
// Consecutive quad commands with the same texture, program state and blend function are drawn in
// one draw call. The command points at its quads (it does not copy them) and at its program state
// (it does not retain it): both must outlive the renderer's run. Without a program state the
// shared state of "ShaderPositionTextureColor_noMVP" is used.
#pragma once

#include "engine/render/RenderCommand.h"

#include <cstddef>

namespace eng {

class ProgramState;

class QuadCommand : public RenderCommand {
  public:
    QuadCommand() : RenderCommand(Type::Quad) {}

    // The transform and flags the quads were put into world space with are not kept: the renderer
    // draws the quads as they are (the command stays small, a cache line or two).
    void init(float globalZOrder, unsigned texture, ProgramState* state, const BlendFunc& blend, const Quad* quads,
              size_t quadCount, const Mat4& /*modelView*/ = Mat4::IDENTITY, uint32_t /*flags*/ = 0) {
        initBase(globalZOrder);
        m_texture = texture;
        m_state = state ? state : defaultState();
        m_blend = blend;
        m_quads = quads;
        m_quadCount = quads ? quadCount : 0;
    }

    unsigned getTexture() const { return m_texture; }
    ProgramState* getProgramState() const { return m_state; }
    const BlendFunc& getBlendFunc() const { return m_blend; }
    const Quad* getQuads() const { return m_quads; }
    size_t getQuadCount() const { return m_quadCount; }

    // The shared state of "ShaderPositionTextureColor_noMVP".
    static ProgramState* defaultState();

  private:
    unsigned m_texture = 0;
    ProgramState* m_state = nullptr;
    BlendFunc m_blend;
    const Quad* m_quads = nullptr;
    size_t m_quadCount = 0;
};

} // namespace eng
