/*
 * Puts a 3D model on screen as a framework node: it loads the files, plays their animations and
 * answers touches. The file names kept while loading feed later steps, since playAnimation() falls
 * back to the model file and clone() builds the copy from both names. Touch tests and debug
 * drawing share getTouchAABB(), so the cube drawn is the box that is hit. A box set by the caller
 * replaces the computed one in both places until it is cancelled.
 */
#include "framework/widgets/XKSprite3D.h"

#include "framework/widgets/DrawNode3D.h"

#include "engine/actions/Repeat.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scene3d/Animation3D.h"
#include "engine/scene3d/OBB.h"
#include "engine/scene3d/Ray.h"

// ---- creation -------------------------------------------------------------------------------------

XKSprite3D* XKSprite3D::create(const std::string& modelFile, eng::Camera* camera) {
    return eng::createAutoreleased<XKSprite3D>([&](XKSprite3D* sprite) {
        if (!sprite->init() || !sprite->initWithFile(modelFile, camera)) return false;
        // Has to follow the load, because the bounding box comes from the meshes just read.
        sprite->setContentSize(sprite->getBoundingBox().size);
        return true;
    });
}

XKSprite3D* XKSprite3D::create(const std::string& modelFile, const std::string& textureFile, eng::Camera* camera) {
    XKSprite3D* sprite = create(modelFile, camera);
    if (!sprite) return nullptr;
    sprite->setTexture(textureFile);
    // Remembered so that clone() picks the creation function that takes a texture as well.
    sprite->m_textureFileName = textureFile;
    return sprite;
}

XKSprite3D::~XKSprite3D() = default; // the camera reference goes with m_camera3d

// The camera is set before the load and stays set if the load fails. The file name is stored only
// on success, so m_modelFileName never names a model that failed to load here.
bool XKSprite3D::initWithFile(const std::string& file, eng::Camera* camera) {
    setCamera3d(camera);
    if (!eng::Sprite3D::initWithFile(file)) return false;
    m_modelFileName = file;
    return true;
}

// Null drops the reference held, after which touches go through the running scene's default
// camera.
void XKSprite3D::setCamera3d(eng::Camera* camera) {
    if (camera == m_camera3d.get()) return;
    m_camera3d = camera;
}

// ---- animation ------------------------------------------------------------------------------------

eng::Action* XKSprite3D::playAnimation(float fromTime, float duration, int repeat, bool stopOthers) {
    return playAnimation(std::string(), std::string(), fromTime, duration, repeat, stopOthers);
}

eng::Action* XKSprite3D::playAnimation(const std::string& file, const std::string& name, float fromTime, float duration,
                                       int repeat, bool stopOthers) {
    // The animation, the animate action and its repeat wrapper are all made before anything is
    // stopped or started, so each early null return leaves the node's running actions as they
    // were.
    eng::Animation3D* animation = eng::Animation3D::create(file.empty() ? m_modelFileName : file, name);
    if (!animation) return nullptr;
    eng::Animate3D* animate = eng::Animate3D::create(animation, fromTime, duration);
    if (!animate) return nullptr;
    eng::Action* action = nullptr;
    // Zero and negative counts loop forever, 1 plays once and 3 plays three times. The test also
    // keeps a negative count away from the unsigned cast, which would turn it into a huge number.
    if (repeat < 1)
        action = eng::RepeatForever::create(animate);
    else
        action = eng::Repeat::create(animate, unsigned(repeat));
    if (!action) return nullptr;
    // Stops every action on this node, moves and fades included, not just animations. It must come
    // before runAction(), or the new action would be stopped too.
    if (stopOthers) stopAllActions();
    runAction(action);
    return action;
}

// ---- touch box ------------------------------------------------------------------------------------

eng::AABB XKSprite3D::getTouchAABB() {
    // The custom box is returned as it was set, without looking at the meshes, so it does not
    // follow an animation or a change of visible meshes.
    if (m_useCustomTouchAABB) return m_customTouchAABB;
    m_touchAABB = getAABB(); // visible meshes only, each mesh's box recomputed
    return m_touchAABB;
}

void XKSprite3D::setCustomizeTouchAABB(const eng::AABB& box) {
    m_customTouchAABB = box;
    m_useCustomTouchAABB = true;
}

bool XKSprite3D::containsTouchLocation(eng::Touch* touch) {
    if (!touch) return false;
    eng::Director* director = eng::Director::getInstance();
    eng::Camera* camera = m_camera3d.get();
    // Looked up on each touch and not stored, so a change of scene is picked up. With no running
    // scene the touch misses.
    if (!camera) {
        eng::Scene* scene = director->getRunningScene();
        camera = scene ? scene->getDefaultCamera() : nullptr;
    }
    if (!camera) return false;

    const eng::AABB box = getTouchAABB();
    if (box.isEmpty()) return false; // no visible mesh: nothing to touch

    const eng::Size viewport = director->getWinSize();
    const eng::Vec2 p = touch->getLocationInView();
    // Depth 0 is the near plane and 1 the far plane. The two points unprojected from the same
    // touch give a ray that starts at the near plane and runs into the scene.
    const eng::Vec3 nearPoint = camera->unproject(viewport, eng::Vec3(p.x, p.y, 0));
    const eng::Vec3 farPoint = camera->unproject(viewport, eng::Vec3(p.x, p.y, 1));
    const eng::Ray ray(nearPoint, farPoint - nearPoint);
    // The box is turned with the node, not replaced by a larger axis-aligned one. A box 2 wide
    // turned 45 degrees about the vertical axis would need an upright box about 2.83 wide, and
    // touches in its empty corners would count as hits.
    return ray.intersects(eng::OBB(box, getNodeToWorldTransform()));
}

// ---- debug drawing --------------------------------------------------------------------------------

void XKSprite3D::setDebugDrawEnabled(bool enabled) {
    // A repeated call with the same value ends here, so turning drawing on twice adds no second
    // child.
    if (enabled == m_debugDrawEnabled) return;
    m_debugDrawEnabled = enabled;
    if (enabled) {
        if (!m_debugDrawNode) {
            m_debugDrawNode = DrawNode3D::create();
            if (m_debugDrawNode) addChild(m_debugDrawNode);
        }
        // update() draws the cube, so it has to be scheduled for each frame.
        scheduleUpdate();
    } else if (m_debugDrawNode) {
        removeChild(m_debugDrawNode, true);
        // The pointer holds no reference, so it is cleared together with the removal; update() and
        // the next switch-on both test it.
        m_debugDrawNode = nullptr;
    }
}

void XKSprite3D::update(float dt) {
    eng::Sprite3D::update(dt);
    if (!m_debugDrawEnabled || !m_debugDrawNode) return;
    eng::Vec3 corners[8];
    // Asked for again each frame, so the cube follows meshes that move or change visibility. The
    // corners need no transform here, because the drawing node is a child and inherits this
    // node's.
    getTouchAABB().getCorners(corners);
    // Without this, the cubes of earlier frames would stay and pile up.
    m_debugDrawNode->clear();
    m_debugDrawNode->drawCube(corners, eng::RgbaF(0, 1, 0, 1));
}

// ---- the mixin's operations -----------------------------------------------------------------------

void XKSprite3D::loadSpriteTexture(bool) {}
void XKSprite3D::unloadSpriteTexture() {}
void XKSprite3D::loadSpriteTextureAddSuffix(const char*, const char*, bool) {}
void XKSprite3D::loadSpriteTextureRemoveSuffix(const char*, bool) {}

eng::Size XKSprite3D::getContentScaleSize() { return getBoundingBox().size; }

eng::Rect XKSprite3D::getContentRectInWorld() {
    const eng::Rect box = getBoundingBox(); // parent space
    eng::Node* parent = getParent();
    // The box already includes this node's own transform, so only the parent's is applied; using
    // this node's would count it twice. With the parent at x = 100, unscaled and unturned, a box
    // at x = 10 ends up at 110. Without a parent the box is returned unchanged.
    return parent ? parent->getNodeToWorldAffineTransform().applyRect(box) : box;
}

eng::Rect XKSprite3D::getContentRectInNode() {
    return getWorldToNodeAffineTransform().applyRect(getContentRectInWorld());
}

XKBase* XKSprite3D::clone(bool withTouch, bool withPlainChildren) {
    // The copy gets no camera, so its touches use the running scene's default camera until
    // setCamera3d() is called on it.
    XKSprite3D* copy = m_textureFileName.empty() ? create(m_modelFileName, nullptr)
                                                 : create(m_modelFileName, m_textureFileName, nullptr);
    if (!copy) return nullptr;
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    cloneSubNodes(this, copy, withTouch, withPlainChildren);
    return copy;
}

// ---- engine hooks ---------------------------------------------------------------------------------

void XKSprite3D::onEnter() {
    doOnEnter();
    eng::Sprite3D::onEnter();
}

void XKSprite3D::onExit() {
    doOnExit();
    eng::Sprite3D::onExit();
}

void XKSprite3D::draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) {
    eng::Sprite3D::draw(renderer, transform, flags);
}
