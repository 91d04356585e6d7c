// Cache of the GL state the engine changes most: program, 2D texture per unit, blend function and
// the enabled vertex attributes. Calls that would set what is already set issue no GL call.
//
// The cache knows only what went through it. Code that changes these states with raw GL calls
// calls `invalidate()` afterwards (the renderer does so after every custom command), so the next
// cached call sets the state again. Delete textures and programs through the cache: GL hands a
// deleted name out again, and a cache still holding it would skip binding the new object.
// One cache for the one GL context of the process; engine thread only.
#pragma once

#include "engine/base/Math.h"

#include <cstdint>

namespace eng {

enum VertexAttribFlags : uint32_t {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1u << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1u << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1u << 2,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
        VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

class GLStateCache {
  public:
    static constexpr int kTextureUnits = 16;
    static constexpr int kVertexAttribs = 16;

    static void useProgram(unsigned program);
    static void deleteProgram(unsigned program);
    // Binds a 2D texture on unit 0 / on `unit` (leaves that unit active).
    static void bindTexture2D(unsigned texture) { bindTexture2DN(0, texture); }
    static void bindTexture2DN(unsigned unit, unsigned texture);
    static void activeTexture(unsigned unit);
    static void deleteTexture(unsigned texture);
    // GL_ONE / GL_ZERO disables blending; anything else enables it with that function.
    static void blendFunc(unsigned src, unsigned dst);
    static void blendFunc(const BlendFunc& f) { blendFunc(f.src, f.dst); }
    // Enables exactly the attributes whose bit (1 << index) is set and disables the others.
    static void enableVertexAttribs(uint32_t mask);

    // Forgets everything; the next call of each kind sets the GL state again.
    static void invalidate();
};

} // namespace eng
