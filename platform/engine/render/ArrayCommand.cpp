/*
 * Draws vertex arrays straight from the caller's memory with one GL call. A draw is described by
 * filling an ArrayDraw through addArray; drawArrays then sets program, texture, blending and
 * attributes in that order, and reports the draw to the renderer's statistics. Attributes without
 * an array can be given a constant through setConstantAttrib.
 */
#include "engine/render/ArrayCommand.h"

#include "engine/render/GLStateCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>

namespace eng {

namespace {

GLenum glPrimitive(Primitive p) {
    switch (p) {
    case Primitive::Points:
        return GL_POINTS;
    case Primitive::Lines:
        return GL_LINES;
    case Primitive::LineLoop:
        return GL_LINE_LOOP;
    case Primitive::LineStrip:
        return GL_LINE_STRIP;
    case Primitive::Triangles:
        return GL_TRIANGLES;
    case Primitive::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case Primitive::TriangleFan:
        return GL_TRIANGLE_FAN;
    }
    // Reached only by a value outside the enumeration, which is drawn as triangles.
    return GL_TRIANGLES;
}

GLenum glType(AttribType t) { return t == AttribType::UnsignedByte ? GL_UNSIGNED_BYTE : GL_FLOAT; }

} // namespace

// Copies the description, not the vertices, so the memory behind data must still be valid when the
// draw runs.
bool ArrayDraw::addArray(const VertexArray& array) {
    if (arrayCount >= kMaxArrays) return false;
    arrays[arrayCount++] = array;
    return true;
}

void drawArrays(const ArrayDraw& draw, const Mat4& modelView) {
    if (draw.arrayCount <= 0 || draw.count <= 0) return;
    if (draw.state) draw.state->apply(modelView);
    if (draw.texture) GLStateCache::bindTexture2D(draw.texture);
    if (draw.setsBlend) GLStateCache::blendFunc(draw.blend);

    // One bit per attribute index: arrays at 0 and 2 give 1 + 4 = 5. Indices past the limit are
    // left out here and skipped again below, so the enabled attributes and the pointers set stay
    // in step.
    uint32_t mask = 0;
    for (int i = 0; i < draw.arrayCount; ++i)
        if (draw.arrays[i].index < GLStateCache::kVertexAttribs) mask |= 1u << draw.arrays[i].index;
    // Client-side arrays: a bound buffer would turn the pointers into offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GLStateCache::enableVertexAttribs(mask);
    for (int i = 0; i < draw.arrayCount; ++i) {
        const VertexArray& a = draw.arrays[i];
        if (a.index >= GLStateCache::kVertexAttribs) continue;
        glVertexAttribPointer(a.index, a.size, glType(a.type), a.normalized ? GL_TRUE : GL_FALSE, a.stride, a.data);
    }
    glDrawArrays(glPrimitive(draw.primitive), 0, draw.count);

    Renderer& renderer = Renderer::instance();
    renderer.addDrawnBatches(1);
    renderer.addDrawnVertices(static_cast<unsigned>(draw.count));
}

void setConstantAttrib(unsigned index, const Vec4& value) {
    if (index >= GLStateCache::kVertexAttribs) return;
    glVertexAttrib4f(index, value.x, value.y, value.z, value.w);
}

} // namespace eng
