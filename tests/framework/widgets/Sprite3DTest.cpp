// The 3D sprite's touch rays and debug box, and the 3D line drawer, in the headless app.
//
// The model is the test cube (a unit cube centred on the origin) with a small "marker" triangle
// beside it at x 1..1.5, y 0..0.5.
#include "framework/widgets/DrawNode3D.h"
#include "framework/widgets/XKSprite3D.h"

#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TouchHelpers.h"

#include "engine/actions/MoveActions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene3d/Mesh.h"

#include <cmath>

using eng::AABB;
using eng::Rgba8;
using eng::Vec2;
using eng::Vec3;

namespace {

constexpr const char* kCube = "test/model/cube.obj";
const Rgba8 kGreen(0, 255, 0, 255);
const Rgba8 kNothing(0, 0, 0, 0);

bool near3(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

// Whether some pixel within `reach` of (x, y) has the colour (lines on a pixel edge may fall on
// either side of it).
bool colourNear(int x, int y, const Rgba8& colour, int reach = 1) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (GLFixture::readPixel(x + dx, y + dy) == colour) return true;
    return false;
}

struct Sprite3DTest : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        hasGL = GLFixture::context() != nullptr;
        if (hasGL) eng::Director::getInstance()->setRenderer(&eng::Renderer::instance());
    }

    // A finger down and up at a design point; true when the node took it as a click.
    bool tapHits(const Vec2& p) {
        const int before = clicks;
        testtouch::down(p);
        testtouch::up(p);
        step(20); // well apart from the next tap
        return clicks > before;
    }

    XKSprite3D* clickableCube(eng::Camera* camera) {
        XKSprite3D* cube = XKSprite3D::create(kCube, camera);
        if (!cube) return nullptr;
        cube->setOnClick([this](eng::Node*, XKTouchEvent*) { ++clicks; });
        return cube;
    }

    bool hasGL = false;
    int clicks = 0;
};

} // namespace

TEST_F(Sprite3DTest, RayThroughTheTouchPicksTheRotatedBox) {
    const eng::Size viewport(kDesignWidth, kDesignHeight);
    eng::Camera* camera = eng::Camera::createPerspective(60, viewport.width / viewport.height, 1, 2000);
    ASSERT_NE(camera, nullptr);
    camera->setPosition3D(Vec3(0, 0, 500));

    // A cube of 100 turned 45 degrees about y reaches x = +-70.7 at z = 0.
    XKSprite3D* cube = clickableCube(camera);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->getCamera3d(), camera);
    cube->getMeshByName("marker")->setVisible(false);
    cube->setScale(100);
    cube->setScaleZ(100);
    cube->setRotation3D(Vec3(0, 45, 0));
    scene()->addChild(cube);
    step(1);

    struct Case {
        const char* what;
        Vec3 world; // where the ray should pass
        bool hit;
    } cases[] = {
        {"centre", {0, 0, 0}, true},
        {"in the turned corner, outside the unturned cube", {65, 0, 0}, true},
        {"the other turned corner", {-65, 10, 0}, true},
        {"beside the box", {90, 0, 0}, false},
        {"above the box", {0, 60, 0}, false},
    };
    for (const Case& c : cases) {
        const Vec3 view = camera->project(viewport, c.world); // y down from the top
        EXPECT_EQ(tapHits(Vec2(view.x, viewport.height - view.y)), c.hit) << c.what;
    }

    // Turned back, the corner point is outside.
    cube->setRotation3D(Vec3(0, 0, 0));
    const Vec3 corner = camera->project(viewport, Vec3(65, 0, 0));
    EXPECT_FALSE(tapHits(Vec2(corner.x, viewport.height - corner.y)));
}

TEST_F(Sprite3DTest, TouchBoxIsTheVisibleMeshesOrTheCallersBox) {
    // The scene's default 2D camera: rays go straight into the screen.
    XKSprite3D* model = clickableCube(nullptr);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(XKBase::nodeXKInstanceType(model), XKBase::kTypeSprite3D);
    EXPECT_EQ(model->getModelFileName(), kCube);
    EXPECT_EQ(model->getContentSize(), eng::Size(2, 1)); // cube and marker: x -0.5..1.5, y -0.5..0.5
    model->setScale(100);
    model->setScaleZ(100);
    model->setPosition(400, 300);
    scene()->addChild(model);
    step(1);

    AABB box = model->getTouchAABB();
    EXPECT_TRUE(near3(box.min, Vec3(-0.5f, -0.5f, -0.5f)) && near3(box.max, Vec3(1.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(tapHits(Vec2(400, 300)));
    EXPECT_TRUE(tapHits(Vec2(520, 310))); // over the marker
    EXPECT_FALSE(tapHits(Vec2(400, 360)));

    // A hidden mesh does not count.
    model->getMeshByName("marker")->setVisible(false);
    EXPECT_TRUE(near3(model->getTouchAABB().max, Vec3(0.5f, 0.5f, 0.5f)));
    EXPECT_FALSE(tapHits(Vec2(520, 310)));
    EXPECT_TRUE(tapHits(Vec2(400, 300)));

    // The caller's box counts where the model has no mesh, and only it.
    model->setCustomizeTouchAABB(AABB(Vec3(2, -0.5f, -0.5f), Vec3(3, 0.5f, 0.5f)));
    EXPECT_TRUE(model->hasCustomizeTouchAABB());
    EXPECT_TRUE(tapHits(Vec2(650, 300)));
    EXPECT_FALSE(tapHits(Vec2(400, 300)));
    model->cancelCustomizeTouchAABB();
    EXPECT_FALSE(tapHits(Vec2(650, 300)));
    EXPECT_TRUE(tapHits(Vec2(400, 300)));

    // No visible mesh at all: nothing to touch.
    model->getMeshByName("cube")->setVisible(false);
    EXPECT_TRUE(model->getTouchAABB().isEmpty());
    EXPECT_FALSE(tapHits(Vec2(400, 300)));
}

TEST_F(Sprite3DTest, CreationContentAndCloning) {
    eng::LogCapture log;
    EXPECT_EQ(XKSprite3D::create("test/model/no_such.obj", nullptr), nullptr);

    XKSprite3D* textured = XKSprite3D::create(kCube, "test/model/cube_checker.png", nullptr);
    ASSERT_NE(textured, nullptr);
    EXPECT_EQ(textured->getModelTextureFileName(), "test/model/cube_checker.png");
    EXPECT_NE(textured->getTexture(), nullptr);
    textured->setScale(10);
    textured->setPosition(100, 50);
    textured->setOpacity(100);
    textured->setColor(eng::Rgb8(10, 20, 30));
    textured->setClickAble(true);

    eng::Node* parent = eng::Node::create();
    parent->setPosition(1000, 0);
    parent->setScale(2);
    parent->addChild(textured);
    EXPECT_EQ(textured->getContentScaleSize(), eng::Size(20, 10));
    EXPECT_EQ(textured->getContentRectInWorld(), eng::Rect(1000 + 2 * 95, 2 * 45, 40, 20));
    const eng::Rect inNode = textured->getContentRectInNode();
    EXPECT_NEAR(inNode.origin.x, -0.5f, 1e-3f);
    EXPECT_NEAR(inNode.size.width, 2.0f, 1e-3f);

    XKBase* copy = textured->clone(true, false);
    ASSERT_NE(copy, nullptr);
    auto* copy3d = dynamic_cast<XKSprite3D*>(copy);
    ASSERT_NE(copy3d, nullptr);
    EXPECT_EQ(copy3d->getModelFileName(), kCube);
    EXPECT_EQ(copy3d->getModelTextureFileName(), "test/model/cube_checker.png");
    EXPECT_EQ(copy3d->getCamera3d(), nullptr);
    EXPECT_EQ(copy3d->getOpacity(), 100);
    EXPECT_EQ(copy3d->getColor(), eng::Rgb8(10, 20, 30));
    EXPECT_TRUE(copy3d->isClickAble());

    // The camera is held while set and let go when replaced.
    eng::Camera* camera = eng::Camera::createPerspective(60, 1.5f, 1, 100);
    ASSERT_NE(camera, nullptr);
    const unsigned before = camera->getReferenceCount();
    textured->setCamera3d(camera);
    EXPECT_EQ(camera->getReferenceCount(), before + 1);
    textured->setCamera3d(camera);
    EXPECT_EQ(camera->getReferenceCount(), before + 1);
    textured->setCamera3d(nullptr);
    EXPECT_EQ(camera->getReferenceCount(), before);

    // An OBJ has no animation: null, and the running actions stay.
    textured->runAction(eng::MoveBy::create(5, Vec2(10, 0)));
    EXPECT_EQ(textured->playAnimation(0, 2, 0, true), nullptr);
    EXPECT_EQ(textured->playAnimation("", "walk", 0, 2, 3, true), nullptr);
    EXPECT_EQ(textured->getNumberOfRunningActions(), 1u);
}

TEST_F(Sprite3DTest, DebugDrawShowsTheTouchBoxAsAGreenWireCube) {
    if (!hasGL) return;
    XKSprite3D* model = XKSprite3D::create(kCube, nullptr);
    ASSERT_NE(model, nullptr);
    model->getMeshByName("marker")->setVisible(false);
    model->setScale(100);
    model->setScaleZ(100);
    model->setPosition(400, 300);
    // A box larger than the model, so its edges lie outside the model's faces: x 300..500, y 200..400.
    model->setCustomizeTouchAABB(AABB(Vec3(-1, -1, -1), Vec3(1, 1, 1)));
    scene()->addChild(model);

    model->setDebugDrawEnabled(true);
    model->setDebugDrawEnabled(true);
    EXPECT_TRUE(model->isDebugDrawEnabled());
    ASSERT_NE(model->getDebugDrawNode(), nullptr);
    EXPECT_EQ(model->getChildrenCount(), 1u);
    step(1);
    EXPECT_EQ(model->getDebugDrawNode()->getBufferCount(), 24);
    EXPECT_TRUE(colourNear(300, 300, kGreen)); // left edge
    EXPECT_TRUE(colourNear(500, 250, kGreen)); // right edge
    EXPECT_TRUE(colourNear(450, 400, kGreen)); // top edge
    EXPECT_EQ(GLFixture::readPixel(250, 300), kNothing);
    EXPECT_EQ(GLFixture::readPixel(330, 230), kNothing); // inside the box, outside the model
    step(3);
    EXPECT_EQ(model->getDebugDrawNode()->getBufferCount(), 24); // redrawn, not added to

    model->setDebugDrawEnabled(false);
    EXPECT_EQ(model->getDebugDrawNode(), nullptr);
    EXPECT_EQ(model->getChildrenCount(), 0u);
    step(1);
    EXPECT_FALSE(colourNear(300, 300, kGreen));

    model->setDebugDrawEnabled(true);
    ASSERT_NE(model->getDebugDrawNode(), nullptr);
    EXPECT_EQ(model->getChildrenCount(), 1u);
    step(1);
    EXPECT_TRUE(colourNear(300, 300, kGreen));
}

TEST_F(Sprite3DTest, DrawNode3DDrawsLinesAndCubes) {
    if (!hasGL) return;
    DrawNode3D* lines = DrawNode3D::create();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->getBufferCapacity(), 512);
    EXPECT_EQ(lines->getBufferCount(), 0);
    EXPECT_EQ(lines->getBlendFunc(), eng::BlendFunc::ALPHA_PREMULTIPLIED);

    lines->drawLine(Vec3(100, 200.5f, 0), Vec3(300, 200.5f, 0), eng::RgbaF(1, 0, 0, 1));
    // Corners on pixel centres: x 500.5..600.5, y 100.5..180.5.
    Vec3 corners[8];
    AABB(Vec3(500.5f, 100.5f, -10), Vec3(600.5f, 180.5f, 10)).getCorners(corners);
    lines->drawCube(corners, eng::RgbaF(0, 0, 1, 1));
    EXPECT_EQ(lines->getBufferCount(), 26);
    const DrawNode3D::Vertex& v = lines->getVertices()[0];
    EXPECT_EQ(v.r, 255);
    EXPECT_EQ(v.a, 255);
    EXPECT_EQ(v.b, 0);
    // The cube's twelve edges, the four along z included (they show only off the z axis).
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 7}, {1, 6}, {2, 5}, {3, 4}};
    for (int e = 0; e < 12; ++e)
        for (int end = 0; end < 2; ++end) {
            const DrawNode3D::Vertex& w = lines->getVertices()[2 + 2 * e + end];
            EXPECT_EQ(Vec3(w.x, w.y, w.z), corners[edges[e][end]]) << "edge " << e;
        }
    scene()->addChild(lines);
    step(1);

    const Rgba8 red(255, 0, 0, 255), blue(0, 0, 255, 255);
    EXPECT_EQ(GLFixture::readPixel(200, 200), red);
    EXPECT_EQ(GLFixture::readPixel(200, 203), kNothing);
    EXPECT_EQ(GLFixture::readPixel(500, 140), blue); // left edge
    EXPECT_EQ(GLFixture::readPixel(600, 140), blue); // right edge
    EXPECT_EQ(GLFixture::readPixel(550, 100), blue); // bottom edge
    EXPECT_EQ(GLFixture::readPixel(550, 180), blue); // top edge
    EXPECT_EQ(GLFixture::readPixel(550, 140), kNothing);

    // One draw call of every vertex.
    eng::Renderer& r = eng::Renderer::instance();
    r.resetStats();
    lines->visit(&r, eng::Mat4::IDENTITY, 0);
    r.render();
    EXPECT_EQ(r.getDrawnBatches(), 1u);
    EXPECT_EQ(r.getDrawnVertices(), 26u);

    lines->clear();
    EXPECT_EQ(lines->getBufferCount(), 0);
    step(1);
    EXPECT_EQ(GLFixture::readPixel(200, 200), kNothing);
    EXPECT_EQ(GLFixture::readPixel(500, 140), kNothing);

    // 500 vertices and a cube: the capacity doubles.
    for (int i = 0; i < 250; ++i)
        lines->drawLine(Vec3(0, 0, 0), Vec3(1, 1, 0), eng::RgbaF(1, 1, 1, 1));
    EXPECT_EQ(lines->getBufferCapacity(), 512);
    lines->drawCube(corners, eng::RgbaF(0, 0, 1, 1));
    EXPECT_EQ(lines->getBufferCount(), 524);
    EXPECT_EQ(lines->getBufferCapacity(), 1024);
    lines->ensureCapacity(3000); // more than doubling gives: grows by the request
    EXPECT_EQ(lines->getBufferCapacity(), 4024);
    step(1);
    EXPECT_EQ(GLFixture::readPixel(500, 140), blue);
}

TEST_F(Sprite3DTest, DrawNode3DComesBackWithTheForeground) {
    if (!hasGL) return;
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    const size_t listenersBefore =
        dispatcher->getListenerCount(eng::EventListener::Type::Custom, DrawNode3D::kForegroundEvent);
    DrawNode3D* lines = DrawNode3D::create();
    ASSERT_NE(lines, nullptr);
    lines->drawLine(Vec3(100, 200.5f, 0), Vec3(300, 200.5f, 0), eng::RgbaF(1, 0, 0, 1));
    lines->setBlendFunc(eng::BlendFunc::ADDITIVE);
    scene()->addChild(lines);
    step(1);
    const Rgba8 red(255, 0, 0, 255);
    EXPECT_EQ(GLFixture::readPixel(200, 200), red);

    for (int i = 0; i < 3; ++i) {
        dispatcher->dispatchCustomEvent(DrawNode3D::kForegroundEvent);
        EXPECT_EQ(lines->getBlendFunc(), eng::BlendFunc::ALPHA_PREMULTIPLIED);
        EXPECT_EQ(lines->getBufferCount(), 2);
        step(1);
        EXPECT_EQ(GLFixture::readPixel(200, 200), red) << "after return " << i;
    }
    // Initialised again, it still listens once.
    ASSERT_TRUE(lines->init());
    EXPECT_EQ(dispatcher->getListenerCount(eng::EventListener::Type::Custom, DrawNode3D::kForegroundEvent),
              listenersBefore + 1);
}
