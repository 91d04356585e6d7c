// The rub-away canvas: the picture drawn at set-up, strokes erasing along the finger's path (read
// back from the render texture), the 5-point step, points off the picture, pause and the stopped
// timer, and the life timer's whole seconds, fade and removal.
#include "game/scenes/attic_snow_ski/MfCanvus.h"
#include "game/scenes/attic_snow_ski/MfPaint.h"

#include "framework/services/XKUtils.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"

#include <GLES2/gl2.h>

using eng::Rgba8;
using eng::Sprite;
using eng::Vec2;

namespace {

const char* const kSplash = "test/scenes/splash_white_60x40.png"; // opaque white
const char* const kEraser = "test/scenes/eraser_8.png";           // opaque white square
const Vec2 kAt(400, 300); // the canvas's position: the picture's centre, texture point (30, 20)

// World point of texture point (x, y).
Vec2 world(float x, float y) { return Vec2(kAt.x - 30 + x, kAt.y - 20 + y); }

// Reads the canvas's texture back after each action, which needs GL. The renderer is a shared
// instance, so it is reset before and after each test to keep one from affecting the next.
class PaintCanvasTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        eng::Renderer::instance().reset();
    }
    void TearDown() override {
        eng::Renderer::instance().reset();
        AppFixture::TearDown();
    }
    // A splash canvas on the scene with a running timer of the snowball fight's values.
    MfCanvus* addSplash() {
        Sprite* brush = Sprite::create(kEraser);
        EXPECT_NE(brush, nullptr);
        if (!brush) return nullptr;
        // Keeps destination times (1 - brush alpha) and adds nothing of the brush. An opaque brush
        // therefore leaves 0 in all four channels, whatever its colour.
        brush->setBlendFunc(eng::BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
        // The first argument is the paint; null leaves the canvas with the brush alone.
        MfCanvus* c = MfCanvus::create(nullptr, Sprite::create(kSplash), brush);
        EXPECT_NE(c, nullptr);
        if (!c) return nullptr;
        MfPaintControler timer;
        timer.running = true;
        // The start is in milliseconds, while lifeTime and rubDelay are in whole seconds.
        timer.start = XKUtils::millisecond();
        timer.lifeTime = 5;
        timer.rubDelay = 1;
        c->setShowControler(timer);
        // Strokes are given in world points and mapped through the canvas's position, so it has to
        // be in place before the first touch.
        c->setPosition(kAt);
        scene()->addChild(c);
        return c;
    }
    // Texture pixel (x, y), y up.
    struct Picture {
        // The texture is read once, when the object is made. A Picture taken before a stroke does
        // not show it, so take a new one after each change.
        eng::RefPtr<eng::Image> image;
        explicit Picture(MfCanvus* c) : image(c->getRenderTexuture()->newImage(false)) {}
        Rgba8 at(int x, int y) const {
            Rgba8 p;
            if (image) image->getPixel(x, y, &p);
            return p;
        }
        // Looks at alpha alone, since a rubbed pixel has none left; white() also demands full
        // colour and so rules out a partly rubbed one.
        bool erased(int x, int y) const { return at(x, y).a == 0; }
        bool white(int x, int y) const { return at(x, y) == Rgba8(255, 255, 255, 255); }
    };
};

} // namespace

TEST_F(PaintCanvasTest, ThePictureIsDrawnOnceAndSitsCentredOnTheCanvas) {
    MfCanvus* c = addSplash();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->getRenderTexuture(), nullptr);
    EXPECT_EQ(c->getRenderTexuture()->getPixelsWide(), 60);
    EXPECT_EQ(c->getRenderTexuture()->getPixelsHigh(), 40);
    EXPECT_EQ(c->getRenderTexuture()->getLocalZOrder(), MfCanvus::kRenderTextureZ);
    EXPECT_EQ(c->getBgSprite()->getParent(), nullptr) << "the picture is not a child";
    // The count is already 1 before a stroke, so stamp totals include it.
    EXPECT_EQ(c->getStampCount(), 1u) << "the brush is the first stamp";
    const Picture pic(c);
    EXPECT_TRUE(pic.white(0, 0));
    EXPECT_TRUE(pic.white(59, 39));
    EXPECT_TRUE(pic.white(30, 20));

    // World point (371, 281) is texture point (1, 1), just inside the lower left corner.
    EXPECT_TRUE(c->setTouchBeginPos(world(1, 1)));
    EXPECT_EQ(c->getLastPoint(), Vec2(1, 1));
    // The first of these lies left of the picture, the second above its height of 40. A refused
    // start must leave the last point alone, so it stays at (1, 1).
    EXPECT_FALSE(c->setTouchBeginPos(world(-2, 10)));
    EXPECT_FALSE(c->setTouchBeginPos(world(30, 41)));
    EXPECT_EQ(c->getLastPoint(), Vec2(1, 1));
    EXPECT_TRUE(Picture(c).white(1, 1)) << "a stroke's start stamps nothing";
}

TEST_F(PaintCanvasTest, AStrokeErasesAlongThePathAndOnlyThere) {
    MfCanvus* c = addSplash();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->setTouchBeginPos(world(10, 20)));
    // One long move of 40 points has to be filled in with stamps; a stamp at its ends only would
    // leave gaps at 20, 30 and 45.
    c->touchMovePos(world(50, 20), Vec2());
    EXPECT_EQ(c->getLastPoint(), Vec2(50, 20));
    EXPECT_GE(c->getStampCount(), 40u) << "about one stamp per point";
    const Picture pic(c);
    for (int x : {10, 20, 30, 45, 49})
        EXPECT_TRUE(pic.erased(x, 20)) << x;
    EXPECT_TRUE(pic.white(30, 30)) << "above the path";
    EXPECT_TRUE(pic.white(56, 20)) << "beyond the end: the end point is stamped by the next step";
    EXPECT_TRUE(pic.white(3, 20));
}

TEST_F(PaintCanvasTest, MovesBelowFivePointsWaitAndAreMeasuredFromTheSamePoint) {
    MfCanvus* c = addSplash();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->setTouchBeginPos(world(10, 20)));
    // 4.9 points are short of the step, so nothing is stamped and the last point does not follow
    // the finger.
    c->touchMovePos(world(14.9f, 20), Vec2());
    EXPECT_EQ(c->getLastPoint(), Vec2(10, 20));
    EXPECT_TRUE(Picture(c).white(10, 20));
    // The offset (3, 4) is exactly 5 long, so the limit itself counts. From (14.9, 20) it would be
    // only about 4.4, which shows that the small move did not shift the starting point.
    c->touchMovePos(world(13, 24), Vec2()); // 5 from (10, 20)
    EXPECT_NEAR(c->getLastPoint().x, 13, 1e-3);
    EXPECT_NEAR(c->getLastPoint().y, 24, 1e-3);
    EXPECT_TRUE(Picture(c).erased(10, 20));
}

TEST_F(PaintCanvasTest, PointsOffThePictureAreSkippedButStillEndTheStep) {
    MfCanvus* c = addSplash();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->setTouchBeginPos(world(40, 20)));
    // The path runs from x 40 to 90 over a picture 60 wide, so it erases up to the edge and the
    // rest has nothing to hit.
    c->touchMovePos(world(90, 20), Vec2());
    EXPECT_EQ(c->getLastPoint(), Vec2(90, 20)) << "outside, but 5 points or more away";
    const Picture pic(c);
    EXPECT_TRUE(pic.erased(50, 20));
    // Behind the start of the stroke, so it stays white even though the move was a long one.
    EXPECT_TRUE(pic.white(30, 20));
}

// Either state alone blocks the rubbing, and neither refuses the start of a stroke; the second
// canvas is a fresh one so that each is tested by itself.
TEST_F(PaintCanvasTest, NoRubbingWhilePausedOrWithTheTimerStopped) {
    MfCanvus* paused = addSplash();
    ASSERT_NE(paused, nullptr);
    paused->setPuase();
    EXPECT_TRUE(paused->setTouchBeginPos(world(10, 20))) << "pause does not refuse a stroke's start";
    paused->touchMovePos(world(50, 20), Vec2());
    EXPECT_EQ(paused->getLastPoint(), Vec2(10, 20));
    EXPECT_TRUE(Picture(paused).white(30, 20));

    MfCanvus* stopped = addSplash();
    ASSERT_NE(stopped, nullptr);
    // Written through the pointer to the canvas's own timer, so it takes effect without setting
    // the timer again.
    stopped->getMfPaintControler()->running = false;
    ASSERT_TRUE(stopped->setTouchBeginPos(world(10, 20)));
    stopped->touchMovePos(world(50, 20), Vec2());
    EXPECT_TRUE(Picture(stopped).white(30, 20));
}

TEST_F(PaintCanvasTest, TheLifeTimerCountsWholeSecondsThenFadesAndLeaves) {
    // The canvas leaves its parent when the fade ends, which could free it; this reference keeps
    // it alive for the checks that follow.
    eng::RefPtr<MfCanvus> c(addSplash());
    ASSERT_TRUE(c);
    MfPaintControler* timer = c->getMfPaintControler();
    const int64_t now = XKUtils::millisecond();

    // Elapsed time is set by moving the start back instead of waiting. 999 ms make 0 whole
    // seconds, below the delay of 1; 1000 ms make 1 and allow rubbing.
    timer->start = now - 999;
    c->updateTime();
    EXPECT_FALSE(timer->rubAllowed);
    timer->start = now - 1000;
    c->updateTime();
    EXPECT_TRUE(timer->rubAllowed);

    timer->start = now - 4999;
    c->updateTime();
    EXPECT_TRUE(timer->running) << "4.999 s count as 4 whole seconds";
    // 20 frames outlast the whole fade, so the canvas still having its parent proves that none was
    // started.
    step(20);
    EXPECT_EQ(c->getParent(), scene());

    // Moving the start back, as the snowball fight does, brings the fade sooner.
    timer->start = XKUtils::millisecond() - 5000;
    // 5000 ms are 5 whole seconds, the life time. The timer stops at once, but gone is set only
    // when the fade has finished.
    c->updateTime();
    EXPECT_FALSE(timer->running);
    EXPECT_FALSE(timer->gone);
    // Opacity then scales the colours along with the alpha, as premultiplied pixels need to fade
    // evenly.
    EXPECT_TRUE(c->getRenderTexuture()->getSprite()->isOpacityModifyRGB());
    // Six frames land inside the fade, and the eight after them carry it past its end.
    step(6);
    EXPECT_LT(c->getRenderTexuture()->getSprite()->getOpacity(), 255);
    EXPECT_FALSE(timer->gone);
    step(8);
    EXPECT_TRUE(timer->gone);
    EXPECT_EQ(c->getParent(), nullptr);
    EXPECT_EQ(c->getRenderTexuture()->getSprite()->getOpacity(), 0);
    c->updateTime(); // stopped: nothing more
    EXPECT_TRUE(timer->gone);
}

TEST_F(PaintCanvasTest, BadInputAndThePaintlessSegment) {
    // Must be in place before the failing calls, since it is what catches their message.
    eng::LogCapture log;
    // Each call spoils one input: no picture, no brush, then a picture sprite without a texture,
    // whose size leaves nothing to make a render texture from.
    EXPECT_EQ(MfCanvus::create(nullptr, nullptr, Sprite::create(kEraser)), nullptr);
    EXPECT_EQ(MfCanvus::create(nullptr, Sprite::create(kSplash), nullptr), nullptr);
    EXPECT_EQ(MfCanvus::create(nullptr, Sprite::create(), Sprite::create(kEraser)), nullptr) << "no picture size";
    EXPECT_TRUE(log.contains("MfCanvus::create"));

    MfCanvus* c = addSplash();
    ASSERT_NE(c, nullptr);
    c->setPaintColor(eng::RgbaF(1, 0, 0, 1)); // no paint: nothing happens
    // The segment crosses the whole width at y 20, so a stroke drawn without a paint would show at
    // (30, 20).
    c->drawSegment(Vec2(0, 20), Vec2(60, 20));
    EXPECT_TRUE(Picture(c).white(30, 20));

    MfPaint* paint = MfPaint::create(eng::RgbaF(1, 0, 0, 1), 3);
    ASSERT_NE(paint, nullptr);
    c->setPaint(paint);
    // With blending disabled the paint replaces what is there, so the pixel is pure red and not a
    // mix with the white below.
    c->setPaintBlendFunc(eng::BlendFunc::DISABLE);
    c->drawSegment(Vec2(0, 20), Vec2(60, 20));
    EXPECT_EQ(Picture(c).at(30, 20), Rgba8(255, 0, 0, 255));
    // 15 points above the line, well outside a stroke of size 3.
    EXPECT_TRUE(Picture(c).white(30, 35));
}
