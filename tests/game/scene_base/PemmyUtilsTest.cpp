// The scene utilities: reparenting at the same world position, particles beside and inside a node,
// the marker rectangle, layout rectangles, hit tests on skeleton slots and opaque pixels, and the
// play-count report.
#include "game/scene_base/PemmyUtils.h"

#include "SceneBaseFixture.h"
#include "engine/actions/Actions.h"
#include "engine/base/Clock.h"
#include "engine/core/Touch.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/LayerColor.h"
#include "framework/core/XKLayer.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/JavaSide.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/shell/ToScale.h"
#include "skeleton/SkeletonNode.h"
#include "skeleton/SkeletonRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using eng::Rect;
using eng::Vec2;

namespace {

bool near(const Vec2& a, const Vec2& b, float eps = 1e-3f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}

// A touch event at a world point, as the framework hands one to a callback.
struct TouchAt {
    explicit TouchAt(const Vec2& world) : touch(eng::Touch::create(1, world)) { event.touch = touch.get(); }
    eng::RefPtr<eng::Touch> touch;
    XKTouchEvent event;
};

class SceneUtilities : public SceneBaseFixture {
  protected:
    void TearDown() override {
        TO_SCALE_HEIGHT = 1;
        SceneBaseFixture::TearDown();
    }
    Vec2 worldOf(eng::Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); }
};

// ---- reparenting -------------------------------------------------------------------------------------

TEST_F(SceneUtilities, LayerChangeKeepsTheWorldPositionAndTheRunningActions) {
    eng::Node* from = eng::Node::create();
    from->setPosition(100, 50);
    from->setScale(2);
    eng::Node* to = eng::Node::create();
    to->setPosition(300, 300);
    to->setRotation(90);
    to->setScale(0.5f);
    scene()->addChild(from);
    scene()->addChild(to);
    eng::Node* node = eng::Node::create();
    node->setPosition(10, 20);
    node->setScale(1.5f);
    node->setTag(7);
    from->addChild(node);
    node->runAction(eng::MoveBy::create(1, Vec2(30, 0)));
    step(1);
    const Vec2 world = worldOf(node);

    PemmyUtils::layerChange(node, to, 5);
    EXPECT_EQ(node->getParent(), to);
    EXPECT_EQ(node->getLocalZOrder(), 5);
    EXPECT_TRUE(near(worldOf(node), world)) << worldOf(node).x << "," << worldOf(node).y;
    EXPECT_FLOAT_EQ(node->getScale(), 1.5f); // only the position is converted
    EXPECT_EQ(node->getTag(), 7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    const Vec2 local = node->getPosition();
    step(10);
    EXPECT_FALSE(near(node->getPosition(), local)); // still moving

    // Refused: no new parent, no parent, the node itself or a node below it as the new parent.
    eng::Node* child = eng::Node::create();
    node->addChild(child);
    PemmyUtils::layerChange(node, nullptr, 1);
    PemmyUtils::layerChange(node, node, 1);
    PemmyUtils::layerChange(node, child, 1);
    EXPECT_EQ(node->getParent(), to);
    eng::Node* loose = eng::Node::create();
    PemmyUtils::layerChange(loose, to, 1);
    EXPECT_EQ(loose->getParent(), nullptr);
    PemmyUtils::layerChange(nullptr, to, 1);
}

// ---- particles -------------------------------------------------------------------------------------------

TEST_F(SceneUtilities, ParticlesGoBesideOrInsideTheNodeAndRemoveThemselves) {
    if (!hasGL()) GTEST_SKIP() << "no GL";
    const std::string file = writeParticleFile("particles/change01.plist");
    eng::Node* parent = eng::Node::create();
    scene()->addChild(parent);
    eng::Node* node = eng::Node::create();
    node->setPosition(40, 60);
    parent->addChild(node, 3);

    eng::RefPtr<ParticleSystemQuadEx> beside(PemmyUtils::playParticle(node, file, Vec2(5, -5)));
    ASSERT_TRUE(beside);
    EXPECT_EQ(beside->getParent(), parent);
    EXPECT_EQ(beside->getLocalZOrder(), PemmyUtils::kParticleZOrder);
    EXPECT_EQ(beside->getPosition(), Vec2(45, 55));
    EXPECT_TRUE(beside->isAutoRemoveOnFinish());
    EXPECT_EQ(soundKeys(), std::vector<std::string>{"Effect:change01"});

    eng::RefPtr<ParticleSystemQuadEx> inside(PemmyUtils::playParticleInNode(node, file, Vec2(1, 2)));
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->getParent(), node);
    EXPECT_EQ(inside->getPosition(), Vec2(1, 2));
    EXPECT_EQ(inside->getLocalZOrder(), PemmyUtils::kParticleZOrder);

    // Emission lasts 0.5 s and each particle 1 s: gone by itself after that.
    stepSeconds(1.8f);
    EXPECT_EQ(beside->getParent(), nullptr);
    EXPECT_EQ(inside->getParent(), nullptr);

    // Refused: a node without a parent, a file that cannot be read; nothing sounds or is added.
    Common::sound.unloadAll();
    eng::Node* loose = eng::Node::create();
    EXPECT_EQ(PemmyUtils::playParticle(loose, file, Vec2()), nullptr);
    EXPECT_EQ(PemmyUtils::playParticle(nullptr, file, Vec2()), nullptr);
    EXPECT_EQ(PemmyUtils::playParticleInNode(nullptr, file, Vec2()), nullptr);
    EXPECT_EQ(PemmyUtils::playParticle(node, "particles/none/change01.plist", Vec2()), nullptr);
    EXPECT_EQ(PemmyUtils::playParticleInNode(node, "particles/none/change01.plist", Vec2()), nullptr);
    EXPECT_TRUE(soundKeys().empty());
    EXPECT_EQ(node->getChildrenCount(), 0u);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

// ---- marker rectangle ---------------------------------------------------------------------------------------

TEST_F(SceneUtilities, MarkerRectangleIsMadeOnceAndThenMoved) {
    PemmyUtils::createLayerColor(scene(), Rect(10, 20, 30, 40), 55, 15);
    auto* layer = dynamic_cast<eng::LayerColor*>(scene()->getChildByTag(55));
    ASSERT_NE(layer, nullptr);
    const eng::Rgb8 colour = layer->getColor();
    EXPECT_EQ(layer->getOpacity(), 50);
    EXPECT_EQ(layer->getLocalZOrder(), PemmyUtils::kParticleZOrder);
    EXPECT_TRUE(colour == eng::Rgb8(255, 0, 0) || colour == eng::Rgb8(0, 255, 0) || colour == eng::Rgb8(0, 0, 255));

    PemmyUtils::createLayerColor(scene(), Rect(100, 200, 5, 6), 55, -30);
    EXPECT_EQ(scene()->getChildByTag(55), layer);
    EXPECT_EQ(scene()->getChildrenCount(), 1u);
    EXPECT_EQ(layer->getPosition(), Vec2(100, 200));
    EXPECT_EQ(layer->getContentSize(), eng::Size(5, 6));
    EXPECT_FLOAT_EQ(layer->getRotation(), -30);
    EXPECT_TRUE(layer->getColor() == colour);
    PemmyUtils::createLayerColor(nullptr, Rect(), 1, 0);
}

// ---- layout rectangles ---------------------------------------------------------------------------------------

class LayoutRects : public SceneUtilities {
  protected:
    void SetUp() override {
        SceneUtilities::SetUp();
        layout = XKLayer::create();
        layout->setPosition(100, 50);
        scene()->addChild(layout);
        a = frameworkBox(Vec2(200, 100), eng::Size(40, 20));
        b = frameworkBox(Vec2(230, 100), eng::Size(40, 20));
    }
    // A framework image node with its bottom-left corner at `corner` in the layout.
    XKSprite* frameworkBox(const Vec2& corner, const eng::Size& size) {
        XKSprite* s = XKSprite::create();
        s->setContentSize(size);
        s->setAnchorPoint(Vec2());
        s->setPosition(corner);
        layout->addChild(s);
        return s;
    }
    XKLayer* layout = nullptr;
    XKSprite* a = nullptr;
    XKSprite* b = nullptr;
};

TEST_F(LayoutRects, ContentRectInLayoutSpaceWithTheSizeOverTheHeightRatio) {
    EXPECT_EQ(PemmyUtils::getContentRectInJson(layout, a, 1, 1), Rect(200, 100, 40, 20));
    TO_SCALE_HEIGHT = 0.5f;
    EXPECT_EQ(PemmyUtils::getContentRectInJson(layout, a, 1, 1), Rect(200, 100, 80, 40));
    // Scaled about its centre.
    EXPECT_EQ(PemmyUtils::getContentRectInJson(layout, a, 0.5f, 1.5f), Rect(220, 90, 40, 60));
    EXPECT_EQ(PemmyUtils::getContentRectInJson(layout, nullptr, 1, 1), Rect());
    EXPECT_EQ(PemmyUtils::getContentRectInJson(nullptr, a, 1, 1), Rect());
    eng::Node* plain = eng::Node::create();
    plain->setContentSize(eng::Size(10, 10));
    layout->addChild(plain);
    EXPECT_EQ(PemmyUtils::getContentRectInJson(layout, plain, 1, 1), Rect()); // not a framework node
    // A framework layer: the box around its framework children.
    XKLayer* group = XKLayer::create();
    group->setPosition(10, 0);
    layout->addChild(group);
    XKSprite* inGroup = XKSprite::create();
    inGroup->setContentSize(eng::Size(4, 8));
    inGroup->setAnchorPoint(Vec2());
    inGroup->setPosition(1, 2);
    group->addChild(inGroup);
    TO_SCALE_HEIGHT = 1;
    EXPECT_EQ(PemmyUtils::getContentRectInJson(layout, group, 1, 1), Rect(11, 2, 4, 8));
}

TEST_F(LayoutRects, NodeInOtherNodeByPositionOrByOverlap) {
    // The position is in the layout's parent's space: the layout sits at (100, 50).
    EXPECT_EQ(PemmyUtils::getPositionFromNode(layout, a), Vec2(300, 150));
    EXPECT_EQ(PemmyUtils::getPositionFromNode(nullptr, a), Vec2());
    // Mode 0 compares that position with b's rectangle in the layout's own space: a point inside b in
    // the layout (235, 105) lies at (335, 155) for the test and misses; one at (130, 50) in the layout
    // meets b's corner (230, 100), edges included.
    XKSprite* point = frameworkBox(Vec2(235, 105), eng::Size(1, 1));
    EXPECT_FALSE(PemmyUtils::isNodeInOtherNode(layout, point, b, 1, 1, 0));
    point->setPosition(130, 50);
    EXPECT_TRUE(PemmyUtils::isNodeInOtherNode(layout, point, b, 1, 1, 0));
    point->setPosition(129, 50);
    EXPECT_FALSE(PemmyUtils::isNodeInOtherNode(layout, point, b, 1, 1, 0));

    const struct {
        float bx;
        float sx;
        bool meets;
    } cases[] = {
        {230, 1, true},                        // overlapping by 10
        {240, 1, true},                        // touching edges count
        {241, 1, false},    {250, 1.5f, true}, // widened by 10 on each side: touches
        {230, 0.5f, true},                     // narrowed to 240..260: touches a at 240
        {232, 0.5f, false},
    };
    for (const auto& c : cases) {
        b->setPosition(c.bx, 100);
        EXPECT_EQ(PemmyUtils::isNodeInOtherNode(layout, a, b, c.sx, 1, 1), c.meets) << c.bx << " x" << c.sx;
    }
    b->setPosition(230, 100);
    EXPECT_FALSE(PemmyUtils::isNodeInOtherNode(layout, a, b, 1, 1, 2)); // overlapping, but mode 2
    EXPECT_FALSE(PemmyUtils::isNodeInOtherNode(layout, a, nullptr, 1, 1, 1));
    EXPECT_FALSE(PemmyUtils::isNodeInOtherNode(layout, nullptr, b, 1, 1, 1));
}

// ---- hit tests ------------------------------------------------------------------------------------------------

TEST_F(SceneUtilities, ClickInSkeletonTestsTheSlotsBoundingBoxInTheCurrentPose) {
    const std::string dir = testenv::sourceDir() + "/assets/demo/game/skeleton/fixture";
    std::unique_ptr<skel::Atlas> atlas = skel::Atlas::createFromFile(dir + "/gingerbread.atlas");
    ASSERT_TRUE(atlas);
    skel::SkeletonJson json(atlas.get());
    std::unique_ptr<skel::SkeletonData> data = json.readSkeletonDataFile(dir + "/gingerbread.json");
    ASSERT_TRUE(data);
    {
        eng::RefPtr<skel::SkeletonNode> node(skel::SkeletonNode::createWithData(data.get()));
        node->setPosition(500, 100);
        scene()->addChild(node.get());
        step(1);
        // The hitbox spans -30..30 across the body bone and 50..130 up from the node's origin.
        TouchAt inside(Vec2(510, 190)), outside(Vec2(540, 190)), below(Vec2(500, 140));
        EXPECT_TRUE(PemmyUtils::isClickInSkeleton(node.get(), "hitbox", &inside.event));
        EXPECT_FALSE(PemmyUtils::isClickInSkeleton(node.get(), "hitbox", &outside.event));
        EXPECT_FALSE(PemmyUtils::isClickInSkeleton(node.get(), "hitbox", &below.event));
        // Slots that show no bounding box, or do not exist.
        EXPECT_FALSE(PemmyUtils::isClickInSkeleton(node.get(), "body", &inside.event));
        EXPECT_FALSE(PemmyUtils::isClickInSkeleton(node.get(), "nose", &inside.event));
        EXPECT_FALSE(PemmyUtils::isClickInSkeleton(nullptr, "hitbox", &inside.event));
        EXPECT_FALSE(PemmyUtils::isClickInSkeleton(node.get(), "hitbox", nullptr));
        // The current pose counts: the node moved, the box went with it; the slot emptied, no box.
        node->setPosition(530, 100);
        step(1);
        EXPECT_TRUE(PemmyUtils::isClickInSkeleton(node.get(), "hitbox", &outside.event));
        node->setAttachment("hitbox", "");
        EXPECT_FALSE(PemmyUtils::isClickInSkeleton(node.get(), "hitbox", &outside.event));
        node->removeFromParent();
    }
    eng::AutoreleasePool::instance().drain();
}

TEST_F(SceneUtilities, ClickOnImageTestsTheTouchedPixelOfTheFile) {
    if (!hasGL()) GTEST_SKIP() << "no GL";
    // 4 x 4, rows top first: row 0 holds (0,0,0,1), (5,0,0,0), empty, empty; the bottom right pixel is
    // opaque white; every other pixel is (0,0,0,0).
    std::vector<uint8_t> rgba(4 * 4 * 4, 0);
    auto set = [&](int col, int row, eng::Rgba8 c) {
        uint8_t* p = &rgba[(row * 4 + col) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    };
    set(0, 0, {0, 0, 0, 1});
    set(1, 0, {5, 0, 0, 0});
    set(3, 3, {255, 255, 255, 255});
    const std::string file = writeImage("hit.png", 4, 4, rgba);
    XKSprite* sprite = XKSprite::create(file.c_str());
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(100, 100); // anchor in the middle: the image spans 98..102
    scene()->addChild(sprite);

    const struct {
        Vec2 local; // in the node's space
        bool hit;
    } cases[] = {
        {{0.5f, 3.5f}, true},  // row 0, column 0: alpha 1 alone
        {{1.5f, 3.9f}, true},  // (5, 0, 0, 0): a colour without alpha counts
        {{2.5f, 3.5f}, false}, // all four zero
        {{3.5f, 0.5f}, true},  // row 3
        {{3.5f, 0.0f}, false}, // the bottom edge maps to the row just past the image
        {{4.0f, 2.0f}, false}, // the right edge maps to the column just past it
        {{-0.5f, 2.0f}, false}, {{2.0f, 4.5f}, false},
    };
    for (const auto& c : cases) {
        TouchAt t(sprite->convertToWorldSpace(c.local));
        EXPECT_EQ(PemmyUtils::isClickSpriteHaveColor(sprite, &t.event), c.hit) << c.local.x << "," << c.local.y;
    }
    TouchAt t(sprite->convertToWorldSpace(Vec2(0.5f, 3.5f)));
    EXPECT_FALSE(PemmyUtils::isClickSpriteHaveColor(nullptr, &t.event));
    EXPECT_FALSE(PemmyUtils::isClickSpriteHaveColor(sprite, nullptr));
    sprite->setSpriteFileName("game/none/missing.png"); // a file that cannot be decoded
    EXPECT_FALSE(PemmyUtils::isClickSpriteHaveColor(sprite, &t.event));
}

// ---- play-count report -------------------------------------------------------------------------------------------

TEST_F(SceneUtilities, PlayCountReportsItsBucketOncePerTwoDayWindow) {
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    store->deleteKey("lastSendUmengGameCount");
    store->deleteKey("lastSendUmengTime");
    const int64_t day = 24 * 60 * 60 * 1000LL;

    PemmyUtils::umengCount(); // fresh install: opens the window
    EXPECT_EQ(store->getInt("lastSendUmengGameCount"), 1);
    const double start = store->getDouble("lastSendUmengTime");
    EXPECT_DOUBLE_EQ(start, static_cast<double>(eng::clock::nowMs()));
    eng::clock::advanceMs(2 * day - 60 * 60 * 1000); // 1 day 23 hours
    PemmyUtils::umengCount();
    PemmyUtils::umengCount();
    EXPECT_EQ(store->getInt("lastSendUmengGameCount"), 3);
    EXPECT_DOUBLE_EQ(store->getDouble("lastSendUmengTime"), start);
    eng::clock::advanceMs(60 * 60 * 1000); // 2 days: reports the count so far, opens the next window
    PemmyUtils::umengCount();
    EXPECT_EQ(store->getInt("lastSendUmengGameCount"), 1);
    EXPECT_DOUBLE_EQ(store->getDouble("lastSendUmengTime"), static_cast<double>(eng::clock::nowMs()));
}

TEST_F(SceneUtilities, PlayCountBucketsGoToTheAnalyticsService) {
    if (!javaside::reset()) GTEST_SKIP() << "no JVM";
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    const int64_t twoDays = 2 * 24 * 60 * 60 * 1000LL;
    const struct {
        int count;
        const char* event;
    } cases[] = {
        {0, "gametime_lessthan3"},   {2, "gametime_lessthan3"},    {3, "gametime_3to6"},    {6, "gametime_3to6"},
        {7, "gametime_7to9"},        {9, "gametime_7to9"},         {10, "gametime_10to14"}, {14, "gametime_10to14"},
        {15, "gametime_15to19"},     {19, "gametime_15to19"},      {20, "gametime_20to24"}, {24, "gametime_20to24"},
        {25, "gametime_morethan24"}, {400, "gametime_morethan24"},
    };
    for (const auto& c : cases) {
        javaside::clearRecord();
        store->setInt("lastSendUmengGameCount", c.count);
        store->setDouble("lastSendUmengTime", static_cast<double>(eng::clock::nowMs() - twoDays));
        PemmyUtils::umengCount();
        EXPECT_EQ(javaside::record(), std::vector<javaside::Call>{javaside::voidCall(action::kAnalyticsEvent, c.event)})
            << c.count;
        EXPECT_EQ(store->getInt("lastSendUmengGameCount"), 1);
    }
    // Inside a window nothing is sent.
    javaside::clearRecord();
    PemmyUtils::umengCount();
    EXPECT_TRUE(javaside::record().empty());
}

} // namespace
