// Stencil cut-out slices, drawn through the real frame loop and read back from the screen: the
// whole background with the stencil outside, holes of copied stencils, only opaque stencil texels
// cutting, moved stencils leaving no stale hole, and the GL stencil state put back afterwards.
#include "game/scenes/dining_dadroom/HStencilNode.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "support/AppFixture.h"
#include "support/DrawnFrames.h"
#include "support/GLFixture.h"

#include <GLES2/gl2.h>
#include <optional>

using eng::Rgba8;
using eng::Sprite;
using eng::Vec2;

namespace {

const char* const kSlice = "test/scenes/slice_green_64.png"; // opaque green, 64 x 64
const char* const kDisc = "test/scenes/bite_disc_16.png";    // white disc of radius 8, clear corners
const Vec2 kAt(300, 300); // the node's place on screen: render-texture pixel (32, 32)

class StencilCutOutTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        m_drawn.emplace();
    }
    void TearDown() override {
        m_drawn.reset();
        AppFixture::TearDown();
    }
    std::optional<testenv::DrawnFrames> m_drawn;
    HStencilNode* addSlice(const Vec2& firstStencilAt = Vec2(9999, 9999)) {
        Sprite* disc = Sprite::create(kDisc);
        EXPECT_NE(disc, nullptr);
        if (disc) disc->setPosition(firstStencilAt);
        HStencilNode* node = HStencilNode::createStencil(64, 64, Sprite::create(kSlice), disc);
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        node->setPosition(kAt);
        scene()->addChild(node);
        return node;
    }
    // The screen at render-texture pixel (x, y) of the slice, after a frame.
    static Rgba8 slicePixel(int x, int y) { return GLFixture::readPixel(int(kAt.x) - 32 + x, int(kAt.y) - 32 + y); }
    static bool isSlice(const Rgba8& c) { return c.a == 255 && c.g > 150 && c.r < 80 && c.b < 110; }
    static bool isHole(const Rgba8& c) { return c.a == 0; }
};

// A texture of 2 x 1 texels: the left opaque white, the right white at alpha 20 (below 0.1).
eng::Texture2D* halfFaintTexture() {
    const uint8_t texels[8] = {255, 255, 255, 255, 20, 20, 20, 20};
    return eng::createAutoreleased<eng::Texture2D>([&](eng::Texture2D* t) {
        t->initWithData(texels, sizeof texels, eng::PixelFormat::RGBA8888, 2, 1, eng::Size(2, 1));
        t->setAliasTexParameters();
        return true;
    });
}

} // namespace

TEST_F(StencilCutOutTest, AStencilOutsideShowsTheWholeBackground) {
    HStencilNode* node = addSlice();
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getRenderTexture(), nullptr);
    EXPECT_EQ(node->getRenderTexture()->getParent(), node);
    EXPECT_EQ(node->getRenderTexture()->getLocalZOrder(), HStencilNode::kRenderTextureZ);
    EXPECT_EQ(node->getStencilList().size(), 1u);
    step(1);
    for (const auto& p : {Vec2(2, 2), Vec2(32, 32), Vec2(61, 61), Vec2(2, 61)})
        EXPECT_TRUE(isSlice(slicePixel(int(p.x), int(p.y))))
            << p.x << ", " << p.y << ": " << slicePixel(int(p.x), int(p.y));
    EXPECT_TRUE(isHole(GLFixture::readPixel(int(kAt.x) - 40, int(kAt.y)))) << "nothing drawn beside the slice";
}

TEST_F(StencilCutOutTest, CopiesOfTheFirstStencilCutRoundHoles) {
    HStencilNode* node = addSlice();
    ASSERT_NE(node, nullptr);
    node->setStencil(nullptr, Vec2(32, 32));
    node->setStencil(nullptr, Vec2(12, 50));
    ASSERT_EQ(node->getStencilList().size(), 3u);
    EXPECT_EQ(node->getStencilList().at(1)->getTexture(), node->getStencilList().at(0)->getTexture());
    step(1);
    EXPECT_TRUE(isHole(slicePixel(32, 32))) << slicePixel(32, 32);
    EXPECT_TRUE(isHole(slicePixel(35, 30)));
    EXPECT_TRUE(isHole(slicePixel(12, 50)));
    EXPECT_TRUE(isSlice(slicePixel(45, 32))) << "outside the disc";
    // The disc's clear corner does not cut: (32 - 7, 32 - 7) is 9.9 px from its centre.
    EXPECT_TRUE(isSlice(slicePixel(25, 25))) << slicePixel(25, 25);

    // A given sprite is placed and kept as it is.
    Sprite* own = Sprite::create(kDisc);
    node->setStencil(own, Vec2(50, 12));
    EXPECT_EQ(node->getStencilList().back(), own);
    step(1);
    EXPECT_TRUE(isHole(slicePixel(50, 12)));
}

TEST_F(StencilCutOutTest, OnlyTexelsMoreThanATenthOpaqueCut) {
    Sprite* stencil = Sprite::createWithTexture(halfFaintTexture());
    ASSERT_NE(stencil, nullptr);
    stencil->setScale(16); // 32 x 16: left half opaque, right half faint
    stencil->setPosition(Vec2(32, 32));
    HStencilNode* node = HStencilNode::createStencil(64, 64, Sprite::create(kSlice), stencil);
    ASSERT_NE(node, nullptr);
    node->setPosition(kAt);
    scene()->addChild(node);
    step(1);
    EXPECT_TRUE(isHole(slicePixel(20, 32))) << slicePixel(20, 32);
    EXPECT_TRUE(isSlice(slicePixel(44, 32))) << slicePixel(44, 32);
    EXPECT_TRUE(isSlice(slicePixel(20, 45))) << "above the stencil";
}

TEST_F(StencilCutOutTest, AMovedStencilLeavesNoHoleBehind) {
    HStencilNode* node = addSlice(Vec2(16, 16));
    ASSERT_NE(node, nullptr);
    step(1);
    EXPECT_TRUE(isHole(slicePixel(16, 16)));
    node->getStencilList().at(0)->setPosition(Vec2(48, 48));
    step(1);
    EXPECT_TRUE(isSlice(slicePixel(16, 16))) << "the stencil is cleared with every pass: " << slicePixel(16, 16);
    EXPECT_TRUE(isHole(slicePixel(48, 48)));
}

TEST_F(StencilCutOutTest, TheStencilStateIsTheDefaultAfterwardsAndLaterNodesDrawWhole) {
    HStencilNode* node = addSlice(Vec2(32, 32));
    ASSERT_NE(node, nullptr);
    // A sprite drawn after the slice, over its hole.
    Sprite* cover = Sprite::create(kSlice);
    ASSERT_NE(cover, nullptr);
    cover->setScale(0.125f); // 8 x 8, inside the hole
    cover->setPosition(kAt);
    scene()->addChild(cover, 1);
    step(1);
    EXPECT_TRUE(isSlice(GLFixture::readPixel(int(kAt.x), int(kAt.y)))) << "the later sprite is not masked";
    EXPECT_TRUE(isHole(slicePixel(32, 32 + 6))) << "the hole around the cover";

    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    GLint func = 0, ref = -1, valueMask = 0, writeMask = 0, fail = 0, zfail = 0, zpass = 0;
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    glGetIntegerv(GL_STENCIL_REF, &ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
    glGetIntegerv(GL_STENCIL_FAIL, &fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &zfail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &zpass);
    EXPECT_EQ(func, GL_ALWAYS);
    EXPECT_EQ(ref, 0);
    EXPECT_EQ(valueMask & 0xFF, 0xFF);
    EXPECT_EQ(writeMask & 0xFF, 0xFF);
    EXPECT_EQ(fail, GL_KEEP);
    EXPECT_EQ(zfail, GL_KEEP);
    EXPECT_EQ(zpass, GL_KEEP);
}

TEST_F(StencilCutOutTest, BadInputGivesNull) {
    eng::LogCapture log;
    EXPECT_EQ(HStencilNode::createStencil(64, 64, nullptr, Sprite::create(kDisc)), nullptr);
    EXPECT_EQ(HStencilNode::createStencil(64, 64, Sprite::create(kSlice), nullptr), nullptr);
    EXPECT_EQ(HStencilNode::createStencil(0.5f, 64, Sprite::create(kSlice), Sprite::create(kDisc)), nullptr);
    EXPECT_TRUE(log.contains("HStencilNode::createStencil"));
}
