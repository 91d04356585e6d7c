// The generation-2 layout reader on the demo pack's fixture game/json/test/layout/all_kinds.json:
// a node of every kind, the general and kind options, the registry, and the layout's animation
// played whole, by range, range only and relative to a node. Small inline documents show the
// rules that the fixture cannot show at once.
#include "framework/core/XKActionTimeline.h"
#include "framework/core/XKLayerJson2x.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKLayerJsonPreloadScan.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSkeletonData.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "framework/core/XKSpriteImageView.h"
#include "framework/widgets/XKButton.h"
#include "framework/widgets/XKScrollLayer.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/text/Label.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "skeleton/Json.h"
#include "skeleton/SkeletonData.h"
#include "support/LayoutFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using eng::Vec2;

namespace {

const char* const kFixture = "game/json/test/layout/all_kinds.json";

class LayoutGen2Test : public LayoutFixture {
  protected:
    // The fixture layout in the running scene.
    XKLayerJson* load(const char* file = kFixture) {
        XKLayerJson* layout = XKLayerJson::create(file);
        EXPECT_NE(layout, nullptr) << file;
        if (layout) scene()->addChild(layout);
        return layout;
    }
    XKLayerJson2x* fromText(const std::string& text) { return layoutFromText(text); }
    // Every registered node of that key, in registry order.
    static std::vector<eng::Node*> all(XKLayerJson* layout, const std::string& key) {
        std::vector<eng::Node*> nodes;
        for (int i = 0; i < layout->getSubNodeCount(); ++i)
            if (key == layout->getSubKeyByIndex(i)) nodes.push_back(layout->getSubNodeByIndex(i));
        return nodes;
    }
};

// A one-timeline scene: position keyframes of action tag 4 at the given frames and x values.
std::string oneTimelineScene(int duration, float speed, const std::string& frames, const std::string& children,
                             const std::string& list = "[]") {
    return R"({"Content":{"Content":{"Animation":{"Duration":)" + std::to_string(duration) + R"(,"Speed":)" +
           std::to_string(speed) + R"(,"Timelines":[{"ActionTag":4,"Property":"Position","Frames":)" + frames +
           R"(}]},"AnimationList":)" + list +
           R"(,"ObjectData":{"ctype":"SingleNodeObjectData","Name":"root","Children":)" + children + "}}}}";
}

// ---- building ---------------------------------------------------------------------------------

TEST_F(LayoutGen2Test, BuildsEveryKindAndRegistersByName) {
    eng::LogCapture log;
    XKLayerJson* layout = load();
    ASSERT_NE(layout, nullptr);
    EXPECT_NE(dynamic_cast<XKLayerJson2x*>(layout), nullptr);

    // The class of each kind, through the typed getter that must answer it.
    EXPECT_NE(layout->getSubLayer("panel"), nullptr);
    EXPECT_NE(layout->getSubSprite("hero"), nullptr);
    EXPECT_NE(layout->getSubImageView("frame"), nullptr);
    EXPECT_NE(layout->getSubButton("okButton"), nullptr);
    EXPECT_NE(layout->getSubLabel("title"), nullptr);
    EXPECT_NE(layout->getSubLabel("score"), nullptr);
    EXPECT_NE(dynamic_cast<XKVScrollLayer*>(layout->getSubScrollLayer("list")), nullptr);
    EXPECT_NE(dynamic_cast<XKVScrollLayer*>(layout->getSubScrollLayer("scroll")), nullptr);
    EXPECT_NE(dynamic_cast<XKHScrollLayer*>(layout->getSubScrollLayer("pages")), nullptr);
    EXPECT_NE(layout->getSubParticle("snow"), nullptr);
    EXPECT_NE(layout->getSubLayerJson("nested"), nullptr);
    EXPECT_NE(layout->getSubTMXTiledMap("map"), nullptr);
    EXPECT_NE(layout->getSubSkeleton("gingerbread"), nullptr);

    // Wider and narrower classes: a button is a sprite, a list and a nested layout are layers.
    EXPECT_NE(layout->getSubSprite("okButton"), nullptr);
    EXPECT_NE(layout->getSubImageView("okButton"), nullptr);
    EXPECT_NE(layout->getSubLayer("list"), nullptr);
    EXPECT_NE(layout->getSubLayer("nested"), nullptr);
    EXPECT_EQ(layout->getSubButton("hero"), nullptr);
    EXPECT_EQ(layout->getSubImageView("hero"), nullptr);
    EXPECT_EQ(layout->getSubLabel("hero"), nullptr);
    EXPECT_EQ(layout->getSubSkeleton("panel"), nullptr);
    EXPECT_EQ(layout->getSubScrollLayer("panel"), nullptr);
    EXPECT_EQ(layout->getSubParticle("map"), nullptr);
    EXPECT_EQ(layout->getSubTMXTiledMap("snow"), nullptr);
    EXPECT_EQ(layout->getSubLayerJson("panel"), nullptr);
    EXPECT_EQ(layout->getSubBase("title"), nullptr) << "a label is no framework node";

    // A layout-only sprite is a plain node that keeps its children; edit-only nodes are gone.
    EXPECT_NE(layout->getSubNode("layoutOnly"), nullptr);
    EXPECT_EQ(layout->getSubSprite("layoutOnly"), nullptr);
    EXPECT_NE(layout->getSubNode("underLayoutOnly"), nullptr);
    for (const char* gone : {"editorOnly", "underEditorOnly", "mystery", "insideMystery", "missingSkeleton",
                             "missingParticle", "Scene", "innerStar"})
        EXPECT_EQ(layout->getSubNode(gone), nullptr) << gone;
    // The nested layout keeps its nodes in its own registry.
    EXPECT_NE(layout->getSubLayerJson("nested")->getSubSprite("innerStar"), nullptr);
    // An image that is missing leaves its sprite in place.
    XKSprite* missing = layout->getSubSprite("missingImage");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getTexture(), nullptr);
    EXPECT_EQ(missing->getSpriteFileName(), "game/json/test/layout/no_such_image.png");

    // Depth first, a parent before its children.
    EXPECT_EQ(layout->getSubNodeIndexByKey("panel"), 0);
    EXPECT_EQ(layout->getSubNodeIndexByKey("hero"), 1);
    EXPECT_EQ(layout->getSubNodeIndexByKey("dressed"), 2);
    EXPECT_LT(layout->getSubNodeIndexByKey("list"), layout->getSubNodeIndexByKey("item0"));
    EXPECT_EQ(layout->getSubKeyByIndex(layout->getSubNodeCount()), nullptr);
    EXPECT_EQ(layout->getSubKeyByIndex(-1), nullptr);
    EXPECT_EQ(layout->getSubNodeByIndex(-1), nullptr);
    EXPECT_STREQ(layout->getSubKeyByNode(layout->getSubNode("frame")), "frame");

    // The reader skips bad parts of the file without a word (the loaders it calls may log).
    for (const char* quiet :
         {"NoSuchObjectData", "mystery", "missingParticle", "missingSkeleton", "skipped", "not loaded"})
        EXPECT_FALSE(log.contains(quiet, "XKUtils")) << quiet;
}

TEST_F(LayoutGen2Test, RegistryLookupsRemoveAndReplace) {
    XKLayerJson* layout = load();
    ASSERT_NE(layout, nullptr);
    // Names repeat; the first read answers, case matters.
    ASSERT_EQ(all(layout, "star").size(), 2u);
    EXPECT_EQ(layout->getSubNode("star")->getTag(), 1);
    EXPECT_EQ(layout->getSubNode("Star"), nullptr);
    const int count = layout->getSubNodeCount();
    layout->removeSubNode("star", true);
    EXPECT_EQ(layout->getSubNodeCount(), count - 1);
    ASSERT_NE(layout->getSubNode("star"), nullptr);
    EXPECT_EQ(layout->getSubNode("star")->getTag(), 2);
    layout->removeSubNode("no such key", true);
    EXPECT_EQ(layout->getSubNodeCount(), count - 1);

    // Replacing keeps the new node's geometry but takes name, z-order, tag and place in the tree.
    eng::Node* old = layout->getSubNode("star");
    const int z = old->getLocalZOrder();
    XKSprite* fresh = XKSprite::create();
    fresh->setPosition(7, 8);
    fresh->setScale(3);
    layout->replaceSubNode("star", fresh, false);
    EXPECT_EQ(layout->getSubNode("star"), fresh);
    EXPECT_EQ(fresh->getParent(), layout);
    EXPECT_EQ(fresh->getLocalZOrder(), z);
    EXPECT_EQ(fresh->getTag(), 2);
    EXPECT_EQ(fresh->getName(), "star");
    EXPECT_EQ(fresh->getPosition(), Vec2(7, 8));
    EXPECT_FLOAT_EQ(fresh->getScale(), 3);
    EXPECT_EQ(layout->getSubNodeCount(), count - 1);

    // A node taken out of the tree by hand is still safe to hand out.
    eng::Node* hero = layout->getSubNode("hero");
    hero->removeFromParent();
    step(1);
    EXPECT_EQ(layout->getSubSprite("hero"), hero);
    EXPECT_EQ(hero->getParent(), nullptr);

    // The click helper: an unknown key does nothing; effect -1 keeps an earlier no-feedback.
    EXPECT_EQ(layout->setSubNodeOnClick(
                  "nope", [](eng::Node*, XKTouchEvent*) {}, -1, 0, true),
              nullptr);
    XKBase* frame = layout->getSubBase("frame");
    ASSERT_NE(frame, nullptr);
    frame->noClickMoveEffect();
    EXPECT_EQ(layout->setSubNodeOnClick(
                  "frame", [](eng::Node*, XKTouchEvent*) {}, -1, 0, true),
              frame);
    EXPECT_TRUE(frame->isClickAble());
    EXPECT_FALSE(frame->getClickEffect());
    layout->setSubNodeOnClick(
        "frame", [](eng::Node*, XKTouchEvent*) {}, 1, 0, false);
    EXPECT_TRUE(frame->getClickEffect());
    EXPECT_FALSE(frame->isTouchSwallowsTouches());
}

TEST_F(LayoutGen2Test, AppliesGeneralOptions) {
    XKLayerJson* layout = load();
    ASSERT_NE(layout, nullptr);
    XKSprite* dressed = layout->getSubSprite("dressed");
    ASSERT_NE(dressed, nullptr);
    EXPECT_EQ(dressed->getTag(), 5);
    EXPECT_FLOAT_EQ(dressed->getPositionX(), 12.34f) << "cut to two decimals";
    EXPECT_FLOAT_EQ(dressed->getPositionY(), -0.12f) << "toward zero";
    EXPECT_FLOAT_EQ(dressed->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(dressed->getScaleY(), 0.5f);
    EXPECT_EQ(dressed->getAnchorPoint(), Vec2(0.25f, 0.75f));
    EXPECT_FLOAT_EQ(dressed->getRotationSkewX(), 30);
    EXPECT_FLOAT_EQ(dressed->getRotationSkewY(), 30) << "skews 30 and 30.2 are a rotation";
    EXPECT_EQ(dressed->getColor(), eng::Rgb8(200, 100, 50));
    EXPECT_EQ(dressed->getOpacity(), 128);
    EXPECT_FALSE(dressed->isVisible());
    EXPECT_EQ(dressed->getUserString(), "the dressed one");
    EXPECT_TRUE(dressed->isFlippedX());
    EXPECT_TRUE(dressed->isFlippedY());
    EXPECT_EQ(dressed->getBlendFunc(), (eng::BlendFunc{770, 771}));
    EXPECT_EQ(dressed->getSavedOpacity(), 128) << "children save their properties when added";
    EXPECT_EQ(dressed->getSavedPosition(), dressed->getPosition());
    XKSprite* skewed = layout->getSubSprite("skewed");
    EXPECT_FLOAT_EQ(skewed->getRotationSkewY(), 31);

    // Siblings by place: 10, 20, ... with skipped nodes using no number.
    EXPECT_EQ(layout->getSubNode("hero")->getLocalZOrder(), 10);
    EXPECT_EQ(dressed->getLocalZOrder(), 20);
    EXPECT_EQ(skewed->getLocalZOrder(), 30);

    // Defaults of a bare node: tag -1, anchor (0, 0), action tag 0.
    eng::Node* bare = layout->getSubNode("underLayoutOnly");
    EXPECT_EQ(bare->getTag(), -1);
    EXPECT_EQ(bare->getAnchorPoint(), Vec2(0, 0));
    // Plain nodes keep their action tag in the user data.
    EXPECT_EQ(reinterpret_cast<intptr_t>(layout->getSubNode("layoutOnly")->getUserData()), 13);
    EXPECT_EQ(layout->getSubSprite("twin")->getAnimationActionTag(), 7);

    // A button with a callback name: clickable, swallowing, no pressed look, touch rect = content.
    XKButton* ok = layout->getSubButton("okButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getDisabledExtra(), "game/json/test/layout/button_disabled.png");
    EXPECT_TRUE(ok->isClickAble());
    EXPECT_TRUE(ok->isTouchSwallowsTouches());
    EXPECT_FALSE(ok->getClickEffect());
    ASSERT_TRUE(ok->hasCustomizeTouchRect());
    EXPECT_EQ(ok->getCustomizeTouchRect(), eng::Rect(0, 0, 120, 48));
}

TEST_F(LayoutGen2Test, AppliesKindOptions) {
    XKLayerJson* layout = load();
    ASSERT_NE(layout, nullptr);

    // Layer: anchor counts, size, clip, colour background and image background in the protected node.
    XKLayer* panel = layout->getSubLayer("panel");
    EXPECT_FALSE(panel->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(panel->getPosition(), Vec2(300.12f, 0));
    EXPECT_EQ(panel->getContentSize(), eng::Size(400, 300));
    EXPECT_TRUE(panel->isClipAreaEnabled());
    EXPECT_EQ(panel->getClipRect(), eng::Rect(0, 0, 400, 300));
    ASSERT_TRUE(panel->hasProtectedNode());
    const auto& backgrounds = panel->getProtectedNode()->getChildren();
    ASSERT_EQ(backgrounds.size(), 2u);
    auto* colour = dynamic_cast<eng::LayerColor*>(backgrounds.at(0));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getColor(), eng::Rgb8(10, 20, 30));
    EXPECT_EQ(colour->getOpacity(), 200);
    EXPECT_EQ(colour->getContentSize(), eng::Size(400, 300));
    for (eng::Node* b : backgrounds) {
        EXPECT_EQ(b->getTag(), XKLayerJson::kBackgroundTag);
        EXPECT_EQ(b->getPosition(), Vec2(200, 150));
    }
    // The root's kind options went to the layout, which has the default anchor rule of a layer.
    EXPECT_EQ(layout->getContentSize(), eng::Size(1363, 768));
    EXPECT_TRUE(layout->isIgnoreAnchorPointForPosition());

    // Image view: size and nine-slice with insets.
    XKSpriteImageView* frame = layout->getSubImageView("frame");
    EXPECT_EQ(frame->getContentSize(), eng::Size(120, 60));
    EXPECT_TRUE(frame->isScale9Enabled());
    EXPECT_EQ(frame->getCapInsets(), eng::Rect(8, 8, 32, 32));

    // Buttons: images, title, pressed look, enabled state.
    XKButton* ok = layout->getSubButton("okButton");
    EXPECT_EQ(ok->getNormalFileName(), "game/json/test/layout/button_normal.png");
    EXPECT_EQ(ok->getContentSize(), eng::Size(120, 48));
    ASSERT_NE(ok->getTitleControl(), nullptr);
    EXPECT_EQ(ok->getTitleControl()->getString(), "OK");
    EXPECT_TRUE(ok->isEnabled());
    XKButton* plain = layout->getSubButton("plainButton");
    EXPECT_TRUE(plain->getClickEffect()) << "a pressed image equal to the normal one keeps the default look";
    EXPECT_FALSE(plain->isEnabled());

    // Text: text colour from "CColor", node colour white; box, alignments, outline, shadow.
    eng::Label* title = layout->getSubLabel("title");
    EXPECT_EQ(title->getTextColor(), eng::Rgba8(255, 0, 0, 255));
    EXPECT_EQ(title->getColor(), eng::Rgb8::WHITE);
    EXPECT_EQ(title->getString(), "Hello");
    EXPECT_EQ(title->getFontKind(), eng::Label::FontKind::TTF);
    EXPECT_FLOAT_EQ(title->getTTFConfig().fontSize, 24);
    EXPECT_EQ(title->getDimensions(), eng::Size(200, 40));
    EXPECT_EQ(title->getHorizontalAlignment(), eng::TextHAlignment::CENTER);
    EXPECT_EQ(title->getVerticalAlignment(), eng::TextVAlignment::BOTTOM);
    EXPECT_EQ(title->getOutlineSize(), 2);
    EXPECT_TRUE(title->isShadowEnabled());
    EXPECT_EQ(title->getShadowOffset(), eng::Size(3, -4));
    eng::Label* plainText = layout->getSubLabel("plainText");
    EXPECT_FLOAT_EQ(plainText->getSystemFontSize(), 18);
    EXPECT_EQ(plainText->getHorizontalAlignment(), eng::TextHAlignment::LEFT);
    EXPECT_EQ(plainText->getVerticalAlignment(), eng::TextVAlignment::TOP);
    eng::Label* score = layout->getSubLabel("score");
    EXPECT_EQ(score->getFontKind(), eng::Label::FontKind::BMFONT);
    EXPECT_EQ(score->getString(), "012");

    // Lists: direction, page mode, and a vertical list whose first item sticks out 120 above.
    XKScrollLayer* list = layout->getSubScrollLayer("list");
    EXPECT_FALSE(list->isPageMode());
    EXPECT_TRUE(layout->getSubScrollLayer("pages")->isPageMode());
    EXPECT_FLOAT_EQ(layout->getSubNode("item0")->getPositionY(), 200);
    EXPECT_FLOAT_EQ(layout->getSubNode("item1")->getPositionY(), 80);
    EXPECT_EQ(list->getItemCount(), 2);

    // Particle blend, skeleton animation, nested layout and cascading.
    EXPECT_EQ(layout->getSubParticle("snow")->getBlendFunc(), (eng::BlendFunc{770, 1}));
    XKSkeletonAnimation* ginger = layout->getSubSkeleton("gingerbread");
    EXPECT_EQ(ginger->getAnimationName(0), "walk");
    EXPECT_TRUE(ginger->isAnimationLoop(0));
    EXPECT_EQ(ginger->getAtlasFile(), "");
    EXPECT_TRUE(layout->getSubNode("hero")->isCascadeOpacityEnabled());
    EXPECT_TRUE(layout->getSubNode("map")->isCascadeColorEnabled());
}

// ---- reading rules shown on small documents ------------------------------------------------------

TEST_F(LayoutGen2Test, ButtonOptionsBeforeItsNormalImage) {
    // Size, nine-slice and insets are read before the normal image is loaded: the button keeps its
    // size and insets, while the load gives the inner sprite fresh insets. Without a normal image
    // the button keeps the empty inner sprite it was made with.
    XKLayerJson2x* a = fromText(R"({"Content":{"Content":{"ObjectData":{"ctype":"SingleNodeObjectData","Children":[
        {"ctype":"ButtonObjectData","Name":"sized","Size":{"X":90,"Y":30},"Scale9Enable":true,
         "Scale9OriginX":4,"Scale9OriginY":5,"Scale9Width":10,"Scale9Height":11,
         "NormalFileData":{"Type":"Normal","Path":"game/json/test/layout/button_normal.png"}},
        {"ctype":"ButtonObjectData","Name":"bare","Size":{"X":40,"Y":20}}]}}}})");
    ASSERT_NE(a, nullptr);
    XKButton* sized = a->getSubButton("sized");
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->getContentSize(), eng::Size(90, 30));
    EXPECT_EQ(sized->getCapInsets(), eng::Rect(4, 5, 10, 11));
    eng::NineSliceSprite* inner = sized->getScale9Sprite();
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner->getTexture(), nullptr);
    EXPECT_TRUE(inner->isScale9Enabled());
    EXPECT_EQ(inner->getCapInsets(), eng::Rect::ZERO);
    EXPECT_EQ(inner->getContentSize(), eng::Size(90, 30));
    EXPECT_EQ(sized->getProtectedNode()->getChildrenCount(), 2u) << "the inner sprite and the hidden title";
    ASSERT_NE(sized->getTitleControl(), nullptr);
    EXPECT_FALSE(sized->getTitleControl()->isVisible());
    EXPECT_FLOAT_EQ(sized->getTitleControl()->getSystemFontSize(), 14);

    XKButton* bare = a->getSubButton("bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getContentSize(), eng::Size(40, 20));
    ASSERT_NE(bare->getScale9Sprite(), nullptr);
    EXPECT_EQ(bare->getScale9Sprite()->getTexture(), nullptr);
    EXPECT_EQ(bare->getProtectedNode()->getChildrenCount(), 2u);
}

TEST_F(LayoutGen2Test, RegistryEditsAndTheClickHelperOnASmallLayout) {
    const std::string text = R"({"Content":{"Content":{"ObjectData":{"ctype":"SingleNodeObjectData","Children":[
        {"ctype":"SingleNodeObjectData","Name":"a","Position":{"X":10,"Y":20},"Scale":{"ScaleX":2,"ScaleY":3},
         "Rotation":30,"RotationSkewX":30,"RotationSkewY":30,"Alpha":100,"CColor":{"R":255,"G":0,"B":0}},
        {"ctype":"SpriteObjectData","Name":"b","FileData":{"Path":"game/json/test/layout/hero.png"}}]}}}})";
    XKLayerJson2x* layout = fromText(text);
    ASSERT_NE(layout, nullptr);
    const int count = layout->getSubNodeCount();

    // Replacing with the old node's properties: place, size, turn, opacity and colour go over.
    XKSprite* fresh = XKSprite::create();
    layout->replaceSubNode("a", fresh, true);
    EXPECT_EQ(fresh->getPosition(), Vec2(10, 20));
    EXPECT_FLOAT_EQ(fresh->getScaleX(), 2);
    EXPECT_FLOAT_EQ(fresh->getScaleY(), 3);
    EXPECT_FLOAT_EQ(fresh->getRotationSkewX(), 30);
    EXPECT_EQ(fresh->getOpacity(), 100);
    EXPECT_EQ(fresh->getColor(), eng::Rgb8(255, 0, 0));
    EXPECT_EQ(fresh->getParent(), layout);

    // Setting a registered key changes its first entry and nothing in the tree; a new key is added.
    eng::Node* loose = eng::Node::create();
    layout->setSubNode("a", loose);
    EXPECT_EQ(layout->getSubNodeCount(), count);
    EXPECT_EQ(layout->getSubNode("a"), loose);
    EXPECT_EQ(loose->getParent(), nullptr);
    EXPECT_EQ(fresh->getParent(), layout);
    layout->setSubNode("c", eng::Node::create());
    EXPECT_EQ(layout->getSubNodeCount(), count + 1);

    // The click helper on a layout off the stage: effect 0 switches the feedback off, the priority
    // and the swallowing are taken.
    eng::RefPtr<XKLayerJson2x> keep(layout);
    layout->removeFromParent();
    XKBase* b = layout->setSubNodeOnClick(
        "b", [](eng::Node*, XKTouchEvent*) {}, 0, -7, false);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isClickAble());
    EXPECT_FALSE(b->getClickEffect());
    EXPECT_FALSE(b->getEffectColorEnabled());
    EXPECT_EQ(b->getTouchPriority(), -7);
    EXPECT_FALSE(b->isTouchSwallowsTouches());

    // Read again, the layout holds only the second document's nodes.
    std::unique_ptr<skel::JsonDocument> second = skel::JsonDocument::parse(
        R"({"Content":{"Content":{"ObjectData":{"ctype":"SingleNodeObjectData","Children":[
        {"ctype":"SingleNodeObjectData","Name":"only"}]}}}})");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(layout->initFromJson(second->root(), "second.json"));
    EXPECT_EQ(layout->getChildrenCount(), 1u);
    EXPECT_EQ(layout->getSubNodeCount(), 1);
    EXPECT_NE(layout->getSubNode("only"), nullptr);
    EXPECT_EQ(layout->getJsonFileName(), "second.json");
}

TEST_F(LayoutGen2Test, BackgroundsCallbackNamesAndCachedSkeletons) {
    const std::string skeleton = "game/skeleton/fixture/gingerbread.json";
    XKSkeletonData* cached =
        XKSkeletonDataCache::getInstance()->addSkeletonData(skeleton, "game/skeleton/fixture/gingerbread.atlas");
    ASSERT_NE(cached, nullptr);
    XKLayerJson2x* a = fromText(R"({"Content":{"Content":{"ObjectData":{"ctype":"SingleNodeObjectData","Children":[
        {"ctype":"PanelObjectData","Name":"single","Size":{"X":400,"Y":300},"ComboBoxIndex":1,
         "SingleColor":{"R":1,"G":2,"B":3}},
        {"ctype":"PanelObjectData","Name":"grad","Size":{"X":200,"Y":100},"ComboBoxIndex":2,
         "FirstColor":{"R":255,"G":0,"B":0},"EndColor":{"R":0,"G":0,"B":255},
         "FileData":{"Path":"game/json/test/layout/button_normal.png"},"Scale9Enable":true,
         "Scale9OriginX":4,"Scale9OriginY":5,"Scale9Width":6,"Scale9Height":7},
        {"ctype":"PanelObjectData","Name":"half","AnchorPoint":{"ScaleX":0.5,"ScaleY":0}},
        {"ctype":"SpriteObjectData","Name":"tapme","CallBackName":"onTap",
         "FileData":{"Path":"game/json/test/layout/hero.png"}},
        {"ctype":"ZPSpineObjectData","Name":"sk","JsonFile":"game/skeleton/fixture/gingerbread.json","Skin":"red"},
        {"ctype":"ListViewObjectData","Name":"list","DirectionType":"Vertical","Size":{"X":200,"Y":300},
         "ComboBoxIndex":1,"Children":[{"ctype":"PanelObjectData","Name":"row","Size":{"X":100,"Y":100}}]}]}}}})");
    ASSERT_NE(a, nullptr);

    // Colour and gradient backgrounds cover the layer from its corner; the image is nine-sliced.
    const auto& single = a->getSubLayer("single")->getProtectedNode()->getChildren();
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single.at(0)->getBoundingBox(), eng::Rect(0, 0, 400, 300));
    const auto& grad = a->getSubLayer("grad")->getProtectedNode()->getChildren();
    ASSERT_EQ(grad.size(), 2u);
    EXPECT_NE(dynamic_cast<eng::LayerGradient*>(grad.at(0)), nullptr);
    EXPECT_EQ(grad.at(0)->getBoundingBox(), eng::Rect(0, 0, 200, 100));
    auto* nine = dynamic_cast<eng::NineSliceSprite*>(grad.at(1));
    ASSERT_NE(nine, nullptr);
    EXPECT_TRUE(nine->isScale9Enabled());
    EXPECT_EQ(nine->getContentSize(), eng::Size(200, 100));
    EXPECT_EQ(nine->getCapInsets(), eng::Rect(4, 5, 6, 7));
    EXPECT_EQ(nine->getPosition(), Vec2(100, 50));
    // One part of the anchor off zero is enough for a layer to position by it.
    EXPECT_FALSE(a->getSubLayer("half")->isIgnoreAnchorPointForPosition());

    // A callback name makes any framework node clickable without the pressed look.
    XKSprite* tap = a->getSubSprite("tapme");
    ASSERT_NE(tap, nullptr);
    EXPECT_TRUE(tap->isClickAble());
    EXPECT_FALSE(tap->getClickEffect());
    EXPECT_FALSE(tap->getEffectOpacityEnabled());
    EXPECT_EQ(tap->getCustomizeTouchRect(), eng::Rect(eng::Vec2(), tap->getContentSize()));

    // A skeleton with cached data is built on it and records both of its files; its skin is set.
    XKSkeletonAnimation* sk = a->getSubSkeleton("sk");
    ASSERT_NE(sk, nullptr);
    EXPECT_EQ(sk->getSkeletonDataObject(), cached);
    EXPECT_EQ(sk->getSkeletonDataFile(), skeleton);
    EXPECT_EQ(sk->getAtlasFile(), "game/skeleton/fixture/gingerbread.atlas");
    ASSERT_NE(sk->skeleton().skin(), nullptr);
    EXPECT_EQ(sk->skeleton().skin()->name(), "red");

    // A list's background stays centred on the list's window while the list moves.
    XKScrollLayer* list = a->getSubScrollLayer("list");
    ASSERT_NE(list, nullptr);
    eng::Node* background = list->getProtectedNode()->getChildren().at(0);
    step(1);
    const Vec2 before = background->convertToWorldSpace(Vec2());
    list->setPositionY(list->getPositionY() - 80);
    step(1);
    const Vec2 after = background->convertToWorldSpace(Vec2());
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
}

TEST_F(LayoutGen2Test, SmallDocumentRules) {
    // A layer with anchor (0, 0) keeps ignoring its anchor for positioning; a list without a
    // direction member is horizontal; a page view is in page mode.
    XKLayerJson2x* a = fromText(R"({"Content":{"Content":{"ObjectData":{"ctype":"SingleNodeObjectData","Children":[
        {"ctype":"PanelObjectData","Name":"p","AnchorPoint":{"ScaleX":0,"ScaleY":0}},
        {"ctype":"PageViewObjectData","Name":"pv"},
        {"ctype":"ZPSpineObjectData","Name":"sk","JsonFile":"game/skeleton/fixture/gingerbread.json","AutoPlay":false,"Animation":"walk"},
        {"Name":"noKind"},
        {"ctype":"SpriteObjectData"}]}}}})");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->getSubLayer("p")->isIgnoreAnchorPointForPosition());
    EXPECT_NE(dynamic_cast<XKHScrollLayer*>(a->getSubScrollLayer("pv")), nullptr);
    EXPECT_TRUE(a->getSubScrollLayer("pv")->isPageMode());
    EXPECT_EQ(a->getSubSkeleton("sk")->getAnimationName(0), "") << "no autoplay";
    EXPECT_EQ(a->getSubNode("noKind"), nullptr);
    EXPECT_NE(a->getSubNode(""), nullptr) << "a node without a name is registered under \"\"";
    EXPECT_EQ(a->getActionTimeline(), nullptr);
    EXPECT_EQ(a->playAllAnimation(true, false, nullptr, nullptr), nullptr);
    EXPECT_EQ(a->playAnimation("x", true, false, nullptr, nullptr), nullptr);
    EXPECT_FLOAT_EQ(a->getAnimationDuration(""), 0);
    a->stopAllAnimation();

    // Documents without a scene, or without nodes, still give a layout.
    EXPECT_EQ(fromText(R"({"Content":{}})")->getSubNodeCount(), 0);
    EXPECT_EQ(fromText(R"({"Content":{"Content":{"Animation":{"Duration":0}}}})")->getActionTimeline(), nullptr);
}

TEST_F(LayoutGen2Test, NumbersOutOfRangeKeepTheirValueAndSpeedStaysPlayable) {
    // Beyond what a two-decimal cut through int can hold: kept as read, not wrapped around.
    XKLayerJson2x* a = fromText(R"({"Content":{"Content":{"Animation":{"Duration":10,"Speed":-3},
        "ObjectData":{"ctype":"SingleNodeObjectData","Children":[
        {"ctype":"SingleNodeObjectData","Name":"far","Position":{"X":3e9,"Y":-1e30},"Scale":{"ScaleX":1e12,"ScaleY":1}},
        {"ctype":"SingleNodeObjectData","Name":"near","Position":{"X":12.3456,"Y":-7.891}}]}}}})");
    ASSERT_NE(a, nullptr);
    eng::Node* far = a->getSubNode("far");
    ASSERT_NE(far, nullptr);
    EXPECT_FLOAT_EQ(far->getPositionX(), 3e9f);
    EXPECT_FLOAT_EQ(far->getPositionY(), -1e30f);
    EXPECT_FLOAT_EQ(far->getScaleX(), 1e12f);
    EXPECT_FLOAT_EQ(a->getSubNode("near")->getPositionX(), 12.34f);
    EXPECT_FLOAT_EQ(a->getSubNode("near")->getPositionY(), -7.89f);
    ASSERT_NE(a->getActionTimeline(), nullptr);
    EXPECT_FLOAT_EQ(a->getActionTimeline()->getTimeSpeed(), 1.0f) << "a negative speed plays at normal speed";
}

TEST_F(LayoutGen2Test, NodesNestedBeyondTheDepthLimitAreRefused) {
    auto nested = [](int levels) {
        std::string open, close;
        for (int i = 0; i < levels; ++i) {
            open += R"({"ctype":"SingleNodeObjectData","Name":"n","Children":[)";
            close += "]}";
        }
        return R"({"Content":{"Content":{"ObjectData":)" + open + close + "}}}";
    };
    // Each node is two levels of JSON: 200 nodes still parse, and only the reader's limit refuses them.
    for (const auto& c : {std::make_pair(XKLayerJson::kMaxNodeDepth, true),
                          std::make_pair(XKLayerJson::kMaxNodeDepth + 1, false), std::make_pair(200, false)}) {
        const std::string text = nested(c.first);
        std::unique_ptr<skel::JsonDocument> doc = skel::JsonDocument::parse(text);
        ASSERT_NE(doc, nullptr);
        eng::RefPtr<XKLayerJson2x> layout(new XKLayerJson2x());
        layout->release();
        EXPECT_EQ(layout->initFromJson(doc->root(), "deep.json"), c.second) << c.first << " levels";
        // The preloader's scan stops at the same depth instead of running out of stack.
        PreloadJsonResourceInfo info;
        XKLayerJson2xPreloadScan::parseJsonPreloadRoot(&info, doc->root());
        EXPECT_TRUE(info.imageFiles.empty());
    }
    // Far deeper text is refused by the parser already.
    EXPECT_EQ(skel::JsonDocument::parse(nested(100000)), nullptr);
}

// ---- animation -----------------------------------------------------------------------------------

TEST_F(LayoutGen2Test, TimelineIsPausedAtFrameZeroAndPlaysWhole) {
    XKLayerJson* layout = load();
    ASSERT_NE(layout, nullptr);
    XKSprite* hero = layout->getSubSprite("hero");
    // Frame 0 shows at once: the options' position (40, 40) gave way to the first keyframe.
    EXPECT_EQ(hero->getPosition(), Vec2(0, 0));
    EXPECT_EQ(hero->getLocalZOrder(), 10);
    ASSERT_NE(layout->getActionTimeline(), nullptr);
    EXPECT_FALSE(layout->getActionTimeline()->isPlaying());
    EXPECT_FLOAT_EQ(layout->getAnimationDuration(""), 2.0f);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("middle"), 1.0f);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("nope"), 0);

    int starts = 0;
    std::vector<std::string> events;
    XKActionTimeline* seen = nullptr;
    XKActionTimeline* clone = layout->playAllAnimation(false, false, nullptr, [&](XKActionTimeline* t) {
        ++starts;
        seen = t;
        t->addFrameEventListener([&](timeline::Frame*, const std::string& e) { events.push_back(e); });
    });
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(seen, clone);
    EXPECT_EQ(starts, 1);
    EXPECT_NE(clone, layout->getActionTimeline()) << "plays run a clone";
    EXPECT_EQ(clone->getTag(), XKLayerJson::kTimelineActionTag);
    EXPECT_EQ(layout->getActionByTag(XKLayerJson::kTimelineActionTag), clone);

    step(60);
    EXPECT_NEAR(hero->getPositionX(), 100, 0.01);
    EXPECT_NEAR(hero->getPositionY(), 50, 0.01);
    EXPECT_NEAR(hero->getScaleX(), 2, 0.01);
    EXPECT_NEAR(hero->getScaleY(), 3, 0.01);
    EXPECT_NEAR(hero->getRotationSkewX(), 45, 0.01);
    EXPECT_EQ(hero->getColor(), eng::Rgb8(255, 0, 0));
    EXPECT_EQ(hero->getOpacity(), 55);
    EXPECT_EQ(hero->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(hero->getLocalZOrder(), 99);
    ASSERT_NE(hero->getTexture(), nullptr);
    EXPECT_EQ(hero->getTexture()->getContentSize(), eng::Size(32, 48)) << "the texture keyframe at 60";
    EXPECT_EQ(events, std::vector<std::string>{"halfway"});
    EXPECT_TRUE(hero->isVisible());

    step(62);
    EXPECT_FALSE(hero->isVisible());
    EXPECT_NEAR(hero->getPositionY(), 100, 0.01);
    EXPECT_EQ(layout->getActionByTag(XKLayerJson::kTimelineActionTag), nullptr) << "a finished play ends";
    EXPECT_EQ(events.size(), 1u);

    // Two siblings with action tag 7: only the later one in the walk moves.
    std::vector<eng::Node*> twins = all(layout, "twin");
    ASSERT_EQ(twins.size(), 2u);
    EXPECT_EQ(twins[0]->getPosition(), Vec2(10, 10));
    EXPECT_NEAR(twins[1]->getPositionY(), 240, 0.01);
    // The nested layout moves as a whole and its inside is left to its own timeline: the outer
    // timeline of tag 3 never reaches the inner star, whose own range "part" (0-60, cut to the 40
    // frames left after frame 80) played once.
    XKLayerJson* nested = layout->getSubLayerJson("nested");
    EXPECT_NEAR(nested->getPositionX(), 620, 0.01);
    eng::Node* inner = nested->getSubNode("innerStar");
    EXPECT_NEAR(inner->getPositionX(), 40, 0.01);
    EXPECT_NEAR(inner->getPositionY(), 0, 0.01);
}

TEST_F(LayoutGen2Test, PlaysNamedRangesLoopingAndOnce) {
    XKLayerJson* layout = load();
    ASSERT_NE(layout, nullptr);
    XKSprite* hero = layout->getSubSprite("hero");

    XKActionTimeline* once = layout->playAnimation("intro", true, false, nullptr, nullptr);
    ASSERT_NE(once, nullptr);
    step(30);
    EXPECT_NEAR(hero->getPositionX(), 50, 0.01);
    step(32);
    EXPECT_NEAR(hero->getPositionX(), 100, 0.01);
    EXPECT_EQ(layout->getActionByTag(XKLayerJson::kTimelineActionTag), nullptr);

    XKActionTimeline* loop = layout->playAnimation("intro", true, true, nullptr, nullptr);
    ASSERT_NE(loop, nullptr);
    step(90);
    EXPECT_EQ(layout->getActionByTag(XKLayerJson::kTimelineActionTag), loop) << "a looping play keeps running";
    EXPECT_NEAR(hero->getPositionX(), 50, 1.0) << "half way through its second pass";

    // stopOthers ends the running play; an empty name plays the whole timeline.
    int starts = 0;
    XKActionTimeline* whole = layout->playAnimation("", true, false, nullptr, [&](XKActionTimeline*) { ++starts; });
    EXPECT_EQ(starts, 1);
    step(1);
    EXPECT_EQ(layout->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(layout->getActionByTag(XKLayerJson::kTimelineActionTag), whole);
    EXPECT_EQ(whole->getEndFrame(), 120);

    // An undefined name runs a clone that plays nothing and ends at the next step.
    XKActionTimeline* none = layout->playAnimation("nope", true, false, nullptr, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isPlaying());
    step(2);
    EXPECT_EQ(layout->getActionByTag(XKLayerJson::kTimelineActionTag), nullptr);

    // Range only: the event keyframe (at 30) lies outside "outro" and its timeline is dropped.
    size_t templateCount = layout->getActionTimeline()->getTimelines().size();
    XKActionTimeline* only = layout->playAnimationOnly("outro", true, false, nullptr, nullptr);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->getTimelines().size(), templateCount - 1);
    XKActionTimeline* framesOnly = layout->playAnimationFramesOnly("outro", true, false, nullptr, nullptr);
    ASSERT_NE(framesOnly, nullptr);
    EXPECT_EQ(framesOnly->getTimelines().size(), templateCount - 1);
    EXPECT_EQ(layout->getActionTimeline()->getTimelines().size(), templateCount) << "the template is untouched";

    // stopAllAnimation stops plays on the layout but not those on a target node.
    eng::Node* target = eng::Node::create();
    scene()->addChild(target);
    layout->playAllAnimation(false, true, target, nullptr);
    layout->playAllAnimation(false, true, nullptr, nullptr);
    layout->stopAllAnimation();
    EXPECT_EQ(layout->getActionByTag(XKLayerJson::kTimelineActionTag), nullptr);
    EXPECT_NE(target->getActionByTag(XKLayerJson::kTimelineActionTag), nullptr);
}

TEST_F(LayoutGen2Test, RangeOnlyAndFramesOnlyCutTimelines) {
    // Range 20-40: keyframes at 0 and 10 are dropped by "only"; 10, 30, 50 stays, with frames only
    // just its keyframe 30.
    const std::string text = R"({"Content":{"Content":{"Animation":{"Duration":60,"Timelines":[
        {"ActionTag":4,"Property":"Position","Frames":[{"FrameIndex":0,"X":0},{"FrameIndex":10,"X":10}]},
        {"ActionTag":5,"Property":"Position","Frames":[{"FrameIndex":10,"X":1},{"FrameIndex":30,"X":3},{"FrameIndex":50,"X":5}]},
        {"ActionTag":6,"Property":"Nothing"},
        {"ActionTag":7,"Property":"Position","Frames":[{"FrameIndex":45,"X":4},{"FrameIndex":50,"X":5}]}]},
        "AnimationList":[{"Name":"r","StartIndex":20,"EndIndex":40}],
        "ObjectData":{"ctype":"SingleNodeObjectData"}}}})";
    XKLayerJson2x* layout = fromText(text);
    ASSERT_NE(layout, nullptr);
    XKActionTimeline* only = layout->playAnimationOnly("r", true, false, nullptr, nullptr);
    ASSERT_EQ(only->getTimelines().size(), 2u);
    EXPECT_EQ(only->getTimelines().at(0)->getActionTag(), 5);
    EXPECT_EQ(only->getTimelines().at(0)->getFrames().size(), 3u);
    EXPECT_EQ(only->getTimelines().at(1)->getFrames().size(), 0u) << "timelines without frames stay";
    XKActionTimeline* frames = layout->playAnimationFramesOnly("r", true, false, nullptr, nullptr);
    ASSERT_EQ(frames->getTimelines().size(), 2u);
    ASSERT_EQ(frames->getTimelines().at(0)->getFrames().size(), 1u);
    EXPECT_EQ(frames->getTimelines().at(0)->getFrames().at(0)->getFrameIndex(), 30);
    // An undefined name changes nothing.
    XKActionTimeline* undefinedName = layout->playAnimationOnly("zz", true, false, nullptr, nullptr);
    EXPECT_EQ(undefinedName->getTimelines().size(), 4u);
}

TEST_F(LayoutGen2Test, StopOthersAndTargetsOfAPlay) {
    XKLayerJson2x* layout =
        fromText(oneTimelineScene(60, 1, R"([{"FrameIndex":0,"X":0,"Y":0},{"FrameIndex":60,"X":100,"Y":0}])",
                                  R"([{"ctype":"SpriteObjectData","Name":"mover","ActionTag":4}])"));
    ASSERT_NE(layout, nullptr);
    eng::Node* mover = layout->getSubNode("mover");
    ASSERT_NE(mover, nullptr);
    // stopOthers also stops what the animated nodes run themselves.
    mover->runAction(eng::RepeatForever::create(eng::RotateBy::create(1, 90)));
    layout->playAllAnimation(false, false, nullptr, nullptr);
    EXPECT_EQ(mover->getNumberOfRunningActions(), 1u);
    layout->playAllAnimation(true, false, nullptr, nullptr);
    EXPECT_EQ(mover->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(layout->getNumberOfRunningActions(), 1u) << "the earlier play stopped as well";

    // On a target every timeline animates the target itself.
    eng::Node* target = eng::Node::create();
    scene()->addChild(target);
    layout->playAllAnimation(false, false, target, nullptr);
    step(61);
    EXPECT_NEAR(target->getPositionX(), 100, 0.01);
}

TEST_F(LayoutGen2Test, PlaysRelativeToANode) {
    XKLayerJson2x* layout =
        fromText(oneTimelineScene(60, 1, R"([{"FrameIndex":0,"X":0,"Y":0},{"FrameIndex":60,"X":100,"Y":0}])", "[]",
                                  R"([{"Name":"go","StartIndex":0,"EndIndex":60}])"));
    ASSERT_NE(layout, nullptr);
    eng::Node* walker = eng::Node::create();
    walker->setPosition(200, 300);
    scene()->addChild(walker);
    int starts = 0;
    XKActionTimeline* t =
        layout->playAnimationRelative(walker, nullptr, true, false, [&](XKActionTimeline*) { ++starts; });
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(walker->getPosition(), Vec2(200, 300));
    step(30);
    EXPECT_NEAR(walker->getPositionX(), 250, 0.01);
    step(32);
    EXPECT_NEAR(walker->getPositionX(), 300, 0.01);
    EXPECT_NEAR(walker->getPositionY(), 300, 0.01);
    EXPECT_EQ(walker->getActionByTag(XKLayerJson::kTimelineActionTag), nullptr);

    // By name, from where the node now stands; a null target does nothing.
    ASSERT_NE(layout->playAnimationRelative(walker, "go", false, false, nullptr), nullptr);
    step(61);
    EXPECT_NEAR(walker->getPositionX(), 400, 0.01);

    // By name only the range's own keyframes move the node: in "late" (20-60) it waits for its
    // keyframe 40 instead of sliding from the keyframe at 0 before the range.
    XKLayerJson2x* late = fromText(oneTimelineScene(
        60, 1, R"([{"FrameIndex":0,"X":0,"Y":0},{"FrameIndex":40,"X":40,"Y":0},{"FrameIndex":60,"X":100,"Y":0}])", "[]",
        R"([{"Name":"late","StartIndex":20,"EndIndex":60}])"));
    ASSERT_NE(late, nullptr);
    eng::Node* runner = eng::Node::create();
    runner->setPosition(200, 300);
    scene()->addChild(runner);
    ASSERT_NE(late->playAnimationRelative(runner, "late", true, false, nullptr), nullptr);
    step(5);
    EXPECT_EQ(runner->getPositionX(), 200);
    step(45);
    EXPECT_NEAR(runner->getPositionX(), 300, 0.01);
    EXPECT_EQ(layout->playAnimationRelative(nullptr, "go", false, false, nullptr), nullptr);

    // stopOthers stops whatever the node runs.
    walker->runAction(eng::RepeatForever::create(eng::RotateBy::create(1, 90)));
    layout->playAnimationRelative(walker, nullptr, false, true, nullptr);
    EXPECT_EQ(walker->getNumberOfRunningActions(), 2u);
    layout->playAnimationRelative(walker, nullptr, true, true, nullptr);
    EXPECT_EQ(walker->getNumberOfRunningActions(), 1u);
}

} // namespace
