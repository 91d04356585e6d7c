// Contents: joining sources; HSL helpers; the mask blends (hue, saturation, luminosity, colour,
// screen, multiply, overlay); colour-HSL; the blurs; the mosaic; grey.
#include "framework/widgets/XKSpriteShaderSources.h"

#include "framework/core/XKShaderProgramCache.h"

#include <cstddef>
#include <initializer_list>

namespace {

// ---- joining sources at compile time -------------------------------------------------------------------
// Shared pieces are written once and joined into one constant string per source.
template <size_t N> struct ShaderText {
    char text[N] = {};
};

template <size_t... Ns> constexpr ShaderText<(Ns + ... + 0) - sizeof...(Ns) + 1> join(const char (&... parts)[Ns]) {
    ShaderText<(Ns + ... + 0) - sizeof...(Ns) + 1> out{};
    size_t at = 0;
    for (const char* part : {static_cast<const char*>(parts)...})
        while (*part)
            out.text[at++] = *part++;
    return out;
}

// ---- HSL helpers (all components 0..1) -------------------------------------------------------------
constexpr char kHslFunctions[] = R"(
vec3 rgbToHsl(vec3 c) {
    float mn = min(min(c.r, c.g), c.b);
    float mx = max(max(c.r, c.g), c.b);
    float d = mx - mn;
    float l = (mx + mn) * 0.5;
    if (d == 0.0) return vec3(0.0, 0.0, l);
    float s = l < 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
    vec3 dc = ((vec3(mx) - c) / 6.0 + d / 2.0) / d;
    float h;
    if (c.r == mx) h = dc.b - dc.g;
    else if (c.g == mx) h = 1.0 / 3.0 + dc.r - dc.b;
    else h = 2.0 / 3.0 + dc.g - dc.r;
    if (h < 0.0) h += 1.0;
    else if (h > 1.0) h -= 1.0;
    return vec3(h, s, l);
}
float hueToChannel(float f1, float f2, float h) {
    if (h < 0.0) h += 1.0;
    else if (h > 1.0) h -= 1.0;
    if (6.0 * h < 1.0) return f1 + (f2 - f1) * 6.0 * h;
    if (2.0 * h < 1.0) return f2;
    if (3.0 * h < 2.0) return f1 + (f2 - f1) * (2.0 / 3.0 - h) * 6.0;
    return f1;
}
vec3 hslToRgb(vec3 hsl) {
    if (hsl.y == 0.0) return vec3(hsl.z);
    float f2 = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : (hsl.z + hsl.y) - hsl.y * hsl.z;
    float f1 = 2.0 * hsl.z - f2;
    return vec3(hueToChannel(f1, f2, hsl.x + 1.0 / 3.0), hueToChannel(f1, f2, hsl.x),
                hueToChannel(f1, f2, hsl.x - 1.0 / 3.0));
}
)";

constexpr char kLowPrecision[] = "precision lowp float;\n";

constexpr char kMaskInputs[] = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_mask;
)";

// The HSL blends: the mix of ht (the texel's HSL) and hm (the mask's) goes between head and tail.
// Where either picture is fully transparent the sprite shows its own texture.
constexpr char kHslBlendHead[] = R"(
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec4 m = texture2D(u_mask, v_texCoord);
    if (m.a == 0.0 || t.a == 0.0) {
        gl_FragColor = v_color * t;
        return;
    }
    vec3 ht = rgbToHsl(t.rgb);
    vec3 hm = rgbToHsl(m.rgb);
    gl_FragColor = v_color * vec4(hslToRgb()";
constexpr char kHslBlendTail[] = R"(), t.a);
}
)";

constexpr auto kHue = join(kMaskInputs, kHslFunctions, kHslBlendHead, "vec3(hm.x, ht.y, ht.z)", kHslBlendTail);
constexpr auto kSaturation = join(kMaskInputs, kHslFunctions, kHslBlendHead, "vec3(ht.x, hm.y, ht.z)", kHslBlendTail);
constexpr auto kLuminosity = join(kMaskInputs, kHslFunctions, kHslBlendHead, "vec3(ht.x, ht.y, hm.z)", kHslBlendTail);
constexpr auto kColor = join(kMaskInputs, kHslFunctions, kHslBlendHead, "vec3(hm.x, hm.y, ht.z)", kHslBlendTail);

constexpr char kScreenMain[] = R"(
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord) * texture2D(u_mask, v_texCoord);
}
)";
constexpr auto kScreen = join(kLowPrecision, kMaskInputs, kScreenMain);

constexpr char kMultiplyMain[] = R"(
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec4 m = texture2D(u_mask, v_texCoord);
    gl_FragColor = v_color * vec4(vec3(1.0) - (vec3(1.0) - t.rgb) * (vec3(1.0) - m.rgb), t.a);
}
)";
constexpr auto kMultiply = join(kLowPrecision, kMaskInputs, kMultiplyMain);

constexpr char kOverlayMain[] = R"(
float overlay(float t, float m) {
    return t < 0.5 ? 2.0 * t * m : 1.0 - 2.0 * (1.0 - t) * (1.0 - m);
}
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec4 m = texture2D(u_mask, v_texCoord);
    gl_FragColor = v_color * vec4(overlay(t.r, m.r), overlay(t.g, m.g), overlay(t.b, m.b), t.a);
}
)";
constexpr auto kOverlay = join(kLowPrecision, kMaskInputs, kOverlayMain);

constexpr char kColorHslInputs[] = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float s_scale;
uniform float l_scale;
uniform vec3 c_mask;
)";
constexpr char kColorHslMain[] = R"(
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec3 c = rgbToHsl(c_mask);
    vec3 p = rgbToHsl(t.rgb);
    gl_FragColor = v_color * vec4(hslToRgb(vec3(c.x, c.y * p.y * s_scale, p.z * c.z * l_scale)), t.a);
}
)";
constexpr auto kColorHsl = join(kColorHslInputs, kHslFunctions, kColorHslMain);

} // namespace

// ---- mask blends -----------------------------------------------------------------------------------------

const char* const xkshader_sprite_hue_frag = kHue.text;
const char* const xkshader_sprite_saturation_frag = kSaturation.text;
const char* const xkshader_sprite_luminosity_frag = kLuminosity.text;
const char* const xkshader_sprite_color_frag = kColor.text;
// The "screen" source multiplies and the "multiply" source screens; the classes draw with these.
const char* const xkshader_sprite_screen_frag = kScreen.text;
const char* const xkshader_sprite_multiply_frag = kMultiply.text;
const char* const xkshader_sprite_overlay_frag = kOverlay.text;

// ---- colour-HSL: hue and saturation from a colour, no mask texture --------------------------------------

const char* const xkshader_sprite_color_hsl_frag = kColorHsl.text;

// ---- blurs -----------------------------------------------------------------------------------------------

// Offsets x, y = -R + i * sampleStep for i = 1, 2, ... while below R; weight (R - |x|) * (R - |y|).
// Sums of thousands of samples lose whole units in a 16-bit float (what mediump is on many GPUs
// and on llvmpipe): they are kept in highp where the fragment stage has it.
const char* const xkshader_sprite_blur_frag = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;
uniform float sampleStep;
#ifdef GL_FRAGMENT_PRECISION_HIGH
#define SUM_PRECISION highp
#else
#define SUM_PRECISION mediump
#endif
void main() {
    SUM_PRECISION vec4 sum = vec4(0.0);
    SUM_PRECISION float total = 0.0;
    for (int i = 1; i < 4096; ++i) {
        float x = -blurRadius + float(i) * sampleStep;
        if (x >= blurRadius) break;
        for (int j = 1; j < 4096; ++j) {
            float y = -blurRadius + float(j) * sampleStep;
            if (y >= blurRadius) break;
            float w = (blurRadius - abs(x)) * (blurRadius - abs(y));
            sum += texture2D(u_texture, v_texCoord + vec2(x * resolution.x, y * resolution.y)) * w;
            total += w;
        }
    }
    gl_FragColor = total > 0.0 ? sum / total * v_color : vec4(0.0);
}
)";

// The blur with R = 5 and N = 3 written out: offsets of 5/3 texels, weights 25 a b.
const char* const xkshader_sprite_blurquick_frag = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec2 resolution;
vec4 blurRow(float dy, float b) {
    float s = 5.0 / 3.0 * resolution.x;
    vec2 at = v_texCoord + vec2(0.0, dy * resolution.y);
    vec4 row = texture2D(u_texture, at + vec2(-2.0 * s, 0.0)) * (1.0 / 3.0)
             + texture2D(u_texture, at + vec2(-s, 0.0)) * (2.0 / 3.0)
             + texture2D(u_texture, at)
             + texture2D(u_texture, at + vec2(s, 0.0)) * (2.0 / 3.0)
             + texture2D(u_texture, at + vec2(2.0 * s, 0.0)) * (1.0 / 3.0);
    return row * 25.0 * b;
}
void main() {
    vec4 sum = blurRow(-10.0 / 3.0, 1.0 / 3.0) + blurRow(-5.0 / 3.0, 2.0 / 3.0) + blurRow(0.0, 1.0)
             + blurRow(5.0 / 3.0, 2.0 / 3.0) + blurRow(10.0 / 3.0, 1.0 / 3.0);
    gl_FragColor = sum / 225.0 * v_color;
}
)";

// ---- mosaic ------------------------------------------------------------------------------------------------

// The vertex colour is left out on purpose: colour and opacity do not reach the cells.
const char* const xkshader_sprite_mosaic_frag = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec2 resolution;
uniform float mosaic;
#ifdef GL_FRAGMENT_PRECISION_HIGH
#define SUM_PRECISION highp
#else
#define SUM_PRECISION mediump
#endif
void main() {
    vec2 o = mod(gl_FragCoord.xy, mosaic);
    SUM_PRECISION vec4 sum = vec4(0.0);
    for (int i = 0; i < 4096; ++i) {
        float x = float(i);
        if (x >= mosaic) break;
        for (int j = 0; j < 4096; ++j) {
            float y = float(j);
            if (y >= mosaic) break;
            sum += texture2D(u_texture, v_texCoord - (o + vec2(x, y)) / resolution);
        }
    }
    gl_FragColor = sum / (mosaic * mosaic);
}
)";

// ---- grey ------------------------------------------------------------------------------------------------

const char* const& xkshader_sprite_gray_frag = XKShaderProgramCache::kGrayFragmentSource;
