// The painting canvas: strokes of every pen kind by touch (read back from the picture), both render
// modes giving the same pixels, undo within its limit, the eraser, clearing, export, cloning,
// resizing and the touch rules. The canvas sits at (100, 100) with its origin at its bottom-left,
// so canvas point (x, y) is design point (100 + x, 100 + y).
#include "framework/widgets/XKCanvas.h"
#include "framework/widgets/XKPen.h"
#include "framework/widgets/XKPenDouble.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TouchHelpers.h"
#include "support/TouchNodeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

using eng::Rgb8;
using eng::Rgba8;
using eng::Vec2;

namespace {

const Vec2 kOrigin(100, 100);
constexpr int kW = 200, kH = 120;
const char* const kBrush4 = "test/pen/square_white_4.png";
const char* const kBrush8 = "test/pen/square_white_8.png";
const char* const kDot16 = "test/pen/dot_white_16.png";

// The picture in GL row order, so at(x, y) is canvas point (x, y).
struct Picture {
    eng::RefPtr<eng::Image> image;
    explicit Picture(eng::RenderTexture* rt) : image(rt ? rt->newImage(false) : nullptr) {}
    Rgba8 at(int x, int y) const {
        Rgba8 c(0, 0, 0, 0);
        if (image) image->getPixel(x, y, &c);
        return c;
    }
    bool paintedNear(Vec2 p, int r) const {
        for (int y = int(p.y) - r; y <= int(p.y) + r; ++y)
            for (int x = int(p.x) - r; x <= int(p.x) + r; ++x)
                if (at(x, y).a > 0) return true;
        return false;
    }
    std::vector<uint8_t> bytes() const {
        return image ? std::vector<uint8_t>(image->getData(), image->getData() + image->getDataLen())
                     : std::vector<uint8_t>();
    }
};

size_t differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return size_t(-1);
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        bool differ = false;
        for (int c = 0; c < 4; ++c)
            differ |= std::abs(int(a[i + c]) - int(b[i + c])) > 2;
        n += differ;
    }
    return n;
}

class CanvasTest : public TouchNodeFixture {
  public:
    static XKPen* redPen(const char* file = kBrush4) {
        XKPen* p = XKPen::create(file);
        if (p) p->setPenColor(Rgb8(255, 0, 0));
        return p;
    }

  protected:
    void SetUp() override {
        TouchNodeFixture::SetUp();
        if (IsSkipped()) return;
        XKCanvas::setUseRenderQueueMode(true);
        eng::Renderer::instance().reset();
        eng::Director::getInstance()->setRenderer(&eng::Renderer::instance());
    }
    void TearDown() override {
        XKCanvas::setUseRenderQueueMode(true);
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::Renderer::instance().reset();
        TouchNodeFixture::TearDown();
    }

    XKCanvas* addCanvas(int w = kW, int h = kH) {
        XKCanvas* c = XKCanvas::create(float(w), float(h));
        EXPECT_NE(c, nullptr);
        if (!c) return nullptr;
        c->setIgnoreAnchorPointForPosition(false);
        c->setAnchorPoint(Vec2(0, 0));
        c->setPosition(kOrigin);
        scene()->addChild(c);
        c->setTouchDrawEnabled(true);
        return c;
    }
    // `body` on a fresh canvas with a red pen, in each render mode; the canvas goes afterwards.
    void inBothRenderModes(const std::function<void(XKCanvas*)>& body) {
        for (bool queued : {true, false}) {
            SCOPED_TRACE(queued ? "queued" : "immediate");
            XKCanvas::setUseRenderQueueMode(queued);
            XKCanvas* c = addCanvas();
            c->setPen(redPen());
            body(c);
            c->removeFromParent();
        }
    }
    // A finger from point to point (canvas coordinates), `steps` moves a segment, a frame after each.
    static void stroke(const std::vector<Vec2>& pts, int steps = 10, bool lift = true) {
        testtouch::down(kOrigin + pts[0]);
        testtouch::stepFrame();
        for (size_t i = 1; i < pts.size(); ++i)
            for (int s = 1; s <= steps; ++s) {
                testtouch::move(kOrigin + pts[i - 1] + (pts[i] - pts[i - 1]) * (float(s) / float(steps)));
                testtouch::stepFrame();
            }
        if (lift) {
            testtouch::up(kOrigin + pts.back());
            testtouch::stepFrame();
        }
    }
};

// ---- strokes of every pen kind, in both render modes -----------------------------------------------------
struct PenKind {
    const char* name;
    std::function<XKPen*()> make;
    bool smooth;
    bool deterministic; // the same stamps in every run (no random sizes)
};

std::vector<PenKind> penKinds() {
    auto dbl = [] {
        XKPenDouble* d = XKPenDouble::create(kBrush8, 255, kBrush4);
        if (d) {
            d->setPenColor(Rgb8(255, 0, 0));
            d->getSecondPen()->setPenColor(Rgb8(255, 255, 255));
        }
        return static_cast<XKPen*>(d);
    };
    return {
        {"plain", [] { return CanvasTest::redPen(); }, false, true},
        {"plain smooth", [] { return CanvasTest::redPen(); }, true, true},
        {"double", dbl, false, true},
        {"double smooth", dbl, true, true},
        {"auto-rotating",
         [] {
             XKPen* p = CanvasTest::redPen(kBrush8);
             if (p) p->setPenAutoRotate(true);
             return p;
         },
         false, true},
        {"round brush, step 4, smooth",
         [] {
             XKPen* p = CanvasTest::redPen(kDot16);
             if (p) {
                 p->setPenSize(0.5f);
                 p->setDrawStep(4);
             }
             return p;
         },
         true, true},
        {"random size",
         [] {
             XKPen* p = CanvasTest::redPen();
             if (p) p->setRandomPenSize(1, 2);
             return p;
         },
         false, false},
    };
}

TEST_F(CanvasTest, EveryPenKindDrawsWhereTheFingerWentInBothRenderModes) {
    const std::vector<Vec2> path = {{20, 20}, {150, 20}, {150, 100}};
    const std::vector<Vec2> onPath = {{20, 20}, {60, 20}, {100, 20}, {150, 50}, {150, 80}, {150, 100}};
    const std::vector<Vec2> offPath = {{85, 60}, {20, 100}, {190, 20}, {100, 110}};
    for (const PenKind& kind : penKinds()) {
        SCOPED_TRACE(kind.name);
        std::vector<uint8_t> pictures[2];
        for (int mode = 0; mode < 2; ++mode) {
            SCOPED_TRACE(mode == 0 ? "queued" : "immediate");
            XKCanvas::setUseRenderQueueMode(mode == 0); // before the pen is made
            XKCanvas* c = addCanvas();
            XKPen* pen = kind.make();
            ASSERT_NE(pen, nullptr);
            c->setPen(pen);
            c->setTouchDrawEnabled(true, false, kind.smooth, false);
            stroke(path);
            EXPECT_FALSE(c->isTouchDrawing());
            EXPECT_FALSE(c->getTempRender()->isVisible());
            Picture pic(c->getRender());
            for (const Vec2& p : onPath)
                EXPECT_TRUE(pic.paintedNear(p, kind.smooth ? 8 : 2)) << p.x << "," << p.y;
            for (const Vec2& p : offPath)
                EXPECT_EQ(pic.at(int(p.x), int(p.y)).a, 0) << p.x << "," << p.y;
            if (kind.smooth) {
                EXPECT_EQ(c->getTouchDrawSmoothPoints().size(), 3u); // start, corner, end
            }
            if (pen->isDoublePen() && !kind.smooth) {
                // The second (narrower, white) brush lies over the first along the whole stroke.
                EXPECT_EQ(pic.at(60, 20), Rgba8(255, 255, 255, 255));
                EXPECT_EQ(pic.at(150, 60), Rgba8(255, 255, 255, 255));
                EXPECT_EQ(pic.at(60, 23), Rgba8(255, 0, 0, 255));
            } else if (!kind.smooth) {
                EXPECT_EQ(pic.at(60, 20), Rgba8(255, 0, 0, 255));
            }
            pictures[mode] = pic.bytes();
            if (mode == 0 && kind.name == std::string("plain")) {
                // What the child sees: the canvas shows its picture on screen.
                step(1);
                EXPECT_EQ(GLFixture::readPixel(int(kOrigin.x) + 60, int(kOrigin.y) + 20), Rgba8(255, 0, 0, 255));
                EXPECT_EQ(GLFixture::readPixel(int(kOrigin.x) + 85, int(kOrigin.y) + 60).a, 0);
            }
            c->removeFromParent();
            step(1);
        }
        if (kind.deterministic) {
            EXPECT_EQ(differingPixels(pictures[0], pictures[1]), 0u);
        }
    }
}

TEST_F(CanvasTest, TemporaryStrokeShowsWhileDrawnAndLeavesThePicture) {
    inBothRenderModes([](XKCanvas* c) {
        c->setEnableUndo(true, 5);
        c->setTouchDrawEnabled(true, true, false, false);
        stroke({{20, 60}, {120, 60}}, 10, false);
        EXPECT_TRUE(c->getTempRender()->isVisible());
        EXPECT_TRUE(Picture(c->getTempRender()).paintedNear(Vec2(70, 60), 1));
        testtouch::up(kOrigin + Vec2(120, 60));
        testtouch::stepFrame();
        EXPECT_FALSE(c->getTempRender()->isVisible());
        EXPECT_FALSE(Picture(c->getRender()).paintedNear(Vec2(70, 60), 3));
        EXPECT_EQ(c->getUndoSize(), 1u); // the snapshot at touch-down was still taken
    });
}

// A drawing step is in the picture as soon as it ends, in both modes, and leaves the picture's render
// texture queued, so that a sticker drawn into it afterwards lands too.
TEST_F(CanvasTest, DrawingStepsLandAtOnceAndLeaveThePictureQueued) {
    inBothRenderModes([](XKCanvas* c) {
        c->beginDraw();
        c->drawLine(Vec2(20, 60), Vec2(120, 60));
        c->endDraw();
        EXPECT_EQ(Picture(c->getRender()).at(70, 60), Rgba8(255, 0, 0, 255)) << "before any frame";
        stroke({{20, 30}, {120, 30}});
        EXPECT_TRUE(c->getRender()->isQueueRenderMode());
        eng::RefPtr<eng::Sprite> sticker(eng::Sprite::create(kBrush8));
        ASSERT_TRUE(sticker);
        c->drawSprite(sticker.get(), Vec2(150, 100));
        EXPECT_EQ(Picture(c->getRender()).at(150, 100), Rgba8(255, 255, 255, 255));
    });
}

// ---- undo ----------------------------------------------------------------------------------------------------
TEST_F(CanvasTest, UndoRestoresEarlierPicturesUpToTheLimit) {
    for (bool queued : {true, false}) {
        SCOPED_TRACE(queued ? "queued" : "immediate");
        XKCanvas::setUseRenderQueueMode(queued);
        XKCanvas* c = addCanvas();
        c->setPen(redPen());
        std::vector<CanvasUndoType> events;
        c->setOnUndoChanged([&](XKCanvas*, CanvasUndoType t) { events.push_back(t); });
        c->setEnableUndo(true, 3);
        EXPECT_TRUE(c->isEnableUndo());
        EXPECT_FALSE(c->isUndoAble());

        eng::LogCapture log;
        std::vector<std::vector<uint8_t>> before;
        for (int k = 0; k < 4; ++k) {
            before.push_back(Picture(c->getRender()).bytes());
            stroke({{20, 20.0f + 20 * k}, {180, 20.0f + 20 * k}}, 4);
        }
        EXPECT_EQ(events, (std::vector<CanvasUndoType>{CanvasUndoPush, CanvasUndoPush, CanvasUndoPush,
                                                       CanvasUndoPushPopFirst}));
        EXPECT_EQ(c->getUndoSize(), 3u);
        EXPECT_TRUE(log.contains("pushUndo: pop first: 2"));
        EXPECT_TRUE(log.contains("pushUndo: push undo: 3"));

        for (int k = 3; k >= 1; --k) {
            ASSERT_TRUE(c->undo());
            EXPECT_EQ(Picture(c->getRender()).bytes(), before[size_t(k)]) << "undo to before stroke " << k;
        }
        EXPECT_TRUE(log.contains("undo: undo: 1"));
        EXPECT_FALSE(c->undo());
        EXPECT_EQ(Picture(c->getRender()).bytes(), before[1]);
        EXPECT_EQ(events.back(), CanvasUndoUndo);

        // Drawing after an undo lands in the restored picture's new texture, and shows on screen.
        stroke({{20, 110}, {180, 110}}, 4);
        Picture after(c->getRender());
        EXPECT_EQ(after.at(100, 110), Rgba8(255, 0, 0, 255));
        EXPECT_EQ(after.at(100, 20), Rgba8(255, 0, 0, 255)); // stroke 0 is still there
        EXPECT_EQ(after.at(100, 40).a, 0);
        step(1);
        EXPECT_EQ(GLFixture::readPixel(200, 210), Rgba8(255, 0, 0, 255));

        events.clear();
        c->clearUndo(false);
        EXPECT_TRUE(events.empty());
        c->clearUndo(true); // also when already empty
        EXPECT_EQ(events, std::vector<CanvasUndoType>{CanvasUndoClear});
        c->setEnableUndo(false, 0);
        EXPECT_FALSE(c->isEnableUndo());
        EXPECT_FALSE(c->undo());
        c->removeFromParent();
    }
}

TEST_F(CanvasTest, UndoLimitBelowOneAndTakenListsAreSafe) {
    XKCanvas* c = addCanvas();
    c->setPen(redPen());
    c->setEnableUndo(true, 0); // counts as 1: nothing to drop from an empty stack
    EXPECT_EQ(c->getUndoLimit(), 1);
    c->pushUndo();
    c->pushUndo();
    EXPECT_EQ(c->getUndoSize(), 1u);

    // A taken list becomes the stack; undo puts its newest picture back.
    eng::Image* red = eng::Image::create();
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    for (size_t i = 0; i < px.size(); i += 4)
        px[i] = px[i + 3] = 255;
    ASSERT_TRUE(red->initWithRawData(px.data(), px.size(), kW, kH, eng::PixelFormat::RGBA8888, true));
    auto list = std::make_unique<XKCanvas::UndoImageList>();
    list->pushBack(red);
    c->setEnableUndo(true, 4, std::move(list));
    EXPECT_EQ(c->getUndoSize(), 1u);
    ASSERT_TRUE(c->undo());
    EXPECT_EQ(Picture(c->getRender()).at(10, 10), Rgba8(255, 0, 0, 255));

    // A snapshot from before a resize cannot fit the picture: refused and dropped, not uploaded.
    eng::LogCapture log;
    c->pushUndo();
    c->setCanvasSize(kW + 20, kH);
    EXPECT_FALSE(c->undo());
    EXPECT_EQ(c->getUndoSize(), 0u);
}

// ---- eraser, clearing, export, cloning, resizing ----------------------------------------------------------------
TEST_F(CanvasTest, EraserClearsTheBrushShape) {
    for (bool queued : {true, false}) {
        SCOPED_TRACE(queued ? "queued" : "immediate");
        XKCanvas::setUseRenderQueueMode(queued);
        XKCanvas* c = addCanvas();
        c->clear(0, 0, 1, 1);
        XKPen* eraser = XKPen::create(kDot16);
        ASSERT_NE(eraser, nullptr);
        eraser->setPenEraserMode(true);
        c->setPen(eraser);
        stroke({{20, 60}, {180, 60}});
        Picture pic(c->getRender());
        for (int x : {20, 60, 100, 180})
            EXPECT_EQ(pic.at(x, 60).a, 0) << x;
        EXPECT_EQ(pic.at(100, 64).a, 0); // inside the round brush
        EXPECT_EQ(pic.at(100, 20), Rgba8(0, 0, 255, 255));
        EXPECT_EQ(pic.at(100, 75), Rgba8(0, 0, 255, 255));
        c->removeFromParent();
    }
}

TEST_F(CanvasTest, ClearExportAndClone) {
    XKCanvas* c = addCanvas();
    c->clear(1, 0, 0, 1);
    Picture red(c->getRender());
    EXPECT_EQ(red.at(0, 0), Rgba8(255, 0, 0, 255));
    EXPECT_EQ(red.at(kW - 1, kH - 1), Rgba8(255, 0, 0, 255));
    c->setRandomCanvasColorArray({Rgb8(0, 255, 0)});
    c->clearWithRandomColor();
    EXPECT_EQ(Picture(c->getRender()).at(50, 50), Rgba8(0, 255, 0, 255));
    // Every colour of the list comes up.
    c->setRandomCanvasColorArray({Rgb8(0, 255, 0), Rgb8(0, 0, 255)});
    std::set<int> greens;
    for (int i = 0; i < 20; ++i) {
        c->clearWithRandomColor();
        greens.insert(Picture(c->getRender()).at(50, 50).g);
    }
    EXPECT_EQ(greens, (std::set<int>{0, 255}));
    c->setRandomCanvasColorArray({});
    c->clearWithRandomColor();
    EXPECT_EQ(Picture(c->getRender()).at(50, 50).a, 255);

    c->clear(0, 0, 0, 0);
    XKPen* pen = redPen();
    pen->setPenSize(2);
    c->setPen(pen);
    stroke({{20, 100}, {60, 100}}, 4);

    // Export: top row first; the reading form keeps GL order.
    eng::Image* top = c->getCanvasImageNew();
    ASSERT_NE(top, nullptr);
    Rgba8 px;
    ASSERT_TRUE(top->getPixel(40, kH - 1 - 100, &px));
    EXPECT_EQ(px, Rgba8(255, 0, 0, 255));
    ASSERT_TRUE(top->getPixel(40, 100, &px));
    EXPECT_EQ(px.a, 0);
    top->release();
    eng::RefPtr<eng::Image> gl(eng::Image::create());
    ASSERT_TRUE(gl->initWithSize(kW, kH));
    c->readCanvasImage(gl.get());
    ASSERT_TRUE(gl->getPixel(40, 100, &px));
    EXPECT_EQ(px, Rgba8(255, 0, 0, 255));

    // Clone: same picture and settings, a fresh undo stack of the same limit, a copy of the pen.
    c->setEnableUndo(true, 5);
    c->pushUndo();
    c->setTouchDrawOffset(Vec2(3, 4), false);
    c->setTouchDrawFlipY(true);
    c->setTouchDrawEnabled(true, false, true, false);
    int began = 0;
    c->setOnTouchDrawBegan([&](XKCanvas*, eng::Touch*) { ++began; });
    XKBase* base = c->clone(true, false);
    auto* copy = dynamic_cast<XKCanvas*>(base);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getCanvasSize(), c->getCanvasSize());
    EXPECT_EQ(Picture(copy->getRender()).bytes(), Picture(c->getRender()).bytes());
    EXPECT_TRUE(copy->isEnableUndo());
    EXPECT_EQ(copy->getUndoSize(), 0u);
    EXPECT_EQ(copy->getUndoLimit(), 5);
    EXPECT_EQ(copy->getTouchDrawOffset(), Vec2(3, 4));
    EXPECT_TRUE(copy->isTouchDrawOffsetInNodeSpace());
    EXPECT_TRUE(copy->isTouchDrawFlipY());
    EXPECT_TRUE(copy->isSmoothDraw());
    ASSERT_NE(copy->getPen(), nullptr);
    EXPECT_NE(copy->getPen(), c->getPen());
    EXPECT_EQ(copy->getPen()->getPenImageFileName(), kBrush4);
    EXPECT_FLOAT_EQ(copy->getPen()->getPenSize(), 2.0f);
    EXPECT_EQ(copy->getPen()->getPenColor(), Rgb8(255, 0, 0));
    EXPECT_EQ(copy->getPen()->getParent(), copy);
    // Only the canvas's own surfaces and pen are its children: nothing was cloned twice.
    EXPECT_EQ(copy->getChildrenCount(), c->getChildrenCount());
}

TEST_F(CanvasTest, ResizingKeepsThePictureCentred) {
    XKCanvas* c = addCanvas();
    c->setPen(redPen());
    stroke({{40, 100}, {60, 100}}, 2);
    c->setCustomizeTouchRect(eng::Rect(10, 10, 50, 50));
    const std::vector<uint8_t> picture = Picture(c->getRender()).bytes();
    c->setCanvasSize(kW, kH); // the same size: nothing happens
    EXPECT_EQ(Picture(c->getRender()).bytes(), picture);
    EXPECT_EQ(c->getTouchDrawRect(), eng::Rect(10, 10, 50, 50));

    c->setCanvasSize(kW + 40, kH + 40);
    EXPECT_EQ(c->getTouchDrawRect(), eng::Rect(0, 0, kW + 40, kH + 40));
    EXPECT_EQ(c->getContentSize(), eng::Size(kW + 40, kH + 40));
    Picture pic(c->getRender());
    EXPECT_EQ(pic.at(70, 120), Rgba8(255, 0, 0, 255)); // (50, 100) moved by (20, 20)
    EXPECT_EQ(pic.at(50, 100).a, 0);
    EXPECT_EQ(c->getTempRender()->getPixelsWide(), kW + 40);
}

// ---- touch rules
// ------------------------------------------------------------------------------------------------------
TEST_F(CanvasTest, TouchRules) {
    XKCanvas* c = addCanvas();
    c->setPen(redPen());
    auto tapAt = [&](Vec2 p) {
        testtouch::down(kOrigin + p);
        testtouch::stepFrame();
        const bool accepted = c->isTouchDrawing();
        testtouch::up(kOrigin + p);
        testtouch::stepFrame();
        return accepted;
    };
    auto fresh = [&] { c->clear(0, 0, 0, 0); };

    // The edge of the touch rectangle is inside; one unit out is refused unless outside is allowed.
    EXPECT_TRUE(tapAt(Vec2(0, 50)));
    EXPECT_FALSE(tapAt(Vec2(-1, 50)));
    c->setTouchDrawOutside(true);
    EXPECT_TRUE(tapAt(Vec2(-1, 50)));
    c->setTouchDrawOutside(false);

    // A tap is one stamp, and one snapshot with undo on.
    fresh();
    c->setEnableUndo(true, 5);
    EXPECT_TRUE(tapAt(Vec2(50, 50)));
    EXPECT_EQ(c->getUndoSize(), 1u);
    Picture tap(c->getRender());
    EXPECT_EQ(tap.at(50, 50), Rgba8(255, 0, 0, 255));
    EXPECT_EQ(tap.at(50, 54).a, 0);
    c->setEnableUndo(false, 0);

    // Flipped: canvas y 30 paints at 120 - 30.
    fresh();
    c->setTouchDrawFlipY(true);
    tapAt(Vec2(50, 30));
    EXPECT_EQ(Picture(c->getRender()).at(50, 90), Rgba8(255, 0, 0, 255));
    c->setTouchDrawFlipY(false);

    // Offsets: in canvas units, or in world units before the conversion (halved on a canvas scaled 2).
    fresh();
    c->setTouchDrawOffset(Vec2(0, 20), true);
    tapAt(Vec2(50, 50));
    EXPECT_EQ(Picture(c->getRender()).at(50, 70), Rgba8(255, 0, 0, 255));
    fresh();
    c->setScale(2);
    c->setTouchDrawOffset(Vec2(0, 20), false);
    tapAt(Vec2(100, 60)); // canvas (50, 30)
    EXPECT_EQ(Picture(c->getRender()).at(50, 40), Rgba8(255, 0, 0, 255));
    c->setScale(1);
    c->setTouchDrawOffset(Vec2(0, 0), true);

    // No move drawing: only the touch-down point.
    fresh();
    c->setTouchDrawEnabled(true, false, false, true);
    stroke({{20, 60}, {120, 60}});
    Picture still(c->getRender());
    EXPECT_EQ(still.at(20, 60), Rgba8(255, 0, 0, 255));
    EXPECT_EQ(still.at(70, 60).a, 0);

    // Smooth mode records (and draws) a move only once it is 5 units from the last drawn point.
    c->setTouchDrawEnabled(true, false, true, false);
    testtouch::down(kOrigin + Vec2(20, 20));
    testtouch::stepFrame();
    testtouch::move(kOrigin + Vec2(24.9f, 20));
    testtouch::stepFrame();
    EXPECT_EQ(c->getTouchDrawPoints().size(), 1u);
    testtouch::move(kOrigin + Vec2(25, 20));
    testtouch::stepFrame();
    EXPECT_EQ(c->getTouchDrawPoints().size(), 2u);
    // Touch drawing switched off during a stroke: the stroke still ends, so later touches are taken.
    c->setTouchDrawEnabled(false);
    testtouch::up(kOrigin + Vec2(25, 20));
    testtouch::stepFrame();
    EXPECT_FALSE(c->isTouchDrawing());
    c->setTouchDrawEnabled(true);
    EXPECT_TRUE(tapAt(Vec2(60, 60)));

    // A cancelled touch ends the stroke like a lift.
    testtouch::down(kOrigin + Vec2(30, 30));
    testtouch::stepFrame();
    EXPECT_TRUE(c->isTouchDrawing());
    testtouch::cancel(kOrigin + Vec2(30, 30));
    testtouch::stepFrame();
    EXPECT_FALSE(c->isTouchDrawing());

    // One stroke at a time: a second finger paints nothing and takes no snapshot.
    fresh();
    c->setEnableUndo(true, 5);
    testtouch::down(kOrigin + Vec2(20, 20), 1);
    testtouch::stepFrame();
    testtouch::down(kOrigin + Vec2(150, 100), 2);
    testtouch::stepFrame();
    testtouch::move(kOrigin + Vec2(170, 100), 2);
    testtouch::stepFrame();
    testtouch::up(kOrigin + Vec2(170, 100), 2);
    testtouch::up(kOrigin + Vec2(20, 20), 1);
    testtouch::stepFrame();
    Picture one(c->getRender());
    EXPECT_EQ(one.at(20, 20), Rgba8(255, 0, 0, 255));
    EXPECT_FALSE(one.paintedNear(Vec2(160, 100), 12));
    EXPECT_EQ(c->getUndoSize(), 1u);
    c->setEnableUndo(false, 0);

    // A disabled canvas takes no touch.
    fresh();
    c->setEnabled(false);
    EXPECT_FALSE(tapAt(Vec2(50, 50)));
    EXPECT_EQ(Picture(c->getRender()).at(50, 50).a, 0);
    c->setEnabled(true);

    // Without a pen a touch is taken but nothing is drawn and no stroke starts.
    c->setPen(nullptr);
    EXPECT_EQ(c->getPen(), nullptr);
    EXPECT_FALSE(tapAt(Vec2(60, 60)));
}

// The stroke callbacks, in order, and a brush pool that the flush after every step keeps small.
TEST_F(CanvasTest, StrokeCallbacksInOrderAndTheBrushPoolStaysSmall) {
    XKCanvas* c = addCanvas();
    XKPen* pen = redPen();
    c->setPen(pen);
    std::vector<std::string> calls;
    c->setOnTouchDrawBegan([&](XKCanvas*, eng::Touch*) { calls.push_back("began"); });
    c->setOnTouchDrawBeganAfter([&](XKCanvas*, eng::Touch*) { calls.push_back("after"); });
    c->setOnTouchDrawing([&](XKCanvas*, eng::Touch*) { calls.push_back("drawing"); });
    c->setOnTouchDrawEnd([&](XKCanvas*, eng::Touch*) { calls.push_back("end"); });
    stroke({{10, 60}, {190, 60}}, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"began", "after", "drawing", "drawing", "end"}));
    stroke({{10, 20}, {190, 20}}, 12); // 15 units a move at a step of 1
    EXPECT_LE(pen->getBrushPoolSize(), 100u) << "the first stroke's longest step, not every stamp";
}

TEST_F(CanvasTest, KeyPointsAreTheEndsAndTheCorners) {
    auto list = [](std::vector<Vec2> pts) {
        XKUtils::PointList l;
        for (const Vec2& v : pts)
            l.push_back(new Vec2(v));
        return l;
    };
    XKUtils::PointList pts = list({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 10}, {30, 20}, {30, 30}});
    XKUtils::PointList keys = list({{99, 99}}); // emptied first
    XKCanvas::computeBezierCurveKeyPoint(&pts, &keys);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(*keys[0], Vec2(0, 0));
    EXPECT_EQ(*keys[1], Vec2(30, 0));
    EXPECT_EQ(*keys[2], Vec2(30, 30));
    XKUtils::PointList two = list({{1, 1}, {2, 2}});
    XKCanvas::computeBezierCurveKeyPoint(&two, &keys);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(*keys[1], Vec2(2, 2));
    for (auto* l : {&pts, &keys, &two})
        for (Vec2* v : *l)
            delete v;
}

} // namespace
