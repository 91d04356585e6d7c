// Fragment sources of the shader sprites (GLSL ES 1.00), one per member of the family.
//
// Each runs after the engine's sprite vertex stage without model-view-projection: it gets v_color
// (the vertex colour: the sprite's colour and opacity) and v_texCoord, and samples the sprite's
// texture through the default sampler u_texture. The mask members also sample u_mask at the same
// texture coordinate. Screen, multiply and overlay ask for low float precision; the others keep
// the engine's precision header.
//
// Loops with a per-sprite length (blur, mosaic) run up to a fixed bound and stop early, the form
// every GLSL ES 1.00 compiler accepts: the blur takes up to 63 samples per axis (sample numbers
// up to 32), the mosaic cells up to 64 pixels a side.
#pragma once

extern const char* const xkshader_sprite_hue_frag;
extern const char* const xkshader_sprite_saturation_frag;
extern const char* const xkshader_sprite_luminosity_frag;
extern const char* const xkshader_sprite_color_frag;
extern const char* const xkshader_sprite_screen_frag;
extern const char* const xkshader_sprite_multiply_frag;
extern const char* const xkshader_sprite_overlay_frag;
extern const char* const xkshader_sprite_color_hsl_frag;
extern const char* const xkshader_sprite_blur_frag;
extern const char* const xkshader_sprite_blurquick_frag;
extern const char* const xkshader_sprite_mosaic_frag;
// The grey program's source, shared with the node mixin's grey mode.
extern const char* const& xkshader_sprite_gray_frag;
