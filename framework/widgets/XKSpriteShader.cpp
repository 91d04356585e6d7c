// Contents: the base (initialisation, drawing); the mask members; colour-HSL; blur; quick blur; mosaic.
#include "framework/widgets/XKSpriteShader.h"

#include "framework/widgets/XKSpriteShaderSources.h"

#include "engine/render/Program.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"

namespace {
// Must match the sampler's name in the fragment sources, or the lookup gives -1 and no mask is
// bound.
constexpr const char* kMaskUniform = "u_mask";
} // namespace

// ---- base -------------------------------------------------------------------------------------------------

XKSpriteShader::XKSpriteShader() {
    // Set once; each draw only re-initialises the command.
    m_drawCommand.func = [this] { onDraw(m_drawCommand.getModelView(), m_drawCommand.getFlags()); };
}

XKSpriteShader::~XKSpriteShader() = default; // the mask reference goes with m_maskTexture

// Runs again on each re-initialisation, looking the program up again and replacing the uniform
// state, so values written to the old state are gone. The draw hooks write them anew before each
// quad.
bool XKSpriteShader::initWithTexture(eng::Texture2D* texture, const eng::Rect& rect, bool rotated) {
    if (!XKSpriteBlendEquation::initWithTexture(texture, rect, rotated)) return false;
    // A program that fails to compile does not fail the initialisation: m_program is null, the
    // mask location is -1 and onDraw() returns early.
    m_program = addShader(getShaderName(), getShaderFrag());
    m_maskLocation = m_program ? m_program->getUniformLocation(kMaskUniform) : -1;
    // A state of our own: the values one sprite sets never show on another.
    if (m_program) setProgramState(eng::ProgramState::create(m_program));
    // Called last, so members can already ask for uniform locations of the installed program.
    onInitShaderEnded();
    return true;
}

void XKSpriteShader::draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    m_drawCommand.init(getGlobalZOrder(), transform, flags);
    // Queued ahead of the base class's draw, which adds the quad, so the uniforms are set first.
    // The renderer gets a pointer to a member, not to a local, because the command runs after this
    // function has returned.
    renderer->addCommand(&m_drawCommand);
    XKSpriteBlendEquation::draw(renderer, transform, flags);
}

// Runs in the renderer before the quad; the renderer applies the state when it draws the quad.
void XKSpriteShader::onDraw(const eng::Mat4&, uint32_t) {
    eng::ProgramState* state = getProgramState();
    // Grey mode (or anyone) may have put another program on the sprite: our locations mean nothing there.
    if (!state || !m_program || state->getProgram() != m_program) return;
    // Written on each draw, so a mask swapped or removed since the last frame takes effect without
    // a new initialisation. Texture name 0 stands for no mask.
    if (m_maskLocation != -1) state->setUniformTexture(m_maskLocation, m_maskTexture ? m_maskTexture->getName() : 0u);
    onDrawBindParameters(state);
}

// ---- mask members ------------------------------------------------------------------------------------------

const char* XKSpriteShaderHue::getShaderFrag() { return xkshader_sprite_hue_frag; }
const char* XKSpriteShaderSaturation::getShaderFrag() { return xkshader_sprite_saturation_frag; }
const char* XKSpriteShaderLuminosity::getShaderFrag() { return xkshader_sprite_luminosity_frag; }
const char* XKSpriteShaderColor::getShaderFrag() { return xkshader_sprite_color_frag; }
const char* XKSpriteShaderScreen::getShaderFrag() { return xkshader_sprite_screen_frag; }
const char* XKSpriteShaderMultiply::getShaderFrag() { return xkshader_sprite_multiply_frag; }
const char* XKSpriteShaderOverlay::getShaderFrag() { return xkshader_sprite_overlay_frag; }

// ---- colour-HSL ------------------------------------------------------------------------------------------------

const char* XKSpriteShaderColorHSL::getShaderFrag() { return xkshader_sprite_color_hsl_frag; }

void XKSpriteShaderColorHSL::setMaskColor(const eng::Rgb8& color) {
    // Scales bytes to 0..1: 255 becomes 1.0 and 51 becomes 0.2. Only the member changes here; the
    // shader receives it at the next draw.
    m_maskColor[0] = color.r / 255.0f;
    m_maskColor[1] = color.g / 255.0f;
    m_maskColor[2] = color.b / 255.0f;
}

// Only locations are fetched, because they belong to the program just installed. Without a program
// they are -1, which makes onDrawBindParameters() skip them.
void XKSpriteShaderColorHSL::onInitShaderEnded() {
    eng::Program* program = getShaderProgram();
    m_saturationLocation = program ? program->getUniformLocation("s_scale") : -1;
    m_luminosityLocation = program ? program->getUniformLocation("l_scale") : -1;
    m_maskColorLocation = program ? program->getUniformLocation("c_mask") : -1;
}

void XKSpriteShaderColorHSL::onDrawBindParameters(eng::ProgramState* state) {
    if (m_saturationLocation != -1) state->setUniformFloat(m_saturationLocation, m_saturationScale);
    if (m_luminosityLocation != -1) state->setUniformFloat(m_luminosityLocation, m_luminosityScale);
    if (m_maskColorLocation != -1)
        state->setUniformVec3(m_maskColorLocation, eng::Vec3(m_maskColor[0], m_maskColor[1], m_maskColor[2]));
}

// ---- blur ----------------------------------------------------------------------------------------------------------

eng::Program* XKSpriteShaderBlur::getShader() { return addShader("blur", xkshader_sprite_blur_frag); }
// getShader() passes the same name and source to the cache as the initialisation does, so
// whichever comes first compiles the one program both use.
const char* XKSpriteShaderBlur::getShaderFrag() { return xkshader_sprite_blur_frag; }

void XKSpriteShaderBlur::setBlurRadius(float radius) {
    // The step sent to the shader is radius / samples, so a radius of 0 would give a step of 0 and
    // a sampling loop that never advances. NaN fails the comparison as well and is ignored.
    if (radius > 0) m_blurRadius = radius;
}

void XKSpriteShaderBlur::setBlurSampleNum(float num) {
    // With one sample the step equals the radius, and the only offset left is -R + R = 0: a single
    // read and no blur. The test also keeps 0 out of the division that gives the step.
    if (num > 1) m_sampleNum = num;
}

// Overwrites earlier settings, so the radius and sample count have to be set after the sprite is
// initialised, and again after each re-initialisation.
void XKSpriteShaderBlur::onInitShaderEnded() {
    m_blurRadius = kDefaultRadius;
    m_sampleNum = kDefaultSampleNum;
}

void XKSpriteShaderBlur::onDrawBindParameters(eng::ProgramState* state) {
    eng::Texture2D* texture = getTexture();
    // The shader gets the size of one texel in texture coordinates: a 512 x 256 texture gives
    // about (0.00195, 0.0039). The size is that of the whole texture, not of the sprite's
    // rectangle in it. The test prevents a division by zero.
    if (texture && texture->getPixelsWide() > 0 && texture->getPixelsHigh() > 0)
        state->setUniformVec2(
            "resolution", eng::Vec2(1.0f / float(texture->getPixelsWide()), 1.0f / float(texture->getPixelsHigh())));
    state->setUniformFloat("blurRadius", m_blurRadius);
    state->setUniformFloat("sampleNum", m_sampleNum);
    // By default 5 / 3, about 1.67 texels. Offsets start at -5 + 1.67 and stay below 5: about
    // -3.33, -1.67, 0, 1.67 and 3.33, so five per axis and 25 reads.
    state->setUniformFloat("sampleStep", m_blurRadius / m_sampleNum);
}

// ---- quick blur
// ------------------------------------------------------------------------------------------------------

eng::Program* XKSpriteShaderBlurQuick::getShader() { return addShader("blurQuick", xkshader_sprite_blurquick_frag); }
const char* XKSpriteShaderBlurQuick::getShaderFrag() { return xkshader_sprite_blurquick_frag; }

// Only the texel size is sent, since radius and sample count are fixed in this shader's source.
void XKSpriteShaderBlurQuick::onDrawBindParameters(eng::ProgramState* state) {
    eng::Texture2D* texture = getTexture();
    if (texture && texture->getPixelsWide() > 0 && texture->getPixelsHigh() > 0)
        state->setUniformVec2(
            "resolution", eng::Vec2(1.0f / float(texture->getPixelsWide()), 1.0f / float(texture->getPixelsHigh())));
}

// ---- mosaic
// ------------------------------------------------------------------------------------------------------------

eng::Program* XKSpriteShaderMosaic::getShader() { return addShader("mosaic", xkshader_sprite_mosaic_frag); }
const char* XKSpriteShaderMosaic::getShaderFrag() { return xkshader_sprite_mosaic_frag; }

void XKSpriteShaderMosaic::setMosaic(float size) {
    if (size > 0) m_mosaic = size;
}

// As with the blur, a cell size set before an initialisation is lost.
void XKSpriteShaderMosaic::onInitShaderEnded() { m_mosaic = kDefaultMosaic; }

void XKSpriteShaderMosaic::onDrawBindParameters(eng::ProgramState* state) {
    eng::Texture2D* texture = getTexture();
    // Here "resolution" is the texture's size in pixels, not its reciprocal as in the two blurs,
    // so the binding code cannot be shared between them.
    if (texture && texture->getPixelsWide() > 0 && texture->getPixelsHigh() > 0)
        state->setUniformVec2("resolution",
                              eng::Vec2(float(texture->getPixelsWide()), float(texture->getPixelsHigh())));
    state->setUniformFloat("mosaic", m_mosaic);
}
