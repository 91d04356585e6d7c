#include "framework/widgets/XKPenSprite.h"

#include "framework/widgets/XKCanvas.h"

#include "engine/render/GLStateCache.h"
#include "engine/render/Program.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/Texture2D.h"

#include <GLES2/gl2.h>

#include <cstddef>

XKPenSprite* XKPenSprite::create(const std::string& file) {
    auto* s = new XKPenSprite();
    if (!s->initWithFile(file)) {
        s->release();
        return nullptr;
    }
    s->chooseProgram();
    s->autorelease();
    return s;
}

XKPenSprite* XKPenSprite::createWithTexture(eng::Texture2D* texture) {
    auto* s = new XKPenSprite();
    if (!texture || !s->initWithTexture(texture)) {
        s->release();
        return nullptr;
    }
    s->chooseProgram();
    s->autorelease();
    return s;
}

void XKPenSprite::chooseProgram() {
    if (XKCanvas::isUseRenderQueueMode()) return;
    if (eng::Program* p = eng::ProgramCache::getInstance().getProgram(eng::ProgramCache::kPositionTextureColor))
        setProgram(p);
}

void XKPenSprite::draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) {
    if (XKCanvas::isUseRenderQueueMode()) {
        eng::Sprite::draw(renderer, transform, flags);
        return;
    }
    drawNow(transform);
}

// One textured quad as a triangle strip (bl, br, tl, tr) from client memory: 24 bytes a vertex,
// position 3 floats, colour 4 normalised bytes, texture coordinates 2 floats.
void XKPenSprite::drawNow(const eng::Mat4& transform) {
    if (!m_texture || m_texture->getName() == 0) return;
    eng::ProgramState* state = m_programState;
    if (!state || !state->getProgram() || state->getProgram()->getBuiltinLocation(eng::Program::UNIFORM_MVP_MATRIX) < 0)
        state = eng::ProgramCache::getInstance().getProgramState(eng::ProgramCache::kPositionTextureColor);
    if (!state) return;

    state->apply(transform);
    eng::GLStateCache::enableVertexAttribs(eng::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    eng::GLStateCache::bindTexture2D(m_texture->getName());
    eng::GLStateCache::blendFunc(m_blendFunc);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const auto* base = reinterpret_cast<const unsigned char*>(&m_quad);
    const GLsizei stride = sizeof(eng::QuadVertex);
    glVertexAttribPointer(eng::shader::kAttribPositionIndex, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(eng::QuadVertex, x));
    glVertexAttribPointer(eng::shader::kAttribColorIndex, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(eng::QuadVertex, color));
    glVertexAttribPointer(eng::shader::kAttribTexCoordIndex, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(eng::QuadVertex, u));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    eng::Renderer& r = eng::Renderer::instance();
    r.addDrawnBatches(1);
    r.addDrawnVertices(4);
}
