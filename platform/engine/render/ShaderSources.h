// The built-in GLSL ES 1.00 sources and the names every engine shader shares.
//
// Names other shader code can rely on (asset shaders, fragment sources written elsewhere):
//   attributes  a_position (location 0, vec4; z and w default to 0 and 1 when fewer floats are fed),
//               a_color    (location 1, vec4, normalised unsigned bytes in the renderer's quads),
//               a_texCoord (location 2, vec2)
//   varyings    v_color (vec4) and v_texCoord (vec2) in the built-in sprite vertex stages
//   uniforms    u_PMatrix, u_MVMatrix, u_MVPMatrix (mat4, set when a program state is applied with a
//               transform, or by Program::setBuiltinUniforms), u_texture (the default texture
//               sampler, always texture unit 0, where the renderer binds a quad's texture),
//               u_alphaThreshold (float, alpha-test program), u_color (vec4) and u_pointSize
//               (float) in the uniform-colour program.
//
// The precision header (`kFragmentPrecisionHeader`) is put in front of every fragment source by
// Program, after any leading #version / #extension lines. It sets mediump floats, so a fragment
// source needs no precision line of its own; one that declares its own (e.g. `precision lowp
// float;`) overrides it. Vertex sources get no header (GLSL ES vertex floats default to highp).
#pragma once

namespace eng {
namespace shader {

constexpr const char* kAttribPosition = "a_position";
constexpr const char* kAttribColor = "a_color";
constexpr const char* kAttribTexCoord = "a_texCoord";
constexpr unsigned kAttribPositionIndex = 0;
constexpr unsigned kAttribColorIndex = 1;
constexpr unsigned kAttribTexCoordIndex = 2;

constexpr const char* kUniformPMatrix = "u_PMatrix";
constexpr const char* kUniformMVMatrix = "u_MVMatrix";
constexpr const char* kUniformMVPMatrix = "u_MVPMatrix";
constexpr const char* kUniformTexture = "u_texture"; // the default texture sampler (unit 0)
constexpr const char* kUniformAlphaThreshold = "u_alphaThreshold";
constexpr const char* kUniformColor = "u_color";
constexpr const char* kUniformPointSize = "u_pointSize";

extern const char* const kFragmentPrecisionHeader;

// Textured and coloured sprites: u_MVPMatrix * a_position, and u_PMatrix * a_position for vertices
// already in world space ("noMVP"). Both pass colour and texture coordinate through.
extern const char* const kPositionTextureColorVert;
extern const char* const kPositionTextureColorNoMVPVert;
extern const char* const kPositionTextureColorFrag; // v_color * texture
// The same in grey: luminance 0.299 r + 0.587 g + 0.114 b, alpha kept.
extern const char* const kPositionTextureColorGrayFrag;
// Same, discarding fragments whose texture alpha is at most u_alphaThreshold (stencil masks).
extern const char* const kPositionTextureColorAlphaTestFrag;
// Per-vertex colour, no texture.
extern const char* const kPositionColorVert;
extern const char* const kPositionColorNoMVPVert;
extern const char* const kPositionColorFrag;
// Positions with one uniform colour and a point size (debug drawing, points and lines).
extern const char* const kPositionUColorVert;
extern const char* const kPositionUColorFrag;

} // namespace shader
} // namespace eng
