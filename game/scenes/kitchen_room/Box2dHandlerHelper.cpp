/*
 * Turns touches on a node into pulls on its body and, once per frame, copies body positions back
 * to the nodes. A touch makes the mouse joint from the body in the node's user data, moves shift
 * its target, and the release destroys it. The node itself follows only in update, after the world
 * has been stepped.
 */
#include "game/scenes/kitchen_room/Box2dHandlerHelper.h"

#include "engine/core/Touch.h"
#include "framework/core/XKLayer.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"

int64_t Box2dHandlerHelper::s_dragCounter = 999;

void Box2dHandlerHelper::initWordByJson(XKLayerJson* layoutJson, bool loadShapes, const char* shapeFile) {
    Box2dBase::initWordByJson(layoutJson, loadShapes, shapeFile);
}

// The callbacks capture this object without retaining it, so it has to outlive any touch the
// sprite can still deliver.
void Box2dHandlerHelper::setNodeEvent(XKSprite* sprite) {
    if (!sprite) return;
    sprite->setLocalZOrder(9999);
    sprite->noClickMoveEffect();
    sprite->setOnTouchAble([this](eng::Node* n, XKTouchEvent* e) { return onBodyTouchAbe(n, e); });
    sprite->setOnWillMoveTo([this](eng::Node* n, XKTouchEvent* e) { return onBodyWillMoveTo(n, e); });
    sprite->setOnTouchEnded([this](eng::Node* n, XKTouchEvent* e) { onBodyTouchEnded(n, e); });
}

void Box2dHandlerHelper::setNodeEvent(XKLayer* layer) {
    if (!layer) return;
    layer->noClickMoveEffect();
    layer->setOnTouchAble([this](eng::Node* n, XKTouchEvent* e) { return onBodyTouchAbe(n, e); });
    layer->setOnWillMoveTo([this](eng::Node* n, XKTouchEvent* e) { return onBodyWillMoveTo(n, e); });
    layer->setOnTouchEnded([this](eng::Node* n, XKTouchEvent* e) { onBodyTouchEnded(n, e); });
}

// An 80 pixel wide sprite touched at (350, 290) is drawn towards (320, 320), which is (10, 10) in
// metres. Nodes that are not an XKSprite follow the finger exactly.
b2Vec2 Box2dHandlerHelper::dragTarget(eng::Node* node, const eng::Vec2& location) {
    eng::Vec2 p = location;
    if (auto* sprite = dynamic_cast<XKSprite*>(node))
        if (sprite->getContentSize().width < 90.0f) p = eng::Vec2(p.x - 30.0f, p.y + 30.0f);
    return b2Vec2(p.x / kPixelsPerMetre, p.y / kPixelsPerMetre);
}

bool Box2dHandlerHelper::onBodyTouchAbe(eng::Node* node, XKTouchEvent* event) {
    if (!node || !event || !event->touch) return true;
    const eng::Vec2 location = event->touch->getLocation();
    // Uses the bare finger position, not dragTarget, so the joint grips where the touch landed;
    // the sideways shift starts with the first move. A node without a body makes createMouseJoin
    // log and return.
    createMouseJoin(static_cast<b2Body*>(node->getUserData()),
                    b2Vec2(location.x / kPixelsPerMetre, location.y / kPixelsPerMetre));
    ++s_dragCounter;
    // The parent is raised, not the node, so the group grabbed last lies on top of its siblings.
    if (eng::Node* parent = node->getParent()) parent->setLocalZOrder(static_cast<int>(s_dragCounter));
    return true;
}

bool Box2dHandlerHelper::onBodyWillMoveTo(eng::Node* node, XKTouchEvent* event) {
    if (!mouseJoint || !node || !event || !event->touch) return false;
    mouseJoint->SetTarget(dragTarget(node, event->touch->getLocation()));
    return false;
}

void Box2dHandlerHelper::onBodyTouchEnded(eng::Node* node, XKTouchEvent* event) { detroyMouseJoin(); }

void Box2dHandlerHelper::update(float dt) {
    if (paused || !world) return;
    b2compat::step(world, dt, 8, 1, 1);
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        auto* node = b2compat::userData<eng::Node>(body);
        if (!node || !body->IsEnabled()) continue;
        // The first call on a body makes Box2D recompute its mass from the fixtures; later calls
        // find the flag set and return at once.
        body->SetFixedRotation(true);
        if (body->GetType() != b2_staticBody) body->SetAngularVelocity(0);
        const b2Vec2 p = body->GetPosition();
        node->setPosition(p.x * kPixelsPerMetre, p.y * kPixelsPerMetre);
    }
}
