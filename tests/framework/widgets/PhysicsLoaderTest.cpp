/*
 * Loads shape definitions from property lists into the shared loader, attaches them to Box2D
 * bodies and checks the fixtures that Box2D reports back. The loader is a singleton whose shapes
 * outlive a body, so the test fixture resets it before and after each test and gives each test a
 * new world. Later tests cover filters that persist in the loader, replacement by a second file,
 * and the debug drawer, whose output is read back as pixels from a rendered frame. The last test
 * needs neither the loader nor the application and exercises the Box2D adapter functions on a
 * world of its own.
 */
#include "framework/widgets/PhysicsLoader.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "framework/widgets/Box2DAdapter.h"
#include "framework/widgets/GLESDebugDraw.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Combines the running application with an empty loader and a fresh world whose gravity is 10
// downwards.
struct PhysicsShapes : AppFixture {
    std::unique_ptr<b2World> world;
    void SetUp() override {
        AppFixture::SetUp();
        PhysicsLoader::getInstance()->reset();
        world.reset(new b2World(b2Vec2(0, -10)));
    }
    // Undoes SetUp in reverse: the world with its bodies goes first, then the loader's shapes, and
    // the application last.
    void TearDown() override {
        world.reset();
        PhysicsLoader::getInstance()->reset();
        AppFixture::TearDown();
    }
    b2Body* newBody(float x = 0, float y = 0) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(x, y);
        return world->CreateBody(&def);
    }
    // Box2D puts a new fixture at the head of the body's list, so walking the list gives the
    // newest first. Inserting at the front of the vector turns that round, and index 0 is the
    // first fixture created.
    static std::vector<b2Fixture*> fixtures(b2Body* body) {
        std::vector<b2Fixture*> out;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            out.insert(out.begin(), f); // file order
        return out;
    }
};

} // namespace

TEST_F(PhysicsShapes, ShapeFileGivesBodiesTheirFixtures) {
    eng::LogCapture log;
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    loader->addShapesWithFile("game/box2d/test_shapes.plist");
    EXPECT_FLOAT_EQ(loader->getPtmRatio(), 32.0f);
    EXPECT_EQ(loader->getAnchorPointForShape("shoe"), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(loader->getBodyDef("empty"), nullptr); // no fixtures: not stored
    // The polygons of too few points, too many points, and points on one line were skipped.
    EXPECT_TRUE(log.contains("polygon of 2 points skipped"));
    // Nine points exceed Box2D's stock limit of eight vertices per polygon.
    EXPECT_TRUE(log.contains("polygon of 9 points skipped"));
    EXPECT_TRUE(log.contains("degenerate polygon skipped"));

    b2Body* body = newBody();
    loader->addFixturesToBodyWithFilter(body, "shoe");
    std::vector<b2Fixture*> f = fixtures(body);
    ASSERT_EQ(f.size(), 4u); // three polygons and the circle; the edge type gives none
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(f[i]->GetType(), b2Shape::e_polygon);
        EXPECT_FLOAT_EQ(f[i]->GetDensity(), 2.0f);
        EXPECT_FLOAT_EQ(f[i]->GetFriction(), 0.5f);
        EXPECT_FLOAT_EQ(f[i]->GetRestitution(), 0.1f);
        EXPECT_FALSE(f[i]->IsSensor());
        EXPECT_EQ(f[i]->GetFilterData().maskBits, 0xFFFF);
    }
    // {64,32} at 32 points per metre is the vertex (2, 1).
    auto* poly = static_cast<b2PolygonShape*>(f[0]->GetShape());
    // Box2D builds a convex hull from the points and may reorder them, so the vertex is searched
    // for instead of read at a fixed index. Exact comparison works because 64 / 32 and 32 / 32
    // have no rounding error.
    bool found = false;
    for (int i = 0; i < poly->m_count; ++i)
        found |= poly->m_vertices[i].x == 2.0f && poly->m_vertices[i].y == 1.0f;
    EXPECT_TRUE(found);
    EXPECT_FLOAT_EQ(poly->m_radius, b2_polygonRadius);
    auto* circle = static_cast<b2CircleShape*>(f[3]->GetShape());
    EXPECT_FLOAT_EQ(circle->m_radius, 0.5f);
    EXPECT_EQ(circle->m_p, b2Vec2(0, 0));
    EXPECT_TRUE(f[3]->IsSensor());
    EXPECT_EQ(f[3]->GetFilterData().categoryBits, 8);
    EXPECT_EQ(f[3]->GetFilterData().maskBits, 3);
    EXPECT_EQ(f[3]->GetFilterData().groupIndex, -2);
    // Three hops along the stored list lead to the fourth entry, the circle, in the same order as
    // the fixtures on the body.
    EXPECT_EQ(loader->getBodyDef("shoe")->fixtures->next->next->next->callbackValue, 42);
}

TEST_F(PhysicsShapes, FiltersWrittenByAddFixturesToBodyStay) {
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    loader->addShapesWithFile("game/box2d/test_shapes.plist");
    // The filter values are written into the loader's stored shape, not just onto this body, so
    // the second body receives them without passing any. The cast turns -1 into 65535, which reads
    // back as -1 from the signed group index.
    loader->addFixturesToBody(newBody(), "shoe", 2, 4, static_cast<uint16>(-1));
    b2Body* later = newBody();
    loader->addFixturesToBodyWithFilter(later, "shoe");
    for (b2Fixture* f : fixtures(later)) {
        EXPECT_EQ(f->GetFilterData().categoryBits, 2);
        EXPECT_EQ(f->GetFilterData().maskBits, 4);
        EXPECT_EQ(f->GetFilterData().groupIndex, -1);
    }
}

TEST_F(PhysicsShapes, LaterFileReplacesAndBadInputIsHarmless) {
    eng::LogCapture log;
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    loader->addShapesWithFile("game/box2d/test_shapes.plist");
    loader->addShapesWithFile("game/box2d/test_shapes_second.plist");
    EXPECT_EQ(loader->getAnchorPointForShape("shoe"), eng::Vec2(0.25f, 0));
    b2Body* body = newBody();
    loader->addFixturesToBodyWithFilter(body, "shoe");
    // One fixture instead of four: the second file's shape replaces the first one of the same name
    // and is not merged with it.
    ASSERT_EQ(fixtures(body).size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<b2CircleShape*>(fixtures(body)[0]->GetShape())->m_p.x, 1.0f);

    // Unknown names and missing files: nothing created, (0, 0), a log line.
    b2Body* other = newBody();
    loader->addFixturesToBody(other, "nobody", 1, 1, 0);
    loader->addFixturesToBodyWithFilter(other, "nobody");
    EXPECT_EQ(other->GetFixtureList(), nullptr);
    EXPECT_EQ(loader->getAnchorPointForShape("nobody"), eng::Vec2());
    loader->addShapesWithFile("game/box2d/missing.plist");
    EXPECT_TRUE(log.contains("missing.plist"));
    // 16 comes from the second file, after 32 from the first; the failed load has left it alone.
    EXPECT_FLOAT_EQ(loader->getPtmRatio(), 16.0f);
    loader->reset();
    EXPECT_EQ(loader->getBodyDef("shoe"), nullptr);
    // A reset drops the shapes but keeps the ratio, so a test that depends on the ratio must load
    // a file first.
    EXPECT_FLOAT_EQ(loader->getPtmRatio(), 16.0f);
    EXPECT_FLOAT_EQ(smoothstep(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(smoothstep(1.0f), 1.0f);
}

TEST_F(PhysicsShapes, DebugDrawingPutsTheShapesOnScreen) {
    if (!GLFixture::context()) GTEST_SKIP() << "no GL";
    eng::Director::getInstance()->setRenderer(&eng::Renderer::instance());
    eng::Renderer::instance().setClearColor(eng::RgbaF(0, 0, 0, 1));

    // A static box of 2 x 2 metres centred at (10, 10) m: at 32 points per metre it covers
    // (288..352, 288..352) in points.
    b2BodyDef def;
    def.position.Set(10, 10);
    b2Body* box = world->CreateBody(&def);
    b2PolygonShape shape;
    // SetAsBox takes half the width and height, so (1, 1) spans 9 to 11 metres around the centre
    // at 10.
    shape.SetAsBox(1, 1);
    box->CreateFixture(&shape, 1);

    GLESDebugDraw drawer(32);
    drawer.SetFlags(b2Draw::e_shapeBit);
    world->SetDebugDraw(&drawer);
    eng::Director::getInstance()->setFrameHooks(
        [&] { drawer.draw(world.get(), 0, &eng::Renderer::instance(), eng::Mat4::IDENTITY); }, nullptr);
    step(1);
    // The hook refers to the local drawer, so it has to be removed before the test returns and the
    // drawer is destroyed.
    eng::Director::getInstance()->setFrameHooks(nullptr, nullptr);

    // The fill is translucent: inside the box the pixel is lit, outside it stays black.
    eng::Rgba8 inside = GLFixture::readPixel(320, 320);
    eng::Rgba8 outside = GLFixture::readPixel(400, 400);
    EXPECT_GT(inside.r + inside.g + inside.b, 30) << inside;
    // Half of the static bodies' (0.5, 0.9, 0.5) at half opacity over black.
    EXPECT_NEAR(inside.r, 32, 2) << inside;
    // 0.9 * 0.5 * 0.5 * 255 is about 57; the 0.5 channels give about 32 in the same way.
    EXPECT_NEAR(inside.g, 57, 2) << inside;
    EXPECT_NEAR(inside.b, 32, 2) << inside;
    EXPECT_EQ(outside.r + outside.g + outside.b, 0) << outside;
    // The outline is drawn in the full colour on the box's edge.
    int brightest = 0;
    // The left edge lies at x = 288. A few columns on both sides are scanned because rasterisation
    // may put the line next to the exact coordinate.
    for (int x = 286; x <= 290; ++x) {
        eng::Rgba8 p = GLFixture::readPixel(x, 320);
        brightest = std::max(brightest, p.r + p.g + p.b);
    }
    // An opaque outline sums to about 484 and the fill to about 121, so 400 tells them apart.
    EXPECT_GT(brightest, 400); // (0.5, 0.9, 0.5) of Box2D's static bodies, opaque
    EXPECT_GT(eng::Renderer::instance().getDrawnBatches(), 0u);
}

TEST(Box2DAdapterTest, StepIgnoresTheParticleCountAndUserDataHoldsPointers) {
    b2World world(b2Vec2(0, -10));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    int marker = 7;
    b2compat::setUserData(def, &marker);
    b2Body* body = world.CreateBody(&def);
    b2CircleShape c;
    c.m_radius = 0.5f;
    body->CreateFixture(&c, 1);
    for (int i = 0; i < 60; ++i)
        b2compat::step(&world, 1.0f / 60, 8, 1, 1);
    // One second of free fall at 10 m/s² covers about 5 metres, so -4 leaves room for the
    // integration error.
    EXPECT_LT(body->GetPosition().y, -4.0f);
    EXPECT_EQ(b2compat::userData<int>(body), &marker);
}
