/*
 * Draws a brush image in one of two ways, chosen by the canvas-wide mode flag at each draw. Queued
 * mode hands over to the engine sprite; immediate mode builds a four-vertex strip from the
 * sprite's own quad and issues it at once. The flag is also read at creation to pick the shader
 * program, so the two readings can differ, and drawNow copes with that.
 */
#include "framework/widgets/XKPenSprite.h"

#include "framework/widgets/XKCanvas.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/render/ArrayCommand.h"
#include "engine/render/Program.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/Texture2D.h"

#include <cstddef>

XKPenSprite* XKPenSprite::create(const std::string& file) {
    return eng::createAutoreleased<XKPenSprite>([&](XKPenSprite* s) {
        if (!s->initWithFile(file)) return false;
        s->chooseProgram();
        return true;
    });
}

XKPenSprite* XKPenSprite::createWithTexture(eng::Texture2D* texture) {
    return eng::createAutoreleased<XKPenSprite>([&](XKPenSprite* s) {
        if (!texture || !s->initWithTexture(texture)) return false;
        s->chooseProgram();
        return true;
    });
}

// Called after the init step has succeeded, so this choice replaces any program set there. In
// queued mode the sprite's program is left alone.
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
    eng::ProgramState* state = m_programState.get();
    // A negative location means the program has no model-view-projection uniform and would ignore
    // the transform passed to drawArrays. The shared state is used for this draw only; the
    // sprite's own stays as it was.
    if (!state || !state->getProgram() || state->getProgram()->getBuiltinLocation(eng::Program::UNIFORM_MVP_MATRIX) < 0)
        state = eng::ProgramCache::getInstance().getProgramState(eng::ProgramCache::kPositionTextureColor);
    if (!state) return;

    eng::ArrayDraw strip;
    strip.state = state;
    strip.texture = m_texture->getName();
    strip.setBlend(m_blendFunc);
    strip.primitive = eng::Primitive::TriangleStrip;
    // Four vertices give two triangles sharing an edge: bl, br, tl and br, tl, tr.
    strip.count = 4;
    const auto* base = reinterpret_cast<const unsigned char*>(&m_quad);
    const int stride = sizeof(eng::QuadVertex);
    strip.addArray({eng::shader::kAttribPositionIndex, 3, eng::AttribType::Float, false, stride,
                    base + offsetof(eng::QuadVertex, x)});
    // Normalised, so the shader sees bytes 0 to 255 as 0 to 1; 128 arrives as about 0.502.
    strip.addArray({eng::shader::kAttribColorIndex, 4, eng::AttribType::UnsignedByte, true, stride,
                    base + offsetof(eng::QuadVertex, color)});
    strip.addArray({eng::shader::kAttribTexCoordIndex, 2, eng::AttribType::Float, false, stride,
                    base + offsetof(eng::QuadVertex, u)});
    eng::drawArrays(strip, transform);
}
