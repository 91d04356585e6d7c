#include "support/GLFixture.h"
#include "support/TestEnv.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Camera.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene3d/AABB.h"
#include "engine/scene3d/Animation3D.h"
#include "engine/scene3d/OBB.h"
#include "engine/scene3d/Ray.h"
#include "engine/scene3d/Sprite3D.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <string>

using namespace eng;

namespace {

constexpr const char* kCube = "test/model/cube.obj";
const Size kViewport(GLFixture::kWidth, GLFixture::kHeight);

bool near3(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

::testing::AssertionResult sameCorners(const Vec3* got, const Vec3* want) {
    for (int i = 0; i < 8; ++i)
        if (!near3(got[i], want[i]))
            return ::testing::AssertionFailure()
                   << "corner " << i << ": (" << got[i].x << ", " << got[i].y << ", " << got[i].z << ") instead of ("
                   << want[i].x << ", " << want[i].y << ", " << want[i].z << ")";
    return ::testing::AssertionSuccess();
}

using ThreeDTest = GLFixture;

} // namespace

TEST_F(ThreeDTest, AabbCornersResetAndMerge) {
    AABB box(Vec3(-1, -2, -3), Vec3(4, 5, 6));
    Vec3 corners[8];
    box.getCorners(corners);
    const Vec3 want[8] = {{-1, 5, 6}, {-1, -2, 6}, {4, -2, 6},   {4, 5, 6},
                          {4, 5, -3}, {4, -2, -3}, {-1, -2, -3}, {-1, 5, -3}};
    EXPECT_TRUE(sameCorners(corners, want));

    AABB empty;
    EXPECT_TRUE(empty.isEmpty());
    empty.merge(box);
    EXPECT_TRUE(near3(empty.min, box.min) && near3(empty.max, box.max));
    box.merge(AABB()); // merging an empty box changes nothing
    EXPECT_TRUE(near3(box.max, Vec3(4, 5, 6)));
    box.merge(AABB(Vec3(0, 0, 0), Vec3(10, 1, 1)));
    EXPECT_TRUE(near3(box.min, Vec3(-1, -2, -3)) && near3(box.max, Vec3(10, 5, 6)));
    box.reset();
    EXPECT_TRUE(box.isEmpty());
    Ray ray(Vec3(0, 0, 10), Vec3(0, 0, -1));
    EXPECT_FALSE(ray.intersects(box));
}

TEST_F(ThreeDTest, ObbIsTheAabbCarriedByTheTransform) {
    const AABB box(Vec3(-1, -2, -3), Vec3(4, 5, 6));
    const Mat4 m =
        Mat4::translation(10, 20, 30) * Mat4::rotationY(0.7f) * Mat4::rotationX(0.3f) * Mat4::scaling(2, 1, 3);
    const OBB obb(box, m);
    Vec3 boxCorners[8], obbCorners[8], moved[8];
    box.getCorners(boxCorners);
    obb.getCorners(obbCorners);
    for (int i = 0; i < 8; ++i)
        moved[i] = m.transformPoint(boxCorners[i]);
    EXPECT_TRUE(sameCorners(obbCorners, moved));
    EXPECT_TRUE(obb.containPoint(m.transformPoint(Vec3(3.9f, -1.9f, 0))));
    EXPECT_FALSE(obb.containPoint(m.transformPoint(Vec3(4.2f, 0, 0))));

    // A skewed transform: the box is the slanted one its corners span.
    Mat4 skew;
    skew.m[4] = 0.5f; // x += 0.5 y
    const OBB slanted(AABB(Vec3(-1, -1, -1), Vec3(1, 1, 1)), skew);
    EXPECT_TRUE(Ray(Vec3(1.4f, 0.9f, 10), Vec3(0, 0, -1)).intersects(slanted));
    EXPECT_FALSE(Ray(Vec3(-1.4f, 0.9f, 10), Vec3(0, 0, -1)).intersects(slanted));
}

TEST_F(ThreeDTest, RayFromTheCameraHitsTheRotatedBoxAndMissesBesideIt) {
    Camera* cam = Camera::createPerspective(60, kViewport.width / kViewport.height, 1, 2000);
    ASSERT_NE(cam, nullptr);
    cam->setPosition3D(Vec3(0, 0, 500));

    // A cube of 100 turned 45 degrees about y: at z = 0 it reaches x = +-70.7, where the unturned
    // cube would stop at +-50.
    Sprite3D* cube = Sprite3D::create(kCube);
    ASSERT_NE(cube, nullptr);
    cube->getMeshByName("marker")->setVisible(false);
    cube->setScale(100);
    cube->setScaleZ(100);
    cube->setRotation3D(Vec3(0, 45, 0));
    const OBB obb(cube->getAABB(), cube->getNodeToWorldTransform());
    const AABB unturned(Vec3(-50, -50, -50), Vec3(50, 50, 50));

    struct Case {
        const char* what;
        Vec3 world; // a point the ray passes through
        bool hitsTurned, hitsUnturned;
    } cases[] = {
        {"centre", {0, 0, 0}, true, true},           {"inside the turned corner only", {65, 0, 0}, true, false},
        {"left corner", {-65, 10, 0}, true, false},  {"beside the box", {90, 0, 0}, false, false},
        {"above the box", {0, 60, 0}, false, false},
    };
    for (const Case& c : cases) {
        const Vec3 view = cam->project(kViewport, c.world);
        EXPECT_TRUE(near3(cam->unproject(kViewport, view), c.world, 0.05f)) << c.what;
        const Ray ray = Ray::fromCamera(*cam, kViewport, Vec2(view.x, view.y));
        EXPECT_EQ(ray.intersects(obb), c.hitsTurned) << c.what;
        EXPECT_EQ(ray.intersects(unturned), c.hitsUnturned) << c.what;
    }
    // The centre ray starts on the near plane and meets the turned cube's front edge at z = 70.7.
    float distance = 0;
    const Ray centre = Ray::fromCamera(*cam, kViewport, Vec2(kViewport.width / 2, kViewport.height / 2));
    ASSERT_TRUE(centre.intersects(obb, &distance));
    EXPECT_NEAR(distance, 499 - 70.71f, 0.1f);
    EXPECT_TRUE(near3(centre.direction, Vec3(0, 0, -1)));

    // A camera turned to look at the cube from above and to the side sees it in the middle.
    cam->setPosition3D(Vec3(300, 200, 400));
    cam->lookAt(Vec3(0, 0, 0));
    const Vec3 mid = cam->project(kViewport, Vec3(0, 0, 0));
    EXPECT_NEAR(mid.x, kViewport.width / 2, 0.5f);
    EXPECT_NEAR(mid.y, kViewport.height / 2, 0.5f);
    EXPECT_TRUE(Ray::fromCamera(*cam, kViewport, Vec2(mid.x, mid.y)).intersects(obb));
    EXPECT_FALSE(Ray::fromCamera(*cam, kViewport, Vec2(mid.x + 300, mid.y)).intersects(obb));
}

TEST_F(ThreeDTest, DefaultCameraRaysGoStraightIntoTheScreen) {
    Camera* cam = Camera::getDefaultCamera(kViewport);
    const Ray ray = Ray::fromCamera(*cam, kViewport, Vec2(300, 100)); // view y grows downwards
    EXPECT_TRUE(near3(ray.direction, Vec3(0, 0, -1)));
    EXPECT_NEAR(ray.origin.x, 300, 1e-2f);
    EXPECT_NEAR(ray.origin.y, kViewport.height - 100, 1e-2f);
    EXPECT_TRUE(ray.intersects(AABB(Vec3(290, 660, -5), Vec3(310, 680, 5))));
}

TEST_F(ThreeDTest, Sprite3DReadsMeshesAndBoxesAndRefusesBadModels) {
    Sprite3D* model = Sprite3D::create(kCube);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->getMeshCount(), 2u);
    Mesh* cube = model->getMeshByName("cube");
    Mesh* marker = model->getMeshByName("marker");
    ASSERT_TRUE(cube && marker);
    EXPECT_EQ(cube->getVertexCount(), 36u); // six quads as triangles
    EXPECT_TRUE(near3(cube->getAABB().min, Vec3(-0.5f, -0.5f, -0.5f)) &&
                near3(cube->getAABB().max, Vec3(0.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(near3(marker->getAABB().min, Vec3(1, 0, 0)) && near3(marker->getAABB().max, Vec3(1.5f, 0.5f, 0)));
    EXPECT_TRUE(near3(model->getAABB().max, Vec3(1.5f, 0.5f, 0.5f)));
    marker->setVisible(false); // a hidden mesh does not count
    EXPECT_TRUE(near3(model->getAABB().max, Vec3(0.5f, 0.5f, 0.5f)));
    model->setScale(10);
    model->setPosition(100, 200);
    EXPECT_EQ(model->getBoundingBox(), Rect(95, 195, 10, 10));
    cube->setVisible(false);
    EXPECT_TRUE(model->getAABB().isEmpty());

    // An OBJ has no animation: the animation and its action are null.
    {
        LogCapture log;
        Animation3D* anim = Animation3D::create(kCube);
        EXPECT_EQ(anim, nullptr);
        EXPECT_EQ(Animate3D::create(anim, 0, 2), nullptr);
        EXPECT_TRUE(log.contains("no animations"));
    }

    const std::string dir = testenv::sandbox() + "models/";
    ASSERT_TRUE(FileUtils::createDirectory(dir));
    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"missing vertex", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n"},
        {"missing texture coordinate", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/5 3/1\n"},
        {"no faces", "v 0 0 0\nv 1 0 0\nl 1 2\n"},
        {"empty", ""},
        {"not a model", "\x89PNG\r\n\x1a\n garbage"},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "bad.obj";
        ASSERT_TRUE(FileUtils::writeStringToFile(c.text, path));
        FileUtils::getInstance()->purgeCachedEntries();
        LogCapture log;
        EXPECT_EQ(Sprite3D::create(path), nullptr) << c.what;
        EXPECT_TRUE(log.contains("3D model")) << c.what;
    }
    LogCapture log;
    EXPECT_EQ(Sprite3D::create("test/model/no_such.obj"), nullptr);
    EXPECT_TRUE(log.contains("no_such.obj"));
}

TEST_F(ThreeDTest, Sprite3DDrawsWithDepthTestAnd2DDrawsWithout) {
    // The checker's light square is the plain colour, the dark one 3/5 of it (tools/assetgen).
    const Rgba8 front(255, 128, 0, 255), back(153, 76, 0, 255), red(255, 0, 0, 255);
    Node* root = Node::create();
    Sprite3D* cube = Sprite3D::create(kCube, "test/model/cube_checker.png");
    ASSERT_NE(cube, nullptr);
    cube->getMeshByName("marker")->setVisible(false);
    cube->setScale(200);
    cube->setScaleZ(200);
    cube->setPosition(400, 400);
    root->addChild(cube);
    // Drawn after the cube and far behind it: only a 2D pass without depth test shows it.
    Sprite* flat = Sprite::create("test/render/rect_red_64x32.png");
    ASSERT_NE(flat, nullptr);
    flat->setScale(2);
    flat->setPosition(450, 400);
    flat->setPositionZ(-500);
    root->addChild(flat);
    // Records the depth-test state the 2D drawing after the cube runs with.
    GLboolean depthAfter = GL_TRUE;
    CustomCommand probe;
    probe.init(0);
    probe.func = [&depthAfter] { depthAfter = glIsEnabled(GL_DEPTH_TEST); };

    Renderer& r = Renderer::instance();
    root->visit(&r, Mat4::IDENTITY, 0);
    r.addCommand(&probe);
    r.render();
    EXPECT_EQ(readPixel(350, 350), front); // the front face hides the back face drawn after it
    EXPECT_NE(readPixel(350, 350), back);
    EXPECT_EQ(readPixel(480, 400), red);               // the far sprite still shows over the cube
    EXPECT_EQ(readPixel(280, 400), Rgba8(0, 0, 0, 0)); // beside the cube
    EXPECT_EQ(depthAfter, GL_FALSE);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

    // Opacity reaches the model's colour (premultiplied texture: the colour scales with it).
    clearScreen();
    cube->setOpacity(128);
    cube->visit(&r, Mat4::IDENTITY, 0);
    r.render();
    EXPECT_TRUE(colorNear(readPixel(350, 350), Rgba8(128, 64, 0, 128), 3)) << readPixel(350, 350);

    // Through a perspective camera: the cube at the origin, seen from 500 in front, fills the middle.
    Camera* cam = Camera::createPerspective(60, kViewport.width / kViewport.height, 1, 2000);
    ASSERT_NE(cam, nullptr);
    cam->setPosition3D(Vec3(0, 0, 500));
    cube->setPosition(0, 0);
    cube->setScale(100);
    cube->setScaleZ(100);
    flat->setVisible(false);
    cube->setOpacity(255);
    clearScreen();
    cam->visit(root, &r);
    const Vec3 corner = cam->project(kViewport, Vec3(50, 50, 50)); // front face, top right
    EXPECT_EQ(readPixel(kWidth / 2, kHeight / 2), front);
    EXPECT_EQ(readPixel(int(corner.x) - 3, kHeight - int(corner.y) - 3), front);
    EXPECT_EQ(readPixel(int(corner.x) + 3, kHeight - int(corner.y) + 3), Rgba8(0, 0, 0, 0));
}
