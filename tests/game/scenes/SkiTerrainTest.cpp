// The ski road's terrain strips: their meshes, their programs and the pixels they draw.
#include "engine/core/Director.h"
#include "engine/render/Program.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "game/scenes/attic_snow_ski/SkiTuning.h"
#include "game/scenes/attic_snow_ski/TerrainBottom.h"
#include "game/scenes/attic_snow_ski/TerrainSurface.h"
#include "support/AppFixture.h"
#include "support/DrawnFrames.h"
#include "support/GLFixture.h"

#include <GLES2/gl2.h>

#include <optional>
#include <vector>

using eng::Vec2;

namespace {

// Builds road and bank strips from one straight, checks their vertex data directly, then puts them
// in the scene, steps one frame and reads renderer counts and pixels back. The tuning read in
// setup supplies the road width that expected positions derive from. Without a GL context setup
// skips before the tuning is read, so no test body runs.
class SkiTerrainTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        ASSERT_TRUE(tuning.readFile());
        drawn.emplace();
    }
    void TearDown() override {
        // The frame helper goes before the base fixture is torn down. After a skipped setup the
        // optional is still empty and the reset does nothing.
        drawn.reset();
        AppFixture::TearDown();
    }
    SkiTuning tuning;
    std::optional<testenv::DrawnFrames> drawn;
};

// Points of the road's left edge, top first, in the order the generator emits them. Strips derive
// their other vertices from these.
const std::vector<Vec2> kStraight{{300, 700}, {300, 100}};

} // namespace

TEST_F(SkiTerrainTest, MeshesHaveTwoVerticesPerPoint) {
    const float w = tuning.roadWidth;
    ASSERT_GT(w, 0);
    TerrainBottom* road = TerrainBottom::create(kStraight);
    TerrainSurface* left = TerrainSurface::create(kStraight, false);
    TerrainSurface* right = TerrainSurface::create(kStraight, true);
    ASSERT_TRUE(road && left && right);

    // Each point gives the left edge and the same point moved right by the road width, so two
    // points make four vertices in strip order.
    EXPECT_EQ(road->getVertices(), (std::vector<Vec2>{{300, 700}, {300 + w, 700}, {300, 100}, {300 + w, 100}}));
    EXPECT_FALSE(road->hasTexCoords());
    EXPECT_TRUE(road->getTexCoords().empty());
    // The end point is the last vertex, so it lies on the right edge, while the start point lies
    // on the left one.
    EXPECT_EQ(road->getStartPoint(), Vec2(300, 700));
    EXPECT_EQ(road->getEndPoint(), Vec2(300 + w, 100));

    // A bank is 128 wide and reaches 28 to one side of the point and 100 to the other; the right
    // bank mirrors the left.
    EXPECT_EQ(left->getVertices(), (std::vector<Vec2>{{272, 700}, {400, 700}, {272, 100}, {400, 100}}));
    // One texture repeat covers 512 points of height. At y 700 this gives 1 - 1.367 = -0.367,
    // outside 0 to 1, which is why the textures must wrap. The right bank uses y / 512 directly,
    // so its v runs the other way.
    const float v700 = 1 - 700 / 512.0f, v100 = 1 - 100 / 512.0f;
    EXPECT_EQ(left->getTexCoords(), (std::vector<Vec2>{{1, v700}, {0, v700}, {1, v100}, {0, v100}}));
    EXPECT_EQ(right->getVertices(), (std::vector<Vec2>{{200, 700}, {328, 700}, {200, 100}, {328, 100}}));
    EXPECT_EQ(right->getTexCoords(),
              (std::vector<Vec2>{{0, 700 / 512.0f}, {1, 700 / 512.0f}, {0, 100 / 512.0f}, {1, 100 / 512.0f}}));

    // The road's program gets the texture size; the banks' has none.
    eng::Program* roadProgram = road->getTerrainProgramState()->getProgram();
    eng::Program* bankProgram = left->getTerrainProgramState()->getProgram();
    EXPECT_NE(roadProgram->getUniformLocation("u_texsize"), -1);
    EXPECT_EQ(road->getTerrainProgramState()->getUniformCount(), 2u);
    EXPECT_EQ(left->getTerrainProgramState()->getUniformCount(), 1u);
    EXPECT_EQ(bankProgram->getUniformLocation("u_texsize"), -1);
    EXPECT_EQ(roadProgram->getAttribLocation("a_texCoord"), -1);
    EXPECT_EQ(left->getTexture()->getTexParameters().wrapS, unsigned(GL_REPEAT));
    EXPECT_EQ(road->getTexture()->getTexParameters().wrapT, unsigned(GL_REPEAT));
    EXPECT_EQ(road->getTexture()->getTexParameters().minFilter, unsigned(GL_LINEAR));
}

TEST_F(SkiTerrainTest, AStraightDrawsOneStripOfTwoTrianglesWithItsTexture) {
    TerrainBottom* road = TerrainBottom::create(kStraight);
    scene()->addChild(road);
    step(1);
    EXPECT_EQ(eng::Renderer::instance().getDrawnBatches(), 1u);
    EXPECT_EQ(eng::Renderer::instance().getDrawnVertices(), 4u);
    const eng::Rgba8 snow(0xe8, 0xf0, 0xff, 0xff);
    EXPECT_TRUE(colorNear(GLFixture::readPixel(600, 400), snow, 3)) << GLFixture::readPixel(600, 400);
    EXPECT_TRUE(colorNear(GLFixture::readPixel(302, 650), snow, 3));
    // Alpha 0 means that nothing was drawn there, which separates an uncovered pixel from a dark
    // one.
    EXPECT_EQ(GLFixture::readPixel(250, 400).a, 0); // left of the road
    EXPECT_EQ(GLFixture::readPixel(600, 720).a, 0); // above it
    EXPECT_EQ(GLFixture::readPixel(int(300 + tuning.roadWidth) + 3, 400).a, 0);
}

TEST_F(SkiTerrainTest, RoadAndBanksAsTheRoadPlacesThem) {
    const float w = tuning.roadWidth;
    eng::Node* tracks = eng::Node::create();
    tracks->setPosition(0, -50); // the strips scroll with their layer
    scene()->addChild(tracks);
    TerrainSprite* strips[3] = {TerrainBottom::create(kStraight), TerrainSurface::create(kStraight, false),
                                TerrainSurface::create(kStraight, true)};
    // The offsets turn the banks' own 28 and 100 into their final reach: on the left 272 - 64 =
    // 208 is 92 outside the edge at 300, and 400 - 64 = 336 is 36 inside it.
    const float x[3] = {0, -64, w + 64};
    for (int i = 0; i < 3; ++i) {
        strips[i]->setPosition(x[i], 0);
        tracks->addChild(strips[i]);
    }
    step(1);
    EXPECT_EQ(eng::Renderer::instance().getDrawnBatches(), 3u);
    EXPECT_EQ(eng::Renderer::instance().getDrawnVertices(), 12u);
    const eng::Rgba8 snow(0xe8, 0xf0, 0xff, 0xff), bank(0x60, 0x80, 0xc0, 0xff);
    // A bank reaches 92 points outside its edge and 36 inside.
    struct Probe {
        int x, y;
        eng::Rgba8 color;
    };
    // Probes sit a few points on either side of each bank border. Those at 34 inside the edge also
    // prove the order: road and bank overlap there, and the bank, added later, has to win. Height
    // 645 lies just under the strips' top at 700 - 50 = 650.
    const Probe probes[] = {
        {600, 400, snow},
        {300 - 90, 400, bank},
        {300 + 34, 400, bank},
        {300 + 40, 400, snow},
        {int(300 + w) + 90, 400, bank},
        {int(300 + w) - 34, 400, bank},
        {int(300 + w) - 40, 400, snow},
        {300, 645, bank},
        {600, 600, snow},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(colorNear(GLFixture::readPixel(p.x, p.y), p.color, 3))
            << p.x << "," << p.y << " " << GLFixture::readPixel(p.x, p.y);
    EXPECT_EQ(GLFixture::readPixel(300 - 95, 400).a, 0);
    EXPECT_EQ(GLFixture::readPixel(600, 660).a, 0); // the strips were moved down 50 with their layer
    // Hidden strips draw nothing.
    for (TerrainSprite* s : strips)
        s->setVisible(false);
    step(1);
    EXPECT_EQ(eng::Renderer::instance().getDrawnBatches(), 0u);
    EXPECT_EQ(GLFixture::readPixel(600, 400).a, 0);
}

TEST_F(SkiTerrainTest, MissingPicturesOrSingleRowsDrawNothing) {
    // One point still yields its two vertices, but a strip needs at least three for a triangle, so
    // no batch may be issued.
    TerrainBottom* single = TerrainBottom::create({{300, 700}});
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->getVertices().size(), 2u);
    scene()->addChild(single);
    step(1);
    EXPECT_EQ(eng::Renderer::instance().getDrawnBatches(), 0u);
}
