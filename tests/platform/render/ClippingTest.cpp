// Clipping nodes: the stencil with and without an alpha threshold, inverted, nested, cleared at
// every use, the GL state left as it was, and clipping inside a render texture.
#include "TextureHelpers.h"
#include "support/GLFixture.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"

#include <GLES2/gl2.h>

#include <vector>

using namespace eng;

namespace {

const Rgba8 kClear(0, 0, 0, 0), kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255);

// 2 x 1 texels: the left one opaque white, the right one white at alpha 20 (below 0.1 * 255).
Texture2D* halfOpaqueTexture() {
    return texturetest::makeTexture({Rgba8(255, 255, 255, 255), Rgba8(20, 20, 20, 20)}, 2, 1);
}

// A stencil sprite covering the world rectangle (x, y, w, h) under an unmoved clipping node.
Sprite* stencilRect(float x, float y, float w, float h, Texture2D* texture = nullptr) {
    if (!texture) {
        const uint8_t white[4] = {255, 255, 255, 255};
        texture = createAutoreleased<Texture2D>([&](Texture2D* made) {
            made->initWithData(white, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1));
            return true;
        });
    }
    Sprite* s = Sprite::createWithTexture(texture);
    s->setAnchorPoint(Vec2(0, 0));
    s->setScale(w / texture->getContentSize().width, h / texture->getContentSize().height);
    s->setPosition(x, y);
    return s;
}

// A clipping node over the whole window whose content is a full-window layer of `content`.
ClippingNode* clipOf(Node* stencil, const Rgba8& content) {
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->addChild(LayerColor::create(content, GLFixture::kWidth, GLFixture::kHeight));
    return clip;
}

class ClippingTest : public GLFixture {
  protected:
    Renderer& r = Renderer::instance();
    void draw(Node* n) {
        n->visit(&r, Mat4::IDENTITY, 0);
        r.render();
    }
    // A 64 x 64 render texture with a stencil buffer, cleared blue, with `n` visited into it: drawn
    // at the next render. Null when it cannot be made.
    static RenderTexture* visitedIntoTexture(Node* n) {
        RenderTexture* rt = RenderTexture::create(64, 64, PixelFormat::RGBA8888, RenderTexture::DEPTH24_STENCIL8);
        if (!rt) return nullptr;
        rt->beginWithClear(0, 0, 1, 1, 1, 0);
        rt->visitNode(n);
        rt->end();
        return rt;
    }
    // Pixel (x, y), y up from the bottom, of an image in GL row order (zero without an image).
    static Rgba8 glPixel(const Image* image, int x, int y) {
        Rgba8 c(0, 0, 0, 0);
        if (image) image->getPixel(x, y, &c);
        return c;
    }
};

} // namespace

TEST_F(ClippingTest, AlphaThresholdKeepsOnlyTheOpaquePartAndInvertedTheRest) {
    // Stencil over (300..500, 300..400): opaque left half (300..400), nearly transparent right half.
    struct Case {
        float threshold;
        bool inverted;
        Rgba8 left, right, outside;
    } cases[] = {
        {0.1f, false, kRed, kClear, kClear}, {0.1f, true, kClear, kRed, kRed},
        {1.0f, false, kRed, kRed, kClear}, // no alpha test: the whole quad marks the stencil
        {1.0f, true, kClear, kClear, kRed},  {0.0f, false, kRed, kRed, kClear}, // alpha 20 is above 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "threshold " << c.threshold << (c.inverted ? " inverted" : ""));
        clearScreen();
        ClippingNode* clip = clipOf(stencilRect(300, 300, 200, 100, halfOpaqueTexture()), kRed);
        clip->setAlphaThreshold(c.threshold);
        clip->setInverted(c.inverted);
        draw(clip);
        EXPECT_EQ(readPixel(350, 350), c.left);
        EXPECT_EQ(readPixel(450, 350), c.right);
        EXPECT_EQ(readPixel(350, 450), c.outside);
        EXPECT_EQ(readPixel(100, 100), c.outside);
    }
}

TEST_F(ClippingTest, StencilSpritesGetTheirOwnProgramBackAndTheStencilStateIsRestored) {
    Sprite* stencil = stencilRect(300, 300, 200, 100, halfOpaqueTexture());
    ProgramState* own = stencil->getProgramState();
    ClippingNode* clip = clipOf(stencil, kRed);
    clip->setAlphaThreshold(0.1f);
    // A sibling drawn after the clipping node is not clipped.
    Node* root = Node::create();
    root->addChild(clip);
    root->addChild(LayerColor::create(kBlue, 100, 100));
    draw(root);
    EXPECT_EQ(stencil->getProgramState(), own);
    EXPECT_EQ(readPixel(50, 50), kBlue);
    EXPECT_EQ(readPixel(350, 350), kRed);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    GLint writeMask = 0, func = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    EXPECT_EQ(writeMask & 0xFF, 0xFF);
    EXPECT_EQ(func, GL_ALWAYS);
}

TEST_F(ClippingTest, NestedClippingShowsOnlyTheOverlap) {
    // Outer stencil x 100..500, inner stencil x 300..700 (both y 100..300).
    struct Case {
        bool innerInverted;
        Rgba8 at200, at400, at600;
    } cases[] = {
        {false, kGreen, kRed, kClear}, // inner content only where both stencils are
        {true, kRed, kGreen, kClear},  // inverted inner: the outer's area minus the inner stencil
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.innerInverted ? "inverted inner" : "plain inner");
        clearScreen();
        ClippingNode* outer = clipOf(stencilRect(100, 100, 400, 200), kGreen);
        ClippingNode* inner = clipOf(stencilRect(300, 100, 400, 200), kRed);
        inner->setInverted(c.innerInverted);
        outer->addChild(inner);
        draw(outer);
        EXPECT_EQ(readPixel(200, 200), c.at200);
        EXPECT_EQ(readPixel(400, 200), c.at400);
        EXPECT_EQ(readPixel(600, 200), c.at600);
        EXPECT_EQ(readPixel(400, 400), kClear);
    }
    // Two deep inside a third.
    clearScreen();
    ClippingNode* a = clipOf(stencilRect(100, 100, 600, 200), kGreen);
    ClippingNode* b = clipOf(stencilRect(200, 100, 600, 200), kBlue);
    ClippingNode* c = clipOf(stencilRect(300, 100, 600, 200), kRed);
    b->addChild(c);
    a->addChild(b);
    draw(a);
    EXPECT_EQ(readPixel(150, 200), kGreen);
    EXPECT_EQ(readPixel(250, 200), kBlue);
    EXPECT_EQ(readPixel(500, 200), kRed);
    EXPECT_EQ(readPixel(750, 200), kClear);
}

TEST_F(ClippingTest, TheStencilIsClearedAtEveryUse) {
    Sprite* stencil = stencilRect(100, 100, 100, 100);
    ClippingNode* clip = clipOf(stencil, kRed);
    draw(clip);
    EXPECT_EQ(readPixel(150, 150), kRed);
    // Next frame: colour cleared, stencil buffer left as it is; the stencil moved away.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    stencil->setPosition(400, 100);
    draw(clip);
    EXPECT_EQ(readPixel(150, 150), kClear) << "the old mark must not show content";
    EXPECT_EQ(readPixel(450, 150), kRed);
}

TEST_F(ClippingTest, WithoutStencilItDrawsItsChildrenUnclipped) {
    ClippingNode* clip = clipOf(nullptr, kRed);
    draw(clip);
    EXPECT_EQ(readPixel(10, 10), kRed);
    clearScreen();
    Sprite* hidden = stencilRect(0, 0, 10, 10);
    hidden->setVisible(false);
    clip->setStencil(hidden);
    EXPECT_EQ(clip->getStencil(), hidden);
    draw(clip);
    EXPECT_EQ(readPixel(500, 500), kRed);
}

TEST_F(ClippingTest, ClipsInsideARenderTextureWithAStencilBuffer) {
    ClippingNode* clip = ClippingNode::create(stencilRect(0, 0, 32, 64));
    clip->addChild(LayerColor::create(kRed, 64, 64));
    RenderTexture* rt = visitedIntoTexture(clip);
    ASSERT_NE(rt, nullptr);
    r.render();
    Image* gl = rt->newImage(false);
    EXPECT_EQ(glPixel(gl, 10, 10), kRed);
    EXPECT_EQ(glPixel(gl, 50, 10), kBlue);
    EXPECT_EQ(readPixel(10, 10), kClear) << "the screen is untouched";
}

TEST_F(ClippingTest, VisitedIntoARenderTextureAndOnScreenBeforeOneRender) {
    ClippingNode* clip = ClippingNode::create(stencilRect(0, 0, 32, 64));
    clip->addChild(LayerColor::create(kRed, 200, 64));
    RenderTexture* rt = visitedIntoTexture(clip);
    ASSERT_NE(rt, nullptr);
    clip->setInverted(true); // the second visit is inverted; the first keeps its own setting
    clip->visit(&r, Mat4::IDENTITY, 0);
    r.render();
    Image* gl = rt->newImage(false);
    EXPECT_EQ(glPixel(gl, 10, 10), kRed);
    EXPECT_EQ(glPixel(gl, 50, 10), kBlue);
    EXPECT_EQ(readPixel(10, 10), kClear);
    EXPECT_EQ(readPixel(50, 10), kRed);
    EXPECT_EQ(readPixel(150, 10), kRed);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(ClippingTest, BeyondEightLevelsTheStencilStaysHiddenAndTheOuterClipsHold) {
    ClippingNode* outer = clipOf(stencilRect(0, 0, 600, 200), kGreen);
    Node* parent = outer;
    for (int level = 2; level <= 8; ++level) {
        ClippingNode* c = ClippingNode::create(stencilRect(0, 0, 600, 200));
        parent->addChild(c);
        parent = c;
    }
    // The ninth: a blue stencil inside the others' area, beside its small red content.
    Sprite* ninthStencil = stencilRect(100, 0, 100, 200);
    ninthStencil->setColor(Rgb8(0, 0, 255));
    ClippingNode* ninth = ClippingNode::create(ninthStencil);
    ninth->addChild(LayerColor::create(kRed, 50, 50));
    parent->addChild(ninth);
    draw(outer);
    EXPECT_EQ(readPixel(25, 25), kRed) << "the ninth's content, clipped by the eight around it";
    EXPECT_EQ(readPixel(150, 100), kGreen) << "its stencil does not show";
    EXPECT_EQ(readPixel(700, 100), kClear);
    EXPECT_EQ(readPixel(300, 300), kClear);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
}
