// Render textures: drawing into them queued and immediately, reading back, the inner sprite on
// screen, kept matrices, and the texture-swap extensions the painting canvas relies on.
#include "TextureHelpers.h"
#include "support/GLFixture.h"

#include "engine/render/GLStateCache.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

#include <GLES2/gl2.h>

#include <vector>

using namespace eng;
using texturetest::solidTexture;

namespace {

// Draws solid-colour blocks into an off-screen texture and compares single pixels, both of the
// texture read back as an image and of the screen. In the default queued mode the calls from begin
// to end only record work, r.render() carries it out, and newImage reads what GL holds at that
// moment, so a read placed before render still sees the old picture. The tests share the one
// Renderer instance, its queue and its matrix stack, so each pass must be closed with end before
// rendering. Every colour channel is 0 or 255, which lets pixels be compared exactly.
const Rgba8 kClear(0, 0, 0, 0), kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255),
    kWhite(255, 255, 255, 255);

// A sprite of one colour covering the world rectangle (x, y, w, h).
Sprite* block(const Rgba8& c, float x, float y, float w, float h) {
    // The source texture is 4 x 4, so dividing by 4 turns a wanted size into a scale: 16 x 8 gives
    // scales 4 and 2. The zero anchor makes (x, y) the bottom-left corner instead of the centre.
    Sprite* s = Sprite::createWithTexture(solidTexture(c));
    s->setAnchorPoint(Vec2(0, 0));
    s->setScale(w / 4, h / 4);
    s->setPosition(x, y);
    return s;
}

// Pixel (x, y), y up from the bottom, of an image whose rows run bottom-up (GL order): buffer
// row y is picture row y.
Rgba8 glPixel(const Image* image, int x, int y) {
    Rgba8 c;
    image->getPixel(x, y, &c);
    return c;
}

// Pixel (x, row) of an upright image, row 0 at the top.
Rgba8 topPixel(const Image* image, int x, int y) {
    // The lookup is the same as in glPixel; only the image differs. Use this one with
    // newImage(true) and glPixel with newImage(false), or the rows are counted from the wrong end.
    Rgba8 c;
    image->getPixel(x, y, &c);
    return c;
}

class RenderTextureTest : public GLFixture {
  protected:
    Renderer& r = Renderer::instance();
    // A 64 x 32 texture cleared blue with a red 16 x 8 block at its bottom-left corner.
    RenderTexture* blueWithRedCorner() {
        // A failed creation is passed on as null, so callers assert on the result before using it.
        RenderTexture* rt = RenderTexture::create(64, 32);
        if (!rt) return nullptr;
        rt->beginWithClear(0, 0, 1, 1);
        rt->visitNode(block(kRed, 0, 0, 16, 8));
        rt->end();
        // Runs the queued pass here, so the picture is already in the texture when the caller gets
        // it. Anything else waiting in the renderer's queue is drawn as well.
        r.render();
        return rt;
    }
};

} // namespace

TEST_F(RenderTextureTest, QueuedDrawingLandsInTheTextureWhenTheRendererRuns) {
    RenderTexture* rt = RenderTexture::create(64, 32);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(glPixel(rt->newImage(false), 5, 5), kClear) << "a new render texture starts transparent";

    rt->beginWithClear(0, 0, 1, 1);
    rt->visitNode(block(kRed, 0, 0, 16, 8));
    rt->end();
    EXPECT_EQ(glPixel(rt->newImage(false), 5, 5), kClear) << "queued: nothing drawn before the renderer runs";

    r.render();
    Image* gl = rt->newImage(false);
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->getWidth(), 64);
    EXPECT_EQ(gl->getHeight(), 32);
    // The block covers x 0..15 and y 0..7. (15, 7) is its last red pixel, while (16, 2) and (2, 8)
    // are the first blue ones to the right and above.
    EXPECT_EQ(glPixel(gl, 2, 2), kRed);
    EXPECT_EQ(glPixel(gl, 15, 7), kRed);
    EXPECT_EQ(glPixel(gl, 16, 2), kBlue);
    EXPECT_EQ(glPixel(gl, 2, 8), kBlue);
    EXPECT_EQ(glPixel(gl, 63, 31), kBlue);
    // Flipped: the red block is at the bottom of an upright picture.
    Image* upright = rt->newImage(true);
    // Upright row 31 is GL row 0, inside the red block's rows 0..7; upright row 0 is GL row 31,
    // which is blue.
    EXPECT_EQ(topPixel(upright, 2, 31), kRed);
    EXPECT_EQ(topPixel(upright, 2, 0), kBlue);
    EXPECT_TRUE(upright->hasPremultipliedAlpha());

    // The screen was neither drawn on nor left with the texture's viewport.
    EXPECT_EQ(readPixel(2, 2), kClear);
    // This block lies far outside 64 x 32, so it can only appear if the window's viewport and
    // projection are in force again.
    block(kGreen, 1000, 600, 100, 100)->visit(&r, Mat4::IDENTITY, 0);
    r.render();
    EXPECT_EQ(readPixel(1050, 650), kGreen);
}

TEST_F(RenderTextureTest, WorksInsideAFrameBetweenScreenDrawing) {
    RenderTexture* rt = RenderTexture::create(64, 32);
    ASSERT_NE(rt, nullptr);
    block(kGreen, 0, 0, 100, 100)->visit(&r, Mat4::IDENTITY, 0); // screen, before
    rt->beginWithClear(0, 0, 1, 1);
    rt->visitNode(block(kRed, 0, 0, 16, 8));
    rt->end();
    block(kWhite, 200, 0, 100, 100)->visit(&r, Mat4::IDENTITY, 0); // screen, after
    r.render();
    // The green block overlaps the area where the texture's red block would land on screen, so a
    // pass that missed its framebuffer would change this pixel.
    EXPECT_EQ(readPixel(5, 5), kGreen) << "the texture's clear and drawing stay in the texture";
    EXPECT_EQ(readPixel(250, 50), kWhite);
    EXPECT_EQ(readPixel(150, 50), kClear);
    Image* gl = rt->newImage(false);
    EXPECT_EQ(glPixel(gl, 5, 5), kRed);
    EXPECT_EQ(glPixel(gl, 40, 5), kBlue);
}

TEST_F(RenderTextureTest, BegunTwiceBeforeTheRendererRunsKeepsBothPasses) {
    RenderTexture* rt = RenderTexture::create(64, 32);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(0, 0, 1, 1);
    rt->end();
    // The second pass has no clear. Blue left at (40, 5) proves the first pass ran, and red at (5,
    // 5) proves its clear came before the block and not after it.
    rt->begin();
    rt->visitNode(block(kRed, 0, 0, 16, 8));
    rt->end();
    r.render();
    Image* gl = rt->newImage(false);
    EXPECT_EQ(glPixel(gl, 5, 5), kRed);
    EXPECT_EQ(glPixel(gl, 40, 5), kBlue);
}

TEST_F(RenderTextureTest, InnerSpriteShowsThePictureUprightCentredOnTheNode) {
    RenderTexture* rt = blueWithRedCorner();
    ASSERT_NE(rt, nullptr);
    ASSERT_NE(rt->getSprite(), nullptr);
    EXPECT_EQ(rt->getSprite()->getTexture(), rt->getTexture());
    rt->setPosition(500, 400); // the picture covers (468..532, 384..416)
    clearScreen();
    rt->visit(&r, Mat4::IDENTITY, 0);
    r.render();
    // Both points lie two pixels inside the left edge, one near the bottom and one near the top.
    // An upside-down picture would swap their colours.
    EXPECT_EQ(readPixel(470, 386), kRed) << "bottom-left of the picture";
    EXPECT_EQ(readPixel(470, 414), kBlue) << "top-left";
    EXPECT_EQ(readPixel(530, 386), kBlue);
    EXPECT_EQ(readPixel(466, 400), kClear);
    EXPECT_EQ(readPixel(534, 400), kClear);
}

TEST_F(RenderTextureTest, ImmediateModeDrawsBeforeEndReturns) {
    RenderTexture* rt = RenderTexture::create(64, 32);
    ASSERT_NE(rt, nullptr);
    rt->setQueueRenderMode(false);
    EXPECT_FALSE(rt->isQueueRenderMode());
    // No render call follows before the read below, so the green can only come from a clear
    // carried out at once.
    rt->beginWithClear(0, 1, 0, 1);
    EXPECT_EQ(r.getQueuedCommandCount(), 0u) << "immediate mode opens no group";
    rt->end();
    EXPECT_EQ(glPixel(rt->newImage(false), 30, 20), kGreen);

    rt->begin();
    rt->visitNode(block(kRed, 0, 0, 16, 8));
    // Even in immediate mode visitNode leaves its quads in the renderer's queue. Rendering after
    // end would send them to the screen framebuffer instead of the texture.
    r.render(); // the quads reach GL inside the pass
    rt->end();
    Image* gl = rt->newImage(false);
    EXPECT_EQ(glPixel(gl, 5, 5), kRed);
    EXPECT_EQ(glPixel(gl, 30, 20), kGreen);
    // The screen framebuffer and its viewport are back.
    block(kWhite, 1000, 600, 100, 100)->visit(&r, Mat4::IDENTITY, 0);
    r.render();
    EXPECT_EQ(readPixel(1050, 650), kWhite);
    EXPECT_EQ(readPixel(5, 5), kClear);

    rt->setQueueRenderMode(true);
    rt->clear(1, 1, 1, 1);
    EXPECT_EQ(glPixel(rt->newImage(false), 5, 5), kRed) << "queued again: the clear waits for the renderer";
    r.render();
    EXPECT_EQ(glPixel(rt->newImage(false), 5, 5), kWhite);
}

TEST_F(RenderTextureTest, KeptMatrixDrawsThroughTheProjectionAlreadyLoaded) {
    RenderTexture* rt = RenderTexture::create(64, 32);
    ASSERT_NE(rt, nullptr);
    rt->setKeepMatrix(true);
    // The screen projection maps the window onto the texture: the left half of the window is the
    // texture's left half.
    rt->beginWithClear(0, 0, 1, 1);
    // Half the window maps to clip x -1..0, which is texture x 0..31, hence red at 30 and blue at
    // 34. Under a projection of the texture's own size the block would cover all 64 columns.
    rt->visitNode(block(kRed, 0, 0, kWidth / 2.0f, kHeight));
    rt->end();
    r.render();
    Image* gl = rt->newImage(false);
    EXPECT_EQ(glPixel(gl, 2, 2), kRed);
    EXPECT_EQ(glPixel(gl, 30, 30), kRed);
    EXPECT_EQ(glPixel(gl, 34, 2), kBlue);
}

TEST_F(RenderTextureTest, ReadImageFillsTheGivenImageInGlRowOrder) {
    RenderTexture* rt = blueWithRedCorner();
    ASSERT_NE(rt, nullptr);
    Image* image = Image::create();
    ASSERT_TRUE(image->initWithSize(64, 32));
    const uint8_t* buffer = image->getData();
    rt->readImage(image);
    EXPECT_EQ(image->getData(), buffer) << "reads into the image's own buffer";
    Rgba8 first{buffer[0], buffer[1], buffer[2], buffer[3]};
    EXPECT_EQ(first, kRed) << "row 0 of the buffer is the bottom row";
    EXPECT_EQ(glPixel(image, 40, 20), kBlue);

    // An RGB image's buffer is too short for RGBA rows: refused, untouched.
    Image* rgb = Image::create();
    // Three bytes a pixel make 6144 bytes, where RGBA rows need 8192. The filler value 7 shows
    // whether anything was written.
    std::vector<uint8_t> grey(64 * 32 * 3, 7);
    ASSERT_TRUE(rgb->initWithRawData(grey.data(), grey.size(), 64, 32, PixelFormat::RGB888, false));
    rt->readImage(rgb);
    EXPECT_EQ(rgb->getData()[0], 7);
    rt->readImage(nullptr);
}

TEST_F(RenderTextureTest, ReplacedTextureIsDrawnIntoAfterTheFramebufferIsRemade) {
    RenderTexture* rt = blueWithRedCorner();
    ASSERT_NE(rt, nullptr);
    Texture2D* tex = rt->getTexture();
    const unsigned oldName = tex->getName();
    const unsigned oldFbo = rt->getFramebuffer();

    Image* green = Image::create();
    std::vector<Rgba8> texels(64 * 32, kGreen);
    ASSERT_TRUE(green->initWithRawData(reinterpret_cast<const uint8_t*>(texels.data()), texels.size() * 4, 64, 32,
                                       PixelFormat::RGBA8888, true));
    // The Texture2D object stays the same but its GL name changes, so the framebuffer must be
    // attached anew before it can draw into the new texture.
    ASSERT_TRUE(tex->xk_replaceTextureFromImage(green));
    EXPECT_NE(tex->getName(), oldName);

    GLint screen = 0;
    // The screen's framebuffer need not be number 0 on every platform, so the binding is queried
    // and compared instead of assumed.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
    rt->xk_renderTextureChanged();
    GLint after = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(after, screen) << "the binding before the call is kept";
    EXPECT_NE(rt->getFramebuffer(), 0u);
    (void)oldFbo;

    Image* gl = rt->newImage(false);
    EXPECT_EQ(glPixel(gl, 5, 5), kGreen) << "the framebuffer now holds the new texture";
    rt->begin();
    // Covers x 32..39 and y 16..23, so (35, 20) turns white while (5, 5) keeps the replacement's
    // green, as begin does not clear.
    rt->visitNode(block(kWhite, 32, 16, 8, 8));
    rt->end();
    r.render();
    gl = rt->newImage(false);
    EXPECT_EQ(glPixel(gl, 35, 20), kWhite);
    EXPECT_EQ(glPixel(gl, 5, 5), kGreen);
}

TEST_F(RenderTextureTest, FormatsDepthStencilAndBadSizes) {
    struct Case {
        PixelFormat format;
        unsigned depthStencil;
    } cases[] = {{PixelFormat::RGBA8888, 0},
                 {PixelFormat::RGBA8888, RenderTexture::DEPTH24_STENCIL8},
                 {PixelFormat::RGBA4444, RenderTexture::DEPTH24_STENCIL8},
                 {PixelFormat::RGB565, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(pixelFormatName(c.format));
        RenderTexture* rt = RenderTexture::create(32, 16, c.format, c.depthStencil);
        ASSERT_NE(rt, nullptr);
        rt->beginWithClear(1, 1, 1, 1, 1, 0);
        rt->end();
        r.render();
        // White survives the smaller formats exactly: full channels expand back to 255, and
        // RGB565, having no alpha, reads as opaque.
        EXPECT_EQ(glPixel(rt->newImage(false), 3, 3), kWhite);
        // GL_STENCIL_BITS describes the bound framebuffer, so the texture's own must be bound
        // before the query.
        glBindFramebuffer(GL_FRAMEBUFFER, rt->getFramebuffer());
        GLint stencilBits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
        EXPECT_EQ(stencilBits, c.depthStencil ? 8 : 0);
        clearScreen(); // binds the screen again
    }
    EXPECT_EQ(RenderTexture::create(0, 16), nullptr);
    EXPECT_EQ(RenderTexture::create(16, -1), nullptr);
    // 1 << 20 is 1048576 pixels wide, far above common GL texture limits, so creation has to fail
    // with null and not return an unusable object.
    EXPECT_EQ(RenderTexture::create(1 << 20, 16), nullptr);
    RenderTexture* rt = RenderTexture::create(8, 8);
    ASSERT_NE(rt, nullptr);
    rt->end(); // without begin: a log line, no matrix popped
    // Depth 1 is the base matrix alone, so the passes above have left no projection behind on the
    // shared stack.
    EXPECT_EQ(r.getMatrixStack().depth(MatrixStackType::Projection), 1u);
}
