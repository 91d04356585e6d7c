/*
 * Owns a Box2D world and keeps sprites, bodies and tag records linked to each other.
 * initWordByJson comes first: it makes the world, stores the layout and, when asked, opens the way
 * for shape bodies, which also need a prefix. A body built from a shape points at its sprite, the
 * sprite points back at the body, and a record in one of the two lists makes it findable by tag.
 * Dragging hangs a joint between such a body and static body 1, and destroyBody takes all of these
 * links apart again.
 */
#include "game/scenes/kitchen_room/Box2dBase.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/Renderer.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/GLESDebugDraw.h"
#include "framework/widgets/PhysicsLoader.h"
#include "game/scenes/kitchen_room/BodyInfo.h"

#include <algorithm>

namespace {

constexpr float kToMetres = 1.0f / Box2dBase::kPixelsPerMetre;

void logFailure(const char* function, const char* message) {
    eng::logPrint(eng::LogPriority::Debug, "XKUtils", "%s: %s", function, message);
}

// Linear search in insertion order. Tags given by callers are not checked for duplicates, so the
// oldest record with a live body wins; a record whose body was destroyed is passed over and does
// not hide a later one.
b2Body* findByTag(const eng::RefVector<BodyInfo>& list, int tag) {
    for (BodyInfo* info : list)
        if (info->tag == tag && info->body) return info->body;
    return nullptr;
}

} // namespace

// The records go first because they hold raw body pointers. The joint is only forgotten, since
// deleting the world frees it, and the drawer outlives the world that points at it.
Box2dBase::~Box2dBase() {
    dynamicBodies.clear();
    staticBodies.clear();
    mouseJoint = nullptr;
    delete world; // bodies, fixtures and joints go with it
    world = nullptr;
    delete debugDraw;
    debugDraw = nullptr;
}

void Box2dBase::initWordByJson(XKLayerJson* layoutJson, bool loadShapes, const char* shapeFile) {
    initWorld();
    // Has to follow initWorld, because it returns without doing anything while there is no world.
    initGLESDebugDraw();
    layout = layoutJson;
    if (loadShapes) {
        // Set even when shapeFile is null, so bodies can be built from shapes the shared library
        // already holds.
        shapesLoaded = true;
        if (shapeFile) PhysicsLoader::getInstance()->addShapesWithFile(shapeFile);
    }
}

b2World* Box2dBase::initWorld() {
    if (!world) {
        world = new b2World(b2Vec2(0.0f, -50.0f));
        world->SetContinuousPhysics(true);
        // The world's setting overrules the allowSleep flag of each body, so resting bodies go on
        // being simulated.
        world->SetAllowSleeping(false);
    }
    return world;
}

void Box2dBase::initGLESDebugDraw() {
    if (!world) return;
    // A repeated call reuses the drawer; the world stores only the raw pointer, so this class has
    // to keep it alive.
    if (!debugDraw) debugDraw = new GLESDebugDraw(kPixelsPerMetre);
    debugDraw->SetFlags(b2Draw::e_shapeBit);
    world->SetDebugDraw(debugDraw);
}

void Box2dBase::drawDebugGLES() {
    if (!debugDraw || !world) return;
    eng::GLStateCache::enableVertexAttribs(eng::VERTEX_ATTRIB_FLAG_POSITION);
    eng::MatrixStack& stack = eng::Renderer::instance().getMatrixStack();
    stack.push(eng::MatrixStackType::ModelView);
    b2compat::drawDebugData(world);
    stack.pop(eng::MatrixStackType::ModelView);
}

b2Body* Box2dBase::getStaticBodyByTag(int tag) const { return findByTag(staticBodies, tag); }

b2Body* Box2dBase::getdynamicBodyByTag(int tag) const { return findByTag(dynamicBodies, tag); }

void Box2dBase::createMouseJoin(b2Body* body, const b2Vec2& target) {
    if (!world || !body) {
        logFailure("createMouseJoin", "no world or no body");
        return;
    }
    b2Body* anchor = getStaticBodyByTag(1);
    if (!anchor) {
        logFailure("createMouseJoin", "no static body of tag 1");
        return;
    }
    // Reached only after both checks have passed, so a failed call leaves a joint that is already
    // held in place.
    if (mouseJoint) detroyMouseJoin();
    b2MouseJointDef def;
    def.bodyA = anchor;
    def.bodyB = body;
    def.collideConnected = true;
    // Box2D also takes this point as the spot where the joint grips the body, so a target under
    // the finger starts the drag without a jump.
    def.target = target;
    // Scaled by mass so that light and heavy bodies can be pulled with the same top acceleration,
    // 1200 m/s².
    def.maxForce = 1200.0f * body->GetMass();
    // An anchor from the static list has mass 0, so the spring depends on the dragged body alone:
    // 2 kg at 5 Hz and ratio 0.7 gives a stiffness of about 1974 and a damping of about 88.
    b2LinearStiffness(def.stiffness, def.damping, 5.0f, 0.7f, def.bodyA, def.bodyB);
    mouseJoint = static_cast<b2MouseJoint*>(world->CreateJoint(&def));
    // A body that was switched off joins the simulation again when it is grabbed.
    body->SetEnabled(true);
}

bool Box2dBase::detroyMouseJoin() {
    if (!mouseJoint) return false;
    if (world) world->DestroyJoint(mouseJoint);
    mouseJoint = nullptr;
    return true;
}

// Repeats the 5 Hz and 0.7 of createMouseJoin, so the two places have to change together.
void Box2dBase::updateMouseJointSpring() {
    if (!mouseJoint) return;
    float stiffness = 0, damping = 0;
    b2LinearStiffness(stiffness, damping, 5.0f, 0.7f, mouseJoint->GetBodyA(), mouseJoint->GetBodyB());
    mouseJoint->SetStiffness(stiffness);
    mouseJoint->SetDamping(damping);
}

void Box2dBase::createStaticThreeEdgeShapeBody(const eng::Vec2& offset, bool useSize, const eng::Size& size) {
    if (!world) {
        logFailure("createStaticThreeEdgeShapeBody", "no world");
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    const eng::Vec2 origin = director->getVisibleOrigin() + offset;
    const eng::Size area = useSize ? size : director->getVisibleSize();
    const float minX = origin.x, minY = origin.y;
    // Taking the offset off again keeps the right and top edges where they were: with origin (0,
    // 0), size 960 x 640 and offset (32, 32), the wall runs from (32, 32) to (960, 640), or 1 to
    // 30 metres across.
    const float maxX = origin.x + area.width - offset.x, maxY = origin.y + area.height - offset.y;

    // The default definition gives a static body at the world origin, so the edges can be given in
    // world coordinates.
    b2BodyDef def;
    b2Body* body = world->CreateBody(&def);
    const b2Vec2 corners[4][2] = {
        {{minX, minY}, {minX, maxY}}, // left
        {{minX, minY}, {maxX, minY}}, // bottom
        {{maxX, minY}, {maxX, maxY}}, // right
        {{minX, maxY}, {maxX, maxY}}, // top
    };
    for (const auto& edge : corners) {
        b2EdgeShape shape;
        shape.SetTwoSided(kToMetres * edge[0], kToMetres * edge[1]);
        shape.m_radius = 0.01f;
        b2FixtureDef fixture;
        // CreateFixture clones the shape, so the local one may end with this pass of the loop.
        fixture.shape = &shape;
        body->CreateFixture(&fixture);
    }
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        f->SetDensity(1.0f);
        f->SetFriction(1.0f);
        f->SetRestitution(0.5f);
        b2Filter filter;
        filter.categoryBits = 0x0002;
        filter.maskBits = 0x0001;
        // Fixtures sharing a positive group collide whatever their bits say; for other groups the
        // category and mask bits decide.
        filter.groupIndex = 1;
        f->SetFilterData(filter);
    }
    // The first static record gets tag 1, the one createMouseJoin looks for, so build the wall
    // before other static bodies if it is to be the anchor.
    BodyInfo* info = BodyInfo::create(0, static_cast<int>(staticBodies.size()) + 1, body);
    staticBodies.pushBack(info);
}

// Sprite, shape and any clone are settled before the world is touched, so an early return adds
// neither a body nor a record.
void Box2dBase::createBodyByShapeListId(int index, int16 groupIndex, bool isSensor, b2BodyType bodyType,
                                        bool cloneSprite, int tag, int filterKind, float restitution) {
    if (!shapesLoaded || prefix.empty()) return;
    if (!world || !layout) {
        logFailure("createBodyByShapeListId", "no world or no layout");
        return;
    }
    const std::string name = index == -1 ? prefix : XKUtils::stringAddInt(prefix.c_str(), index, 1);
    // Kinematic bodies are filed in the static list too, as only b2_dynamicBody selects the other
    // one.
    const bool dynamicList = bodyType == b2_dynamicBody;
    eng::RefVector<BodyInfo>& list = dynamicList ? dynamicBodies : staticBodies;
    // Records of destroyed bodies still count: with three records in the list the new tag is 4.
    if (tag == 0) tag = static_cast<int>(list.size()) + 1;

    XKSprite* sprite = layout->getSubSprite(name);
    if (!sprite) {
        logFailure("createBodyByShapeListId", ("no sprite " + name).c_str());
        return;
    }
    if (!PhysicsLoader::getInstance()->getBodyDef(name)) {
        logFailure("createBodyByShapeListId", ("no shape " + name).c_str());
        return;
    }
    if (cloneSprite) {
        auto* copy = dynamic_cast<XKSprite*>(sprite->clone(false, true));
        if (!copy) {
            logFailure("createBodyByShapeListId", "the sprite could not be copied");
            return;
        }
        layout->addChild(copy, 100);
        // Spreads clones by tag, so tag 3 lands on (300, 130). The body takes its start from the
        // sprite, so this must come before the definition is filled.
        copy->setPosition(tag * 100.0f, tag * 10.0f + 100.0f);
        sprite = copy;
    }
    sprite->setVisible(true);

    b2BodyDef def;
    def.type = bodyType;
    def.position = kToMetres * b2Vec2(sprite->getPositionX(), sprite->getPositionY());
    def.angle = 0;
    def.allowSleep = true;
    def.awake = true;
    def.fixedRotation = false;
    def.enabled = true;
    def.gravityScale = 1;
    // Stored as eng::Node because that is the type destroyBody and the update methods read back.
    b2compat::setUserData(def, static_cast<eng::Node*>(sprite));
    b2Body* body = world->CreateBody(&def);
    // Bullets get continuous collision against other dynamic bodies as well, so a fast drag does
    // not tunnel through them.
    body->SetBullet(true);

    PhysicsLoader::getInstance()->addFixturesToBody(body, name, 0x0001, 0xFFFF, 0);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        // Written on the fixtures only: the mass stays as the shape file made it until a reset.
        f->SetDensity(1.0f);
        f->SetRestitution(restitution);
        f->SetSensor(isSensor);
        // With group 0 the filter stays as the fixtures were created and filterKind has no effect.
        if (groupIndex != 0) {
            b2Filter filter = f->GetFilterData();
            filter.groupIndex = groupIndex;
            // The bits matter between bodies that do not share a nonzero group: two of kind 0 miss
            // each other (0x0002 & 0x0001 is 0), while kinds 1 and 2 meet through 0x1000.
            switch (filterKind) {
            case 0:
                filter.categoryBits = 0x0002;
                filter.maskBits = 0x0001;
                break;
            case 1:
                filter.categoryBits = 0x1001;
                filter.maskBits = 0x1001;
                break;
            case 2:
                filter.categoryBits = 0x1000;
                filter.maskBits = 0x1000;
                break;
            default:
                break;
            }
            f->SetFilterData(filter);
        }
    }
    // The drag handlers find the body through this pointer.
    sprite->setUserData(body);
    BodyInfo* info = BodyInfo::create(dynamicList ? 1 : 0, tag, body);
    list.pushBack(info);
}

void Box2dBase::destroyBody(b2Body* body) {
    if (!world || !body) return;
    // DestroyBody also frees the joints attached to the body, so a pointer kept here would dangle
    // and be destroyed a second time later.
    if (mouseJoint && (mouseJoint->GetBodyA() == body || mouseJoint->GetBodyB() == body)) mouseJoint = nullptr;
    for (eng::RefVector<BodyInfo>* list : {&staticBodies, &dynamicBodies})
        for (BodyInfo* info : *list)
            if (info->body == body) info->body = nullptr;
    // The node may have been given another body since, so its link is cleared only if it still
    // leads to this one. It is read before the body is gone.
    if (auto* node = b2compat::userData<eng::Node>(body))
        if (node->getUserData() == body) node->setUserData(nullptr);
    // Box2D forbids this during a step, so it cannot be called from a contact callback.
    world->DestroyBody(body);
}
