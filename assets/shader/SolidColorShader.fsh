// Solid-colour mask, fragment stage: every covered pixel of the sprite becomes one flat colour whose
// red and blue come from u_color_red and u_color_blue (0 or 255), keeping the picture's coverage
// (its alpha times the sprite's opacity) as alpha. Uncovered pixels are not drawn at all.
precision mediump float;
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform int u_color_red;
uniform int u_color_blue;

void main() {
    float coverage = texture2D(u_texture, v_texCoord).a * v_color.a;
    if (coverage <= 0.0) discard;
    gl_FragColor = vec4(float(u_color_red) / 255.0, 0.0, float(u_color_blue) / 255.0, coverage);
}
