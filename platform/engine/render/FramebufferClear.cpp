/*
 * Clears the chosen buffers whatever write masks are in force, then puts the masks back. This is
 * needed because glClear obeys the colour, depth and stencil write masks.
 */
#include "engine/render/FramebufferClear.h"

#include <GLES2/gl2.h>

namespace eng {

void clearFramebuffer(unsigned mask, const RgbaF& color, float depth, int stencil, ColorWrites colorWrites) {
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean depthMask = GL_TRUE;
    GLint stencilMask = 0xFF;
    // Without On, the caller's colour mask stays in force, so channels it blocks keep their
    // contents.
    const bool forceColor = colorWrites == ColorWrites::On;
    if (forceColor) glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    if (forceColor) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFFu);
    glClearColor(color.r, color.g, color.b, color.a);
    glClearDepthf(depth);
    glClearStencil(stencil);
    glClear(mask);
    if (forceColor) glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glDepthMask(depthMask);
    // Masks are read as signed integers; the cast hands the same bits back.
    glStencilMask(static_cast<GLuint>(stencilMask));
}

} // namespace eng
