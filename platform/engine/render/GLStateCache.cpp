/*
 * Keeps a copy of GL state in one static record and compares each request with it before calling
 * GL. A setter updates the record and issues the call only on a difference, while the delete
 * methods and invalidate() turn entries back to unknown so that the next setter cannot match them.
 */
#include "engine/render/GLStateCache.h"

#include "engine/base/Check.h"
#include <GLES2/gl2.h>

namespace eng {

namespace {

// Zero cannot mean "unknown", because program 0 and texture 0 are real requests that unbind.
constexpr unsigned kUnknown = 0xFFFFFFFFu;

struct CachedState {
    unsigned program = kUnknown;
    unsigned activeUnit = kUnknown;
    unsigned textures[GLStateCache::kTextureUnits];
    unsigned blendSrc = kUnknown, blendDst = kUnknown;
    int blendEnabled = -1; // -1 unknown
    uint32_t attribs = 0;
    // Needed beside `attribs`, where 0 alone would read as "all disabled".
    bool attribsKnown = false;
    CachedState() {
        for (unsigned& t : textures)
            t = kUnknown;
    }
};

CachedState g_state;

} // namespace

void GLStateCache::useProgram(unsigned program) {
    ENG_CHECK_ENGINE_THREAD("GL state");
    if (g_state.program == program) return;
    g_state.program = program;
    glUseProgram(program);
}

void GLStateCache::deleteProgram(unsigned program) {
    if (program == 0) return;
    if (g_state.program == program) g_state.program = kUnknown;
    glDeleteProgram(program);
}

void GLStateCache::activeTexture(unsigned unit) {
    ENG_CHECK_ENGINE_THREAD("GL state");
    if (unit >= kTextureUnits) return;
    if (g_state.activeUnit == unit) return;
    g_state.activeUnit = unit;
    glActiveTexture(GL_TEXTURE0 + unit);
}

void GLStateCache::bindTexture2DN(unsigned unit, unsigned texture) {
    ENG_CHECK_ENGINE_THREAD("GL state");
    if (unit >= kTextureUnits) return;
    if (g_state.textures[unit] == texture) return;
    g_state.textures[unit] = texture;
    activeTexture(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void GLStateCache::deleteTexture(unsigned texture) {
    if (texture == 0) return;
    // One texture may be bound on several units, so each entry is checked.
    for (unsigned& t : g_state.textures)
        if (t == texture) t = kUnknown;
    glDeleteTextures(1, &texture);
}

void GLStateCache::blendFunc(unsigned src, unsigned dst) {
    ENG_CHECK_ENGINE_THREAD("GL state");
    // The cached factors survive disabling, as GL's own do: going back to the same pair afterwards
    // costs only the glEnable.
    bool disable = src == GL_ONE && dst == GL_ZERO;
    if (disable) {
        if (g_state.blendEnabled != 0) {
            g_state.blendEnabled = 0;
            glDisable(GL_BLEND);
        }
        return;
    }
    if (g_state.blendEnabled != 1) {
        g_state.blendEnabled = 1;
        glEnable(GL_BLEND);
    }
    if (g_state.blendSrc == src && g_state.blendDst == dst) return;
    g_state.blendSrc = src;
    g_state.blendDst = dst;
    glBlendFunc(src, dst);
}

void GLStateCache::enableVertexAttribs(uint32_t mask) {
    ENG_CHECK_ENGINE_THREAD("GL state");
    // Going from mask 7 to mask 3 issues one call, disabling attribute 2.
    for (int i = 0; i < kVertexAttribs; ++i) {
        uint32_t bit = 1u << i;
        bool want = (mask & bit) != 0;
        bool have = (g_state.attribs & bit) != 0;
        if (g_state.attribsKnown && want == have) continue;
        // Unknown state sets every attribute: one left enabled without a buffer can make a draw read
        // outside memory.
        if (want)
            glEnableVertexAttribArray(static_cast<GLuint>(i));
        else
            glDisableVertexAttribArray(static_cast<GLuint>(i));
    }
    g_state.attribs = mask;
    g_state.attribsKnown = true;
}

void GLStateCache::invalidate() {
    ENG_CHECK_ENGINE_THREAD("GL state");
    // A fresh record has attribsKnown false, so the next enableVertexAttribs sets all 16.
    g_state = CachedState();
}

} // namespace eng
