// Snowy road: texture coordinates come from the positions, one picture per texture size.
attribute vec4 a_position;
uniform mat4 u_MVPMatrix;
uniform vec2 u_texsize;
varying vec2 v_texCoord;

void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = vec2(a_position.x / u_texsize.x, 1.0 - a_position.y / u_texsize.y);
}
