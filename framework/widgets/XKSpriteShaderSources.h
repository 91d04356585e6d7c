// Fragment sources of the shader sprites (GLSL ES 1.00), one per member of the family.
//
// Each runs after the engine's sprite vertex stage without model-view-projection: it gets v_color
// (the vertex colour: the sprite's colour and opacity) and v_texCoord, and samples the sprite's
// texture through the default sampler u_texture. The mask members also sample u_mask at the same
// texture coordinate. Screen, multiply and overlay ask for low float precision; the others keep
// the engine's precision header.
//
// Loops with a per-sprite length (blur, mosaic) run up to a fixed bound and stop early, the form
// every GLSL ES 1.00 compiler accepts. The bound, 4096 steps per axis, is the largest texture and
// screen side a device has, so every sample number (up to 2048, 2N - 1 samples per axis) and
// every mosaic cell (up to 4096 pixels a side) that can mean anything draws its full formula; the
// cost is the early break's, not the bound's. Their sums are highp where the fragment stage has it.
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
