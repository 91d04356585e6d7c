// XKSprite, XKSpriteImageView and XKSpriteBlendEquation against the demo pack's images: lazy and
// asynchronous loading, suffix swaps of the pressed / selected / disabled looks (through real
// touches), image-view sizing and nine-slice drawing, and blend equations, read back headless.
#include "framework/core/XKSprite.h"
#include "framework/core/XKSpriteBlendEquation.h"
#include "framework/core/XKSpriteImageView.h"
#include "framework/core/XKTouchEvent.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/NineSliceSprite.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TouchHelpers.h"
#include "support/TouchNodeFixture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using eng::Rect;
using eng::Rgba8;
using eng::Size;
using eng::Vec2;

namespace {

const char* const kBtn = "test/widgets/btn.png";
const char* const kPressed = "test/widgets/btn_pressed.png";
const char* const kSelected = "test/widgets/btn_selected.png";
const char* const kDisabled = "test/widgets/btn_disabled.png";
const char* const kOther = "test/widgets/other.png";
// Used just by the tests that need a real asynchronous load. They drop it from the cache first.
const char* const kAsyncOnly = "test/widgets/async_only.png";
const char* const kPanel = "test/widgets/panel.png";

// Asks the cache without loading anything. Comparing its pointer with a sprite's texture shows
// that the sprite uses the shared cached object and not another texture of the same size.
eng::Texture2D* cached(const char* file) { return eng::TextureCache::getInstance()->getTextureForKey(file); }

// Textures need the GL context; frames are drawn only in the fixture that asks for it.
class SpriteTest : public TouchNodeFixture {
  protected:
    // Frames until the texture cache has handed out every asynchronous load (or about 5 s).
    void finishAsyncLoads() {
        // Stepping hands finished loads to their sprites, and the short sleep gives the loading
        // time to get on. The limit of 2500 rounds of 2 ms keeps a load that never ends from
        // hanging the run.
        for (int i = 0; i < 2500 && eng::TextureCache::getInstance()->getPendingAsyncCount() > 0; ++i) {
            step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

class SpriteDrawn : public SpriteTest {
  protected:
    void SetUp() override {
        SpriteTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to ask before
        // it touches the renderer.
        if (IsSkipped()) return;
        eng::Renderer::instance().reset();
        eng::Director::getInstance()->setRenderer(&eng::Renderer::instance());
    }
    void TearDown() override {
        // Runs after a skipped SetUp too. The director drops the renderer before the base class
        // takes the rest down.
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::Renderer::instance().reset();
        SpriteTest::TearDown();
    }
    Rgba8 pixel(int x, int y) { return GLFixture::readPixel(x, y); }
};

} // namespace

// ---- lazy and asynchronous loading ----------------------------------------------------------------

TEST_F(SpriteTest, LazySpriteShowsThePlaceholderUntilLoaded) {
    XKSprite* s = XKSprite::spriteWithoutLoad(kBtn);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isSpriteLoaded());
    // The name is that of the wanted image, although the texture on show is the placeholder's.
    EXPECT_EQ(s->getSpriteFileName(), kBtn);
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_EQ(s->getTexture(), cached(XKSprite::kPlaceholderFile));

    // Anchor, opacity, colour and flip are set while the placeholder is shown. Loading initialises
    // the sprite with the new texture and must carry all four over.
    s->setAnchorPoint(Vec2(0, 1));
    s->setOpacity(120);
    s->setColor(eng::Rgb8(10, 20, 30));
    s->setFlippedX(true);
    s->loadSpriteTexture(false);
    EXPECT_TRUE(s->isSpriteLoaded());
    EXPECT_EQ(s->getTexture(), cached(kBtn));
    EXPECT_EQ(s->getContentSize(), Size(100, 40));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(s->getOpacity(), 120);
    EXPECT_EQ(s->getColor(), eng::Rgb8(10, 20, 30));
    EXPECT_TRUE(s->isFlippedX());
    eng::Texture2D* shown = s->getTexture();
    // A marker: initialising again would set the rectangle back to the full 100 x 40 image, so
    // finding 10 x 10 afterwards proves that the second load did nothing.
    s->setTextureRect(Rect(0, 0, 10, 10));
    s->loadSpriteTexture(false); // loaded: nothing happens
    EXPECT_EQ(s->getTexture(), shown);
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 10, 10)) << "not initialised again";

    // Unloading goes back to the placeholder, keeps the anchor but not the flip.
    s->unloadSpriteTexture();
    EXPECT_FALSE(s->isSpriteLoaded());
    EXPECT_EQ(s->getTexture(), cached(XKSprite::kPlaceholderFile));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0, 1));
    s->loadSpriteTexture(false);
    // The load itself keeps a flip, as shown above, so it was the unloading that dropped it.
    EXPECT_FALSE(s->isFlippedX());
    EXPECT_EQ(s->getSpriteFileName(), kBtn);
}

TEST_F(SpriteTest, AsyncLoadReportsLoadedAtOnceAndHoldsTheSpriteUntilItEnds) {
    // With the texture still cached the request would be answered on the spot, as at the end of
    // this test, and there would be no pending state to look at.
    eng::TextureCache::getInstance()->removeTextureForKey(kAsyncOnly);
    eng::RefPtr<XKSprite> s(XKSprite::spriteWithoutLoad(kAsyncOnly));
    step(1); // the autorelease pool lets go: only our reference is left
    // Counted after the pool has let go. Taken earlier, the count would include the pool's
    // reference and drop during the wait, hiding what the load adds and gives back.
    const unsigned refs = s->getReferenceCount();
    s->loadSpriteTexture(true);
    // The flag says that a load was asked for, not that the image has arrived.
    EXPECT_TRUE(s->isSpriteLoaded());
    EXPECT_EQ(s->getTexture(), cached(XKSprite::kPlaceholderFile)) << "shown once the cache delivers it";
    // The pending load holds a reference of its own, so the sprite outlives its other owners until
    // the callback has run.
    EXPECT_EQ(s->getReferenceCount(), refs + 1);
    finishAsyncLoads();
    EXPECT_EQ(s->getTexture(), cached(kAsyncOnly));
    EXPECT_EQ(s->getContentSize(), Size(30, 20));
    // The load's reference has been given back. A count still at refs + 1 would mean a leaked
    // sprite.
    EXPECT_EQ(s->getReferenceCount(), refs);

    // Already cached: shown inside the request.
    s->unloadSpriteTexture();
    s->loadSpriteTexture(true);
    EXPECT_EQ(s->getTexture(), cached(kAsyncOnly));
    // The cached path ends inside the call and leaves no reference behind.
    EXPECT_EQ(s->getReferenceCount(), refs);
}

TEST_F(SpriteTest, AsyncLoadThatCannotResolveFailsAtOnceAndKeepsTheSprite) {
    eng::RefPtr<XKSprite> s(XKSprite::spriteWithoutLoad("test/widgets/no_such_file.png"));
    // No frame is stepped in this test, so the pool's share of the count stays the same and both
    // readings can be compared.
    const unsigned refs = s->getReferenceCount();
    eng::Texture2D* before = s->getTexture();
    s->loadSpriteTexture(true);
    // A failed load still counts as loaded, and the placeholder stays on show. Code that needs to
    // know whether the image arrived has to look at the texture.
    EXPECT_TRUE(s->isSpriteLoaded());
    EXPECT_EQ(s->getTexture(), before);
    // A file that cannot be resolved starts no pending load, so there must be no extra reference
    // waiting for a callback.
    EXPECT_EQ(s->getReferenceCount(), refs);
    // A synchronous load of a missing file also keeps what is shown and counts as loaded.
    s->loadSpriteTexture("test/widgets/also_missing.png", false, true);
    EXPECT_TRUE(s->isSpriteLoaded());
    EXPECT_EQ(s->getTexture(), before);
}

// The parent and the pool both let go while the load is pending, which leaves the callback to work
// on a sprite that nobody else owns.
TEST_F(SpriteTest, SpriteRemovedDuringAsyncLoadLivesUntilTheLoadEnds) {
    eng::TextureCache::getInstance()->removeTextureForKey(kAsyncOnly);
    // Kept as a raw pointer on purpose: a RefPtr here would keep the sprite alive and defeat the
    // test.
    XKSprite* s = XKSprite::spriteWithoutLoad(kAsyncOnly);
    scene()->addChild(s);
    s->loadSpriteTexture(true);
    s->removeFromParent();
    // Drained as a frame's end would; a frame itself would already pick up the loaded result.
    eng::AutoreleasePool::instance().drain(); // only the load's reference is left
    // Reading through `s` is still valid here because the load holds the last reference. Once the
    // loads have finished the pointer dangles and must not be used.
    EXPECT_EQ(s->getReferenceCount(), 1u);
    finishAsyncLoads(); // the callback applies the texture and frees the sprite (checked under ASan)
    EXPECT_EQ(eng::TextureCache::getInstance()->getPendingAsyncCount(), 0u);
}

// ---- suffix swaps ---------------------------------------------------------------------------------

TEST_F(SpriteTest, SuffixSwapsByFileName) {
    XKSprite* s = XKSprite::create(kBtn);
    ASSERT_NE(s, nullptr);
    struct Step {
        // "add" or "remove" picks the method. `extra` is the word or file to add and stays null
        // for a removal, which takes the separator alone.
        const char* op;
        const char* suffix;
        const char* extra;
        const char* shows;
    } steps[] = {
        {"add", "_", "pressed", kPressed},   {"add", "_", "pressed", kPressed}, // again: nothing
        {"add", "_", "selected", kSelected},                                    // an earlier variant goes first
        {"remove", "_", nullptr, kBtn},      {"add", "|", kOther, kOther},      // a whole file
        {"remove", "|", nullptr, kBtn},                                         // back to the normal file name
    };
    // Removing "|" has no suffix to cut off, since the whole name was replaced. It returns to this
    // name, so the name must be set beforehand.
    s->setNormalFileName(kBtn);
    for (const Step& st : steps) {
        // A swap that changes the name loads afresh; one that does not leaves the sprite as it is.
        s->setTextureRect(Rect(0, 0, 5, 5));
        // Read before the swap, to tell afterwards whether this step changed the name.
        const std::string before = s->getSpriteFileName();
        if (std::string(st.op) == "add")
            s->loadSpriteTextureAddSuffix(st.suffix, st.extra, false);
        else
            s->loadSpriteTextureRemoveSuffix(st.suffix, false);
        EXPECT_EQ(s->getSpriteFileName(), st.shows) << st.op << " " << st.suffix;
        EXPECT_EQ(s->getTexture(), cached(st.shows)) << st.op << " " << st.suffix;
        // Both sides must agree: the width is still 5 exactly when the name did not change. The
        // second "pressed" step keeps 5, while the first goes from btn.png to btn_pressed.png and
        // gets the new image's full rectangle.
        EXPECT_EQ(s->getTextureRect().size.width == 5, before == st.shows) << st.op << " " << st.suffix;
    }
    // Nothing to swap without a file name.
    XKSprite* empty = XKSprite::create();
    // The sprite has no file name, so the suffix must not be turned into a name of its own.
    empty->loadSpriteTextureAddSuffix("_", "pressed", false);
    EXPECT_EQ(empty->getSpriteFileName(), "");
}

TEST_F(SpriteTest, PressedSelectedAndDisabledLooksSwapTheImage) {
    XKSprite* s = XKSprite::create(kBtn);
    // With this anchor the 100 x 40 image covers (200, 200) to (300, 240), and the touches at
    // (250, 220) hit its middle.
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(200, 200);
    scene()->addChild(s);
    int clicks = 0;
    s->setOnClick([&](eng::Node*, XKTouchEvent*) { ++clicks; });
    // One suffix pair serves both for a press and for setIsSelected(). That is why the test sets
    // it to "pressed" here and to "selected" further down.
    s->setSelectedSpriteSuffix("_", "pressed");

    // Pressed while the finger is down, normal again when it lifts.
    testtouch::down(Vec2(250, 220));
    // The pressed look is checked after a frame, whereas lifting the finger restores the normal
    // one within the call.
    step(1);
    EXPECT_EQ(s->getSpriteFileName(), kPressed);
    testtouch::up(Vec2(250, 220));
    EXPECT_EQ(s->getSpriteFileName(), kBtn);
    // The click is counted when the finger lifts inside the sprite.
    EXPECT_EQ(clicks, 1);

    // Selected shows the selected look while not pressed.
    s->setSelectedSpriteSuffix("_", "selected");
    s->setIsSelected(true);
    EXPECT_EQ(s->getSpriteFileName(), kSelected);
    s->setIsSelected(false);
    EXPECT_EQ(s->getSpriteFileName(), kBtn);

    // Disabled: its own image, and no touches.
    s->setDisabledSpriteSuffix("_", "disabled");
    s->setEnabled(false);
    EXPECT_EQ(s->getSpriteFileName(), kDisabled);
    EXPECT_EQ(s->getTexture(), cached(kDisabled));
    testtouch::tap(Vec2(250, 220));
    // Still 1: the tap on the disabled sprite was not delivered.
    EXPECT_EQ(clicks, 1);
    s->setEnabled(true);
    EXPECT_EQ(s->getSpriteFileName(), kBtn);

    // A whole disabled file.
    s->setNormalFileName(kBtn);
    // The "_disabled" suffix from above is still set, so this also shows that a whole file takes
    // precedence over the suffix.
    s->setDisabledFileName(kOther);
    s->setEnabled(false);
    // The whole file is shown, and enabling the sprite again goes back to the normal file name
    // given above.
    EXPECT_EQ(s->getSpriteFileName(), kOther);
    s->setEnabled(true);
    EXPECT_EQ(s->getSpriteFileName(), kBtn);
}

// For a sprite made from a frame the same suffix rule works on the frame name, and the result is
// looked up among the cached frames and not among files.
TEST_F(SpriteTest, FrameSpritesSwapByFrameName) {
    // Two frames of one atlas page: "icon.png" is its left half, "icon_on.png" its right half.
    eng::Texture2D* page = eng::TextureCache::getInstance()->addImage(kBtn);
    ASSERT_NE(page, nullptr);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFrame(eng::SpriteFrame::create(page, Rect(0, 0, 50, 40)), "icon.png");
    frames->addSpriteFrame(eng::SpriteFrame::create(page, Rect(50, 0, 50, 40)), "icon_on.png");
    // An unknown frame gives no sprite at all, unlike a missing image file, which leaves a sprite
    // showing its placeholder.
    EXPECT_EQ(XKSprite::createWithSpriteFrameName("no_such_frame.png"), nullptr);
    XKSprite* s = XKSprite::createWithSpriteFrameName("icon.png");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isFromSpriteFrame());
    s->setAnchorPoint(Vec2(0, 0));
    s->loadSpriteTextureAddSuffix("_", "on", false);
    EXPECT_EQ(s->getSpriteFileName(), "icon_on.png");
    // Both frames share one texture, so the rectangle is what tells them apart: x 50 is the right
    // half.
    EXPECT_EQ(s->getTextureRect(), Rect(50, 0, 50, 40));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0, 0));
    s->unloadSpriteTexture();
    s->loadSpriteTexture(true);
    // The load was asked for asynchronously, yet the rectangle is right without a frame in
    // between, because the frame is already in the cache.
    EXPECT_EQ(s->getTextureRect(), Rect(50, 0, 50, 40));
    s->loadSpriteTextureRemoveSuffix("_", false);
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 50, 40));
}

// ---- content and cloning --------------------------------------------------------------------------

TEST_F(SpriteTest, ContentScaleSizeUsesOnlyTheOwnXScale) {
    XKSprite* parent = XKSprite::create();
    parent->setScale(3);
    XKSprite* s = XKSprite::create(kBtn);
    s->setScale(2);
    parent->addChild(s);
    EXPECT_EQ(s->getContentScaleSize(), Size(200, 80));
    EXPECT_EQ(s->getContentRectInNode(), Rect(0, 0, 100, 40));
}

TEST_F(SpriteTest, CloneOfUnloadedSpriteStaysUnloadedAndLoadsOnItsOwn) {
    XKSprite* s = XKSprite::spriteWithoutLoad(kBtn);
    s->setPosition(12, 34);
    s->addChild(XKSprite::create(kOther));
    auto* copy = dynamic_cast<XKSprite*>(s->clone(true, false));
    ASSERT_NE(copy, nullptr);
    // Cloning must not trigger the load that the source has put off. The copy takes over the file
    // name and can load later.
    EXPECT_FALSE(copy->isSpriteLoaded());
    EXPECT_EQ(copy->getSpriteFileName(), kBtn);
    EXPECT_EQ(copy->getPosition(), Vec2(12, 34));
    EXPECT_EQ(copy->getChildrenCount(), 1u);
    copy->loadSpriteTexture(false);
    EXPECT_EQ(copy->getTexture(), cached(kBtn));
    // Loading the copy leaves the source as it was: the loaded state is kept per sprite and is not
    // shared.
    EXPECT_FALSE(s->isSpriteLoaded());

    // A loaded sprite's clone shows it the same way round and blended the same.
    XKSprite* shown = XKSprite::create(kBtn);
    // Neither flip nor blending is a default, so finding them on the twin shows that they were
    // copied after its texture was set.
    shown->setFlippedX(true);
    shown->setFlippedY(true);
    shown->setBlendFunc(eng::BlendFunc::ADDITIVE);
    auto* twin = dynamic_cast<XKSprite*>(shown->clone(false, false));
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->isSpriteLoaded());
    EXPECT_EQ(twin->getTexture(), cached(kBtn));
    EXPECT_TRUE(twin->isFlippedX());
    EXPECT_TRUE(twin->isFlippedY());
    EXPECT_EQ(twin->getBlendFunc(), eng::BlendFunc::ADDITIVE);
}

// ---- image view -----------------------------------------------------------------------------------

TEST_F(SpriteTest, ImageViewStretchesPlainlyOrByNineSlice) {
    XKSpriteImageView* v = XKSpriteImageView::create(kBtn);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getContentSize(), Size(100, 40));
    EXPECT_EQ(v->getTexture(), nullptr) << "the view itself draws nothing";
    v->setContentSize(Size(300, 40));
    eng::NineSliceSprite* inner = v->getScale9Sprite();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getContentSize(), Size(100, 40));
    // 300 / 100 = 3 across and 40 / 40 = 1 upwards.
    EXPECT_FLOAT_EQ(inner->getScaleX(), 3);
    EXPECT_FLOAT_EQ(inner->getScaleY(), 1);

    // The rectangle is the part that stretches. In a 100 x 40 image it leaves a cap of 10 on every
    // side: 100 - 10 - 80 = 10 and 40 - 10 - 20 = 10.
    v->setCapInsets(Rect(10, 10, 80, 20));
    v->setScale9Enabled(true);
    EXPECT_EQ(inner->getContentSize(), Size(300, 40));
    EXPECT_FLOAT_EQ(inner->getScaleX(), 1);
    // Nine quads, row by row from the bottom left: 0 is the bottom-left corner, 4 the middle and 8
    // the top-right corner.
    ASSERT_EQ(inner->getQuadCount(), 9u);
    const eng::Quad& corner = inner->getQuads()[0]; // bottom-left cap keeps its 10 x 10
    EXPECT_FLOAT_EQ(corner.br.x - corner.bl.x, 10);
    EXPECT_FLOAT_EQ(corner.tl.y - corner.bl.y, 10);
    const eng::Quad& middle = inner->getQuads()[4];
    // The caps keep their width and the middle takes the rest: 300 - 10 - 10 = 280.
    EXPECT_FLOAT_EQ(middle.br.x - middle.bl.x, 280);

    // Changes made before the quads are next read all show, the colour with the new size.
    v->setContentSize(Size(200, 40));
    // Size and colour change with no read in between, so rebuilding the quads for one change must
    // not lose the other.
    inner->setColor(eng::Rgb8(255, 0, 0));
    ASSERT_EQ(inner->getQuadCount(), 9u);
    // 200 - 10 - 10 = 180.
    EXPECT_FLOAT_EQ(inner->getQuads()[4].br.x - inner->getQuads()[4].bl.x, 180);
    // The last quad is checked for the colour because it has to reach the quads right to the end,
    // not just the first ones.
    EXPECT_EQ(inner->getQuads()[8].tr.color, eng::Rgba8(255, 0, 0, 255));
}

TEST_F(SpriteTest, ImageViewKeepsItsSizeAcrossLoadsWhenAsked) {
    XKSpriteImageView* free = XKSpriteImageView::create(kBtn);
    free->setContentSize(Size(300, 50));
    free->loadSpriteTexture(kOther, false, true);
    EXPECT_EQ(free->getContentSize(), Size(60, 60)) << "without keeping: the image's own size";

    XKSpriteImageView* kept = XKSpriteImageView::create(kBtn);
    // Has to come before the size: the first setContentSize() after it fixes the size, and later
    // calls are ignored.
    kept->keepContentSize(true);
    kept->setContentSize(Size(300, 50));
    kept->setContentSize(Size(10, 10)); // ignored: a size is kept
    EXPECT_EQ(kept->getContentSize(), Size(300, 50));
    // The checks follow without a frame in between, so the view must have loaded inside the call
    // although async was requested.
    kept->loadSpriteTexture(kOther, true, true); // synchronous, whatever async says
    EXPECT_TRUE(kept->isSpriteLoaded());
    EXPECT_EQ(kept->getSpriteFileName(), kOther);
    EXPECT_EQ(kept->getScale9Sprite()->getTexture(), cached(kOther));
    EXPECT_EQ(kept->getContentSize(), Size(300, 50));
    kept->unloadSpriteTexture();
    EXPECT_FALSE(kept->isSpriteLoaded());
    EXPECT_EQ(kept->getScale9Sprite()->getTexture(), cached(XKSprite::kPlaceholderFile));
    kept->loadSpriteTexture(true);
    // The size survives a whole round of unloading and loading, so neither the placeholder nor the
    // 60 x 60 image replaces it.
    EXPECT_EQ(kept->getContentSize(), Size(300, 50));
    EXPECT_EQ(kept->getScale9Sprite()->getTexture(), cached(kOther));

    // Suffix swaps reach the inner sprite synchronously.
    XKSpriteImageView* b = XKSpriteImageView::create(kBtn);
    b->loadSpriteTextureAddSuffix("_", "pressed", true);
    // Here too async is true and the texture is already in place when the call returns.
    EXPECT_EQ(b->getScale9Sprite()->getTexture(), cached(kPressed));
}

TEST_F(SpriteTest, ImageViewGreyStateAndCloneOfAnUnloadedView) {
    XKSpriteImageView* v = XKSpriteImageView::create(kBtn);
    v->setGrayEnabled(true, false);
    // The grey look is a state of the inner sprite, which is what draws the image. The view just
    // passes the switch on.
    EXPECT_EQ(v->getScale9Sprite()->getState(), eng::NineSliceSprite::State::GRAY);
    EXPECT_TRUE(v->isGrayEnabled());
    v->setGrayEnabled(false, false);
    EXPECT_EQ(v->getScale9Sprite()->getState(), eng::NineSliceSprite::State::NORMAL);

    v->setContentSize(Size(200, 80));
    // Unloaded before cloning, so the copy has to start unloaded and still know which file to
    // load.
    v->unloadSpriteTexture();
    auto* copy = dynamic_cast<XKSpriteImageView*>(v->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isSpriteLoaded());
    EXPECT_EQ(copy->getSpriteFileName(), kBtn);
    copy->loadSpriteTexture(false);
    EXPECT_EQ(copy->getScale9Sprite()->getTexture(), cached(kBtn));

    // A loaded view's clone keeps its size and its nine-slice drawing.
    XKSpriteImageView* sliced = XKSpriteImageView::create(kBtn);
    // Kept size first, then the size itself, or the clone would have no kept size to take over.
    sliced->keepContentSize(true);
    sliced->setContentSize(Size(300, 50));
    sliced->setCapInsets(Rect(10, 10, 80, 20));
    sliced->setScale9Enabled(true);
    auto* twin = dynamic_cast<XKSpriteImageView*>(sliced->clone(false, false));
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->isSpriteLoaded());
    EXPECT_EQ(twin->getContentSize(), Size(300, 50));
    EXPECT_TRUE(twin->isScale9Enabled());
    EXPECT_EQ(twin->getCapInsets(), Rect(10, 10, 80, 20));
    // The inner sprite is resized and not scaled, which shows that the clone really draws in
    // nine-slice mode and does not just report it.
    EXPECT_EQ(twin->getScale9Sprite()->getContentSize(), Size(300, 50));
    // A 60 x 60 image would change the size here if the clone had copied the number without the
    // setting that keeps it.
    twin->loadSpriteTexture(kOther, false, true);
    EXPECT_EQ(twin->getContentSize(), Size(300, 50)) << "kept across its own loads too";
}

// ---- drawing --------------------------------------------------------------------------------------

TEST_F(SpriteDrawn, NineSliceKeepsTheBorderWhilePlainStretchWidensIt) {
    // The panel is a 100 x 40 frame with a 4-pixel white border.
    XKSpriteImageView* plain = XKSpriteImageView::create(kPanel);
    // Anchored at the lower left, so the views start exactly at x 100 and the border widths below
    // can be read off as offsets.
    plain->setAnchorPoint(Vec2(0, 0));
    plain->setPosition(100, 100);
    plain->setContentSize(Size(300, 40));
    XKSpriteImageView* sliced = XKSpriteImageView::create(kPanel);
    sliced->setAnchorPoint(Vec2(0, 0));
    sliced->setPosition(100, 300);
    sliced->setContentSize(Size(300, 40));
    // The caps of 10 are wider than the 4-pixel border, so the whole border lies in parts that are
    // not stretched along its thickness.
    sliced->setCapInsets(Rect(10, 10, 80, 20));
    sliced->setScale9Enabled(true);
    scene()->addChild(plain);
    scene()->addChild(sliced);
    step(1);
    const Rgba8 white(255, 255, 255, 255);
    // The probes are at half height, away from the top and bottom borders. Here the left border
    // spans x 100..112, so 108 is inside it.
    EXPECT_EQ(pixel(108, 120), white) << "stretched 3x: a 12-pixel border";
    EXPECT_NE(pixel(108, 320), white) << "caps unscaled: still 4 pixels";
    EXPECT_EQ(pixel(102, 320), white);
    // The right border spans x 396..400, so the far cap is unscaled as well.
    EXPECT_EQ(pixel(397, 320), white);
    EXPECT_NE(pixel(250, 320), white);
}

TEST_F(SpriteDrawn, UnpremultipliedDecodeKeepsTheStoredColour) {
    // #0000ff80: premultiplied it is drawn as blue 128 over black; decoded as stored, as 255.
    const char* const straight = "test/widgets/straight_alpha.png";
    // A cached texture is used as it is, whatever decoding is asked for, so one left by an earlier
    // test would make the flag below meaningless.
    eng::TextureCache::getInstance()->removeTextureForKey(straight);
    XKSprite* swapped = XKSprite::create(kBtn);
    // This call fills the cache, so it is the one that decides how the file is decoded.
    swapped->loadSpriteTexture(straight, false, false); // another file, decoded as stored
    swapped->setPosition(500, 100);
    XKSprite* raw = XKSprite::create(straight, false);
    ASSERT_NE(raw, nullptr);
    // The texture still reports premultiplied alpha, so its colour is blended in unreduced: 255
    // over black stays 255. The usual decoding multiplies first, and 255 x 128 / 255 gives 128.
    EXPECT_TRUE(raw->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(raw->getTexture(), swapped->getTexture()) << "the cached texture is used unchanged";
    raw->setPosition(100, 100);
    scene()->addChild(swapped);
    XKSprite* usual = XKSprite::create("test/render/circle_blue_40.png", true);
    usual->setPosition(300, 100);
    // An opaque black ground drawn first, so the pixels read back hold nothing but the sprite's
    // contribution.
    scene()->addChild(eng::LayerColor::create(Rgba8(0, 0, 0, 255)), -10);
    scene()->addChild(raw);
    scene()->addChild(usual);
    step(1);
    EXPECT_TRUE(colorNear(pixel(100, 100), Rgba8(0, 0, 255, 255), 3)) << pixel(100, 100);
    EXPECT_TRUE(colorNear(pixel(500, 100), Rgba8(0, 0, 255, 255), 3)) << pixel(500, 100);
    EXPECT_TRUE(colorNear(pixel(300, 100), Rgba8(0, 0, 128, 255), 3)) << pixel(300, 100);
}

// The equation is global GL state. It has to hold while the sprite and its children draw, and be
// back at plain adding for whatever is drawn next.
TEST_F(SpriteDrawn, BlendEquationAppliesToTheSubtreeAndIsPutBack) {
    scene()->addChild(eng::LayerColor::create(Rgba8(255, 255, 255, 255)), -10);
    XKSpriteBlendEquation* normal = XKSpriteBlendEquation::create(kBtn);
    normal->setPosition(200, 200);
    XKSpriteBlendEquation* reverse = XKSpriteBlendEquation::create(kBtn);
    reverse->setBlendGlFuncReverseSutract();
    reverse->setPosition(500, 200);
    XKSprite* child = XKSprite::create(kOther);
    child->setPosition(250, 20); // world (700, 200) .. inside the reverse-subtract subtree
    reverse->addChild(child);
    // An ordinary sprite drawn right after the reverse-subtract subtree. It sets no equation
    // itself, so a leaked one would turn it black.
    XKSprite* after = XKSprite::create(kBtn);
    after->setPosition(900, 200);
    // Added to white with (one, one): subtracting leaves black, reverse subtracting white - source.
    XKSpriteBlendEquation* subtract = XKSpriteBlendEquation::create(kBtn);
    // Source minus ground: with white below, the result is zero or less in every channel and is
    // clamped to 0, alpha included.
    subtract->setBlendGlFuncSubtract();
    subtract->setBlendFunc({GL_ONE, GL_ONE});
    subtract->setPosition(200, 500);
    XKSpriteBlendEquation* reverseOne = XKSpriteBlendEquation::create(kBtn);
    // Ground minus source: for the button colour (0x20, 0x60, 0xff) on white this gives 0xdf, 0x9f
    // and 0x00, and alpha 255 - 255 = 0.
    reverseOne->setBlendGlFuncReverseSutract();
    reverseOne->setBlendFunc({GL_ONE, GL_ONE});
    reverseOne->setPosition(500, 500);
    scene()->addChild(normal);
    scene()->addChild(reverse);
    scene()->addChild(after);
    scene()->addChild(subtract);
    scene()->addChild(reverseOne);
    step(1);
    EXPECT_TRUE(colorNear(pixel(200, 500), Rgba8(0, 0, 0, 0), 2)) << pixel(200, 500);
    EXPECT_TRUE(colorNear(pixel(500, 500), Rgba8(0xdf, 0x9f, 0x00, 0), 2)) << pixel(500, 500);
    // The reference: without a changed equation the opaque button shows its own colour.
    EXPECT_TRUE(colorNear(pixel(200, 200), Rgba8(0x20, 0x60, 0xff, 255), 2)) << pixel(200, 200);
    // white * (1 - 1) - source, alpha included: nothing left, for the sprite and for its child
    EXPECT_TRUE(colorNear(pixel(500, 200), Rgba8(0, 0, 0, 0), 2)) << pixel(500, 200);
    // The child covers (670, 170) to (730, 230), clear of its parent, so this pixel shows the
    // equation reaching the child's own drawing.
    EXPECT_TRUE(colorNear(pixel(720, 210), Rgba8(0, 0, 0, 0), 2)) << pixel(720, 210);
    // The same colour as the reference, so the equation was put back between two sprites of one
    // frame.
    EXPECT_TRUE(colorNear(pixel(900, 200), Rgba8(0x20, 0x60, 0xff, 255), 2)) << pixel(900, 200);
    GLint equation = 0;
    // Asks GL itself after the frame, which also covers the two sprites drawn after `after`, the
    // last of which used reverse subtract.
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    EXPECT_EQ(equation, GL_FUNC_ADD);

    // A missing file still gives a sprite.
    EXPECT_NE(XKSpriteBlendEquation::create("test/widgets/missing.png"), nullptr);
}
