// The shader sprites drawn for real (headless GLES 2) and read back.
//
// Pictures are small textures of straight (not premultiplied) colours, drawn 1:1 with blending
// off, so the framebuffer holds exactly what each fragment shader wrote. Expected colours are
// worked out by hand from the effects' formulas.
#include "framework/widgets/XKSpriteShader.h"
#include "framework/widgets/XKSpriteShaderGray.h"
#include "framework/widgets/XKSpriteShaderSources.h"

#include "support/GLFixture.h"

#include "engine/base/RefCounted.h"
#include "engine/render/Program.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include "support/TestEnv.h"

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

using eng::Rgba8;
using eng::Vec2;

namespace {

// A w x h texture of colour(x, y) (row 0 first).
eng::RefPtr<eng::Texture2D> picture(int w, int h, const std::function<Rgba8(int, int)>& colour) {
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba8 c = colour(x, y);
            // Four bytes a texel in the order r, g, b, a, as RGBA8888 expects, with no padding
            // between rows, so px ends up w * h * 4 bytes long.
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    eng::RefPtr<eng::Texture2D> tex(new eng::Texture2D());
    // The RefPtr must have taken its reference before this release; the other way round the count
    // would reach zero and the texture would be gone.
    tex->release(); // the RefPtr holds the one reference
    // EXPECT, since googletest's ASSERT macros can only return from void functions. A failed
    // upload marks the test as failed and still returns the texture.
    EXPECT_TRUE(
        tex->initWithData(px.data(), px.size(), eng::PixelFormat::RGBA8888, w, h, eng::Size(float(w), float(h))));
    return tex;
}

// One colour everywhere means that neighbouring texels agree, so an effect that averages or shifts
// its samples still has a single expected result.
eng::RefPtr<eng::Texture2D> plain(const Rgba8& c) {
    return picture(16, 16, [c](int, int) { return c; });
}

// Bottom-left at `at`, blending off, drawn alone on a cleared screen.
void drawAlone(XKSprite* sprite, const Vec2& at = Vec2(100, 100)) {
    // With the anchor in the corner, texel column x lands on window column at.x + x: at the
    // default place a 16 x 16 picture covers pixels 100..115, and pixel 108 is column 8.
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(at);
    sprite->setBlendFunc(eng::BlendFunc::DISABLE);
    // Clearing first removes what earlier draws left, so a pixel read afterwards can only come
    // from this sprite. Anything still needed from the previous picture has to be read before this
    // call.
    GLFixture::clearScreen();
    eng::Renderer& r = eng::Renderer::instance();
    // The identity parent transform makes the sprite's position a window position. The visit hands
    // the sprite to the renderer, and render() has to follow before pixels are read.
    sprite->visit(&r, eng::Mat4::IDENTITY, 0);
    r.render();
}

using SpriteShaderTest = GLFixture;

// Texel and mask of the formula table: t = (0.8, 0.2, 0.2) is H 0, S 0.6, L 0.5 and
// m = (0.2, 0.2, 0.6) is H 2/3, S 0.5, L 0.4.
const Rgba8 kTexel(204, 51, 51, 255);
const Rgba8 kMask(51, 51, 153, 255);

} // namespace

// Runs one table of cases through the same steps: build the textures, make the sprite, set mask,
// colour, opacity and extras, draw it alone and compare one pixel with the value worked out by
// hand.
TEST_F(SpriteShaderTest, EveryEffectCompilesAndDrawsItsFormula) {
    // With no GL context there is nothing to draw or read, so the test ends here and counts as
    // passed.
    if (!context()) return;
    using Make = std::function<XKSprite*(eng::Texture2D*)>;
    // The argument is only a type tag: a null pointer whose static type names the sprite class. It
    // is never dereferenced; T is taken from its type, and the result is a maker for that class,
    // so that all classes fit one table.
    auto member = [](auto* tag) -> Make {
        using T = std::remove_pointer_t<decltype(tag)>;
        return [](eng::Texture2D* t) -> XKSprite* { return XKSpriteShader::createWithTexture<T>(t); };
    };
    // A nullptr for setup becomes an empty std::function, which the loop tests before calling. The
    // expected value is what the shader writes, alpha included, because blending is off.
    struct Case {
        const char* what;
        Make make;
        Rgba8 texel;
        Rgba8 mask; // alpha 0 and rgb 0: no mask texture
        eng::Rgb8 colour;
        uint8_t opacity;
        std::function<void(XKSprite*)> setup;
        Rgba8 want;
    };
    const eng::Rgb8 white = eng::Rgb8::WHITE;
    const Rgba8 none(0, 0, 0, 0);
    // Two rows worked through. Hue: H 2/3 from m with S 0.6 and L 0.5 from t gives (0.2, 0.2,
    // 0.8), or (51, 51, 204). Overlay chooses by the texel's channel: red 0.8 takes 1 - 2 * 0.2 *
    // 0.8 = 0.68, or 173, while blue 0.2 takes 2 * 0.2 * 0.6 = 0.24, or 61.
    const Case cases[] = {
        {"hue: hue of m, rest of t", member((XKSpriteShaderHue*)nullptr), kTexel, kMask, white, 255, nullptr,
         Rgba8(51, 51, 204, 255)},
        {"saturation: saturation of m", member((XKSpriteShaderSaturation*)nullptr), kTexel, kMask, white, 255, nullptr,
         Rgba8(191, 64, 64, 255)},
        {"luminosity: lightness of m", member((XKSpriteShaderLuminosity*)nullptr), kTexel, kMask, white, 255, nullptr,
         Rgba8(163, 41, 41, 255)},
        {"color: hue and saturation of m", member((XKSpriteShaderColor*)nullptr), kTexel, kMask, white, 255, nullptr,
         Rgba8(64, 64, 191, 255)},
        {"hue where the mask is transparent: v * t", member((XKSpriteShaderHue*)nullptr), kTexel, Rgba8(51, 51, 153, 0),
         eng::Rgb8(255, 0, 255), 255, nullptr, Rgba8(204, 0, 51, 255)},
        {"color where the texture is transparent: v * t", member((XKSpriteShaderColor*)nullptr), Rgba8(204, 51, 51, 0),
         kMask, white, 255, nullptr, Rgba8(204, 51, 51, 0)},
        {"screen multiplies, alpha too", member((XKSpriteShaderScreen*)nullptr), kTexel, Rgba8(51, 51, 153, 128), white,
         255, nullptr, Rgba8(41, 10, 31, 128)},
        {"multiply screens", member((XKSpriteShaderMultiply*)nullptr), kTexel, kMask, white, 255, nullptr,
         Rgba8(214, 92, 173, 255)},
        {"multiply times the sprite colour", member((XKSpriteShaderMultiply*)nullptr), kTexel, kMask,
         eng::Rgb8(255, 128, 0), 255, nullptr, Rgba8(214, 46, 0, 255)},
        {"overlay", member((XKSpriteShaderOverlay*)nullptr), kTexel, kMask, white, 255, nullptr,
         Rgba8(173, 20, 61, 255)},
        {"colour-HSL red mask: grey of lightness 0.5 becomes 0.25", member((XKSpriteShaderColorHSL*)nullptr),
         Rgba8(128, 128, 128, 255), none, white, 255,
         [](XKSprite* s) { static_cast<XKSpriteShaderColorHSL*>(s)->setMaskColor(eng::Rgb8(255, 0, 0)); },
         Rgba8(64, 64, 64, 255)},
        {"colour-HSL red mask: saturated green becomes (0.5, 0, 0)", member((XKSpriteShaderColorHSL*)nullptr),
         Rgba8(0, 255, 0, 255), none, white, 255,
         [](XKSprite* s) { static_cast<XKSpriteShaderColorHSL*>(s)->setMaskColor(eng::Rgb8(255, 0, 0)); },
         Rgba8(128, 0, 0, 255)},
        {"colour-HSL luminosity scale 2", member((XKSpriteShaderColorHSL*)nullptr), Rgba8(128, 128, 128, 255), none,
         white, 255,
         [](XKSprite* s) {
             // The static_cast holds because the maker in this same row created that class; a row
             // whose setup and maker disagree would be undefined behaviour.
             auto* c = static_cast<XKSpriteShaderColorHSL*>(s);
             c->setMaskColor(eng::Rgb8(255, 0, 0));
             // Pure red has lightness 0.5, which halves the texel's 0.5 to 0.25. The scale of 2
             // undoes that, so the grey comes back as 128.
             c->setLuminosityScale(2);
         },
         Rgba8(128, 128, 128, 255)},
        {"colour-HSL saturation scale 0 greys the texel", member((XKSpriteShaderColorHSL*)nullptr),
         Rgba8(0, 255, 0, 255), none, white, 255,
         [](XKSprite* s) {
             auto* c = static_cast<XKSpriteShaderColorHSL*>(s);
             c->setMaskColor(eng::Rgb8(255, 0, 0));
             // Without saturation the mask's hue no longer matters, and what remains is the
             // lightness: 0.5 of the green times 0.5 of the red is 0.25, a grey of 64.
             c->setSaturationScale(0);
         },
         Rgba8(64, 64, 64, 255)},
        {"colour-HSL default mask colour black: black", member((XKSpriteShaderColorHSL*)nullptr), kTexel, none, white,
         255, nullptr, Rgba8(0, 0, 0, 255)},
        {"blur of a plain picture: the picture times v", member((XKSpriteShaderBlur*)nullptr), kTexel, none,
         eng::Rgb8(255, 0, 255), 255, nullptr, Rgba8(204, 0, 51, 255)},
        {"quick blur of a plain picture: the picture times v", member((XKSpriteShaderBlurQuick*)nullptr), kTexel, none,
         eng::Rgb8(255, 0, 255), 128, nullptr, Rgba8(204, 0, 51, 128)},
        {"mosaic ignores colour and opacity", member((XKSpriteShaderMosaic*)nullptr), kTexel, none,
         eng::Rgb8(255, 0, 255), 128, nullptr, kTexel},
        {"grey: 0.299 r + 0.587 g + 0.114 b",
         [](eng::Texture2D* t) -> XKSprite* { return XKSpriteShaderGray::createWithTexture(t); }, kTexel, none, white,
         255, nullptr, Rgba8(97, 97, 97, 255)},
    };
    for (const Case& c : cases) {
        // Names the case in every failure message below, including those from the shared checks
        // that print no label of their own.
        SCOPED_TRACE(c.what);
        eng::RefPtr<eng::Texture2D> tex = plain(c.texel);
        // Built for each case, but handed to the sprite only if the row asks for a mask.
        eng::RefPtr<eng::Texture2D> mask = plain(c.mask);
        eng::RefPtr<XKSprite> sprite(c.make(tex.get()));
        ASSERT_TRUE(sprite);
        // A sprite that is not an XKSpriteShader skips the cache and mask checks and goes straight
        // to drawing.
        if (auto* shader = dynamic_cast<XKSpriteShader*>(sprite.get())) {
            ASSERT_NE(shader->getShaderProgram(), nullptr) << "does not compile";
            EXPECT_EQ(XKSpriteShader::getShader(shader->getShaderName()), shader->getShaderProgram());
            // All four channels are compared, so a mask of (51, 51, 153, 0) is still set although
            // it is fully transparent; that row depends on it.
            if (c.mask != none) shader->setMaskTexture(mask.get());
        }
        sprite->setColor(c.colour);
        sprite->setOpacity(c.opacity);
        if (c.setup) c.setup(sprite.get());
        drawAlone(sprite.get());
        const Rgba8 got = readPixel(108, 108);
        // Two steps of slack cover 8-bit rounding on the way in and out: a channel of 0.75, for
        // example, is 191.25 before it is stored.
        EXPECT_TRUE(colorNear(got, c.want, 2)) << got << " instead of " << c.want;
    }
    // The grey sprite carries the mixin's grey program.
    EXPECT_NE(XKSpriteShaderGray::getShader(), nullptr);
    // The grey program sits in the same cache as the other effects, under the name "gray".
    EXPECT_EQ(XKSpriteShader::getShader("gray"), XKSpriteShaderGray::getShader());
}

TEST_F(SpriteShaderTest, CacheKeepsTheFirstProgramOfAName) {
    if (!context()) return;
    // Asking for the blur first makes sure its name is taken, so that the addShader call below
    // meets an existing entry.
    eng::Program* blur = XKSpriteShaderBlur::getShader();
    ASSERT_NE(blur, nullptr);
    // The source passed here is another effect's on purpose. Getting the blur's own pointer back
    // shows that the name decides, and that a second source under a used name is dropped.
    EXPECT_EQ(XKSpriteShader::addShader("blur", xkshader_sprite_mosaic_frag), blur);
    eng::Program* mosaic = XKSpriteShaderMosaic::getShader();
    eng::Program* quick = XKSpriteShaderBlurQuick::getShader();
    ASSERT_TRUE(mosaic && quick);
    EXPECT_EQ(XKSpriteShader::getShader("mosaic"), mosaic);
    EXPECT_EQ(XKSpriteShader::getShader("blurQuick"), quick);
    // The mosaic still has a program of its own, although its source was offered under the blur's
    // name before.
    EXPECT_NE(mosaic, blur);
    // An unknown name gives null and not some default program, so callers have to check.
    EXPECT_EQ(XKSpriteShader::getShader("no such shader"), nullptr);
}

// A white texel in the middle of black, blurred with R = 3 over N = 3: offsets of whole texels
// -2..2, weights (3 - |x|)(3 - |y|) of 81.
TEST_F(SpriteShaderTest, BlurWeighsItsSamplesByDistance) {
    if (!context()) return;
    // An odd side gives an exact middle: texel (8, 8) falls on pixel (108, 108). The black is
    // opaque, so alpha stays 255 and only the grey level tells where the dot's light went.
    eng::RefPtr<eng::Texture2D> dot = picture(
        17, 17, [](int x, int y) { return x == 8 && y == 8 ? Rgba8(255, 255, 255, 255) : Rgba8(0, 0, 0, 255); });
    eng::RefPtr<XKSpriteShaderBlur> blur(XKSpriteShader::createWithTexture<XKSpriteShaderBlur>(dot.get()));
    ASSERT_TRUE(blur);
    blur->setBlurRadius(3);
    drawAlone(blur.get());
    // The weights sum to (1 + 2 + 3 + 2 + 1) squared = 81. The centre gets 255 * 9 / 81 = 28, one
    // step aside 255 * 6 / 81 = 19, a diagonal step 255 * 4 / 81 = 13, and three steps away no
    // sample reaches the dot.
    struct Probe {
        int dx, dy;
        int grey;
    } probes[] = {{0, 0, 28}, {1, 0, 19}, {0, -1, 19}, {1, 1, 13}, {2, 0, 9}, {-2, 2, 3}, {3, 0, 0}, {0, 3, 0}};
    for (const Probe& p : probes) {
        const Rgba8 got = readPixel(108 + p.dx, 108 + p.dy);
        const uint8_t g = uint8_t(p.grey);
        EXPECT_TRUE(colorNear(got, Rgba8(g, g, g, 255), 1)) << "at " << p.dx << "," << p.dy << ": " << got;
    }

    // The default blur (R 5, N 3) is what the quick blur writes out.
    blur->setBlurRadius(5);
    // Along each axis the samples now lie at 0, +-5/3 and +-10/3 with weights 5, 10/3 and 5/3.
    // These add up to 15, which is where the divisor 225 = 15 * 15 comes from.
    drawAlone(blur.get());
    // Holds the 11 x 11 pixels row by row, so the pixel at (dx, dy) has index (dy + 5) * 11 + dx +
    // 5. It must be filled before the quick blur is drawn, since that draw clears the screen.
    std::vector<Rgba8> slow;
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx)
            slow.push_back(readPixel(108 + dx, 108 + dy));
    eng::RefPtr<XKSpriteShaderBlurQuick> quick(XKSpriteShader::createWithTexture<XKSpriteShaderBlurQuick>(dot.get()));
    ASSERT_TRUE(quick);
    drawAlone(quick.get());
    // Advances with dx in the same order as the loop that filled the list; changing one loop's
    // order means changing the other.
    size_t i = 0;
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx, ++i)
            EXPECT_TRUE(colorNear(readPixel(108 + dx, 108 + dy), slow[i], 1))
                << "at " << dx << "," << dy << ": " << readPixel(108 + dx, 108 + dy) << " vs " << slow[i];
    // Its samples 5/3 texels apart: beside the dot only the sample 2/3 texel away sees a third of it,
    // 255 * 25 * (2/3) * (1/3) / 225 = 6.
    EXPECT_TRUE(colorNear(slow[5 * 11 + 6], Rgba8(6, 6, 6, 255), 1)) << slow[5 * 11 + 6];
}

TEST_F(SpriteShaderTest, BlurSpritesShareTheProgramNotTheirValues) {
    if (!context()) return;
    eng::RefPtr<eng::Texture2D> dot = picture(
        17, 17, [](int x, int y) { return x == 8 && y == 8 ? Rgba8(255, 255, 255, 255) : Rgba8(0, 0, 0, 255); });
    eng::RefPtr<XKSpriteShaderBlur> a(XKSpriteShader::createWithTexture<XKSpriteShaderBlur>(dot.get()));
    eng::RefPtr<XKSpriteShaderBlur> b(XKSpriteShader::createWithTexture<XKSpriteShaderBlur>(dot.get()));
    ASSERT_TRUE(a && b);
    // One program for both sprites means that radius and sample number cannot simply stay in it:
    // each sprite has to bring its own values to its own draw.
    EXPECT_EQ(a->getShaderProgram(), b->getShaderProgram());
    EXPECT_EQ(a->getBlurRadius(), 5.0f);
    EXPECT_EQ(a->getBlurSampleNum(), 3.0f);

    // Bad values are ignored.
    a->setBlurRadius(0);
    a->setBlurRadius(-2);
    // The limits differ: the radius refuses 0 and below, while the sample number refuses 1 as
    // well. A refused value leaves the previous one in place.
    a->setBlurSampleNum(1);
    a->setBlurSampleNum(0.5f);
    EXPECT_EQ(a->getBlurRadius(), 5.0f);
    EXPECT_EQ(a->getBlurSampleNum(), 3.0f);

    // Both in one frame: each draws with its own radius.
    a->setBlurRadius(3);
    // Set up by hand, because drawAlone clears the screen and renders at once, and this test needs
    // both sprites in a single frame.
    for (XKSpriteShaderBlur* s : {a.get(), b.get()}) {
        s->setAnchorPoint(Vec2(0, 0));
        s->setBlendFunc(eng::BlendFunc::DISABLE);
    }
    a->setPosition(100, 100);
    b->setPosition(200, 100);
    clearScreen();
    eng::Renderer& r = eng::Renderer::instance();
    a->visit(&r, eng::Mat4::IDENTITY, 0);
    b->visit(&r, eng::Mat4::IDENTITY, 0);
    // Both sprites are visited before anything is rendered. Were the values written to the shared
    // program during the visit, the later sprite's radius of 5 would serve both, and the pixel
    // beside the first dot would read 6 and not 19.
    r.render();
    // Each pixel is one step right of its sprite's dot: 100 + 8 + 1 and 200 + 8 + 1.
    const Rgba8 besideA = readPixel(109, 108), besideB = readPixel(209, 108);
    EXPECT_TRUE(colorNear(besideA, Rgba8(19, 19, 19, 255), 1)) << besideA;
    EXPECT_TRUE(colorNear(besideB, Rgba8(6, 6, 6, 255), 1)) << besideB;
    EXPECT_EQ(b->getBlurRadius(), 5.0f);

    // A new texture brings the defaults back.
    a->setBlurSampleNum(4);
    ASSERT_TRUE(a->initWithTexture(dot.get()));
    EXPECT_EQ(a->getBlurRadius(), 5.0f);
    EXPECT_EQ(a->getBlurSampleNum(), 3.0f);
}

// Sample numbers and cell sizes beyond the first few dozen still draw the whole formula: a blur
// of 40 samples a side stays symmetric about the dot, a mosaic of 80-pixel cells over a plain
// picture keeps its colour (k x k samples divided by k x k).
TEST_F(SpriteShaderTest, LargeSampleNumbersAndCellsDrawTheirFormula) {
    if (!context()) return;
    // Texel 16 is the exact middle of 33, so the dot lands on pixel 100 + 16 = 116 in both
    // directions.
    eng::RefPtr<eng::Texture2D> dot = picture(
        33, 33, [](int x, int y) { return x == 16 && y == 16 ? Rgba8(255, 255, 255, 255) : Rgba8(0, 0, 0, 255); });
    eng::RefPtr<XKSpriteShaderBlur> blur(XKSpriteShader::createWithTexture<XKSpriteShaderBlur>(dot.get()));
    ASSERT_TRUE(blur);
    blur->setBlurRadius(10);
    // Samples lie R / N = 10 / 40 = 0.25 texels apart here, many of them within reach of the dot.
    // Losing part of the range on one side would show as a lopsided blur.
    blur->setBlurSampleNum(40);
    drawAlone(blur.get());
    const int cx = 116, cy = 116;
    // Without this check an entirely black result would pass the symmetry comparisons below.
    EXPECT_GT(readPixel(cx, cy).r, 0);
    for (int d : {2, 4, 7}) {
        EXPECT_TRUE(colorNear(readPixel(cx - d, cy), readPixel(cx + d, cy), 1)) << "x +-" << d;
        EXPECT_TRUE(colorNear(readPixel(cx, cy - d), readPixel(cx, cy + d), 1)) << "y +-" << d;
    }

    // The RefPtr returned by plain() ends with this statement, so the draw below relies on the
    // sprite holding its own reference to the texture.
    eng::RefPtr<XKSpriteShaderMosaic> mosaic(
        XKSpriteShader::createWithTexture<XKSpriteShaderMosaic>(plain(Rgba8(200, 120, 40, 255)).get()));
    ASSERT_TRUE(mosaic);
    // A cell far larger than the 16-pixel picture. The sum is divided by 80 * 80 = 6400, so
    // skipped samples would darken the result: with only 40 a side, red would drop from 200 to 50.
    mosaic->setMosaic(80);
    drawAlone(mosaic.get());
    for (const Vec2& at : {Vec2(100, 100), Vec2(108, 110), Vec2(115, 115)})
        EXPECT_TRUE(colorNear(readPixel(int(at.x), int(at.y)), Rgba8(200, 120, 40, 255), 2))
            << "at " << at.x << "," << at.y << ": " << readPixel(int(at.x), int(at.y));
}

// Mosaic cells are k window pixels wide, and colour and opacity do not count. Each fragment sums
// the k x k texels back from its cell's corner in texture space, so cells are squares where the
// texture's rows run up the window (a vertically flipped sprite, as render textures are shown);
// on an upright picture they are flat along each row.
TEST_F(SpriteShaderTest, MosaicPaintsFlatCellsOfWindowPixels) {
    if (!context()) return;
    // Red tells the column and green the row, which lets the checks separate the two directions.
    // The highest value is 95 * 2 + 40 = 230, so nothing wraps in a byte.
    eng::RefPtr<eng::Texture2D> ramp =
        picture(96, 96, [](int x, int y) { return Rgba8(uint8_t(x * 2 + 40), uint8_t(y * 2 + 40), 90, 255); });
    eng::RefPtr<XKSpriteShaderMosaic> mosaic(XKSpriteShader::createWithTexture<XKSpriteShaderMosaic>(ramp.get()));
    ASSERT_TRUE(mosaic);
    EXPECT_EQ(mosaic->getMosaic(), 12.0f);
    mosaic->setMosaic(-3);
    mosaic->setMosaic(0);
    EXPECT_EQ(mosaic->getMosaic(), 12.0f);
    // Half opacity is set only to show that it has no effect: the alpha read back below must still
    // be 255.
    mosaic->setOpacity(128);

    // The picture covers pixels 96..191, and 96 is a multiple of both 12 and 4, so it starts on a
    // cell border. 132 is 11 * 12 and also 33 * 4, with whole cells of picture before it.
    struct Case {
        float k;
        int cell0, cell1; // window x (and y) of two neighbouring cells' first pixel: multiples of k
    } cases[] = {{12, 132, 144}, {4, 132, 136}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        const int k = int(c.k);
        mosaic->setMosaic(c.k);

        mosaic->setFlippedY(true);
        drawAlone(mosaic.get(), Vec2(96, 96));
        const Rgba8 first = readPixel(c.cell0, c.cell0);
        EXPECT_EQ(first.a, 255); // full opacity
        // Exact equality, with no tolerance, since all pixels of a cell sum the same texels.
        // ASSERT stops at the first difference and so avoids up to 144 messages for one bad cell.
        for (int y = c.cell0; y < c.cell0 + k; ++y)
            for (int x = c.cell0; x < c.cell0 + k; ++x)
                ASSERT_EQ(readPixel(x, y), first) << "at " << x << "," << y;
        // A step right may change only red and a step up only green. That shows the neighbouring
        // cells are separate and lined up with the picture's axes.
        const Rgba8 right = readPixel(c.cell1, c.cell0), above = readPixel(c.cell0, c.cell1);
        EXPECT_NE(right.r, first.r);
        EXPECT_EQ(right.g, first.g);
        EXPECT_NE(above.g, first.g);
        EXPECT_EQ(above.r, first.r);

        mosaic->setFlippedY(false);
        drawAlone(mosaic.get(), Vec2(96, 96));
        // The first, second and last rows of the cell are each compared only with themselves,
        // because on the upright picture the colour may change from row to row.
        for (int y : {c.cell0, c.cell0 + 1, c.cell0 + k - 1}) {
            const Rgba8 rowStart = readPixel(c.cell0, y);
            for (int x = c.cell0; x < c.cell0 + k; ++x)
                ASSERT_EQ(readPixel(x, y), rowStart) << "at " << x << "," << y;
            EXPECT_NE(readPixel(c.cell1, y).r, rowStart.r);
        }
    }
}

// A mask sprite samples its own mask only; without one it never shows another sprite's.
TEST_F(SpriteShaderTest, MaskBelongsToItsSprite) {
    if (!context()) return;
    eng::RefPtr<eng::Texture2D> blue = plain(Rgba8(51, 51, 204, 255)); // H 2/3, S 0.6, L 0.5
    eng::RefPtr<eng::Texture2D> green = plain(Rgba8(0, 255, 0, 255));  // H 1/3
    eng::RefPtr<XKSpriteShaderHue> masked(XKSpriteShader::createWithTexture<XKSpriteShaderHue>(blue.get()));
    eng::RefPtr<XKSpriteShaderHue> bare(XKSpriteShader::createWithTexture<XKSpriteShaderHue>(blue.get()));
    ASSERT_TRUE(masked && bare);
    // GL reports -1 for a uniform the program does not have, so this shows that the mask sampler
    // exists and is in use.
    EXPECT_NE(masked->getMaskLocation(), -1);
    masked->setMaskTexture(green.get());
    EXPECT_EQ(masked->getMaskTexture(), green.get());
    for (XKSpriteShaderHue* s : {masked.get(), bare.get()}) {
        s->setAnchorPoint(Vec2(0, 0));
        s->setBlendFunc(eng::BlendFunc::DISABLE);
    }
    masked->setPosition(100, 100);
    bare->setPosition(200, 100);
    clearScreen();
    eng::Renderer& r = eng::Renderer::instance();
    // The masked sprite goes first on purpose: a green mask left bound after its draw would turn
    // the bare sprite green too.
    masked->visit(&r, eng::Mat4::IDENTITY, 0);
    bare->visit(&r, eng::Mat4::IDENTITY, 0);
    r.render();
    // Hue 1/3 from the green mask with S 0.6 and L 0.5 from the picture gives (0.2, 0.8, 0.2), or
    // (51, 204, 51).
    EXPECT_TRUE(colorNear(readPixel(108, 108), Rgba8(51, 204, 51, 255))) << readPixel(108, 108);
    // No mask bound: the mask reads opaque black, hue 0.
    EXPECT_TRUE(colorNear(readPixel(208, 108), Rgba8(204, 51, 51, 255))) << readPixel(208, 108);

    masked->setMaskTexture(nullptr);
    EXPECT_EQ(masked->getMaskTexture(), nullptr);
    // The same sprite drew green a moment ago; with its mask removed it must give hue 0, exactly
    // like the sprite that never had one.
    drawAlone(masked.get());
    EXPECT_TRUE(colorNear(readPixel(108, 108), Rgba8(204, 51, 51, 255))) << readPixel(108, 108);

    // Colour-HSL has no mask sampler.
    eng::RefPtr<XKSpriteShaderColorHSL> hsl(XKSpriteShader::createWithTexture<XKSpriteShaderColorHSL>(blue.get()));
    ASSERT_TRUE(hsl);
    EXPECT_EQ(hsl->getMaskLocation(), -1);
}

TEST_F(SpriteShaderTest, CreationFromFilesAndFailures) {
    if (!context()) return;
    testenv::sandbox();
    eng::RefPtr<XKSpriteShaderBlur> fromFile(
        XKSpriteShader::create<XKSpriteShaderBlur>("test/render/rect_red_64x32.png"));
    ASSERT_TRUE(fromFile);
    // The size comes from the picture file, which shows that creation by file name loads the
    // texture as well as the shader.
    EXPECT_EQ(fromFile->getContentSize(), eng::Size(64, 32));
    EXPECT_EQ(fromFile->getSpriteFileName(), "test/render/rect_red_64x32.png");
    EXPECT_NE(fromFile->getShaderProgram(), nullptr);
    eng::RefPtr<XKSpriteShaderGray> grey(XKSpriteShaderGray::create("test/render/rect_red_64x32.png"));
    ASSERT_TRUE(grey);
    EXPECT_TRUE(grey->isGrayEnabled());
    EXPECT_EQ(grey->getProgram(), XKSpriteShaderGray::getShader());

    eng::LogCapture log;
    // Creation either gives a complete sprite or null, for a missing file as for a null texture,
    // so callers must test the result before using it.
    EXPECT_EQ(XKSpriteShader::create<XKSpriteShaderBlur>("test/no_such_picture.png"), nullptr);
    EXPECT_EQ(XKSpriteShader::createWithTexture<XKSpriteShaderHue>(nullptr), nullptr);
    EXPECT_EQ(XKSpriteShaderGray::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(XKSpriteShaderGray::create("test/no_such_picture.png"), nullptr);
}
