// Blur, fragment stage (used with the standard vertex stage): a tent-weighted average of
// sampleNum × sampleNum taps spread over ±blurRadius pixels around each point. `resolution` is the
// node's size in pixels, which turns pixel offsets into texture offsets. At most 15 × 15 taps.
precision mediump float;
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;

const int kMaxTaps = 15;

void main() {
    vec4 colour = texture2D(u_texture, v_texCoord);
    float taps = clamp(floor(sampleNum), 1.0, float(kMaxTaps));
    if (blurRadius > 0.0 && taps > 1.0 && resolution.x > 0.0 && resolution.y > 0.0) {
        vec2 pixel = vec2(1.0) / resolution;
        float spacing = 2.0 * blurRadius / (taps - 1.0);
        vec4 sum = vec4(0.0);
        float total = 0.0;
        for (int i = 0; i < kMaxTaps; ++i) {
            if (float(i) >= taps) break;
            for (int j = 0; j < kMaxTaps; ++j) {
                if (float(j) >= taps) break;
                vec2 offset = vec2(float(i), float(j)) * spacing - vec2(blurRadius);
                float weight = 1.0 - length(offset) / (1.5 * blurRadius);
                sum += texture2D(u_texture, v_texCoord + offset * pixel) * weight;
                total += weight;
            }
        }
        colour = sum / total;
    }
    gl_FragColor = colour * v_color;
}
