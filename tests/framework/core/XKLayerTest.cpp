// XKLayer: content rectangles, texture passing, cloning, and the scissor clip and protected-node
// order drawn headless through the director's frame and read back.
#include "TestXKNode.h"

#include "framework/core/XKLayer.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/LayerColor.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

using eng::Rect;
using eng::Rgba8;
using eng::Size;
using eng::Vec2;

namespace {

// Opaque colours, so a pixel drawn last reads back as exactly this value, with nothing mixed in
// from below it.
const Rgba8 kRed(255, 0, 0, 255);
const Rgba8 kGreen(0, 255, 0, 255);
const Rgba8 kBlue(0, 0, 255, 255);

// A layer of `size` with its lower-left corner at `at`.
XKLayer* makeLayer(const Vec2& at, const Size& size) {
    XKLayer* layer = XKLayer::create();
    layer->setContentSize(size);
    layer->setPosition(at);
    return layer;
}

// `at` is in the space of whatever parent the layer is later added to, so the world position is
// known only once it has one.
eng::LayerColor* colorLayer(const Rgba8& c, const Vec2& at, const Size& size) {
    eng::LayerColor* l = eng::LayerColor::create(c, size.width, size.height);
    l->setPosition(at);
    return l;
}

// These cases look at node state alone, so they need neither a GL context nor a renderer.
class XKLayerTest : public AppFixture {};

// Frames are drawn: the GL context is current and the director has the renderer.
class XKLayerDrawn : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The skip returns from this function, but gtest still calls TearDown, which therefore
        // also has to work when no renderer was handed over.
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        eng::Renderer::instance().reset();
        eng::Director::getInstance()->setRenderer(&eng::Renderer::instance());
    }
    void TearDown() override {
        // The reverse of SetUp: the director lets go of the renderer before it is reset, and the
        // application goes last.
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::Renderer::instance().reset();
        AppFixture::TearDown();
    }
    // The tests pass world coordinates straight in: one pixel per unit, counted from the
    // lower-left corner.
    Rgba8 pixel(int x, int y) { return GLFixture::readPixel(x, y); }
};

} // namespace

// ---- content rectangles ---------------------------------------------------------------------------

TEST_F(XKLayerTest, ContentRectIsTheBoxAroundFrameworkChildren) {
    XKLayer* layer = makeLayer(Vec2(300, 200), Size(40, 40));
    scene()->addChild(layer);
    // Alone, or with plain children only, the layer answers its own rectangle.
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(300, 200, 40, 40));
    // A plain engine node is not a framework child, so it does not switch the layer to measuring
    // its children.
    layer->addChild(eng::Node::create());
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(300, 200, 40, 40));
    EXPECT_EQ(layer->getContentScaleSize(), Size(40, 40));

    layer->addChild(makeLayer(Vec2(-290, -190), Size(20, 20))); // world (10, 10, 20, 20)
    layer->addChild(makeLayer(Vec2(-250, -200), Size(10, 10))); // world (50, 0, 10, 10)
    // The union runs from x 10 to 60 and from y 0 to 30. The layer's own rectangle at (300, 200)
    // is not part of it, or the box would reach to x 340.
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(10, 0, 50, 30));
    // The same box seen from the layer: 10 - 300 = -290 and 0 - 200 = -200, with the size
    // unchanged because nothing is scaled.
    EXPECT_EQ(layer->getContentRectInNode(), Rect(-290, -200, 50, 30));
    EXPECT_EQ(layer->getContentScaleSize(), Size(50, 30));
}

// The calls travel down from framework node to framework node. `deep` is reached through `inner`,
// while `plain` ends the descent, although the node below it is a framework node again.
TEST_F(XKLayerTest, TextureOperationsReachFrameworkChildrenOnly) {
    XKLayer* layer = makeLayer(Vec2(), Size(100, 100));
    TestXKNode* direct = TestXKNode::create();
    XKLayer* inner = makeLayer(Vec2(), Size(10, 10));
    TestXKNode* deep = TestXKNode::create();
    inner->addChild(deep);
    eng::Node* plain = eng::Node::create();
    TestXKNode* underPlain = TestXKNode::create();
    plain->addChild(underPlain);
    layer->addChild(direct);
    layer->addChild(inner);
    layer->addChild(plain);

    // Unloading comes first so that the later load has hidden layers to show again. The nested
    // layer is hidden as well, not just the one that was called.
    layer->unloadSpriteTexture();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(inner->isVisible());
    layer->loadSpriteTexture(false);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(direct->loads, 1);
    EXPECT_EQ(deep->loads, 1);
    EXPECT_EQ(deep->unloads, 1);
    EXPECT_EQ(underPlain->loads, 0);

    layer->loadSpriteTextureAddSuffix("_", "on", false);
    layer->loadSpriteTextureRemoveSuffix("_", false);
    // The test node logs an added suffix as "+" with both parts and a removed one as "-" with the
    // separator. One entry per call, in this order, means that nothing was passed down twice.
    EXPECT_EQ(deep->swaps, (std::vector<std::string>{"+_on", "-_"}));
    EXPECT_TRUE(underPlain->swaps.empty());

    // Also without framework children, unloading hides and loading shows.
    XKLayer* empty = makeLayer(Vec2(), Size(1, 1));
    empty->unloadSpriteTexture();
    EXPECT_FALSE(empty->isVisible());
    empty->loadSpriteTexture(true);
    EXPECT_TRUE(empty->isVisible());
}

// The clip area belongs to the one layer and is not copied, whereas size, position, name, children
// and the protected subtree are.
TEST_F(XKLayerTest, CloneIsAnUnclippedPlainLayerWithClonedChildren) {
    XKLayer* layer = makeLayer(Vec2(30, 40), Size(200, 100));
    layer->setClipArea(Rect(0, 0, 50, 50));
    layer->setName("src");
    // The odd size marks the ordinary child, so the copy can be told apart from the 3 x 3 node
    // placed under the protected node.
    layer->addChild(TestXKNode::create(Size(7, 7)));
    layer->getProtectedNode()->addChild(TestXKNode::create(Size(3, 3)));

    auto* copy = dynamic_cast<XKLayer*>(layer->clone(true, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isClipAreaEnabled());
    EXPECT_EQ(copy->getContentSize(), Size(200, 100));
    EXPECT_EQ(copy->getPosition(), Vec2(30, 40));
    EXPECT_EQ(copy->getName(), "src");
    // One and not two: the protected node must not turn up among the copy's children.
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_EQ(copy->getChildren().at(0)->getContentSize(), Size(7, 7));
    ASSERT_TRUE(copy->hasProtectedNode());
    EXPECT_EQ(copy->getProtectedNode()->getChildrenCount(), 1u);
}

TEST_F(XKLayerTest, ProtectedNodeIsNoChildButFollowsTheLayer) {
    XKLayer* layer = makeLayer(Vec2(100, 50), Size(10, 10));
    EXPECT_FALSE(layer->hasProtectedNode());
    // The first request creates the node and later ones return the same one. Use
    // hasProtectedNode() to look without creating it.
    eng::Node* prot = layer->getProtectedNode();
    ASSERT_NE(prot, nullptr);
    EXPECT_EQ(layer->getProtectedNode(), prot);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    eng::Node* child = eng::Node::create();
    prot->addChild(child);
    // The layer is in no running scene yet, so its protected subtree must not run either.
    EXPECT_FALSE(prot->isRunning());
    scene()->addChild(layer);
    // The protected node is missing from the child list, so the layer itself has to pass entering
    // and leaving the scene on to it, as it does opacity.
    EXPECT_TRUE(child->isRunning());
    layer->setOpacity(100);
    EXPECT_EQ(prot->getDisplayedOpacity(), 100);
    // Its subtree measures world positions through the layer.
    EXPECT_EQ(child->convertToWorldSpace(Vec2()), Vec2(100, 50));
    layer->removeFromParent();
    EXPECT_FALSE(child->isRunning());
}

// ---- drawing --------------------------------------------------------------------------------------

TEST_F(XKLayerDrawn, ClipAreaClipsAndSwitchesTheScissorTestOffAgain) {
    XKLayer* layer = makeLayer(Vec2(100, 100), Size(400, 300));
    layer->setClipArea(Rect(50, 50, 100, 80)); // world (150, 150) .. (250, 230)
    // At world (0, 0) this covers the whole 1363 x 768 frame, so wherever red is missing the clip
    // has removed it.
    layer->addChild(colorLayer(kRed, Vec2(-100, -100), Size(1363, 768)));
    scene()->addChild(layer);
    // Drawn after the clipped layer, unclipped.
    scene()->addChild(colorLayer(kGreen, Vec2(600, 600), Size(50, 50)));
    step(1);
    EXPECT_EQ(pixel(160, 160), kRed);
    // The last pixel inside the box: its upper edges, 250 and 230, are already outside.
    EXPECT_EQ(pixel(249, 229), kRed);
    EXPECT_NE(pixel(140, 160), kRed);
    EXPECT_NE(pixel(260, 240), kRed);
    // This point lies outside the clip box, so green shows here only if the scissor test was off
    // again by the time its layer was drawn.
    EXPECT_EQ(pixel(620, 620), kGreen);
    EXPECT_EQ(layer->getScissorRect(), Rect(150, 150, 100, 80));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    // Turned off, the whole child shows again.
    layer->setClipEnabled(false);
    step(1);
    // This point was clipped in the frame before.
    EXPECT_EQ(pixel(140, 160), kRed);
}

// Three full-frame layers differ just in their clip boxes, so each pixel tells which boxes were in
// force while its colour was drawn.
TEST_F(XKLayerDrawn, NestedClipsIntersectAndPutTheOuterBoxBack) {
    XKLayer* outer = makeLayer(Vec2(0, 0), Size(1363, 768));
    outer->setClipArea(Rect(100, 100, 200, 200));
    XKLayer* inner = makeLayer(Vec2(0, 0), Size(1363, 768));
    // The box spans 250..450 and the outer one 100..300 on both axes, which leaves 250..300, a 50
    // x 50 square.
    inner->setClipArea(Rect(250, 250, 200, 200)); // overlaps the outer box in (250..300)^2
    inner->addChild(colorLayer(kRed, Vec2(), Size(1363, 768)));
    XKLayer* apart = makeLayer(Vec2(0, 0), Size(1363, 768));
    // An empty intersection must mean "draw nothing" and not "no clip". Otherwise this blue, drawn
    // after `inner`, would also cover the red at (270, 270).
    apart->setClipArea(Rect(600, 600, 50, 50)); // no overlap with the outer box: draws nothing
    apart->addChild(colorLayer(kBlue, Vec2(), Size(1363, 768)));
    outer->addChild(inner);
    outer->addChild(apart);
    // Drawn after both inner layers, still inside the outer clip.
    outer->addChild(colorLayer(kGreen, Vec2(0, 0), Size(120, 120)));
    scene()->addChild(outer);
    step(1);
    EXPECT_EQ(pixel(270, 270), kRed);
    EXPECT_NE(pixel(320, 320), kRed); // inside inner, outside outer
    EXPECT_NE(pixel(240, 240), kRed); // inside outer, outside inner
    EXPECT_NE(pixel(270, 320), kRed); // inside inner, above outer
    EXPECT_EQ(inner->getScissorRect(), Rect(250, 250, 50, 50)) << "the intersection of the two";
    EXPECT_NE(pixel(620, 620), kBlue);
    EXPECT_EQ(apart->getScissorRect(), Rect::ZERO);
    // Green spans 0..120 and the outer box starts at 100, so (110, 110) shows it while (90, 90) is
    // cut off.
    EXPECT_EQ(pixel(110, 110), kGreen); // the outer box is in force again
    EXPECT_NE(pixel(90, 90), kGreen);
}

TEST_F(XKLayerDrawn, ClipInParentSpaceIgnoresTheLayersOwnTransform) {
    XKLayer* parent = makeLayer(Vec2(200, 100), Size(500, 500));
    XKLayer* layer = makeLayer(Vec2(300, 300), Size(400, 400));
    layer->setScale(2);
    // With `true` the rectangle is measured in the parent's space. Neither the layer's position
    // (300, 300) nor its scale of 2 enters, so just the parent's (200, 100) is added.
    layer->setClipArea(Rect(0, 0, 100, 100), true); // world (200, 100, 100, 100)
    layer->addChild(colorLayer(kRed, Vec2(-500, -500), Size(1363, 768)));
    parent->addChild(layer);
    scene()->addChild(parent);
    step(1);
    EXPECT_EQ(layer->getScissorRect(), Rect(200, 100, 100, 100));
    EXPECT_EQ(pixel(210, 110), kRed);
    EXPECT_NE(pixel(310, 110), kRed);
    // The box is worked out anew for the frame: it now spans x 400..500, which leaves the old
    // point at 210 outside.
    parent->setPosition(400, 100);
    step(1);
    EXPECT_EQ(pixel(410, 110), kRed);
    EXPECT_NE(pixel(210, 110), kRed);
}

TEST_F(XKLayerDrawn, ProtectedNodeDrawsBetweenNegativeAndOtherChildren) {
    XKLayer* layer = makeLayer(Vec2(100, 100), Size(300, 300));
    // In world x, red covers 100..300, green 150..350 and blue 200..400, so the probes at 120, 170
    // and 270 meet one, two and three layers.
    layer->addChild(colorLayer(kRed, Vec2(0, 0), Size(200, 100)), -1);
    layer->addChild(colorLayer(kBlue, Vec2(100, 0), Size(200, 100)), 0);
    layer->getProtectedNode()->addChild(colorLayer(kGreen, Vec2(50, 0), Size(200, 100)));
    scene()->addChild(layer);
    step(1);
    EXPECT_EQ(pixel(120, 150), kRed);   // red only
    EXPECT_EQ(pixel(170, 150), kGreen); // green over red
    EXPECT_EQ(pixel(270, 150), kBlue);  // blue over green
    // A clipped layer with a protected node clips it too.
    layer->setClipArea(Rect(0, 0, 60, 100));
    step(1);
    EXPECT_EQ(pixel(155, 150), kGreen);
    // The clip ends at world x 160, so green is still seen at 155 and gone at 170.
    EXPECT_NE(pixel(170, 150), kGreen);
}

// A frame drawn outside a capture records the clip box, and a capture frame shifts that record
// instead of working out a new box. The order of the three frames below therefore matters.
TEST_F(XKLayerDrawn, CaptureReusesTheLastOnScreenBox) {
    XKLayer* layer = makeLayer(Vec2(0, 0), Size(500, 500));
    layer->setClipArea(Rect(10, 10, 40, 40));
    layer->addChild(colorLayer(kRed, Vec2(), Size(500, 500)));
    // Never drawn on screen: a capture draws nothing of it (its box is the zero rectangle).
    xkcapture::s_isCaptureScreen = true;
    xkcapture::s_isCaptureScreenOffset = Vec2(0, 0);
    scene()->addChild(layer);
    step(1);
    EXPECT_NE(pixel(20, 20), kRed);
    xkcapture::s_isCaptureScreen = false;
    // This ordinary frame records the box (10, 10, 40, 40) that the next capture relies on.
    step(1);
    EXPECT_EQ(pixel(20, 20), kRed);
    // During a capture the box moves by the capture offset.
    xkcapture::s_isCaptureScreen = true;
    // The recorded box moves to x 110..150, so 120 is inside and 20 is not. The red child is 500
    // wide and reaches both points.
    xkcapture::s_isCaptureScreenOffset = Vec2(100, 0);
    step(1);
    // Both settings are globals that outlive the test, so they are put back before the checks and
    // later frames draw normally.
    xkcapture::s_isCaptureScreen = false;
    xkcapture::s_isCaptureScreenOffset = Vec2();
    EXPECT_EQ(pixel(120, 20), kRed);
    EXPECT_NE(pixel(20, 20), kRed);
}
