// The particle system drawn as one textured quad per live particle.
//
// Drawing fills one preallocated vertex buffer (four world-space vertices per particle, sized
// with the pool) and queues one quad command, so a whole system is one draw call. The quad
// command uses the system's texture, blend function and program state ("ShaderPositionTextureColor
// _noMVP" by default). Particle colours are multiplied by the node's displayed colour and opacity;
// with a premultiplied texture the alpha is multiplied into red, green and blue as well.
//
// Creation: from a property-list file (null and a log line when it cannot be read, names a missing
// texture or has bad embedded data), from a dictionary, or empty with a pool size.
#pragma once

#include "engine/particles/ParticleSystem.h"
#include "engine/render/QuadCommand.h"

#include <string>
#include <vector>

namespace eng {

class ProgramState;

class ParticleSystemQuad : public ParticleSystem {
  public:
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* createWithDictionary(const ValueMap& map, const std::string& textureDir = "");
    static ParticleSystemQuad* createWithTotalParticles(int n);

    ParticleSystemQuad();
    ~ParticleSystemQuad() override;

    // The whole texture by default; a rectangle in texture pixels (origin top-left) picks a part.
    void setTexture(Texture2D* texture) override;
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    // Null gives back the default program state.
    void setProgramState(ProgramState* state);
    ProgramState* getProgramState() const { return m_programState.get(); }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The quads of the last draw (world space), for tests.
    const Quad* getQuads() const { return m_quads.data(); }

  protected:
    void onPoolResized(int n) override;

  private:
    std::vector<Quad> m_quads;                    // one per pool slot
    float m_u0 = 0, m_v0 = 0, m_u1 = 1, m_v1 = 1; // texture coordinates of the image's top-left / bottom-right
    RefPtr<ProgramState> m_programState;
    QuadCommand m_command;
};

} // namespace eng
