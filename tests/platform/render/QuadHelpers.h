// Small helpers of the render tests: solid GL textures and axis-aligned world-space quads.
#pragma once

#include "engine/render/GLStateCache.h"
#include "engine/render/RenderCommand.h"

#include <GLES2/gl2.h>

#include <vector>

namespace quadtest {

// Delete with GLStateCache::deleteTexture (GL reuses names; the cache must forget this one).
// A w x h RGBA texture filled from `texels` (w * h colours, bottom row first), nearest filtering.
inline GLuint makeTexture(const std::vector<eng::Rgba8>& texels, int w, int h) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    eng::GLStateCache::bindTexture2D(tex); // through the cache, so it knows what unit 0 holds
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
}

inline GLuint makeSolidTexture(const eng::Rgba8& c) { return makeTexture({c}, 1, 1); }

// The rectangle (x, y, w, h) in world space, full texture, one vertex colour.
inline eng::Quad makeQuad(float x, float y, float w, float h, const eng::Rgba8& color = eng::Rgba8::WHITE) {
    eng::Quad q;
    q.bl = {x, y, 0, color, 0, 0};
    q.br = {x + w, y, 0, color, 1, 0};
    q.tl = {x, y + h, 0, color, 0, 1};
    q.tr = {x + w, y + h, 0, color, 1, 1};
    return q;
}

} // namespace quadtest
