#include "Fixture.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "skeleton/SkeletonNode.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace skel;

namespace {

const eng::Rgba8 kBlue(0, 0, 255, 255), kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255);

// Page textures made here instead of loaded: blue everywhere, the head region red, the cape green.
void installTestPageTextures() {
    setPageTextureHook([](AtlasPage& page, const std::string&) {
        const int w = 256, h = 128;
        std::vector<eng::Rgba8> px(static_cast<size_t>(w * h), kBlue);
        auto fill = [&](int x0, int y0, int rw, int rh, eng::Rgba8 c) {
            for (int y = y0; y < y0 + rh; ++y)
                for (int x = x0; x < x0 + rw; ++x)
                    px[static_cast<size_t>(y * w + x)] = c; // row 0 = atlas top
        };
        fill(64, 0, 48, 48, kRed);
        fill(96, 64, 64, 64, kGreen);
        auto* tex = new eng::Texture2D();
        if (!tex->initWithData(px.data(), px.size() * 4, eng::PixelFormat::RGBA8888, w, h, eng::Size(w, h))) {
            tex->release();
            return;
        }
        page.texture = tex;
        page.width = w;
        page.height = h;
    });
    setPageDisposeHook([](AtlasPage& page) {
        if (page.texture) page.texture->release();
        page.texture = nullptr;
    });
}

class SkeletonNodeTest : public GLFixture {
  protected:
    void SetUp() override {
        GLFixture::SetUp();
        installTestPageTextures();
        fixture = skeltest::loadFixture();
        ASSERT_TRUE(fixture.data);
    }
    void TearDown() override {
        eng::AutoreleasePool::instance().drain(); // the nodes, before the data they are built on
        fixture = {};
        setPageTextureHook(nullptr);
        setPageDisposeHook(nullptr);
    }
    void drawFrame(eng::Node* node) {
        clearScreen();
        eng::Renderer& r = eng::Renderer::instance();
        r.clear();
        node->visit(&r, eng::Mat4::IDENTITY, eng::FLAGS_TRANSFORM_DIRTY);
        r.render();
    }
    skeltest::Loaded fixture;
};

} // namespace

TEST_F(SkeletonNodeTest, DrawsRegionsAndMeshesWhereTheBonesSay) {
    if (!context()) return;
    eng::RefPtr<SkeletonNode> node(SkeletonNode::createWithData(fixture.data.get()));
    ASSERT_TRUE(node);
    node->setPosition(600, 300);
    drawFrame(node.get());
    // Head picture centred 24 above the head bone at (0, 150); the body alone at (0, 55); the
    // cape mesh (alpha 192/255, blended over the opaque body) at (15, 80).
    EXPECT_TRUE(colorNear(readPixel(600, 474), kRed)) << readPixel(600, 474);
    EXPECT_TRUE(colorNear(readPixel(600, 355), kBlue)) << readPixel(600, 355);
    EXPECT_TRUE(colorNear(readPixel(615, 380), eng::Rgba8(0, 192, 63, 208), 3)) << readPixel(615, 380);
    EXPECT_TRUE(colorNear(readPixel(900, 700), eng::Rgba8(0, 0, 0, 0)));
    // One page: the normal slots in one draw call, then the additive scarf in another.
    EXPECT_EQ(eng::Renderer::instance().getDrawnBatches(), 2u);
}

TEST_F(SkeletonNodeTest, FollowsTheAnimationAndTheNode) {
    if (!context()) return;
    eng::RefPtr<SkeletonNode> node(SkeletonNode::createWithData(fixture.data.get()));
    ASSERT_TRUE(node);
    node->setPosition(300, 200);
    node->setTimeScale(2);
    ASSERT_TRUE(node->setAnimation(0, "walk", true));
    node->update(0.25f); // 0.5 s of the animation: the head bone at (12.5, 156.25)
    drawFrame(node.get());
    EXPECT_TRUE(colorNear(readPixel(312, 380), kRed)) << readPixel(312, 380);
    EXPECT_TRUE(colorNear(readPixel(300, 374), kRed));
    node->setOpacity(0);
    drawFrame(node.get());
    EXPECT_TRUE(colorNear(readPixel(312, 380), eng::Rgba8(0, 0, 0, 0)));
}

// A new animation poses the skeleton when it is set: the frame drawn before the next step shows
// its start, not the pose it replaced.
TEST_F(SkeletonNodeTest, ANewAnimationShowsItsStartBeforeTheNextStep) {
    eng::RefPtr<SkeletonNode> node(SkeletonNode::createWithData(fixture.data.get()));
    ASSERT_TRUE(node);
    ASSERT_TRUE(node->setAnimation(0, "walk", true));
    node->update(1.0f);
    const float walking = node->findBone("body")->worldY;
    ASSERT_TRUE(node->setAnimation(0, "jump", false)); // starts with the body where the setup has it
    EXPECT_LT(node->findBone("body")->worldY, walking - 5);
    EXPECT_NEAR(node->findBone("body")->worldY, 50, 1e-3);
}

TEST_F(SkeletonNodeTest, StepsListenersAndBoundingBox) {
    eng::RefPtr<SkeletonNode> node(SkeletonNode::createWithData(fixture.data.get()));
    ASSERT_TRUE(node);
    std::vector<std::string> log;
    node->startListener = [&](int t) { log.push_back("start" + std::to_string(t)); };
    node->endListener = [&](int t) { log.push_back("end" + std::to_string(t)); };
    node->completeListener = [&](int t, int loops) {
        log.push_back("complete" + std::to_string(t) + ":" + std::to_string(loops));
    };
    node->eventListener = [&](int t, const Event* e) {
        log.push_back("event" + std::to_string(t) + ":" + e->data->name);
    };
    ASSERT_TRUE(node->setAnimation(2, "jump", false));
    node->update(0.6f);
    node->setTimeScale(-1);
    node->update(0.6f);
    EXPECT_FLOAT_EQ(node->getCurrent(2)->time, 0);
    node->setTimeScale(1);
    node->update(2);
    EXPECT_EQ(log, (std::vector<std::string>{"start2", "event2:land", "complete2:1", "end2"}));
    EXPECT_EQ(node->getCurrent(2), nullptr);
    EXPECT_EQ(node->setAnimation(0, "nope", true), nullptr);

    node->setToSetupPose();
    node->update(0);
    node->setPosition(100, 50);
    eng::Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 100 - 32, 1e-3);
    EXPECT_NEAR(box.origin.y, 50 + 50, 1e-3);
    EXPECT_NEAR(box.size.width, 72, 1e-3);
    node->setScaleX(-2);
    box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 100 - 80, 1e-3);
    EXPECT_NEAR(box.size.width, 144, 1e-3);
}

TEST_F(SkeletonNodeTest, MadeFromFiles) {
    const std::string dir = skeltest::fixtureDir();
    eng::RefPtr<SkeletonNode> node(
        SkeletonNode::createWithFile(dir + "/gingerbread.json", dir + "/gingerbread.atlas", 0.5f));
    ASSERT_TRUE(node);
    EXPECT_NEAR(node->findBone("head")->worldY, 75, 1e-3);
    eng::LogCapture log;
    EXPECT_EQ(SkeletonNode::createWithFile(dir + "/missing.json", dir + "/gingerbread.atlas"), nullptr);
    EXPECT_EQ(SkeletonNode::createWithFile(dir + "/gingerbread.json", dir + "/missing.atlas"), nullptr);
    EXPECT_EQ(SkeletonNode::createWithData(nullptr), nullptr);
    EXPECT_TRUE(log.contains("not readable"));
}

// The demo pack's own page image through the engine's texture cache (a plain colour where the head
// region lies; the label runs across the middle of the page).
class SkeletonNodeDemoPack : public GLFixture {};

TEST_F(SkeletonNodeDemoPack, DrawsWithTheGeneratedPageThroughTheTextureCache) {
    if (!context()) return;
    const std::string dir = testenv::demoAssets() + "/game/skeleton/fixture";
    std::string probe;
    if (!readFile(dir + "/gingerbread.png", probe)) GTEST_SKIP() << "demo pack not built";
    useEngineTextures();
    {
        eng::RefPtr<SkeletonNode> node(
            SkeletonNode::createWithFile(dir + "/gingerbread.json", dir + "/gingerbread.atlas"));
        ASSERT_TRUE(node);
        auto* head = dynamic_cast<RegionAttachment*>(node->findSlot("head")->attachment());
        ASSERT_TRUE(head && head->region && head->region->page);
        const AtlasPage& page = *head->region->page;
        ASSERT_NE(page.texture, nullptr);
        EXPECT_EQ(page.width, 256);
        node->setPosition(400, 200);
        GLFixture::clearScreen();
        eng::Renderer& r = eng::Renderer::instance();
        r.clear();
        node->visit(&r, eng::Mat4::IDENTITY, eng::FLAGS_TRANSFORM_DIRTY);
        r.render();
        EXPECT_TRUE(colorNear(GLFixture::readPixel(400, 374), eng::Rgba8(0xc0, 0x70, 0x30, 0xff), 3))
            << GLFixture::readPixel(400, 374);
    }
    eng::AutoreleasePool::instance().drain(); // the node gives its page texture back through the hook
    setPageTextureHook(nullptr);
    setPageDisposeHook(nullptr);
}

// In a running scene the scheduler steps the node every frame by 1/60 s times its time scale, and the
// director's frame draws it.
class SkeletonNodeInScene : public AppFixture {
  protected:
    void TearDown() override {
        AppFixture::TearDown();
        eng::AutoreleasePool::instance().drain();
        fixture = {};
        setPageTextureHook(nullptr);
        setPageDisposeHook(nullptr);
    }
    skeltest::Loaded fixture;
};

TEST_F(SkeletonNodeInScene, SteppedByTheSchedulerAndDrawnByTheFrame) {
    if (!GLFixture::context()) return;
    installTestPageTextures();
    fixture = skeltest::loadFixture();
    ASSERT_TRUE(fixture.data);
    // The test app does not draw unless it is given the renderer.
    eng::Director::getInstance()->setRenderer(&eng::Renderer::instance());
    eng::RefPtr<SkeletonNode> node(SkeletonNode::createWithData(fixture.data.get()));
    ASSERT_TRUE(node);
    node->setPosition(500, 100);
    scene()->addChild(node.get());
    TrackEntry* walk = node->setAnimation(0, "walk", true);
    ASSERT_TRUE(walk);
    step(30);
    EXPECT_NEAR(walk->time, 0.5f, 1e-3);
    EXPECT_NEAR(node->findBone("head")->worldX, 12.5, 1e-2);
    EXPECT_TRUE(colorNear(GLFixture::readPixel(512, 280), kRed)) << GLFixture::readPixel(512, 280);
    node->setTimeScale(-1);
    step(15);
    EXPECT_NEAR(walk->time, 0.25f, 1e-3);
    node->removeFromParent();
    step(5); // no longer stepped
    EXPECT_NEAR(walk->time, 0.25f, 1e-3);
    node.reset();
}
