// Snowy road: the snow picture repeated in both directions.
uniform sampler2D u_terrain;
varying vec2 v_texCoord;

void main() {
    gl_FragColor = texture2D(u_terrain, v_texCoord);
}
