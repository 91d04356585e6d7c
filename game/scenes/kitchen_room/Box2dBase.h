// Box2dBase: one Box2D world for screen-space play with two tagged body lists, a closed wall and a
// single mouse joint for dragging.
//
// Units: 32 layout pixels are one metre; points are divided by 32 on the way in and body positions
// multiplied by 32 on the way out. The layout in which sprites are looked up is taken to share the
// world's origin (its space is the world space).
//
// Made with plain allocation by its owner and deleted through the virtual destructor (never
// autoreleased). Deleting it deletes the world with every body, fixture and joint.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "framework/widgets/Box2DAdapter.h"
#include "game/scenes/kitchen_room/BodyInfo.h"

#include <string>
#include <vector>

class GLESDebugDraw;
class XKLayerJson;

class Box2dBase : public eng::RefCounted {
  public:
    static constexpr float kPixelsPerMetre = 32.0f;

    Box2dBase() = default;
    ~Box2dBase() override;
    Box2dBase(const Box2dBase&) = delete;
    Box2dBase& operator=(const Box2dBase&) = delete;

    // Builds the world and the debug drawer and keeps the layout; with loadShapes the shape file
    // goes into the process-wide shape library and bodies can be built from it.
    virtual void initWordByJson(XKLayerJson* layout, bool loadShapes, const char* shapeFile);
    virtual bool getPause() { return paused; }
    virtual void setPause(bool pause) { paused = pause; }

    // Gravity (0, -50), sleeping off; an existing world is kept.
    b2World* initWorld();
    void initGLESDebugDraw();
    // Never called by the game; draws the world's shapes for debugging.
    void drawDebugGLES();

    b2World* getB2dWorld() const { return world; }
    GLESDebugDraw* getB2dGleDraw() const { return debugDraw; }
    b2MouseJoint* getMouseJoint() const { return mouseJoint; }

    void setPreFixString(const std::string& text) { prefix = text; }
    const std::string& getPreFixString() const { return prefix; }

    const eng::RefVector<BodyInfo>& getStaticBodyList() const { return staticBodies; }
    const eng::RefVector<BodyInfo>& getDynamicBodyBodyList() const { return dynamicBodies; }
    // The body of the first record with that tag whose body still exists; null when none.
    b2Body* getStaticBodyByTag(int tag) const;
    b2Body* getdynamicBodyByTag(int tag) const;

    // Drags body towards target (metres), anchored on the static body of tag 1. A joint still
    // held is destroyed first, so the world never keeps a joint the class cannot reach.
    void createMouseJoin(b2Body* body, const b2Vec2& target);
    // True when there was a joint to destroy.
    bool detroyMouseJoin();
    // Spring of the current joint worked out again from its body's present mass (5 Hz, 0.7), for
    // when the mass changed after the joint was made.
    void updateMouseJointSpring();

    // The closed rectangular wall: from the visible origin + offset, of (useSize ? size : the
    // visible size) - offset.
    void createStaticThreeEdgeShapeBody(const eng::Vec2& offset, bool useSize, const eng::Size& size);
    // A body for the layout sprite prefix + index (the prefix alone for -1) from the shape of the
    // same name. tag 0 numbers it after its list.
    void createBodyByShapeListId(int index, int16 groupIndex, bool isSensor, b2BodyType bodyType, bool cloneSprite,
                                 int tag, int filterKind, float restitution);

    // Destroys a body of this world and clears it from its record (the record keeps its tag, since
    // later tags are numbered by list size), from a joint that pulls it and from its node.
    void destroyBody(b2Body* body);

  protected:
    b2World* world = nullptr;
    GLESDebugDraw* debugDraw = nullptr;
    b2MouseJoint* mouseJoint = nullptr;
    bool shapesLoaded = false;
    std::string prefix;
    XKLayerJson* layout = nullptr;
    eng::RefVector<BodyInfo> staticBodies;
    eng::RefVector<BodyInfo> dynamicBodies;
    bool paused = false;
};
