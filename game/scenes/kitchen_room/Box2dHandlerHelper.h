// Box2dHandlerHelper: a Box2dBase whose layout sprites are dragged by the finger through the mouse
// joint, with the per-frame world step that puts the nodes on their bodies.
//
// The nodes never move by the framework's drag: the will-move-to callback answers false and only
// steers the joint's target. Nodes are never rotated by the physics (bodies keep a fixed rotation).
// The owner calls update(dt) once per frame; this class schedules nothing.
#pragma once

#include "engine/base/RefCounted.h"
#include "engine/core/Touch.h"
#include "game/scenes/kitchen_room/Box2dBase.h"

#include <cstdint>

namespace eng {
class Node;
} // namespace eng
class XKLayer;
class XKSprite;
class XKTouchEvent;

class Box2dHandlerHelper : public Box2dBase, public b2ContactListener {
  public:
    Box2dHandlerHelper() = default;
    ~Box2dHandlerHelper() override = default;

    void initWordByJson(XKLayerJson* layout, bool loadShapes, const char* shapeFile) override;

    void BeginContact(b2Contact* contact) override {}
    void EndContact(b2Contact* contact) override {}

    // z-order 9999, no pressed or move effect, and this object's three drag handlers.
    void setNodeEvent(XKSprite* sprite);
    // The same for a layer, without the z-order.
    void setNodeEvent(XKLayer* layer);

    bool onBodyTouchAbe(eng::Node* node, XKTouchEvent* event);
    bool onBodyWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onBodyTouchEnded(eng::Node* node, XKTouchEvent* event);

    void update(float dt);

    eng::Touch* getCurTouch() const { return curTouch.get(); }
    eng::Node* getCurTouchNode() const { return curTouchNode; }
    // The world gets no contact listener.
    void setContactListner() {}

    // Numbers the drags; each grab raises it and hands the value out as a z-order (first 1000).
    static int64_t s_dragCounter;

  protected:
    // The drag target for a finger at `location` (world points) on `node`: beside the finger for
    // sprites narrower than 90 pixels, so that the finger does not hide them.
    static b2Vec2 dragTarget(eng::Node* node, const eng::Vec2& location);

    eng::RefPtr<eng::Touch> curTouch; // held while stored: the stage cancels it later
    eng::Node* curTouchNode = nullptr;
};
