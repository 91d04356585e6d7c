// Screenshots and the snapshot layer: captures of a node and of the screen read back pixel by
// pixel, saved as PNG and JPEG and decoded again, the photo album through the Java side, failed
// saves answering failure, and the snapshot layer's layout, flash, close button and back key.
#include "JavaSide.h"

#include "framework/core/XKLayer.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPSnapshotLayer.h"
#include "framework/services/ZPToolbar.h"
#include "framework/widgets/XKButton.h"

#include "engine/base/Clock.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParallaxNode.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TestEnv.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

using eng::Rgba8;
using eng::Vec2;

namespace {

const Rgba8 kRed(255, 0, 0, 255);
// Expected wherever nothing was drawn. The tests compare it exactly, so a capture has to start
// from fully transparent black.
const Rgba8 kClear(0, 0, 0, 0);

// Decodes a file keeping the stored values (PNG decoding premultiplies otherwise).
eng::RefPtr<eng::Image> readBack(const std::string& path) {
    eng::RefPtr<eng::Image> image(eng::Image::create());
    // The switch is static and applies to every later decode, so it is turned back on right after
    // this one file.
    eng::Image::setPremultiplyAlphaOff();
    image->initWithImageFile(path);
    eng::Image::setPremultiplyAlphaOn();
    return image;
}

// Rows count from the top of the image, so callers turn a height y above the bottom into height -
// 1 - y. A null image answers (1, 2, 3, 4), a colour no test here expects, so the comparison fails
// instead of the test crashing.
Rgba8 pixel(const eng::Image* image, int x, int y) {
    Rgba8 c(1, 2, 3, 4);
    if (image) image->getPixel(x, y, &c);
    return c;
}

// A file that cannot be opened reads as an empty string, so two missing files would compare equal.
// Tests assert that the saves succeeded before comparing.
std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records the capture state while it is drawn.
struct CaptureProbe : eng::Node {
    static CaptureProbe* create() {
        return eng::createAutoreleased<CaptureProbe>([&](CaptureProbe* p) {
            p->init();
            return true;
        });
    }
    // Records only while a capture is running, so ordinary frames between captures cannot
    // overwrite the result. The condition reads the flag under one name and the body under the
    // other, so sawCapture turns true only if both names see the same value.
    void visit(eng::Renderer* r, const eng::Mat4& t, uint32_t f) override {
        if (XKUtils::s_isCaptureScreen) {
            sawCapture = xkcapture::s_isCaptureScreen; // the layer clip's name for the same flag
            offset = XKUtils::s_isCaptureScreenOffset;
        }
        eng::Node::visit(r, t, f);
    }
    // Stays true once set. A test that captures several times has to clear it before each capture.
    bool sawCapture = false;
    Vec2 offset;
};

class Snapshot : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The skip leaves SetUp at once, so nothing below runs without a GL context. TearDown
        // still runs, and must cope with that.
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        ASSERT_TRUE(javaside::reset());
        // The last screenshot, the back key state and the moving touch id are static and outlive a
        // test. They are reset here so that no test depends on what ran before it.
        XKUtils::releaseLastScreenShot();
        ZPToolbar::setBackKeyEnabled(true);
        ZPToolbar::s_keyBackClickedTime = 0;
        XKBase::globalMovingTouchId = -1;
        dir = testenv::sandbox() + "snapshots/";
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // Released while the base fixture is still up, before its own teardown starts.
        XKUtils::releaseLastScreenShot();
        AppFixture::TearDown();
    }

    // A red 200 x 100 rectangle at design (200, 100) in the running scene.
    void addRedRect() {
        eng::LayerColor* red = eng::LayerColor::create(kRed, 200, 100);
        red->setPosition(200, 100);
        scene()->addChild(red);
    }

    std::string dir;
};

// ---- capture ----------------------------------------------------------------------------------------------

TEST_F(Snapshot, ScreenCaptureCoversTheVisibleAreaAndLeavesTheSceneAsItWas) {
    struct Case {
        const char* name;
        float frameW, frameH;
        bool frameSize;
        int width, height;
        float g; // pixels per design unit in the capture
    };
    // NO_BORDER takes the larger of the two frame to design ratios as its scale. For 1024 x 768
    // that is 1, so 1024 of the 1363 design units are visible and the origin is x = 169.5. For
    // 2000 x 1536 it is 2, so 1000 units are visible, the origin is x = 181.5 and the capture has
    // 2 pixels per unit.
    const Case cases[] = {
        {"design size", 1363, 768, false, 1363, 768, 1},
        {"narrower frame: the visible area only", 1024, 768, false, 1024, 768, 1},
        {"frame size at scale 2", 2000, 1536, true, 2000, 1536, 2},
    };
    addRedRect();
    CaptureProbe* probe = CaptureProbe::create();
    scene()->addChild(probe);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view()->setFrameSize(c.frameW, c.frameH);
        // Applied again after each frame size change, because the scale and the visible origin
        // read below follow from the new frame.
        view()->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::NO_BORDER);
        const Vec2 origin = eng::Director::getInstance()->getVisibleOrigin();
        // The capture moves the scene while it draws. Position, anchor point and scale are kept
        // here to check that all three are put back.
        const Vec2 position = scene()->getPosition();
        const Vec2 anchor = scene()->getAnchorPoint();
        const float scale = scene()->getScale();
        probe->sawCapture = false;

        eng::Texture2D* texture = XKUtils::captureScreen(scene(), c.frameSize);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelsWide(), c.width);
        EXPECT_EQ(texture->getPixelsHigh(), c.height);
        EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey(XKUtils::kLastScreenShotKey), texture);
        EXPECT_EQ(XKUtils::getLastScreenShotTexture(), texture);
        EXPECT_EQ(scene()->getPosition(), position);
        EXPECT_EQ(scene()->getAnchorPoint(), anchor);
        EXPECT_EQ(scene()->getScale(), scale);
        EXPECT_TRUE(probe->sawCapture);
        // The offset is in capture pixels, not design units: with the origin at 181.5 and 2 pixels
        // per unit it is -363.
        EXPECT_EQ(probe->offset, Vec2(-origin.x * c.g, -origin.y * c.g));
        EXPECT_FALSE(XKUtils::s_isCaptureScreen);

        const eng::Image* image = XKUtils::getLastScreenShotImage();
        ASSERT_NE(image, nullptr);
        // Maps a design point to an image pixel: shift by the visible origin, scale, then flip the
        // row. In the third case (250, 150) becomes x = int(68.5 * 2) = 137 and row 1535 - 300 =
        // 1235. The y origin is left out because the full design height is visible in all three
        // cases.
        auto at = [&](float x, float y) {
            return pixel(image, int((x - origin.x) * c.g), c.height - 1 - int(y * c.g));
        };
        // The rectangle spans x 200 to 400 and y 100 to 200. The three points lie inside it, 50
        // units to its right and 50 units above it, so a wrong shift, scale or flip shows up.
        EXPECT_EQ(at(250, 150), kRed);
        EXPECT_EQ(at(450, 150), kClear);
        EXPECT_EQ(at(250, 250), kClear);
    }
}

// The rectangle passed to the capture is in the layer's own coordinates, so the layer's position
// (300, 200) must not affect the picture. Red covers 120 to 170 by 30 to 70 in the layer, which is
// 20 to 70 by 10 to 50 in the capture, counted from the bottom left.
TEST_F(Snapshot, NodeCaptureOfARectangleAndTheTextureKeyIsReplaced) {
    XKLayer* layer = XKLayer::create();
    eng::LayerColor* red = eng::LayerColor::create(kRed, 50, 40);
    red->setPosition(120, 30);
    layer->addChild(red);
    layer->setPosition(300, 200);
    scene()->addChild(layer);

    // The reference keeps the first texture alive after the second capture replaces it in the
    // cache. Without it the second texture could be allocated at the same address and the pointer
    // comparison would mean nothing.
    eng::RefPtr<eng::Texture2D> first(XKUtils::captureScreen(layer, eng::Rect(100, 20, 100, 80), false));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getPixelsWide(), 100);
    EXPECT_EQ(first->getPixelsHigh(), 80);
    const eng::Image* image = XKUtils::getLastScreenShotImage();
    EXPECT_EQ(pixel(image, 30, 79 - 20), kRed); // node (130, 40)
    // Layer point (105, 40), left of the rectangle; the next line looks at (105 + 25, 95), above
    // it.
    EXPECT_EQ(pixel(image, 5, 79 - 20), kClear);
    EXPECT_EQ(pixel(image, 30, 79 - 75), kClear);
    EXPECT_EQ(layer->getPosition(), Vec2(300, 200));

    eng::Texture2D* second = XKUtils::captureScreen(layer, eng::Rect(100, 20, 100, 80), false);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.get());
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey(XKUtils::kLastScreenShotKey), second);
}

TEST_F(Snapshot, ClippedLayersClipWhereTheyStandOnScreen) {
    // The capture moves the scene by the visible origin; the clip box of the last on-screen draw
    // must move with it.
    view()->setFrameSize(1024, 768);
    view()->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::NO_BORDER);
    const Vec2 origin = eng::Director::getInstance()->getVisibleOrigin();
    // The shift has to exceed the clip box's width of 100. A box left in its old place then cannot
    // overlap the right one, and the red check below would fail.
    ASSERT_GT(origin.x, 100);
    XKLayer* clipped = XKLayer::create();
    // Covers only the left half of the red rectangle, x 200 to 300 of 200 to 400.
    clipped->setClipArea(eng::Rect(200, 100, 100, 100));
    scene()->addChild(clipped);
    eng::LayerColor* red = eng::LayerColor::create(kRed, 200, 100);
    red->setPosition(200, 100);
    clipped->addChild(red);
    // The director gets a renderer for this single step, so that the layer is really drawn on
    // screen and stores its scissor box.
    eng::Director::getInstance()->setRenderer(&eng::Renderer::instance());
    step(1); // drawn on screen once
    eng::Director::getInstance()->setRenderer(nullptr);
    // Without a stored box from the on-screen draw, the capture would have nothing to move and the
    // test would prove nothing.
    ASSERT_GT(clipped->getScissorRect().size.width, 0);

    XKUtils::captureScreen(scene(), false);
    const eng::Image* image = XKUtils::getLastScreenShotImage();
    auto at = [&](float x, float y) { return pixel(image, int(x - origin.x), 767 - int(y)); };

    EXPECT_EQ(at(250, 150), kRed);
    // Red is there in the scene, but outside the clip box.
    EXPECT_EQ(at(350, 150), kClear);
}

TEST_F(Snapshot, ParallaxChildrenAreCapturedWhereTheyStandOnScreen) {
    XKLayer* layer = XKLayer::create();
    scene()->addChild(layer);
    eng::ParallaxNode* parallax = eng::ParallaxNode::create();
    layer->addChild(parallax);
    eng::LayerColor* red = eng::LayerColor::create(kRed, 20, 20);
    // Moves at half the layer's speed horizontally and at full speed vertically, from the offset
    // (150, 10).
    parallax->addChild(red, 0, Vec2(0.5f, 1), Vec2(150, 10));
    step(1);

    // The capture moves the layer by -100; without the visit offset the half-speed child would
    // slide 50 units to the right of where it is on screen.
    XKUtils::captureScreen(layer, eng::Rect(100, 0, 200, 100), false);
    const eng::Image* image = XKUtils::getLastScreenShotImage();
    // The child stands at x 150 to 170, so in a capture starting at 100 it fills columns 50 to 70.
    // Slid by 50 it would fill 100 to 120, which is why column 110 has to be clear.
    EXPECT_EQ(pixel(image, 60, 99 - 20), kRed);
    EXPECT_EQ(pixel(image, 110, 99 - 20), kClear);
    // The offset is static. Left set, it would shift parallax nodes in later ordinary draws too.
    EXPECT_EQ(eng::ParallaxNode::getVisitPositionOffset(), Vec2::ZERO);
    EXPECT_EQ(red->getPosition(), Vec2(150, 10));
}

TEST_F(Snapshot, CaptureFromARenderTexture) {
    eng::RenderTexture* target = eng::RenderTexture::create(16, 8);
    ASSERT_NE(target, nullptr);
    target->beginWithClear(0, 1, 0, 1);
    target->end();
    // Beginning and ending the target only queues commands. The clear reaches the texture when the
    // renderer runs them, so this has to come before the capture.
    eng::Renderer::instance().render();
    eng::Texture2D* texture = XKUtils::captureScreenFromRender(target);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 16);
    EXPECT_EQ(pixel(XKUtils::getLastScreenShotImage(), 3, 3), Rgba8(0, 255, 0, 255));
}

// ---- saving -----------------------------------------------------------------------------------------------

TEST_F(Snapshot, SavedPngAndJpegReadBackWithTheCapturedPixels) {
    addRedRect();
    XKUtils::captureScreen(scene(), false);
    const std::string png = dir + "shot.png";
    // The first flag picks JPEG over PNG, the second asks for colours with the alpha divided out.
    ASSERT_TRUE(XKUtils::saveLastScreenShot(png, false, false));
    eng::RefPtr<eng::Image> back = readBack(png);
    ASSERT_EQ(back->getWidth(), 1363);
    ASSERT_EQ(back->getHeight(), 768);
    EXPECT_EQ(back->getFileType(), eng::Image::FileType::PNG);
    EXPECT_EQ(pixel(back.get(), 250, 767 - 150), kRed);
    EXPECT_EQ(pixel(back.get(), 450, 767 - 150), kClear);

    const std::string jpg = dir + "shot.jpg";
    ASSERT_TRUE(XKUtils::saveLastScreenShot(jpg, true, false));
    back = readBack(jpg);
    EXPECT_EQ(back->getFileType(), eng::Image::FileType::JPEG);
    // JPEG is lossy, so the colour may differ slightly, while the PNG above has to match exactly.
    EXPECT_TRUE(colorNear(pixel(back.get(), 250, 767 - 150), kRed, 8));

    // The temporary-folder form answers its path.
    const std::string temp = XKUtils::saveLastScreenShot(false, false);
    EXPECT_EQ(temp, XKUtils::getTemporaryFolderPath() + "screenshot.png");
    EXPECT_EQ(readBack(temp)->getWidth(), 1363);
}

TEST_F(Snapshot, UnpremultipliedSavesLeaveTheKeptImageAsCaptured) {
    // Half-transparent, because only then do premultiplied and plain colours differ. The capture
    // holds premultiplied values: 200 * 128 / 255 is about 100, and likewise 50 and 25.
    eng::LayerColor* half = eng::LayerColor::create(Rgba8(200, 100, 50, 128), 100, 100);
    scene()->addChild(half);
    XKUtils::captureScreen(scene(), false);
    const Rgba8 kept = pixel(XKUtils::getLastScreenShotImage(), 50, 717);
    EXPECT_TRUE(colorNear(kept, Rgba8(100, 50, 25, 128), 2)) << kept;

    ASSERT_TRUE(XKUtils::saveLastScreenShot(dir + "a.png", false, true));
    // The second save shows whether the first one changed the kept image. Had the alpha been
    // divided out in place, it would be divided out again here and the files would differ.
    ASSERT_TRUE(XKUtils::saveLastScreenShot(dir + "b.png", false, true));
    EXPECT_EQ(bytes(dir + "a.png"), bytes(dir + "b.png"));
    // The tolerance is wider than above because dividing magnifies rounding: at alpha 128, one
    // step in the stored value is about two steps in the result.
    EXPECT_TRUE(colorNear(pixel(readBack(dir + "a.png").get(), 50, 717), Rgba8(200, 100, 50, 128), 4));
    EXPECT_EQ(pixel(XKUtils::getLastScreenShotImage(), 50, 717), kept);
}

TEST_F(Snapshot, ScreenshotFromAFile) {
    eng::Texture2D* texture = XKUtils::captureScreenFromFile("test/dialogs/panel.png");
    ASSERT_NE(texture, nullptr);
    // A screenshot taken from a file keeps a texture but no image, so later saves have to go back
    // to the file itself.
    EXPECT_EQ(XKUtils::getLastScreenShotImage(), nullptr);
    EXPECT_EQ(XKUtils::getLastScreenShotTexture(), texture);

    // A PNG saved as JPEG is converted; a JPEG is copied byte for byte.
    const std::string jpg = dir + "fromfile.jpg";
    ASSERT_TRUE(XKUtils::saveLastScreenShot(jpg, true, false));
    eng::RefPtr<eng::Image> back = readBack(jpg);
    EXPECT_EQ(back->getFileType(), eng::Image::FileType::JPEG);
    EXPECT_EQ(back->getWidth(), 400);
    ASSERT_NE(XKUtils::captureScreenFromFile(jpg), nullptr);
    ASSERT_TRUE(XKUtils::saveLastScreenShot(dir + "copy.jpg", true, false));
    // Encoding the picture again would hardly give the same bytes, so equality shows a plain copy.
    EXPECT_EQ(bytes(dir + "copy.jpg"), bytes(jpg));

    XKUtils::releaseLastScreenShot();
    // A file screenshot is cached under its path, not under the last screenshot key, and the
    // release has to drop that entry as well.
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey(jpg), nullptr);
    EXPECT_EQ(XKUtils::getLastScreenShotTexture(), nullptr);
}

TEST_F(Snapshot, FailedSavesAnswerFailure) {
    // Nothing captured.
    EXPECT_FALSE(XKUtils::saveLastScreenShot(dir + "none.png", false, false));
    EXPECT_EQ(XKUtils::saveLastScreenShot(false, false), "");
    EXPECT_EQ(XKUtils::captureScreen(nullptr, false), nullptr);
    EXPECT_EQ(XKUtils::captureScreenFromRender(nullptr), nullptr);
    EXPECT_EQ(XKUtils::captureScreenFromFile("test/dialogs/missing.png"), nullptr);
    EXPECT_EQ(XKUtils::getLastScreenShotTexture(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir + "none.png"));

    // Captured, but the target cannot be written.
    addRedRect();
    XKUtils::captureScreen(scene(), false);
    const std::string missing = dir + "no/such/folder/";
    EXPECT_FALSE(XKUtils::saveLastScreenShot(missing + "shot.png", false, false));
    EXPECT_FALSE(XKUtils::saveLastScreenShot(missing + "shot.jpg", true, true));
    // The temporary folder comes from the Java side, so an unwritable or an empty answer there
    // must give an empty path instead of a file name that does not exist.
    javaside::setAnswer(action::kTemporaryFolder, missing.c_str());
    EXPECT_EQ(XKUtils::saveLastScreenShot(true, false), "");
    javaside::setAnswer(action::kTemporaryFolder, "");
    EXPECT_EQ(XKUtils::saveLastScreenShot(false, false), "");

    // A file screenshot whose file has gone since.
    const std::string gone = dir + "gone.jpg";
    // Still saves the scene captured above: the failed attempts did not discard it.
    ASSERT_TRUE(XKUtils::saveLastScreenShot(gone, true, false));
    ASSERT_NE(XKUtils::captureScreenFromFile(gone), nullptr);
    // The texture is already loaded and stays usable, yet both the copy and the conversion to PNG
    // need the file and so must fail.
    std::filesystem::remove(gone);
    EXPECT_FALSE(XKUtils::saveLastScreenShot(dir + "gone_copy.jpg", true, false));
    EXPECT_FALSE(XKUtils::saveLastScreenShot(dir + "gone_copy.png", false, false));
}

// ---- the photo album --------------------------------------------------------------------------------------

TEST_F(Snapshot, AlbumSaveGoesThroughTheJavaSide) {
    addRedRect();
    XKUtils::captureScreen(scene(), false);
    const std::string folder = testenv::sandbox() + "Pictures"; // answered without a trailing "/"
    std::filesystem::create_directories(folder);
    javaside::setAnswer(action::kAlbumFolder, folder.c_str());
    // Drops the calls made so far, so that the record below holds only those of the album save.
    javaside::clearRecord();
    ASSERT_TRUE(XKUtils::saveLastScreenShotToSystemAlbum("my/card", false, false));
    const std::vector<javaside::Call> calls = javaside::record();
    // Three calls in a fixed order: ask for the folder, report the written picture, refresh the
    // album. The count is asserted because the lines below index into the record.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], javaside::stringCall(action::kAlbumFolder, "my/card"));
    const std::string path = calls[1].argument;
    EXPECT_EQ(calls[1], javaside::voidCall(action::kAlbumAddPicture, path));
    EXPECT_EQ(calls[2], javaside::voidCall(action::kAlbumRefresh, ""));
    // The Java side receives the name as given, but the slash is taken out for the file, so
    // "my/card" becomes "mycard" followed by 14 digits. Dots and plus signs in the sandbox path
    // are escaped so that the pattern matches them literally.
    EXPECT_TRUE(std::regex_match(
        path, std::regex(std::regex_replace(folder, std::regex("[.+]"), "\\$&") + "/mycard[0-9]{14}\\.png")))
        << path;
    EXPECT_EQ(pixel(readBack(path).get(), 250, 767 - 150), kRed);
}

TEST_F(Snapshot, AlbumSaveThatFailsTellsTheJavaSideNothing) {
    struct Case {
        const char* name;
        bool captured;
        std::string folder;
    };
    // Each case breaks one thing only. The first has a usable folder, so its failure comes from
    // the missing capture alone.
    const Case cases[] = {
        {"nothing captured", false, testenv::sandbox()},
        {"folder cannot be written", true, testenv::sandbox() + "no/such/album"},
        {"empty folder answer", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XKUtils::releaseLastScreenShot();
        if (c.captured) XKUtils::captureScreen(scene(), false);
        javaside::setAnswer(action::kAlbumFolder, c.folder.c_str());
        javaside::clearRecord();
        EXPECT_FALSE(XKUtils::saveLastScreenShotToSystemAlbum("card", true, false));
        // The folder is asked for in all three cases, even with nothing captured. No picture is
        // reported and no refresh follows, so the album never hears of a file that was not
        // written.
        EXPECT_EQ(javaside::record(), std::vector<javaside::Call>{javaside::stringCall(action::kAlbumFolder, "card")});
    }
}

// ---- the snapshot layer -----------------------------------------------------------------------------------

class SnapshotLayer : public Snapshot {
  protected:
    ZPSnapshotLayer* makeLayer(const std::vector<const char*>& buttons) {
        // Logs each click as the button's tag, with "/null" added when no touch event came with
        // it. This is how the tests tell the back key from a tap.
        layer = ZPSnapshotLayer::create([this](eng::Node* node, XKTouchEvent* event) {
            clicks.push_back(std::to_string(node->getTag()) + (event ? "" : "/null"));
        });
        // The close button has its own tag and is not part of getButtons(), which holds just the
        // buttons added below with tags from 1 upwards.
        close =
            layer->addButton("test/dialogs/close.png", ZPSnapshotLayer::kTagCloseButton, 1, 0, 0, nullptr, nullptr, 0);
        int tag = 1;
        for (const char* file : buttons)
            layer->addButton(file, tag++, 1, 0, 0, nullptr, nullptr, 0);
        scene()->addChild(layer, 100);
        // Lets the layer enter the scene before a test shows it.
        step(1);
        return layer;
    }
    // A node's position is relative to its parent, so the parent does the conversion to the point
    // where a tap has to land.
    static Vec2 worldOf(eng::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

    ZPSnapshotLayer* layer = nullptr;
    XKButton* close = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(SnapshotLayer, ShowsThePictureAndClosesByButtonAndBackKey) {
    addRedRect();
    makeLayer({"test/dialogs/item.png"});
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(layer->isEnabled());
    layer->snapShow(scene(), false, false);
    ASSERT_TRUE(layer->isVisible());
    XKSprite* picture = layer->getSnapshotSprite();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    // In the middle, hung 0.4 of the frame's spare height below the frame's top.
    const eng::Rect frame = layer->getBackgroundSprite()->getBoundingBox();
    const eng::Rect pic = picture->getBoundingBox();
    EXPECT_NEAR(pic.getMidX(), frame.getMidX(), 0.01);
    EXPECT_NEAR(pic.getMaxY(), frame.getMaxY() - (frame.size.height - pic.size.height) * 0.4f, 0.01);
    XKButton* item = layer->getButtons().at(0);
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isEnabled());
    // One button: its right edge 20 units inside the picture's.
    EXPECT_NEAR(item->getBoundingBox().getMaxX(), picture->getBoundingBox().getMaxX() - 20, 0.01);
    EXPECT_FLOAT_EQ(layer->getScale(), 1.0f); // the frame fits

    testtouch::tap(worldOf(item));
    step(1);
    EXPECT_EQ(clicks, std::vector<std::string>{"1"});
    EXPECT_TRUE(layer->isVisible());

    stepSeconds(1);
    testtouch::tap(worldOf(close));
    step(1);
    EXPECT_FALSE(layer->isVisible());
    // 3104 is the tag the close button was added with. Closing is reported through the same
    // callback as the other buttons.
    EXPECT_EQ(clicks, (std::vector<std::string>{"1", "3104"}));

    layer->snapShow(scene(), false, false);
    // The back key closes the layer at once, without a frame step, and reports the close button's
    // tag without an event.
    testtouch::backKey();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(clicks, (std::vector<std::string>{"1", "3104", "3104/null"}));
    testtouch::tap(worldOf(item)); // hidden and disabled
    step(1);
    EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(SnapshotLayer, ButtonRowHasEqualGapsAndAHiddenButtonStaysHidden) {
    // The middle button has a different picture, so equal gaps between edges are not the same as
    // evenly spaced centres.
    makeLayer({"test/dialogs/item.png", "test/dialogs/wide.png", "test/dialogs/item.png"});
    std::vector<XKButton*> buttons = layer->getButtons();
    ASSERT_EQ(buttons.size(), 3u);
    XKUtils::captureScreen(scene(), false);
    layer->show(XKUtils::getLastScreenShotTexture(), false);
    const eng::Rect pic = layer->getSnapshotSprite()->getBoundingBox();
    std::vector<float> gaps;
    float left = pic.getMinX();
    for (XKButton* b : buttons) {
        // Measures from the previous right edge, starting at the picture's left edge. With the
        // right margin added after the loop, three buttons give four gaps.
        gaps.push_back(b->getBoundingBox().getMinX() - left);
        left = b->getBoundingBox().getMaxX();
        EXPECT_EQ(b->getPositionY(), buttons[0]->getPositionY());
    }
    gaps.push_back(pic.getMaxX() - left);
    for (float g : gaps)
        EXPECT_NEAR(g, gaps[0], 0.01);
    // Equal gaps could also be zero or negative, with the buttons touching or overlapping.
    EXPECT_GT(gaps[0], 0);

    // Hidden before the layer first entered: saved hidden, so show leaves it hidden.
    layer->removeFromParent();
    ZPSnapshotLayer* other = ZPSnapshotLayer::create(nullptr);
    XKButton* hidden = other->addButton("test/dialogs/item.png", 1, 1, 0, 0, nullptr, nullptr, 0);
    // Has to happen before addChild, since the visibility is saved when the layer first enters.
    hidden->setVisible(false);
    scene()->addChild(other);
    step(1);
    other->show(XKUtils::getLastScreenShotTexture(), false);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_TRUE(hidden->isEnabled());
}

TEST_F(SnapshotLayer, AWidePictureScalesTheLayerAndTheFlashComesFirst) {
    makeLayer({"test/dialogs/item.png"});
    eng::RefPtr<eng::Image> wide(eng::Image::create());
    // Wide enough that the frame around it exceeds the design width of 1363.
    ASSERT_TRUE(wide->initWithSize(2000, 400));
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(wide.get(), "test-wide-picture");
    layer->show(texture, true);
    const eng::Rect frame = layer->getBackgroundSprite()->getBoundingBox();
    ASSERT_GT(frame.size.width, 1363);
    // The frame's box is in the layer's own coordinates, so the layer's scale does not change it.
    // A frame 2000 units wide, for example, would give 1363 / 2000 = 0.6815.
    EXPECT_NEAR(layer->getScale(), 1363 / frame.size.width, 1e-5);

    // The flash: contents hidden and disabled until it has faded and 0.3 s more have passed.
    ASSERT_NE(layer->getFlashSprite(), nullptr);
    EXPECT_TRUE(layer->getFlashSprite()->isVisible());
    EXPECT_FALSE(layer->getBackgroundSprite()->isVisible());
    EXPECT_FALSE(close->isEnabled());
    // At 0.4 s the flash has gone but the contents are still waiting; at 0.6 s they are back. The
    // two checks thus bracket the end of the extra 0.3 s.
    stepSeconds(0.4f);
    EXPECT_FALSE(layer->getFlashSprite()->isVisible());
    EXPECT_FALSE(close->isVisible());
    stepSeconds(0.2f);
    EXPECT_TRUE(layer->getBackgroundSprite()->isVisible());
    EXPECT_TRUE(close->isVisible());
    EXPECT_TRUE(close->isEnabled());
    // The texture cache is shared and outlives the test, so the entry added under this key is
    // taken out again.
    eng::TextureCache::getInstance()->removeTextureForKey("test-wide-picture");
}

} // namespace
