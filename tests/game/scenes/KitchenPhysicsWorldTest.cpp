// The kitchen's physics world: the wall, bodies for layout sprites, dragging by the mouse joint and
// the step on the virtual clock.
#include "KitchenPhysicsFixture.h"

#include "game/scenes/kitchen_room/BodyInfo.h"
#include "game/scenes/kitchen_room/Box2dHandlerHelper.h"

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {

using Edge = std::tuple<float, float, float, float>;

// Turns each edge's end points from metres into points at 32 to the metre and rounds them, so
// float noise cannot break an exact comparison. The set makes the order of the fixtures
// irrelevant, but the order of the two ends within an edge still counts, and equal edges merge
// into one.
std::set<Edge> edgesInPoints(b2Body* body) {
    std::set<Edge> edges;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        // The cast is unchecked, so pass only bodies whose fixtures are all edges, such as the
        // wall; a polygon would be read as the wrong type.
        auto* edge = static_cast<b2EdgeShape*>(f->GetShape());
        edges.insert({std::round(edge->m_vertex1.x * 32), std::round(edge->m_vertex1.y * 32),
                      std::round(edge->m_vertex2.x * 32), std::round(edge->m_vertex2.y * 32)});
    }
    return edges;
}

// Owns a world built over the fixture's layout with the test shapes loaded. The prefix joined to a
// list id gives the name looked up, so id 2 means "biscuit2".
struct WorldFixture : KitchenPhysicsFixture {
    void SetUp() override {
        KitchenPhysicsFixture::SetUp();
        // GTEST_SKIP in the base leaves only the base's SetUp; without this check the world would
        // be built on a null layout.
        if (IsSkipped()) return;
        world = std::make_unique<Box2dHandlerHelper>();
        world->initWordByJson(layout, true, kShapes);
        world->setPreFixString("biscuit");
    }
    void TearDown() override {
        // The world goes first, while the layout and the nodes its bodies point to are still up.
        // After a skip it is null and the reset does nothing.
        world.reset();
        KitchenPhysicsFixture::TearDown();
    }
    void run(int frames) { runWorld(*world, frames); }
    std::unique_ptr<Box2dHandlerHelper> world;
};

} // namespace

TEST_F(WorldFixture, WallIsAClosedRectangleFromTheVisibleOriginPlusTheOffset) {
    const float w = AppFixture::kDesignWidth, h = AppFixture::kDesignHeight;
    // The size names the far corner and is not added to the offset: from (0, 120) the top edge
    // lies at h - 50, not at h + 70.
    world->createStaticThreeEdgeShapeBody(eng::Vec2(0, 120), true, eng::Size(w - 50, h - 50));
    // Static bodies are numbered from 1 in the order they are made.
    b2Body* wall = world->getStaticBodyByTag(1);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->GetType(), b2_staticBody);
    const std::set<Edge> expected{
        {0, 120, 0, h - 50}, {0, 120, w - 50, 120}, {w - 50, 120, w - 50, h - 50}, {0, h - 50, w - 50, h - 50}};
    EXPECT_EQ(edgesInPoints(wall), expected);
    for (b2Fixture* f = wall->GetFixtureList(); f; f = f->GetNext()) {
        EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 0.01f);
        EXPECT_FLOAT_EQ(f->GetFriction(), 1);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.5f);
        EXPECT_FLOAT_EQ(f->GetDensity(), 1);
        // These bits meet a default dynamic body (category 0x0001, mask 0xFFFF) both ways: 0x0002
        // & 0xFFFF and 0x0001 & 0x0001 are both non-zero, so biscuits of group 0 collide with the
        // wall.
        EXPECT_EQ(f->GetFilterData().categoryBits, 0x0002);
        EXPECT_EQ(f->GetFilterData().maskBits, 0x0001);
        EXPECT_EQ(f->GetFilterData().groupIndex, 1);
    }
    // Without useSize the visible size is taken.
    world->createStaticThreeEdgeShapeBody(eng::Vec2(), false, eng::Size());
    EXPECT_EQ(world->getStaticBodyList().back()->tag, 2);
    // The right edge alone is enough here: it holds both the full width and the full height, and
    // starts at y 0 because the offset is zero.
    EXPECT_EQ(edgesInPoints(world->getStaticBodyByTag(2)).count(Edge{w, 0, w, h}), 1u);
    EXPECT_FALSE(world->getB2dWorld()->GetAllowSleeping());
    EXPECT_FLOAT_EQ(world->getB2dWorld()->GetGravity().y, -50);
}

TEST_F(WorldFixture, BodiesAreNumberedByTheirListAndTieSpriteAndBody) {
    XKSprite* first = addSprite("biscuit1", kSmallImage, {300, 400});
    XKSprite* second = addSprite("biscuit2", kWideImage, {600, 400});
    // Hidden on purpose, so that the visibility check below shows that building the body reveals
    // its sprite.
    second->setVisible(false);
    // Tag 0 leaves the numbering to the list, so these two become 1 and 2. The kinds 1 and 2
    // differ to show that neither matters while the group is 0.
    world->createBodyByShapeListId(1, 0, false, b2_dynamicBody, false, 0, 1, 0.3f);
    world->createBodyByShapeListId(2, 0, false, b2_dynamicBody, false, 0, 2, 0.3f);
    ASSERT_EQ(world->getDynamicBodyBodyList().size(), 2u);
    b2Body* body = world->getdynamicBodyByTag(2);
    ASSERT_NE(body, nullptr);
    // The link runs both ways: the body's user data leads to the node, and the node's user data
    // leads back to the body.
    EXPECT_EQ(b2compat::userData<eng::Node>(body), second);
    EXPECT_EQ(second->getUserData(), body);
    EXPECT_EQ(world->getdynamicBodyByTag(1), first->getUserData());
    EXPECT_EQ(world->getdynamicBodyByTag(3), nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(body->IsBullet());
    // The body starts at its sprite's place: 600 points are 18.75 m.
    EXPECT_FLOAT_EQ(body->GetPosition().x * 32, 600);
    // Group 0 keeps the library's filter whatever the kind says; density is written, mass not reset.
    const b2Fixture* f = body->GetFixtureList();
    EXPECT_EQ(f->GetFilterData().categoryBits, 0x0001);
    EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(f->GetFilterData().groupIndex, 0);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.3f);
    EXPECT_FLOAT_EQ(f->GetDensity(), 1);
    // Box2D keeps the old mass after a density change until ResetMassData is called. At the
    // written density 1 the same 8 square metres would weigh 8.
    EXPECT_NEAR(body->GetMass(), 2 * 4 * 2, 1e-3); // 4 x 2 m at the file's density 2
    // A static body goes to the static list, numbered there.
    world->createBodyByShapeListId(1, 0, true, b2_staticBody, false, 0, 0, 0);
    // Two dynamic bodies exist already, yet this one gets number 1, since each list counts on its
    // own.
    EXPECT_EQ(world->getStaticBodyList().back()->tag, 1);
    EXPECT_TRUE(world->getStaticBodyByTag(1)->GetFixtureList()->IsSensor());
}

// With a non-zero group the kind picks category and mask, and the group index is written as given.
// Kind 7 has no entry of its own and keeps the library's 0x0001 and 0xFFFF.
TEST_F(WorldFixture, GroupFilterKinds) {
    struct Case {
        int kind;
        uint16 category, mask;
    };
    const Case cases[] = {{0, 0x0002, 0x0001}, {1, 0x1001, 0x1001}, {2, 0x1000, 0x1000}, {7, 0x0001, 0xFFFF}};
    // A tag other than 0 is used as it is, so the bodies are found under 10 to 13 instead of their
    // list numbers 1 to 4.
    int tag = 10;
    for (const Case& c : cases) {
        addSprite("biscuit1", kSmallImage, {300, 400});
        world->createBodyByShapeListId(1, -3, false, b2_dynamicBody, false, tag, c.kind, 0);
        const b2Filter filter = world->getdynamicBodyByTag(tag++)->GetFixtureList()->GetFilterData();
        EXPECT_EQ(filter.categoryBits, c.category) << c.kind;
        EXPECT_EQ(filter.maskBits, c.mask) << c.kind;
        EXPECT_EQ(filter.groupIndex, -3) << c.kind;
    }
}

TEST_F(WorldFixture, NothingIsBuiltWithoutShapesOrPrefixAndACopyCanStandIn) {
    addSprite("biscuit1", kSmallImage, {300, 400});
    // With a null shapes path this world has no shape to build from, although the sprite is
    // registered and the prefix is set.
    Box2dHandlerHelper bare;
    bare.initWordByJson(layout, false, nullptr);
    bare.setPreFixString("biscuit");
    bare.createBodyByShapeListId(1, 0, false, b2_dynamicBody, false, 0, 0, 0);
    EXPECT_TRUE(bare.getDynamicBodyBodyList().empty());
    world->setPreFixString("");
    world->createBodyByShapeListId(1, 0, false, b2_dynamicBody, false, 0, 0, 0);
    EXPECT_TRUE(world->getDynamicBodyBodyList().empty());
    // A name missing from the layout or the library builds nothing.
    world->setPreFixString("biscuit");
    world->createBodyByShapeListId(9, 0, false, b2_dynamicBody, false, 0, 0, 0);
    EXPECT_TRUE(world->getDynamicBodyBodyList().empty());
    // The copy is placed by its tag, in the layout at z-order 100.
    world->createBodyByShapeListId(1, 0, false, b2_dynamicBody, true, 3, 0, 0);
    auto* copy = b2compat::userData<eng::Node>(world->getdynamicBodyByTag(3));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, layout->getSubSprite("biscuit1"));
    EXPECT_EQ(copy->getParent(), layout);
    EXPECT_EQ(copy->getLocalZOrder(), 100);
    // The original stands at y 400, so 130 shows that the copy does not take over its place.
    EXPECT_EQ(copy->getPosition(), eng::Vec2(300, 130));
}

TEST_F(WorldFixture, BodiesFallOntoTheWallAndNodesFollowWithoutTurning) {
    world->createStaticThreeEdgeShapeBody(eng::Vec2(0, 120), true, eng::Size(1313, 718));
    XKSprite* sprite = addSprite("biscuit1", kSmallImage, {300, 500});
    world->createBodyByShapeListId(1, 0, false, b2_dynamicBody, false, 0, 0, 0);
    auto* body = static_cast<b2Body*>(sprite->getUserData());
    // The spin is there to be removed: if the update let it stand, the body would turn and the
    // angular velocity would not read 0.
    body->SetAngularVelocity(3);
    run(10);
    EXPECT_LT(sprite->getPositionY(), 500);
    // The node is placed from the body after the step, so both agree exactly and not a frame
    // apart.
    EXPECT_FLOAT_EQ(sprite->getPositionY(), body->GetPosition().y * 32);
    EXPECT_FLOAT_EQ(body->GetAngularVelocity(), 0);
    EXPECT_TRUE(body->IsFixedRotation());
    // Falling 364 points, about 11.4 m, at 50 m/s² takes roughly 0.7 s, so four more seconds leave
    // ample time for the bounces to die down.
    run(240);
    // On the bottom edge: the shape reaches 16 points below its centre (plus the skins of the
    // edge and the polygon, a third of a point each, and what is left of the bounce).
    EXPECT_NEAR(sprite->getPositionY(), 120 + 16, 3);
    EXPECT_FLOAT_EQ(sprite->getRotation(), 0);
}

TEST_F(WorldFixture, DragPullsTheBodyTowardsTheFingerAndSmallSpritesBesideIt) {
    // Without gravity the spring comes to rest on its target; with it the body would hang below
    // and miss the tolerance.
    world->getB2dWorld()->SetGravity(b2Vec2(0, 0));
    // The drag's joint is anchored to the static body of tag 1, so without a wall no joint would
    // appear.
    world->createStaticThreeEdgeShapeBody(eng::Vec2(), false, eng::Size());
    XKSprite* small = addSprite("biscuit1", kSmallImage, {300, 300});
    XKSprite* wide = addSprite("biscuit2", kWideImage, {800, 500});
    world->createBodyByShapeListId(1, 0, false, b2_dynamicBody, false, 0, 0, 0);
    world->createBodyByShapeListId(2, 0, false, b2_dynamicBody, false, 0, 0, 0);
    world->setNodeEvent(small);
    world->setNodeEvent(wide);
    EXPECT_EQ(small->getLocalZOrder(), 9999);
    // The counter is static and outlives each world, so it is set here to make the values
    // predictable: the first grab lifts the layout to 1000, the second to 1001.
    Box2dHandlerHelper::s_dragCounter = 999;

    struct Case {
        XKSprite* sprite;
        eng::Vec2 finger, expected;
        int parentZ;
    };
    // The 64 point sprite is held 30 to the left of and 30 above the finger, (500 - 30, 300 + 30)
    // = (470, 330); the 128 point one goes to the finger itself.
    const Case cases[] = {{small, {500, 300}, {470, 330}, 1000}, {wide, {500, 300}, {500, 300}, 1001}};
    for (const Case& c : cases) {
        testtouch::down(c.sprite->getPosition());
        step(1);
        ASSERT_NE(world->getMouseJoint(), nullptr);
        EXPECT_GT(world->getMouseJoint()->GetStiffness(), 0); // a spring, not a brake
        EXPECT_EQ(layout->getLocalZOrder(), c.parentZ);
        // Read once before the loop, because the sprite moves while it is dragged and the finger's
        // path has to stay a straight line ending at c.finger.
        const eng::Vec2 from = c.sprite->getPosition();
        for (int i = 1; i <= 10; ++i) {
            testtouch::move(from + (c.finger - from) * (i / 10.0f));
            run(1);
        }
        const b2Vec2 target = world->getMouseJoint()->GetTarget();
        EXPECT_NEAR(target.x * 32, c.expected.x, 1e-3);
        EXPECT_NEAR(target.y * 32, c.expected.y, 1e-3);
        // The joint's target jumps with the finger but the body follows by spring, so it gets two
        // seconds to settle.
        run(120);
        EXPECT_NEAR(c.sprite->getPositionX(), c.expected.x, 3);
        EXPECT_NEAR(c.sprite->getPositionY(), c.expected.y, 3);
        testtouch::up(c.finger);
        step(1);
        EXPECT_EQ(world->getMouseJoint(), nullptr);
        EXPECT_EQ(world->getB2dWorld()->GetJointCount(), 0);
    }
}

// The wide sprite is used because it has no finger offset: were the step not held back, the drag
// would pull it straight to the right.
TEST_F(WorldFixture, APausedStepLeavesTheDraggedNodeWhereItIs) {
    world->getB2dWorld()->SetGravity(b2Vec2(0, 0));
    world->createStaticThreeEdgeShapeBody(eng::Vec2(), false, eng::Size());
    XKSprite* sprite = addSprite("biscuit2", kWideImage, {400, 400});
    world->createBodyByShapeListId(2, 0, false, b2_dynamicBody, false, 0, 0, 0);
    world->setNodeEvent(sprite);
    world->setPause(true);
    testtouch::down({400, 400});
    for (int i = 1; i <= 10; ++i) {
        testtouch::move({400 + 20.0f * i, 400});
        run(1);
    }
    EXPECT_EQ(sprite->getPosition(), eng::Vec2(400, 400));
    testtouch::up({600, 400});
    step(1);
}

// Covers the joint's life: a second one replaces the first, destroying reports whether there was
// one, and a destroyed body takes its joint along.
TEST_F(WorldFixture, OneJointAtATimeAndDestroyedBodiesLeaveTheirRecords) {
    world->createStaticThreeEdgeShapeBody(eng::Vec2(), false, eng::Size());
    XKSprite* a = addSprite("biscuit1", kSmallImage, {300, 300});
    addSprite("biscuit2", kWideImage, {600, 300});
    world->createBodyByShapeListId(1, 0, false, b2_dynamicBody, false, 0, 0, 0);
    world->createBodyByShapeListId(2, 0, false, b2_dynamicBody, false, 0, 0, 0);
    world->createMouseJoin(world->getdynamicBodyByTag(1), b2Vec2(1, 1));
    world->createMouseJoin(world->getdynamicBodyByTag(2), b2Vec2(2, 2));
    EXPECT_EQ(world->getB2dWorld()->GetJointCount(), 1);
    EXPECT_EQ(world->getMouseJoint()->GetBodyB(), world->getdynamicBodyByTag(2));
    EXPECT_TRUE(world->detroyMouseJoin());
    EXPECT_FALSE(world->detroyMouseJoin());

    // A drag needs the static body of tag 1.
    Box2dHandlerHelper bare;
    bare.initWordByJson(layout, false, nullptr);
    // The body belongs to another world, so the call must return before using it; a Box2D joint
    // cannot join bodies of two worlds.
    bare.createMouseJoin(world->getdynamicBodyByTag(1), b2Vec2());
    EXPECT_EQ(bare.getMouseJoint(), nullptr);

    b2Body* body = world->getdynamicBodyByTag(1);
    world->createMouseJoin(body, b2Vec2(1, 1));
    // Box2D deletes a body's joints together with the body, so the kept joint pointer must be
    // cleared too or it would dangle.
    world->destroyBody(body);
    EXPECT_EQ(world->getMouseJoint(), nullptr);
    EXPECT_EQ(world->getdynamicBodyByTag(1), nullptr);
    // Were the record removed, the size would drop to 1 and the next body would be numbered 2, a
    // tag already taken.
    EXPECT_EQ(world->getDynamicBodyBodyList().size(), 2u); // tags stay numbered by list size
    EXPECT_EQ(a->getUserData(), nullptr);
    // The update has to pass over the emptied record without touching its body or node.
    run(2);
}
