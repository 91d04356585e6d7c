/*
 * Holds the GLSL text of the built-in programs as constant strings, one per vertex or fragment
 * stage. A program pairs two of them, and the pair links only if the vertex stage writes each
 * varying the fragment stage reads: the textured fragment stages need both v_color and v_texCoord,
 * the plain colour stage only v_color, and the uniform-colour stages share none. Attribute and
 * uniform names here must stay spelled as the constants in ShaderSources.h, because the C++
 * compiler can't compare them.
 */
#include "engine/render/ShaderSources.h"

namespace eng {
namespace shader {

const char* const kFragmentPrecisionHeader = "precision mediump float;\n";

const char* const kPositionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Reads no model-view matrix, so a node transform has to be in the vertices already.
const char* const kPositionTextureColorNoMVPVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_PMatrix;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_PMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kPositionTextureColorFrag = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// The weights add up to 1, so white stays white, while pure red comes out at 0.299. The grey is
// taken after the vertex colour is multiplied in, so a tint changes the brightness but leaves no
// hue.
const char* const kPositionTextureColorGrayFrag = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    float g = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    gl_FragColor = vec4(g, g, g, c.a);
}
)";

// The test reads the texture's own alpha, before v_color is multiplied in, so fading a sprite
// doesn't change the shape it masks. At a threshold of 0 only fully transparent texels are
// dropped; at 1 all are.
const char* const kPositionTextureColorAlphaTestFrag = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
void main() {
    vec4 texColor = texture2D(u_texture, v_texCoord);
    if (texColor.a <= u_alphaThreshold) discard;
    gl_FragColor = v_color * texColor;
}
)";

const char* const kPositionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
}
)";

const char* const kPositionColorNoMVPVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_PMatrix;
varying vec4 v_color;
void main() {
    gl_Position = u_PMatrix * a_position;
    v_color = a_color;
}
)";

const char* const kPositionColorFrag = R"(
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

const char* const kPositionUColorVert = R"(
attribute vec4 a_position;
uniform mat4 u_MVPMatrix;
uniform float u_pointSize;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
}
)";

const char* const kPositionUColorFrag = R"(
uniform vec4 u_color;
void main() {
    gl_FragColor = u_color;
}
)";

} // namespace shader
} // namespace eng
