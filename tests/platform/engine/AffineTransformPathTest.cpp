// The short affine products of 2D node transforms give bit for bit what full 4 x 4 products give.
#include "support/GLFixture.h"

#include "engine/base/Math.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace eng;

namespace {

// The full product, term by term in the same order as Mat4's general path.
Mat4 fullProduct(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.m[k * 4 + rr] * b.m[c * 4 + k];
            r.m[c * 4 + rr] = s;
        }
    return r;
}

bool sameBits(const Mat4& a, const Mat4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

Mat4 random2D(std::mt19937& rng) {
    std::uniform_real_distribution<float> d(-500.0f, 500.0f);
    Mat4 m;
    m.m[0] = d(rng) / 100;
    m.m[1] = d(rng) / 100;
    m.m[4] = d(rng) / 100;
    m.m[5] = d(rng) / 100;
    m.m[10] = (rng() % 4 == 0) ? -0.0f : d(rng) / 100;
    m.m[12] = d(rng);
    m.m[13] = d(rng);
    m.m[14] = (rng() % 2) ? 0.0f : d(rng);
    if (rng() % 5 == 0) m.m[1] = -0.0f; // rotation 0 gives negative zeros
    return m;
}

} // namespace

TEST(AffineTransformPathTest, ShortProductMatchesTheFullOneBitForBit) {
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        const Mat4 a = random2D(rng), b = random2D(rng);
        ASSERT_TRUE(a.is2DAffine());
        Mat4 shortWay;
        Mat4::multiply2DAffine(a, b, &shortWay);
        ASSERT_TRUE(sameBits(shortWay, fullProduct(a, b))) << "case " << i;
        ASSERT_TRUE(sameBits(a * b, fullProduct(a, b))) << "operator* takes the short way with the same bits";
    }
    // Matrices that are not 2D-affine still take the full product.
    const Mat4 p = Mat4::perspective(60, 1.5f, 1, 100), t = random2D(rng);
    EXPECT_FALSE(p.is2DAffine());
    EXPECT_TRUE(sameBits(p * t, fullProduct(p, t)));
    EXPECT_TRUE(sameBits(t * p, fullProduct(t, p)));
}

TEST(AffineTransformPathTest, NodeTransformsAndModelViewsKeepTheirValues) {
    struct Case {
        float rotX, rotY, scaleX, scaleY, skewX, skewY, ax, ay, z;
        bool ignoreAnchor;
    } cases[] = {
        {0, 0, 1, 1, 0, 0, 0, 0, 0, false},          {30, 30, 2, 0.5f, 0, 0, 0.5f, 0.5f, 0, false},
        {10, 75, -1, 1, 12, -7, 0.25f, 1, 3, false}, {-90, -90, 3, 3, 0, 20, 0.5f, 0, 0, true},
        {45, 45, 1, -2, 0, 0, 1, 1, -5, true},       {-0.0f, -0.0f, 1, 1, 0, 0, 0, 0, 0, false},
        {0, -0.0f, 2, 1, 0, 0, 0, 0, 0, false},      {-0.0f, 15, 1, 1, 0, 0, 0, 0, 0, false},
        {0, 0, 1.5f, 1, 30, 0, 0, 0, 2, false},      {20, 20, 1, 1, 0, -10, 0, 0, -0.0f, false},
    };
    for (const Case& c : cases) {
        RefPtr<Node> n(Node::create());
        n->setContentSize(Size(64, 32));
        n->setPosition(123.5f, -40.25f);
        n->setPositionZ(c.z);
        n->setRotationSkewX(c.rotX);
        n->setRotationSkewY(c.rotY);
        n->setScale(c.scaleX, c.scaleY);
        n->setSkewX(c.skewX);
        n->setSkewY(c.skewY);
        n->setAnchorPoint(Vec2(c.ax, c.ay));
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);

        // The transform as full products of its factors.
        float x = 123.5f, y = -40.25f;
        const Vec2 a(64 * c.ax, 32 * c.ay);
        if (c.ignoreAnchor) {
            x += a.x;
            y += a.y;
        }
        // What the node holds (its setters take -0 for the 0 already there).
        const float rx = -degToRad(n->getRotationSkewX()), ry = -degToRad(n->getRotationSkewY());
        Mat4 m;
        m.m[0] = std::cos(ry) * c.scaleX;
        m.m[1] = std::sin(ry) * c.scaleX;
        m.m[4] = -std::sin(rx) * c.scaleY;
        m.m[5] = std::cos(rx) * c.scaleY;
        m.m[12] = x;
        m.m[13] = y;
        m.m[14] = c.z;
        if (c.skewX != 0 || c.skewY != 0) {
            Mat4 k;
            k.m[1] = std::tan(degToRad(c.skewY));
            k.m[4] = std::tan(degToRad(c.skewX));
            m = fullProduct(m, k);
        }
        if (a.x != 0 || a.y != 0) m = fullProduct(m, Mat4::translation(-a.x, -a.y, 0));
        EXPECT_TRUE(sameBits(n->getNodeToParentTransform(), m));

        const Mat4 parent = Mat4::translation(10, 20, 0) * Mat4::rotationZ(0.3f);
        n->visit(&Renderer::instance(), parent, 0);
        EXPECT_TRUE(sameBits(n->getModelViewTransform(), fullProduct(parent, m)));
    }
    // A rotation of -0 (setRotation3D stores it as given) keeps the sign its sine would give.
    {
        RefPtr<Node> z(Node::create());
        z->setRotation3D(Vec3(0, 0, -0.0f));
        Mat4 m;
        m.m[1] = std::sin(-degToRad(-0.0f));
        m.m[4] = -std::sin(-degToRad(-0.0f));
        EXPECT_TRUE(sameBits(z->getNodeToParentTransform(), m));
    }
    // A 3D rotation keeps the general path.
    RefPtr<Node> n(Node::create());
    n->setRotation3D(Vec3(30, 0, 0));
    EXPECT_FALSE(n->getNodeToParentTransform().is2DAffine());
    n.reset();
    AutoreleasePool::instance().drain(); // no frame runs in this test to drain the nodes
}

// A moved node takes only the translation of its model-view again; whatever happened around the
// move, the model-view stays the parent's times the node's transform, bit for bit.
// A plain node, and a sprite (visited by its parent's own leaf path while it has no children).
class MovedChildrenTest : public ::testing::TestWithParam<bool> {};

TEST_P(MovedChildrenTest, KeepTheFullModelView) {
    if (GetParam() && !GLFixture::context()) GTEST_SKIP() << "no GL";
    Renderer& r = Renderer::instance();
    RefPtr<Node> root(Node::create());
    Node* parent = Node::create();
    Node* other = Node::create();
    Node* child = GetParam() ? static_cast<Node*>(Sprite::create()) : Node::create();
    root->addChild(parent);
    root->addChild(other);
    parent->addChild(child);
    parent->setPosition(40, 30);
    parent->setRotation(25);
    parent->setScale(1.5f, 0.75f);
    other->setPosition(-12, 300);
    other->setSkewX(15);
    child->setContentSize(Size(30, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.25f));
    child->setRotation(-40);
    child->setScale(2);

    float x = 10;
    auto moveAndCheck = [&](const char* what) {
        x += 7.25f;
        child->setPosition(x, x * 0.5f);
        root->visit(&r, Mat4::IDENTITY, 0);
        const Node* p = child->getParent();
        EXPECT_TRUE(sameBits(child->getModelViewTransform(),
                             fullProduct(p->getModelViewTransform(), child->getNodeToParentTransform())))
            << what;
        r.reset();
    };
    moveAndCheck("first visit");
    moveAndCheck("moved alone");
    parent->setPosition(50, 35);
    moveAndCheck("moved with its parent");
    child->setVisible(false);
    parent->setRotation(60);
    root->visit(&r, Mat4::IDENTITY, 0);
    child->setVisible(true);
    moveAndCheck("the parent turned while the child was hidden");
    child->setPosition(x += 3, 0);
    child->getBoundingBox(); // takes the move into the transform before the visit
    moveAndCheck("the transform asked for between move and visit");
    child->setPosition(x += 3, 0);
    child->visit(&r, Mat4::translation(500, 500, 0), FLAGS_TRANSFORM_DIRTY); // drawn elsewhere too
    r.reset();
    moveAndCheck("visited under another transform before");
    {
        RefPtr<Node> keep(child);
        child->removeFromParentAndCleanup(false);
        other->addChild(child);
    }
    moveAndCheck("moved under a new parent");
    child->addChild(Node::create());
    moveAndCheck("with a child of its own");
    root.reset();
    AutoreleasePool::instance().drain();
}

INSTANTIATE_TEST_SUITE_P(AffineTransformPathTest, MovedChildrenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Sprite" : "Node"; });
