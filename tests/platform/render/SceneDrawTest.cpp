// Whole frames through the director: a scene of a colour layer, a sprite from a PNG of the demo
// pack with a rotated and scaled child, a half-transparent subtree (opacity cascade) and a
// nine-slice sprite; a gradient layer's corners; the fade transition's black middle.
#include "TextureHelpers.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TestEnv.h"

#include "engine/actions/ColorActions.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/TransformActions.h"
#include "engine/core/Director.h"
#include "engine/core/TransitionFade.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"

#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace eng;
using texturetest::solidTexture;

namespace {

const Rgba8 kNavy(0, 0, 128, 255), kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kYellow(255, 208, 0, 255);

// The app fixture drawing real frames into the test's GL context.
class SceneDrawTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (HasFatalFailure()) return;
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        GLStateCache::invalidate();
        Renderer::instance().reset();
        GLFixture::clearScreen();
        Director::getInstance()->setRenderer(&Renderer::instance());
    }
    void TearDown() override {
        AppFixture::TearDown(); // the director's reset drops the renderer
        Renderer::instance().reset();
    }
    static Rgba8 px(int x, int y) { return GLFixture::readPixel(x, y); }
};

} // namespace

TEST_F(SceneDrawTest, SceneOfLayerSpritesChildrenAndNineSliceDrawsTheExpectedColours) {
    scene()->addChild(LayerColor::create(kNavy));

    // The PNG (64 x 32, opaque red) centred at (300, 300): x 268..332, y 284..316.
    Sprite* red = Sprite::create("test/render/rect_red_64x32.png");
    ASSERT_NE(red, nullptr);
    red->setPosition(300, 300);
    scene()->addChild(red);
    // Its child: 4 x 4 green scaled to 40 x 20, turned 90 degrees, centred on the parent's middle:
    // x 290..310, y 280..320.
    Sprite* turned = Sprite::createWithTexture(solidTexture(kGreen));
    turned->setScale(10, 5);
    turned->setRotation(90);
    turned->setPosition(32, 16);
    red->addChild(turned);

    // Half-transparent subtree: the parent's opacity 128 cascades to a white child of full opacity.
    Node* faded = Node::create();
    faded->setCascadeOpacityEnabled(true);
    faded->setOpacity(128);
    Sprite* white = Sprite::createWithTexture(solidTexture(Rgba8(255, 255, 255, 255)));
    white->setScale(20); // 80 x 80 around (600, 300)
    white->setPosition(600, 300);
    faded->addChild(white);
    scene()->addChild(faded);

    // Nine-slice of the 32 x 32 frame (3-pixel border) stretched to 200 x 100 from (800, 250).
    NineSliceSprite* frame = NineSliceSprite::create("test/render/frame_yellow_32.png");
    ASSERT_NE(frame, nullptr);
    frame->setScale9Enabled(true);
    frame->setCapInsets(Rect(8, 8, 16, 16));
    frame->setContentSize(Size(200, 100));
    frame->setAnchorPoint(Vec2(0, 0));
    frame->setPosition(800, 250);
    scene()->addChild(frame);

    step(1);

    EXPECT_EQ(px(100, 100), kNavy);
    EXPECT_EQ(px(275, 300), kRed) << "the PNG sprite";
    EXPECT_EQ(px(300, 300), kGreen) << "the child over its parent";
    EXPECT_EQ(px(300, 318), kGreen) << "the turned child reaches past its parent";
    EXPECT_EQ(px(315, 300), kRed) << "but is only 20 wide after the turn";
    EXPECT_EQ(px(300, 325), kNavy);
    // Premultiplied white at alpha 128 over navy: 128 + 0, 128 + 0, 128 + 128 * (1 - 128/255).
    EXPECT_TRUE(colorNear(px(600, 300), Rgba8(128, 128, 192, 255))) << px(600, 300);
    EXPECT_EQ(px(650, 300), kNavy);
    // The nine-slice keeps its 3-pixel border and stretches the transparent middle.
    EXPECT_EQ(px(801, 300), kYellow);
    EXPECT_EQ(px(998, 300), kYellow);
    EXPECT_EQ(px(900, 251), kYellow);
    EXPECT_EQ(px(900, 348), kYellow);
    EXPECT_EQ(px(900, 300), kNavy);
    EXPECT_EQ(px(806, 300), kNavy) << "the border does not grow with the stretch";
}

TEST_F(SceneDrawTest, GradientLayerCornersAndColourLayerOpacity) {
    // Diagonal gradient from red (bottom-left) to blue (top-right) over (400..600, 200..400).
    LayerGradient* g = LayerGradient::create(Rgba8(255, 0, 0, 255), Rgba8(0, 0, 255, 255), Vec2(1, 1));
    g->setContentSize(Size(200, 200));
    g->setPosition(400, 200);
    scene()->addChild(g);
    // A colour layer at half opacity over a white ground.
    scene()->addChild(LayerColor::create(Rgba8(255, 255, 255, 255), 100, 100));
    LayerColor* half = LayerColor::create(Rgba8(0, 0, 0, 128), 100, 100);
    scene()->addChild(half);
    step(1);

    EXPECT_TRUE(colorNear(px(400, 200), Rgba8(255, 0, 0, 255), 3)) << px(400, 200);
    EXPECT_TRUE(colorNear(px(599, 399), Rgba8(0, 0, 255, 255), 3)) << px(599, 399);
    EXPECT_TRUE(colorNear(px(599, 200), Rgba8(128, 0, 128, 255), 3)) << px(599, 200);
    EXPECT_TRUE(colorNear(px(400, 399), Rgba8(128, 0, 128, 255), 3)) << px(400, 399);
    EXPECT_TRUE(colorNear(px(500, 300), Rgba8(128, 0, 128, 255), 3)) << px(500, 300);
    EXPECT_TRUE(colorNear(px(50, 50), Rgba8(127, 127, 127, 255), 2)) << px(50, 50);
    EXPECT_EQ(Renderer::instance().getDrawnBatches(), 1u) << "colour layers batch with each other";
}

TEST_F(SceneDrawTest, FadeTransitionIsBlackAtItsMiddleFrame) {
    scene()->addChild(LayerColor::create(Rgba8(255, 0, 0, 255)));
    step(1);
    EXPECT_EQ(px(10, 10), kRed);

    Scene* next = Scene::create();
    next->addChild(LayerColor::create(Rgba8(0, 255, 0, 255)));
    TransitionFade* fade = TransitionFade::create(0.8f, next);
    ASSERT_NE(fade, nullptr);
    fade->retain(); // read after the director has let go of it
    Director::getInstance()->replaceScene(fade);

    int darkest = 255, darkestFrame = -1, frames = 0;
    bool sawRedDimmed = false, sawGreenDimmed = false;
    for (; frames < 90 && !fade->isFinished(); ++frames) {
        step(1);
        const Rgba8 c = px(10, 10);
        const int brightness = c.r > c.g ? c.r : c.g;
        if (c.r > 20 && c.r < 235) sawRedDimmed = true;
        if (c.g > 20 && c.g < 235) sawGreenDimmed = true;
        if (brightness < darkest) {
            darkest = brightness;
            darkestFrame = frames;
        }
    }
    fade->release();
    EXPECT_LE(darkest, 3) << "black at the middle";
    EXPECT_NEAR(darkestFrame, 24, 2) << "the middle of 0.8 s is frame 24";
    EXPECT_TRUE(sawRedDimmed);
    EXPECT_TRUE(sawGreenDimmed);
    step(2);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), next);
    EXPECT_EQ(px(10, 10), kGreen);
}

TEST_F(SceneDrawTest, RenderTextureOnStageShowsItsPictureAndItsSpriteRunsActions) {
    RenderTexture* rt = RenderTexture::create(100, 50);
    ASSERT_NE(rt, nullptr);
    rt->clear(0, 1, 0, 1);
    rt->setPosition(200, 200); // the picture covers (150..250, 175..225)
    scene()->addChild(rt);
    step(1);
    EXPECT_EQ(px(160, 180), kGreen);
    EXPECT_EQ(px(260, 180), Rgba8(0, 0, 0, 0));

    rt->getSprite()->runAction(FadeOut::create(0.2f));
    step(13);
    EXPECT_EQ(rt->getSprite()->getOpacity(), 0) << "the inner sprite's actions run while the texture is on stage";
    EXPECT_EQ(px(160, 180), Rgba8(0, 0, 0, 0));
}

namespace {
// Resident memory of this process, in MiB.
double residentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
} // namespace

// Each headless frame is handed over as a swap would hand it over, so the driver does not keep
// every frame's commands: thousands of frames end where a few hundred ended.
TEST_F(SceneDrawTest, MemoryStaysFlatOverThousandsOfHeadlessFrames) {
    if (testenv::kSanitizerBuild) GTEST_SKIP() << "the sanitizer's quarantine of freed memory grows by itself";
    Texture2D* tex = solidTexture(kRed, 4, 4); // small: the commands grow, not the pixels
    ASSERT_NE(tex, nullptr);
    for (int i = 0; i < 400; ++i) {
        Sprite* s = Sprite::createWithTexture(tex);
        s->setPosition(Vec2(float(i % 40) * 34, float(i / 40) * 70));
        s->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
        scene()->addChild(s);
    }
    step(300);
    const double after300 = residentMiB();
    step(2700);
    const double after3000 = residentMiB();
    EXPECT_LT(after3000 - after300, 8.0) << after300 << " MiB at frame 300, " << after3000 << " at frame 3000";
}
