// Oriented boxes: corners from a node's whole transform, axes and projections, and the overlap
// test on touching, separated, turned and degenerate boxes.
#include "game/scenes/attic_snow_ski/MYOBB.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "support/AppFixture.h"

#include <cmath>
#include <vector>

namespace {

// Checks the box's geometry from the bottom up: corners first, then the axes and projections built
// on them, and last the overlap test that combines these. Most boxes come from the helper below,
// which sets corners by hand, so the collision cases do not depend on node transforms.
class SnowOBBTest : public AppFixture {};

// A box from its centre, size and counter-clockwise turn in degrees.
MYOBB* box(float cx, float cy, float w, float h, float degrees = 0) {
    const float a = degrees * 3.14159265f / 180.f, c = std::cos(a), s = std::sin(a);
    // Corners run counter-clockwise from the lower left. Axes are taken from neighbouring corners,
    // so they have to follow the outline and not cross it.
    const float corners[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    return eng::createAutoreleased<MYOBB>([&](MYOBB* b) {
        for (int i = 0; i < 4; ++i)
            b->setVertex(i, cx + corners[i][0] * c - corners[i][1] * s, cy + corners[i][0] * s + corners[i][1] * c);
        return true;
    });
}

} // namespace

TEST_F(SnowOBBTest, CornersFollowTheWholeTransformInEdgeOrder) {
    eng::Node* parent = eng::Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    eng::Node* node = eng::Node::create();
    node->setContentSize(eng::Size(10, 20));
    node->setAnchorPoint(eng::Vec2(0, 0));
    node->setPosition(5, 5);
    node->setRotation(90); // clockwise: local +x points down on screen
    parent->addChild(node);

    MYOBB* b = MYOBB::getMYOBB(node);
    ASSERT_NE(b, nullptr);
    // The node's origin lands at 100 + 2 * 5 = 110 and 50 + 2 * 5 = 60. Its width of 10, doubled,
    // runs down to y 40, and its height of 20, doubled, runs right to x 150.
    const float expected[4][2] = {{110, 60}, {110, 40}, {150, 40}, {150, 60}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(b->getVertex(i).x, expected[i][0], 1e-3) << "corner " << i;
        EXPECT_NEAR(b->getVertex(i).y, expected[i][1], 1e-3) << "corner " << i;
    }
    EXPECT_EQ(MYOBB::getMYOBB(nullptr), nullptr);
}

TEST_F(SnowOBBTest, AxesAreEdgeNormalsAndProjectionsSpanTheCorners) {
    MYOBB* b = box(0, 0, 4, 2, 30);
    VECTOR2 axes[4];
    b->getAxies(axes);
    for (int i = 0; i < 4; ++i) {
        float length = 0;
        Vec2Length(&length, axes[i]);
        EXPECT_NEAR(length, 1, 1e-5);
        VECTOR2 edge;
        // Axis i belongs to the edge from corner i to the next, wrapping from 3 to 0; a zero dot
        // product shows that it is perpendicular.
        Vec2Sub(&edge, b->getVertex(i), b->getVertex((i + 1) % 4));
        float dot = 0;
        EXPECT_NEAR(*Vec2Dot(&dot, edge, axes[i]), 0, 1e-4);
    }
    // Opposite edges give parallel axes.
    float d02 = 0, d13 = 0;
    // The absolute value is taken because parallel normals may point in opposite directions.
    EXPECT_NEAR(std::fabs(*Vec2Dot(&d02, axes[0], axes[2])), 1, 1e-5);
    EXPECT_NEAR(std::fabs(*Vec2Dot(&d13, axes[1], axes[3])), 1, 1e-5);

    const Projection p = box(10, 0, 4, 2)->getProjection(VECTOR2{1, 0});
    EXPECT_FLOAT_EQ(p.getMin(), 8);
    EXPECT_FLOAT_EQ(p.getMax(), 12);
    // The box spans 8 to 12, so a range starting at 12 touches it and counts as overlap, while
    // 12.5 does not.
    const Projection touching(12, 20), apart(12.5f, 20);
    EXPECT_TRUE(p.overlap(&touching));
    EXPECT_FALSE(p.overlap(&apart));
    EXPECT_FALSE(p.overlap(nullptr));
}

TEST_F(SnowOBBTest, CollisionCases) {
    struct Case {
        const char* name;
        MYOBB* a;
        MYOBB* b;
        bool collide;
    };
    // The diamonds are decided along the diagonal, where the square's corner lies at 7.07: the one
    // at 12 begins at 16.97 - 5 = 11.97, the one at 8 at 11.31 - 5 = 6.31. The side-by-side bars
    // are 10 * cos 30 = 8.66 apart across their width of 4, although their upright bounds overlap.
    const std::vector<Case> cases = {
        {"overlapping", box(0, 0, 10, 10), box(8, 3, 10, 10), true},
        {"apart", box(0, 0, 10, 10), box(20, 0, 10, 10), false},
        {"one shared edge", box(0, 0, 10, 10), box(10, 0, 10, 10), true},
        {"one shared corner", box(0, 0, 10, 10), box(10, 10, 10, 10), true},
        {"inside", box(0, 0, 10, 10), box(1, 1, 2, 2), true},
        // The diamond's bounding square (+-7.07 around (12, 12)) overlaps the square, the diamond does not.
        {"diamond beside the corner", box(0, 0, 10, 10), box(12, 12, 10, 10, 45), false},
        {"diamond over the corner", box(0, 0, 10, 10), box(8, 8, 10, 10, 45), true},
        {"turned bars crossing", box(0, 0, 40, 4, 30), box(0, 0, 40, 4, -30), true},
        {"turned bars side by side", box(0, 0, 40, 4, 30), box(0, 10, 40, 4, 30), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a->isCollidWithMYOBB(c.b), c.collide) << c.name;
        // Swapping the boxes has to give the same answer, so the axes of both must be tested.
        EXPECT_EQ(c.b->isCollidWithMYOBB(c.a), c.collide) << c.name << " (swapped)";
    }
}

TEST_F(SnowOBBTest, DegenerateAndBadInputIsSafe) {
    eng::Node* empty = eng::Node::create();
    empty->setPosition(5, 5);
    // A node without a size puts all four corners on one point.
    MYOBB* point = MYOBB::getMYOBB(empty);
    ASSERT_NE(point, nullptr);
    VECTOR2 axes[4];
    point->getAxies(axes);
    for (const VECTOR2& a : axes) {
        EXPECT_EQ(a.x, 0); // no NaN from a zero-length edge
        EXPECT_EQ(a.y, 0);
    }
    // A box collapsed to a point collides with nothing, even at the centre of another box and in
    // either order.
    EXPECT_FALSE(point->isCollidWithMYOBB(box(5, 5, 10, 10)));
    EXPECT_FALSE(box(5, 5, 10, 10)->isCollidWithMYOBB(point));
    EXPECT_FALSE(box(0, 0, 1, 1)->isCollidWithMYOBB(nullptr));

    eng::LogCapture log;
    // Index 4 is one past the last corner. The result is 0 and not the point's own 5, and both bad
    // indices leave a log entry.
    EXPECT_EQ(point->getVertex(4).x, 0);
    point->setVertex(-1, 1, 1);
    EXPECT_TRUE(log.contains("MYOBB::getVertex"));
    EXPECT_TRUE(log.contains("MYOBB::setVertex"));
}
