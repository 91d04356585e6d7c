/*
 * Turns the engine's scissor, stencil, depth and blend settings into direct GL calls. Two helpers
 * map the engine's enums to GL constants, and the methods pass the results on at once. No copy of
 * any setting is kept here, so the Scissor queries ask GL itself, which lets a caller save the box
 * and put it back.
 */
#include "engine/render/RenderState.h"

#include "engine/base/SaturatedCast.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace eng {

namespace {

GLenum glCompare(CompareFunc f) {
    switch (f) {
    case CompareFunc::Never:
        return GL_NEVER;
    case CompareFunc::Less:
        return GL_LESS;
    case CompareFunc::Equal:
        return GL_EQUAL;
    case CompareFunc::LessEqual:
        return GL_LEQUAL;
    case CompareFunc::Greater:
        return GL_GREATER;
    case CompareFunc::NotEqual:
        return GL_NOTEQUAL;
    case CompareFunc::GreaterEqual:
        return GL_GEQUAL;
    case CompareFunc::Always:
        return GL_ALWAYS;
    }
    // Reached only by a value outside the enum; the test then lets everything pass.
    return GL_ALWAYS;
}

GLenum glStencilOpOf(StencilOp op) {
    switch (op) {
    case StencilOp::Keep:
        return GL_KEEP;
    case StencilOp::Zero:
        return GL_ZERO;
    case StencilOp::Replace:
        return GL_REPLACE;
    case StencilOp::Increment:
        return GL_INCR;
    case StencilOp::Decrement:
        return GL_DECR;
    case StencilOp::Invert:
        return GL_INVERT;
    case StencilOp::IncrementWrap:
        return GL_INCR_WRAP;
    case StencilOp::DecrementWrap:
        return GL_DECR_WRAP;
    }
    return GL_KEEP;
}

} // namespace

bool Scissor::isEnabled() { return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }

Rect Scissor::getBox() {
    // The zeros remain if the query fails, giving an empty box.
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    return Rect(float(box[0]), float(box[1]), float(box[2]), float(box[3]));
}

void Scissor::enable() { glEnable(GL_SCISSOR_TEST); }

void Scissor::disable() { glDisable(GL_SCISSOR_TEST); }

void Scissor::setBox(const Rect& r) {
    // GL rejects a negative size and would keep the earlier box, so a width of -5 is sent as 0,
    // which lets nothing through. The origin may be negative.
    glScissor(saturatedInt(r.origin.x), saturatedInt(r.origin.y), std::max(0, saturatedInt(r.size.width)),
              std::max(0, saturatedInt(r.size.height)));
}

void Stencil::enable() { glEnable(GL_STENCIL_TEST); }

void Stencil::disable() { glDisable(GL_STENCIL_TEST); }

void Stencil::setFunc(CompareFunc func, int ref, unsigned mask) { glStencilFunc(glCompare(func), ref, mask); }

// The third operation also applies when the stencil test passes and the depth test is off.
void Stencil::setOp(StencilOp stencilFail, StencilOp depthFail, StencilOp pass) {
    glStencilOp(glStencilOpOf(stencilFail), glStencilOpOf(depthFail), glStencilOpOf(pass));
}

// The mask also limits what a stencil clear can write.
void Stencil::setWriteMask(unsigned mask) { glStencilMask(mask); }

// Sets the value for later clears; nothing is cleared here.
void Stencil::setClearValue(int value) { glClearStencil(value); }

void DepthTest::enable(CompareFunc func) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(glCompare(func));
}

void DepthTest::disable() { glDisable(GL_DEPTH_TEST); }

void setBlendEquation(BlendEquation equation) {
    switch (equation) {
    case BlendEquation::Add:
        glBlendEquation(GL_FUNC_ADD);
        return;
    case BlendEquation::Subtract:
        glBlendEquation(GL_FUNC_SUBTRACT);
        return;
    case BlendEquation::ReverseSubtract:
        glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
        return;
    }
}

} // namespace eng
