// The generation-1 layout reader on the demo pack's fixture game/json/test/layout/gen1_all.json:
// sprite sheets (a format-2 and a format-3 sheet), every node kind, positions relative to the
// parent's anchor, and the named animations with their eases.
#include "framework/core/XKLayerJson1x.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "framework/widgets/XKButton.h"
#include "framework/widgets/XKScrollLayer.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "skeleton/Json.h"
#include "support/LayoutFixture.h"

#include <gtest/gtest.h>

using eng::Vec2;

namespace {

// Builds generation-1 layouts and checks the resulting nodes through lookups by name, then steps
// time to check how the named animations move them. The first two tests read the fixture through
// load(), which puts the layout in the scene so that its actions can advance. The last two parse
// short inline documents and pass them to initFromJson, so the rule under test stands beside its
// expectations. Nodes share one layout within a test, so each animation check depends on the steps
// and plays before it.
const char* const kFixture = "game/json/test/layout/gen1_all.json";

class LayoutGen1Test : public LayoutFixture {
  protected:
    // Uses EXPECT because a fatal ASSERT returns without a value and so does not compile in a
    // function that returns a pointer. A failed load therefore still returns null, and callers
    // must ASSERT on the result before using it.
    XKLayerJson1x* load() {
        XKLayerJson1x* layout = XKLayerJson1x::create(kFixture);
        EXPECT_NE(layout, nullptr);
        if (layout) scene()->addChild(layout);
        return layout;
    }
};

TEST_F(LayoutGen1Test, BuildsWithSpriteSheetsAndEveryKind) {
    // Must exist before load(): the skipped nodes are reported while the layout is being built,
    // and the end of this test looks for those messages.
    eng::LogCapture log;
    XKLayerJson1x* layout = load();
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->isSpriteSheetMode());
    EXPECT_NE(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("g1_button_pressed.png"), nullptr);
    EXPECT_EQ(layout->getJsonFileName(), kFixture);

    // A child at (10, 0) in a 200 x 100 panel anchored at its centre stands at (110, 50).
    XKLayer* panel = layout->getSubLayer("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getPosition(), Vec2(300, 200)) << "the root is anchored at (0, 0)";
    EXPECT_EQ(panel->getContentSize(), eng::Size(200, 100));
    EXPECT_TRUE(panel->isClipAreaEnabled());
    EXPECT_EQ(panel->getLocalZOrder(), 3);
    EXPECT_EQ(panel->getTag(), 8);
    XKSprite* star = layout->getSubSprite("star");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->getPosition(), Vec2(110, 50));
    // The saved position already includes the shift by the parent's anchor: 200 * 0.5 + 10 = 110
    // and 100 * 0.5 + 0 = 50. Saving the raw (10, 0) would fail here.
    EXPECT_EQ(star->getSavedPosition(), Vec2(110, 50));
    EXPECT_TRUE(star->isFromSpriteFrame());
    // The content size is unscaled: it stays 64 x 64 although the star's x scale is 2.
    EXPECT_EQ(star->getContentSize(), eng::Size(64, 64));
    EXPECT_TRUE(star->isFlippedX());
    EXPECT_EQ(star->getColor(), eng::Rgb8(255, 128, 0));
    EXPECT_EQ(star->getOpacity(), 200);
    EXPECT_FLOAT_EQ(star->getScaleX(), 2);
    EXPECT_FLOAT_EQ(star->getRotation(), 15);
    EXPECT_EQ(star->getName(), "star");
    EXPECT_TRUE(star->isCascadeOpacityEnabled());

    XKButton* btn = layout->getSubButton("btn");
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->getNormalFileName(), "g1_button.png");
    EXPECT_EQ(btn->getContentSize(), eng::Size(64, 32));
    EXPECT_FALSE(btn->getClickEffect()) << "a pressed image switches the default look off";
    ASSERT_NE(btn->getTitleControl(), nullptr);
    EXPECT_EQ(btn->getTitleControl()->getString(), "Go");

    eng::Label* label = layout->getSubLabel("label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Hi");
    EXPECT_EQ(label->getDimensions(), eng::Size(100, 40));
    EXPECT_EQ(label->getTextColor(), eng::Rgba8(255, 0, 0, 255));
    EXPECT_EQ(label->getHorizontalAlignment(), eng::TextHAlignment::RIGHT);
    EXPECT_EQ(label->getVerticalAlignment(), eng::TextVAlignment::TOP);
    EXPECT_EQ(label->getFontKind(), eng::Label::FontKind::TTF);
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 30);
    EXPECT_FALSE(label->isVisible());
    eng::Label* num = layout->getSubLabel("num");
    ASSERT_NE(num, nullptr);
    EXPECT_EQ(num->getFontKind(), eng::Label::FontKind::BMFONT);
    EXPECT_EQ(num->getString(), "12");

    XKSkeletonAnimation* ginger = layout->getSubSkeleton("ginger");
    ASSERT_NE(ginger, nullptr);
    EXPECT_EQ(ginger->getAnimationName(0), "walk");
    EXPECT_TRUE(ginger->isAnimationLoop(0));
    ASSERT_TRUE(ginger->hasCustomizeTouchRect()) << "its size is its touch area";
    // The touch area is centred on the skeleton's origin: a size of 80 x 120 starts at (-80 / 2,
    // -120 / 2) = (-40, -60).
    EXPECT_EQ(ginger->getCustomizeTouchRect(), eng::Rect(-40, -60, 80, 120));
    EXPECT_EQ(layout->getSubNode("noFiles"), nullptr);

    // A vertical list whose first row sticks out 30 above it: every row moves down by 30.
    XKScrollLayer* list = layout->getSubScrollLayer("list");
    // The getter returns the common base class, so the cast is what tells a vertical list from a
    // horizontal one.
    ASSERT_NE(dynamic_cast<XKVScrollLayer*>(list), nullptr);
    // Undoing the shift gives the rows' unshifted heights: 230 - 30 = 200 here and 120 - 30 = 90
    // for the next row. The gap of 110 between them is kept.
    EXPECT_FLOAT_EQ(layout->getSubNode("row0")->getPositionY(), 200);
    EXPECT_FLOAT_EQ(layout->getSubNode("row1")->getPositionY(), 90);
    EXPECT_EQ(list->getItemCount(), 2) << "its rows became its items";
    EXPECT_FALSE(list->isPageMode());
    XKScrollLayer* pages = layout->getSubScrollLayer("pages");
    ASSERT_NE(dynamic_cast<XKHScrollLayer*>(pages), nullptr);
    EXPECT_TRUE(pages->isPageMode());

    // A node of an unknown kind is dropped together with its children, so neither name can be
    // looked up, but the rest of the layout is still built.
    EXPECT_EQ(layout->getSubNode("mystery"), nullptr);
    EXPECT_EQ(layout->getSubNode("insideMystery"), nullptr);
    EXPECT_EQ(layout->getSubNode("root"), nullptr) << "the root is the layout itself";
    // Two nodes carry this name; the lookup answers with the first, which has tag 1.
    EXPECT_EQ(layout->getSubNode("dup")->getTag(), 1);
    EXPECT_TRUE(log.contains("Mystery", "XKUtils"));
    EXPECT_TRUE(log.contains("noFiles", "XKUtils"));
}

TEST_F(LayoutGen1Test, PlaysNamedAnimationsWithTheirEases) {
    XKLayerJson1x* layout = load();
    ASSERT_NE(layout, nullptr);
    // Frames 0, 10 and 30 at 0.1 s: steps of 0, 1 and 2 s, 3 s in all.
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("move"), 3.0f);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("spin"), 1.0f);
    // An unknown name and a null name both give a duration of 0 instead of failing.
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("nope"), 0);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration(nullptr), 0);
    EXPECT_TRUE(layout->isAnimationLoop("spin"));
    EXPECT_FALSE(layout->isAnimationLoop("move"));
    EXPECT_FALSE(layout->isAnimationLoop("nope"));
    EXPECT_EQ(layout->getJsonAnimation("empty"), nullptr) << "an animation without nodes is not kept";
    ASSERT_NE(layout->getJsonAnimation("move"), nullptr);
    EXPECT_EQ(layout->getJsonAnimation("move")->size(), 2u) << "the entry naming no node is skipped";

    XKSprite* star = layout->getSubSprite("star");
    // The null result does not mean failure: the animation has started, as the next line shows.
    // Callers of this reader have to ask isAnimationPlaying instead of testing the returned
    // pointer.
    EXPECT_EQ(layout->playAnimation("move", false, false, nullptr, nullptr), nullptr);
    EXPECT_TRUE(layout->isAnimationPlaying("move"));
    step(1);
    EXPECT_EQ(star->getPosition(), Vec2(110, 50)) << "frame 0 takes no time";
    stepSeconds(0.5f);
    // Quadratic in: half the time, a quarter of the way from x 110 to 150.
    EXPECT_NEAR(star->getPositionX(), 120, 0.5);
    // Completes the 1 s step, so x reaches its full 150.
    stepSeconds(0.5f);
    EXPECT_NEAR(star->getPositionX(), 150, 0.01);
    stepSeconds(0.5f);
    // "tweenType" 28 is a plain linear step: a quarter of the time, a quarter of the way.
    EXPECT_NEAR(star->getPositionY(), 60, 0.5);
    // Half of the 2 s step has now passed: y runs from 50 to 90, so it stands at 50 + 0.5 * 40 =
    // 70.
    stepSeconds(0.5f);
    EXPECT_NEAR(star->getPositionY(), 70, 0.5);
    // One second of the step is left; the extra 0.1 s carries the play past its end, so that the
    // final values hold and the animation no longer counts as playing.
    stepSeconds(1.1f);
    EXPECT_NEAR(star->getPositionY(), 90, 0.01);
    EXPECT_NEAR(star->getRotation(), 90, 0.01);
    EXPECT_NEAR(star->getScaleX(), 2, 0.01);
    EXPECT_EQ(star->getOpacity(), 100);
    EXPECT_FALSE(layout->isAnimationPlaying("move"));
    // Two nodes named "dup": the animation moved the first.
    EXPECT_NEAR(layout->getSubNode("dup")->getPositionX(), 77, 0.01);

    // Playing all with stopOthers: the later animation in name order is what the star runs.
    layout->playAllAnimation(true, false, nullptr, nullptr);
    EXPECT_TRUE(layout->isAnimationPlaying("zmove"));
    // Each play stops what its nodes were running, and "move" comes before "zmove" in name order,
    // so just the last action is left on the star.
    EXPECT_EQ(star->getNumberOfRunningActions(), 1u);
    EXPECT_NE(star->getActionByTag(44), nullptr);
    // An animation counts as playing while at least one of its nodes runs it. "move" has two
    // entries, and the one for "dup" was not stopped when "zmove" took over the star.
    EXPECT_TRUE(layout->isAnimationPlaying("move")) << "its other node still runs it";
    EXPECT_TRUE(layout->isAnimationPlaying("spin"));
    stepSeconds(2.0f);
    // The loop argument above was false and "spin" lasts 1 s, yet it still runs after 2 s: the
    // animation's own loop flag is enough to keep it going.
    EXPECT_TRUE(layout->isAnimationPlaying("spin")) << "loops";
    layout->stopAnimation("spin");
    EXPECT_FALSE(layout->isAnimationPlaying("spin"));
    // Started again so that stopAllAnimation has a running animation to stop.
    layout->playAnimation("spin", true, false, nullptr, nullptr);
    layout->stopAllAnimation();
    EXPECT_FALSE(layout->isAnimationPlaying("spin"));
    // Playing or stopping an unknown name does nothing and must not crash.
    layout->playAnimation("nope", true, false, nullptr, nullptr);
    layout->stopAnimation("nope");
    EXPECT_FALSE(layout->isAnimationPlaying("nope"));
}

TEST_F(LayoutGen1Test, DefaultsOfLabelsAndSkeletons) {
    // The value of "customProperty" is a string that itself holds JSON, hence the escaped quotes;
    // the skeleton's files and animation are read from that inner document.
    const char* text = R"({"widgetTree":{"classname":"Panel","options":{"classname":"Panel"},"children":[
          {"classname":"Label","options":{"classname":"Label","name":"plain","text":"x"}},
          {"classname":"Label","options":{"classname":"Label","name":"wide","text":"x","areaWidth":120}},
          {"classname":"ZPSpineView","options":{"classname":"ZPSpineView","name":"sk",
           "customProperty":"{\"JsonFile\":\"game/skeleton/fixture/gingerbread.json\",\"AtlasFile\":\"game/skeleton/fixture/gingerbread.atlas\",\"Animation\":\"walk\"}"}}]}})";
    std::unique_ptr<skel::JsonDocument> doc = skel::JsonDocument::parse(text);
    ASSERT_NE(doc, nullptr);
    eng::RefPtr<XKLayerJson1x> layout(new XKLayerJson1x());
    // Gives up the reference that came with new, leaving the RefPtr as the owner. Releasing before
    // the RefPtr held the layout would destroy it.
    layout->release();
    ASSERT_TRUE(layout->initFromJson(doc->root(), "game/json/test/layout/inline.json"));
    eng::Label* plain = layout->getSubLabel("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getHorizontalAlignment(), eng::TextHAlignment::CENTER);
    EXPECT_EQ(plain->getVerticalAlignment(), eng::TextVAlignment::CENTER);
    EXPECT_EQ(plain->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // "areaWidth" is 120 but no height is given, so the width is ignored too and the label keeps
    // no fixed box.
    EXPECT_EQ(layout->getSubLabel("wide")->getDimensions(), eng::Size(0, 0)) << "a text box needs both sides";
    XKSkeletonAnimation* sk = layout->getSubSkeleton("sk");
    ASSERT_NE(sk, nullptr);
    EXPECT_EQ(sk->getAnimationName(0), "walk");
    EXPECT_FALSE(sk->isAnimationLoop(0)) << "plays once unless asked to loop";
    EXPECT_FALSE(sk->hasCustomizeTouchRect()) << "its size is ignored by default";
}

TEST_F(LayoutGen1Test, SheetsOfUnequalCountsAreNotLoaded) {
    // Two sheet descriptions but one image, so the two lists cannot be paired up by position.
    const char* text = R"({"textures":["sheet1.plist","sheet2.plist"],"texturesPng":["sheet1.png"],
        "widgetTree":{"classname":"Panel","options":{"classname":"Panel"},"children":[
          {"classname":"ImageView","options":{"classname":"ImageView","name":"img",
           "fileNameData":{"path":"game/json/test/layout/hero.png"}}}]}})";
    std::unique_ptr<skel::JsonDocument> doc = skel::JsonDocument::parse(text);
    ASSERT_NE(doc, nullptr);
    auto* layout = new XKLayerJson1x();
    ASSERT_TRUE(layout->initFromJson(doc->root(), "game/json/test/layout/inline.json"));
    layout->autorelease();
    // Unequal lists switch sheet mode off for the whole layout, but initFromJson still succeeds
    // and the nodes are built.
    EXPECT_FALSE(layout->isSpriteSheetMode());
    XKSprite* img = layout->getSubSprite("img");
    ASSERT_NE(img, nullptr);
    // Without sheets the path is taken as an image file, so the sprite still gets its picture and
    // size.
    EXPECT_FALSE(img->isFromSpriteFrame());
    EXPECT_EQ(img->getContentSize(), eng::Size(64, 64)) << "read as a file";
    // A file that does not exist gives null, not an empty layout.
    EXPECT_EQ(XKLayerJson1x::create("game/json/test/layout/no_such.json"), nullptr);
}

} // namespace
