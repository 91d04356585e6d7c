// XKSpriteShader: a sprite drawn through a fragment shader of its own, with optional parameters.
//
// Every sprite initialisation ends in initWithTexture(texture, rect, rotated), which here also
// fetches the class's program from the process-wide cache (compiling it the first time), gives
// the sprite its own uniform state of that program, looks up the mask sampler "u_mask" and calls
// onInitShaderEnded() (where members set their defaults; a later re-initialisation, such as a
// texture reload, brings them back). Each draw queues a command just before the sprite's quad
// that binds the mask texture and calls onDrawBindParameters(), so every sprite draws with its
// own values. The blend equation of XKSpriteBlendEquation applies around all of it.
//
// Creation: the family has no creation functions of its own; create<T>() and createWithTexture<T>()
// below make a member T (initialise, hand to reference counting, then onInit()), or answer null.
//
// The members (t: the sprite's texel, m: the mask texel, v: the vertex colour; 0..1):
//   XKSpriteShaderHue         "hue"         v * (hue of m, saturation and lightness of t; t.a)
//   XKSpriteShaderSaturation  "saturation"  v * (saturation of m, the rest of t)
//   XKSpriteShaderLuminosity  "luminosity"  v * (lightness of m, the rest of t)
//   XKSpriteShaderColor       "color"       v * (hue and saturation of m, lightness of t)
//       the four above draw v * t wherever m.a or t.a is 0
//   XKSpriteShaderScreen      "screen"      v * t * m (alpha too; this one multiplies)
//   XKSpriteShaderMultiply    "multiply"    v * (1 - (1 - t)(1 - m); t.a) (this one screens)
//   XKSpriteShaderOverlay     "overlay"     v * (2tm below t = 0.5, else 1 - 2(1 - t)(1 - m); t.a)
//   XKSpriteShaderColorHSL    "colorhsl"    hue and saturation from a colour, scaled; no mask
//   XKSpriteShaderBlur        "blur"        weighted blur, radius R (5) over N (3) samples a side
//   XKSpriteShaderBlurQuick   "blurQuick"   the blur with R = 5, N = 3 written out
//   XKSpriteShaderMosaic      "mosaic"      cells of k (12) window pixels; colour and opacity unused
// The grey sprite is XKSpriteShaderGray (its own file; not a member of this family).
//
// Without a mask texture a mask member samples nothing bound ((0, 0, 0, 1) in GLES 2): never
// the mask of another sprite.
#pragma once

#include "framework/core/XKShaderProgramCache.h"
#include "framework/core/XKSpriteBlendEquation.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/RefCounted.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/Texture2D.h"

namespace eng {
class Program;
class ProgramState;
} // namespace eng

class XKSpriteShader : public XKSpriteBlendEquation {
  public:
    // The process-wide program cache, keyed by shader name (XKShaderProgramCache.h).
    using s_glProgramCache = XKShaderProgramCache;
    // The cached program of that name, else one compiled from fragmentSource; null when it fails.
    static eng::Program* addShader(const std::string& name, const char* fragmentSource) {
        return XKShaderProgramCache::addShader(name, fragmentSource);
    }
    static eng::Program* getShader(const std::string& name) { return XKShaderProgramCache::getShader(name); }

    // ---- creation of a member T -----------------------------------------------------------------
    template <class T> static T* create(const char* file);
    template <class T> static T* createWithTexture(eng::Texture2D* texture);
    template <class T> static T* createWithTexture(eng::Texture2D* texture, const eng::Rect& rect);

    XKSpriteShader();
    ~XKSpriteShader() override;

    // ---- what a member supplies ---------------------------------------------------------------------
    virtual const char* getShaderFrag() = 0;
    virtual const char* getShaderName() = 0;
    // Once, after creation.
    virtual void onInit() {}
    // Before each draw: the member's uniforms on the sprite's state.
    virtual void onDrawBindParameters(eng::ProgramState* state) {}
    // After the program is installed: uniform locations and defaults.
    virtual void onInitShaderEnded() {}
    // The work of the command queued before the quad.
    virtual void onDraw(const eng::Mat4& transform, uint32_t flags);

    // Retains the texture; null removes the mask.
    void setMaskTexture(eng::Texture2D* texture) { m_maskTexture = texture; }
    eng::Texture2D* getMaskTexture() const { return m_maskTexture.get(); }
    // -1 when the program has no "u_mask".
    int getMaskLocation() const { return m_maskLocation; }
    // The program installed by the last initialisation (null when it did not compile).
    eng::Program* getShaderProgram() const { return m_program; }

    using XKSprite::initWithTexture;
    bool initWithTexture(eng::Texture2D* texture, const eng::Rect& rect, bool rotated) override;
    void draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) override;

  private:
    template <class T, class Init> static T* make(Init&& init);

    eng::RefPtr<eng::Texture2D> m_maskTexture;
    int m_maskLocation = -1;
    eng::CustomCommand m_drawCommand;
    eng::Program* m_program = nullptr; // kept by the cache for the life of the process
};

// ---- members ----------------------------------------------------------------------------------------------

class XKSpriteShaderHue : public XKSpriteShader {
  public:
    const char* getShaderFrag() override;
    const char* getShaderName() override { return "hue"; }
};

class XKSpriteShaderSaturation : public XKSpriteShader {
  public:
    const char* getShaderFrag() override;
    const char* getShaderName() override { return "saturation"; }
};

class XKSpriteShaderLuminosity : public XKSpriteShader {
  public:
    const char* getShaderFrag() override;
    const char* getShaderName() override { return "luminosity"; }
};

class XKSpriteShaderColor : public XKSpriteShader {
  public:
    const char* getShaderFrag() override;
    const char* getShaderName() override { return "color"; }
};

class XKSpriteShaderScreen : public XKSpriteShader {
  public:
    const char* getShaderFrag() override;
    const char* getShaderName() override { return "screen"; }
};

class XKSpriteShaderMultiply : public XKSpriteShader {
  public:
    const char* getShaderFrag() override;
    const char* getShaderName() override { return "multiply"; }
};

class XKSpriteShaderOverlay : public XKSpriteShader {
  public:
    const char* getShaderFrag() override;
    const char* getShaderName() override { return "overlay"; }
};

// With c the HSL of the mask colour and p that of the texel:
// v * (RGB of (hue of c, sat c * sat p * s_scale, light p * light c * l_scale); t.a).
class XKSpriteShaderColorHSL : public XKSpriteShader {
  public:
    const char* getShaderFrag() override;
    const char* getShaderName() override { return "colorhsl"; }

    void setSaturationScale(float scale) { m_saturationScale = scale; }
    float getSaturationScale() const { return m_saturationScale; }
    void setLuminosityScale(float scale) { m_luminosityScale = scale; }
    float getLuminosityScale() const { return m_luminosityScale; }
    // Red, green and blue bytes / 255.
    void setMaskColor(const eng::Rgb8& color);
    eng::Vec3 getMaskColor() const { return eng::Vec3(m_maskColor[0], m_maskColor[1], m_maskColor[2]); }

    void onInitShaderEnded() override;
    void onDrawBindParameters(eng::ProgramState* state) override;

  private:
    int m_saturationLocation = -1;
    int m_luminosityLocation = -1;
    int m_maskColorLocation = -1;
    // Defaults set once, at construction: a re-initialisation keeps the values.
    float m_saturationScale = 1.0f;
    float m_luminosityScale = 1.0f;
    float m_maskColor[3] = {0, 0, 0};
};

// Weighted blur: offsets x, y from -R + s while below R in steps s = R / N texels, weight
// (R - |x|)(R - |y|); (2N - 1)^2 texture reads a fragment. R and N come back to 5 and 3 whenever
// the texture is initialised.
class XKSpriteShaderBlur : public XKSpriteShader {
  public:
    static constexpr float kDefaultRadius = 5.0f;
    static constexpr float kDefaultSampleNum = 3.0f;

    // The program without a sprite.
    static eng::Program* getShader();

    const char* getShaderFrag() override;
    const char* getShaderName() override { return "blur"; }

    // Values of 0 or less are ignored.
    void setBlurRadius(float radius);
    float getBlurRadius() const { return m_blurRadius; }
    // Values of 1 or less are ignored.
    void setBlurSampleNum(float num);
    float getBlurSampleNum() const { return m_sampleNum; }

    void onInitShaderEnded() override;
    void onDrawBindParameters(eng::ProgramState* state) override;

  private:
    float m_blurRadius = kDefaultRadius;
    float m_sampleNum = kDefaultSampleNum;
};

// The default blur (R = 5, N = 3) with the loop written out: 25 reads a fragment.
class XKSpriteShaderBlurQuick : public XKSpriteShader {
  public:
    static eng::Program* getShader();
    const char* getShaderFrag() override;
    const char* getShaderName() override { return "blurQuick"; }
    void onDrawBindParameters(eng::ProgramState* state) override;
};

// Each fragment averages the k x k texels up and left of its cell's corner (cells of k window
// pixels); k^2 reads a fragment. k comes back to 12 whenever the texture is initialised.
class XKSpriteShaderMosaic : public XKSpriteShader {
  public:
    static constexpr float kDefaultMosaic = 12.0f;

    static eng::Program* getShader();
    const char* getShaderFrag() override;
    const char* getShaderName() override { return "mosaic"; }

    // Values of 0 or less are ignored.
    void setMosaic(float size);
    float getMosaic() const { return m_mosaic; }

    void onInitShaderEnded() override;
    void onDrawBindParameters(eng::ProgramState* state) override;

  private:
    float m_mosaic = kDefaultMosaic;
};

// ---- creation ------------------------------------------------------------------------------------------------

template <class T, class Init> T* XKSpriteShader::make(Init&& init) {
    T* sprite = eng::createAutoreleased<T>(std::forward<Init>(init));
    if (sprite) sprite->onInit();
    return sprite;
}

template <class T> T* XKSpriteShader::create(const char* file) {
    return make<T>([file](T* s) { return s->initWithFile(file, true); });
}

template <class T> T* XKSpriteShader::createWithTexture(eng::Texture2D* texture) {
    return make<T>([texture](T* s) { return texture && s->initWithTexture(texture); });
}

template <class T> T* XKSpriteShader::createWithTexture(eng::Texture2D* texture, const eng::Rect& rect) {
    return make<T>([texture, &rect](T* s) { return texture && s->initWithTexture(texture, rect); });
}
