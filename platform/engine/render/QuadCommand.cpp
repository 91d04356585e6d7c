#include "engine/render/QuadCommand.h"

#include "engine/render/ProgramCache.h"

namespace eng {

void QuadCommand::init(float globalZOrder, unsigned texture, ProgramState* state, const BlendFunc& blend,
                       const Quad* quads, size_t quadCount, const Mat4& modelView, uint32_t flags) {
    initBase(globalZOrder, modelView, flags);
    m_texture = texture;
    m_state = state ? state : ProgramCache::getInstance().getProgramState(ProgramCache::kPositionTextureColorNoMVP);
    m_blend = blend;
    m_quads = quads;
    m_quadCount = quads ? quadCount : 0;
}

} // namespace eng
