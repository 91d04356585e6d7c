// Snow bank: the bank picture, v repeating down the road.
uniform sampler2D u_terrain;
varying vec2 v_texCoord;

void main() {
    gl_FragColor = texture2D(u_terrain, v_texCoord);
}
