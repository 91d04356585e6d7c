// The shoes step: the goods helper the steps share, the shoes' physics world, and dragging shoes
// onto their footprints.
#include "game/scenes/lobby_hall/P001.h"

#include "engine/base/Clock.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/PhysicsLoader.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/shell/Common.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
// Each wall stands this far beyond the box corners, in scene units. A corner at x 100 on the left
// puts its wall at x 50.
constexpr float kWallOutset = 50.0f;
constexpr float kHeldScale = 1.1f;
constexpr float kJointForcePerKg = 10000.0f;
constexpr float kJointHz = 5.0f;
constexpr float kJointDampingRatio = 0.7f;
constexpr int kFreeTag = 1;
constexpr int kOnPlaceTag = 2;
constexpr unsigned kReplaySeed = 20261227u;

// Box2D compares groups first: two fixtures sharing a positive group always collide, two sharing a
// negative one never do. Otherwise each one's category must be in the other's mask.
b2Filter makeFilter(uint16 category, uint16 mask, int16 group) {
    b2Filter filter;
    filter.categoryBits = category;
    filter.maskBits = mask;
    filter.groupIndex = group;
    return filter;
}

b2Vec2 toMetres(const eng::Vec2& p) { return b2Vec2(p.x / P001::kPixelsPerMetre, p.y / P001::kPixelsPerMetre); }

// The two sides turn in opposite senses, and the body wants radians: 90 degrees on a sprite
// becomes about -1.57 on its body. synchronizationSpriteAndBody applies the inverse.
float toAngle(float rotationDegrees) { return -rotationDegrees / kDegreesPerRadian; }

} // namespace

std::mt19937& p001Shuffler() {
    // A run on the virtual clock (headless, scripted) replays the same shuffles every time, so a
    // script of touches finds each piece where the last run left it; a device draws afresh.
    static std::mt19937 generator{eng::clock::isVirtual() ? kReplaySeed : std::random_device{}()};
    return generator;
}

P001::BoxCorners P001::boxCorners() {
    return {getNodePointInWorld(sub("edge_left_down")), getNodePointInWorld(sub("edge_left_up")),
            getNodePointInWorld(sub("edge_right_down")), getNodePointInWorld(sub("edge_right_up"))};
}

// Shuffles the piece numbers, not the areas: area n receives piece order[n]. Numbers 1 to 4 are
// side 1 of their pair and 5 to 8 are side 2 of pair d - 4, so 6 with kind "shoe" gives "shoe2_2".
// Both sides of a pair share one tag. With fewer than eight areas, only that many pieces are made.
void P001::makePairedGoods(const char* areasName, const std::string& kind, std::vector<eng::RefPtr<XKSprite>>& into) {
    eng::Node* areas = sub(areasName);
    std::vector<int> order{1, 2, 3, 4, 5, 6, 7, 8};
    std::shuffle(order.begin(), order.end(), p001Shuffler());
    for (int n = 0; n < 8 && areas && n < static_cast<int>(areas->getChildrenCount()); ++n) {
        const int d = order[n];
        const int pair = d <= 4 ? d : d - 4, side = d <= 4 ? 1 : 2;
        const std::string name = kind + std::to_string(pair) + "_" + std::to_string(side);
        XKSprite* piece = makeGoods("game/p001_lobby/" + kind + "s/" + name + ".png", name, getGoodsType(pair),
                                    areas->getChildren().at(n));
        if (piece) into.emplace_back(piece);
    }
}

// Picks a random point inside the area and converts it to the space of m_sceneJson, since that
// node, not the area, becomes the parent. Returns null without an area, a scene or a sprite.
XKSprite* P001::makeGoods(const std::string& image, const std::string& name, int tag, eng::Node* area) {
    if (!area || !m_sceneJson) return nullptr;
    const eng::Size size = area->getContentSize();
    const float x = static_cast<float>(XKUtils::randomInt(static_cast<int>(size.width)));
    const float y = static_cast<float>(XKUtils::randomInt(static_cast<int>(size.height)));
    const eng::Vec2 target = area->convertToWorldSpace(eng::Vec2(x, y));
    XKSprite* goods = XKSprite::create(image.c_str(), true);
    if (!goods) return nullptr;
    goods->setTag(tag);
    goods->setUserTag(kFreeTag);
    goods->setName(name);
    goods->setPosition(m_sceneJson->convertToNodeSpace(target));
    goods->setScale(1.0f);
    goods->setRotation(static_cast<float>(std::rand()) / 2147483648.0f * 360.0f);
    goods->setVisible(false);
    // Saved before the piece is lifted, so the saved position is its place in the area while the
    // sprite itself waits one window height above. Swapping the two would make later returns fly
    // off to the raised point.
    goods->saveCurrentProperties();
    m_sceneJson->addChild(goods, kGoodsZ);
    m_sceneJson->addSubNode(name, goods);
    goods->setPositionY(goods->getPositionY() + m_winSize.height);
    return goods;
}

// ---- the world -------------------------------------------------------------------------------------------

void P001::initPhysicalData() {
    world = new b2World(b2Vec2(0.0f, -10.0f));
    // Walls and shoes have different groups, so categories and masks decide between them: a free
    // shoe passes both tests and is stopped by the walls.
    wallFilter = makeFilter(0x0001, 0xFFFF, -1);
    freeShoeFilter = makeFilter(0x0002, 0xFFFF, 1);
    // The mask 0x0006 leaves out the wall category 0x0001, so a held shoe can be pulled out of the
    // box. It still pushes the other shoes, because all of them share group 1.
    dragShoeFilter = makeFilter(0x0004, 0x0006, 1);

    const BoxCorners c = boxCorners();
    const float d = kWallOutset;
    createB2Edge({c.ld.x - d, c.ld.y - d}, {c.rd.x + d, c.rd.y - d}); // bottom
    createB2Edge({c.ld.x - d, c.ld.y - d}, {c.lu.x - d, c.lu.y + d}); // left
    createB2Edge({c.lu.x - d, c.lu.y + d}, {c.ru.x + d, c.ru.y + d}); // top
    createB2Edge({c.rd.x + d, c.rd.y - d}, {c.ru.x + d, c.ru.y + d}); // right

    // A static body without fixtures. It touches nothing and serves as the fixed end of the mouse
    // joint.
    b2BodyDef ground;
    b2compat::setUserData(ground, new BodyRecord{BodyRecord::kGround, nullptr});
    groundBody = world->CreateBody(&ground);

    shapeLoader = PhysicsLoader::getInstance();
    // The loader is a shared instance, so it is reset before this world's shapes are added.
    shapeLoader->reset();
    shapeLoader->addShapesWithFile(kShapeFile);
}

void P001::createB2Edge(const eng::Vec2& a, const eng::Vec2& b) {
    b2BodyDef def;
    b2compat::setUserData(def, new BodyRecord{BodyRecord::kWall, nullptr});
    b2Body* body = world->CreateBody(&def);
    b2EdgeShape edge;
    edge.SetTwoSided(toMetres(a), toMetres(b));
    b2FixtureDef fixture;
    fixture.shape = &edge;
    fixture.friction = 0.3f;
    fixture.restitution = 0.2f;
    fixture.density = 10.0f;
    fixture.filter = wallFilter;
    body->CreateFixture(&fixture);
}

// Frees the BodyRecord allocated when the body was made. Call it before DestroyBody, which
// invalidates the body the pointer is read from. Clearing the pointer makes a second call
// harmless.
void P001::deleteBodyData(b2Body* body) {
    if (!body) return;
    delete b2compat::userData<BodyRecord>(body);
    body->GetUserData().pointer = 0;
}

// Copies each enabled body's transform onto its sprite. Disabled bodies are skipped, which leaves
// a shoe free to be moved by its flight or to rest on a footprint. Walls and ground have no node
// and are passed over.
void P001::synchronizationSpriteAndBody() {
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        if (!body->IsEnabled()) continue;
        const BodyRecord* record = b2compat::userData<BodyRecord>(body);
        if (!record || !record->node) continue;
        const b2Vec2 p = body->GetPosition();
        record->node->setPosition(getNodePointInNode(record->node, {p.x * kPixelsPerMetre, p.y * kPixelsPerMetre}));
        record->node->setRotation(-body->GetAngle() * kDegreesPerRadian);
    }
}

// Overwrites mouseJoint without destroying an earlier joint, so the caller must first check that
// there is none. The body is gripped at the touch point, not at its centre.
b2MouseJoint* P001::createMouseJoint(eng::Touch* touch, b2Body* body) {
    if (!touch || !body) return nullptr;
    b2MouseJointDef def;
    def.bodyA = groundBody;
    def.bodyB = body;
    def.collideConnected = false;
    def.target = toMetres(touch->getLocation());
    // The limit grows with mass so that heavy and light shoes follow the finger alike: a body of 2
    // kg may be pulled with up to 20000 N.
    def.maxForce = kJointForcePerKg * body->GetMass();
    b2compat::setMouseJointSpring(def, kJointHz, kJointDampingRatio);
    mouseJoint = static_cast<b2MouseJoint*>(world->CreateJoint(&def));
    return mouseJoint;
}

void P001::setMouseJointTarget(eng::Touch* touch) {
    if (mouseJoint && touch) mouseJoint->SetTarget(toMetres(touch->getLocation()));
}

void P001::deleteMouseJoint() {
    if (mouseJoint) world->DestroyJoint(mouseJoint);
    mouseJoint = nullptr;
}

void P001::changeFilter(b2Body* body, const b2Filter& filter) {
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        f->SetFilterData(filter);
}

// Scales the polygon corners in place about the body's origin; mass is not recomputed. Calls must
// come in pairs: a corner at 2.0 goes to 2.2 with factor 1.1 and back to 2.0, while enlarging
// twice would leave 2.42.
void P001::scaleBody(b2Body* body, float factor, bool enlarge) {
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetType() != b2Shape::e_polygon) continue;
        auto* polygon = static_cast<b2PolygonShape*>(f->GetShape());
        for (int32 i = 0; i < polygon->m_count; ++i)
            polygon->m_vertices[i] =
                enlarge ? factor * polygon->m_vertices[i] : (1.0f / factor) * polygon->m_vertices[i];
    }
}

void P001::updateBodyTransiform(b2Body* body, const eng::Vec2& position, float rotation) {
    if (body) body->SetTransform(toMetres(position), toAngle(rotation));
}

// ---- the shoes ---------------------------------------------------------------------------------------------

void P001::initShoes() {
    makePairedGoods("shoes", "shoe", shoes);
    const BoxCorners c = boxCorners();
    // Takes the inner left and bottom corner and the longer of each pair of opposite sides. For an
    // upright box this is exactly the box. A drop is judged against this rectangle, not against
    // the walls, which stand further out.
    shoesRect = eng::Rect(std::max(c.ld.x, c.lu.x), std::max(c.ld.y, c.rd.y),
                          std::max(c.ld.distance(c.rd), c.lu.distance(c.ru)),
                          std::max(c.ld.distance(c.lu), c.rd.distance(c.ru)));
}

void P001::initShoesCheckList() {
    matchList.clear();
    appendPlaces(sub("footprint"));
}

// Makes one record per child of the group. The partner is the sibling named for the other side and
// is null when there is none; shoeArrived then plays no particles.
void P001::appendPlaces(eng::Node* group) {
    if (!group) return;
    for (eng::Node* place : group->getChildren()) {
        goodsMacthing record;
        record.place = place;
        record.partner = group->getChildByName(otherSideName(place->getName()));
        matchList.push_back(record);
    }
}

// Needs the world and the shape loader from initPhysicalData. Bodies start from the sprites'
// current position and rotation, so a shoe still waiting above the window would get its body up
// there.
void P001::initShoesPhysicalData() {
    for (const auto& shoe : shoes) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = toMetres(getNodePointInWorld(shoe.get()));
        def.angle = toAngle(shoe->getRotation());
        // With this heavy damping and no gravity, a pushed shoe stops almost at once and stays
        // where it was pushed, despite the world's downward pull.
        def.linearDamping = 100.0f;
        def.angularDamping = 10.0f;
        def.gravityScale = 0.0f;
        def.allowSleep = true;
        def.awake = true;
        def.enabled = true;
        b2compat::setUserData(def, new BodyRecord{BodyRecord::kShoe, shoe.get()});
        b2Body* body = world->CreateBody(&def);
        if (shapeLoader->getBodyDef(shoe->getName()))
            shapeLoader->addFixturesToBody(body, shoe->getName(), 1, 0xFFFF, 0);
        // Must follow the fixtures, as it only changes those already attached. It replaces the
        // filter values just given to the loader.
        changeFilter(body, freeShoeFilter);
        shoe->setUserData(body);
    }
}

void P001::disposeShoesTouchAble(XKSprite* shoe, eng::Touch* touch) {
    b2Body* body = bodyOf(shoe);
    if (!body) return;
    // A shoe resting on a footprint has a disabled body, so it is switched on again before the
    // joint can pull it.
    if (!body->IsEnabled()) body->SetEnabled(true);
    shoe->setScale(shoe->getSavedScale() * kHeldScale);
    shoe->setLocalZOrder(kHeldZ);
    // Only one shoe at a time gets the joint. Another finger's shoe is still raised and enlarged
    // as a sprite, but its body keeps the free filter and its normal size.
    if (!mouseJoint && createMouseJoint(touch, body)) {
        changeFilter(body, dragShoeFilter);
        scaleBody(body, kHeldScale, true);
    }
    setIsTips(true);
    setTipStep(kTipHeldShoe);
    stopHandleTips();
    heldShoe = shoe;
    Common::sound.play("Common:sfx_02");
}

void P001::disposeShoesTouchEnd(XKSprite* shoe) {
    b2Body* body = bodyOf(shoe);
    // The scale is restored before the drop is handled, because disposeInsideSheosRect may save
    // the current properties. Saving 1.1 would make the next hold 1.21.
    shoe->setScale(shoe->getSavedScale());
    shoe->setLocalZOrder(kGoodsZ);
    if (body) {
        if (shoesRect.containsPoint(getNodePointInWorld(shoe)))
            disposeInsideSheosRect(shoe, body);
        else
            disposeOutsideShoesRect(shoe, body);
        // Only the shoe the joint pulls lets it go: a second finger's shoe never had it.
        if (mouseJoint && mouseJoint->GetBodyB() == body) {
            deleteMouseJoint();
            changeFilter(body, freeShoeFilter);
            scaleBody(body, kHeldScale, false);
        }
    }
    setTipStep(kTipShoePair);
    stopSingleShoesTips();
    resetUnHandleTime();
    heldShoe = nullptr;
}

// A shoe brought back from a footprint takes the drop point as its new saved place and gives up
// its footprint record. A shoe that was already free keeps its older saved place, so a later miss
// returns it there, not to its latest drop point.
void P001::disposeInsideSheosRect(XKSprite* shoe, b2Body*) {
    if (shoe->getUserTag() == kOnPlaceTag) {
        shoe->saveCurrentProperties();
        shoe->setUserTag(kFreeTag);
    }
    for (goodsMacthing& record : matchList)
        if (record.goods.get() == shoe) {
            record.goods = nullptr;
            record.type = kGoodsNone;
            break;
        }
}

// Touch and physics are both off during the flight, so nothing else moves the sprite. There are
// three outcomes: back to the footprint it came from, on to a matching footprint, or back to its
// saved place. The callbacks hold a reference to the sprite, but only a raw pointer to the body.
void P001::disposeOutsideShoesRect(XKSprite* shoe, b2Body* body) {
    shoe->setEnabled(false, true);
    body->SetEnabled(false);
    eng::RefPtr<XKSprite> keep(shoe);
    const eng::Vec2 savedWorld = m_sceneJson->convertToWorldSpace(shoe->getSavedPosition());
    // Already placed: wherever it was dropped outside the box, it returns to its own footprint,
    // upright, and its body stays disabled.
    if (shoe->getUserTag() == kOnPlaceTag) {
        restoreAction(shoe, shoe->getSavedPosition(), 0, nullptr, [this, keep, body, savedWorld] {
            updateBodyTransiform(body, savedWorld, 0);
            keep->setEnabled(true, true);
            endShoesStepOnceSettled();
        });
        return;
    }
    goodsMacthing out;
    int result = checkIsInPrinting(getNodePointInWorld(shoe), shoe->getTag(), shoe, out);
    if (result == 2 && out.place) {
        const eng::Vec2 target = getNodePointInWorld(out.place.get());
        // The footprint is claimed before the flight starts, so the record is filled while the
        // shoe is still on its way.
        setMacthingSprite(out.place.get(), shoe);
        restoreAction(shoe, getNodePointInNode(shoe, target), 0, nullptr,
                      [this, keep, out, target] { shoeArrived(keep.get(), out, target); });
        return;
    }
    if (result == 1) ++wrongCount;
    const float rotation = shoe->getSavedRotation();
    // The body still lies at the drop point. It is moved to the saved place before being enabled,
    // otherwise the next synchronization would pull the sprite back to where it was dropped.
    restoreAction(shoe, shoe->getSavedPosition(), rotation, nullptr, [this, keep, body, savedWorld, rotation] {
        updateBodyTransiform(body, savedWorld, rotation);
        keep->setEnabled(true, true);
        body->SetEnabled(true);
    });
}

void P001::shoeArrived(XKSprite* shoe, const goodsMacthing& out, const eng::Vec2& target) {
    Common::sound.play("P001:sfx_07");
    updateBodyTransiform(bodyOf(shoe), target, 0);
    shoe->setUserTag(kOnPlaceTag);
    shoe->setEnabled(true, true);
    // From now on the footprint is the saved place, which the placed branch of
    // disposeOutsideShoesRect flies back to.
    shoe->saveCurrentPosition();
    if (checkIsRelease(matchList, out) && out.partner) {
        const eng::Vec2 middle =
            getCenterPoint(getNodePointInWorld(out.place.get()), getNodePointInWorld(out.partner.get()));
        PemmyUtils::playParticleInNode(m_sceneJson, "particles/correct01.plist",
                                       m_sceneJson->convertToNodeSpace(middle));
    }
    // Comes last, since ending the step destroys the bodies and empties matchList, both used
    // above.
    endShoesStepOnceSettled();
}

// Every footprint may be taken while a shoe is still on its way there or back, or while the child
// holds one picked up again from its footprint: the step ends only when all eight lie still on
// their footprints, so no shoe is left under a finger or in flight with its body gone.
void P001::endShoesStepOnceSettled() {
    if (curStep != kStepShoes || !checkIsAllRelease(matchList)) return;
    for (const auto& shoe : shoes)
        if (shoe->getUserTag() != kOnPlaceTag || !shoe->isEnabled() || shoe->isTouchInProgress()) return;
    endShoesStep();
}

// For each shoe, the joint pointer is dropped and the record freed before the body goes, because
// DestroyBody also destroys attached joints. The sprite's body pointer is cleared afterwards so
// that it cannot dangle. Walls and ground are left in the world.
void P001::endShoesStep() {
    for (const auto& shoe : shoes) {
        shoe->setEnabled(false, true);
        if (b2Body* body = bodyOf(shoe.get())) {
            if (mouseJoint && mouseJoint->GetBodyB() == body) mouseJoint = nullptr; // destroyed with the body
            deleteBodyData(body);
            world->DestroyBody(body);
            shoe->setUserData(nullptr);
        }
    }
    shoes.clear();
    matchList.clear();
    setGameStep(kStepSocks);
    Common::sound.play("Pemmy:tone");
}
