// PhysicsLoader: a process-wide library of named body shapes read from shape files (property
// lists under game/box2d), and the creation of their fixtures on any Box2D body by name.
#pragma once

#include "engine/base/Math.h"

#include <box2d/box2d.h>

#include <map>
#include <string>

// One fixture of a body; destroying it destroys its shape and the rest of the list behind it.
class FixtureDef {
  public:
    FixtureDef() : next(nullptr), callbackValue(0) {}
    ~FixtureDef();
    FixtureDef(const FixtureDef&) = delete;
    FixtureDef& operator=(const FixtureDef&) = delete;

    FixtureDef* next;
    b2FixtureDef fixture; // owns fixture.shape
    int callbackValue;
};

class BodyDef {
  public:
    BodyDef() : fixtures(nullptr) {}
    ~BodyDef();
    BodyDef(const BodyDef&) = delete;
    BodyDef& operator=(const BodyDef&) = delete;

    FixtureDef* fixtures;
    eng::Vec2 anchorPoint;
};

class PhysicsLoader {
  public:
    static PhysicsLoader* getInstance();

    // Reads one shape file; a later definition of a body name replaces the earlier one.
    void addShapesWithFile(const std::string& plist);
    // Writes the filter into every stored fixture of the named body, then creates them on body.
    void addFixturesToBody(b2Body* body, const std::string& name, uint16 categoryBits, uint16 maskBits,
                           uint16 groupIndex);
    // Creates the named body's fixtures with the filters their definitions hold.
    void addFixturesToBodyWithFilter(b2Body* body, const std::string& name);
    // (0, 0) for a name no file defined.
    eng::Vec2 getAnchorPointForShape(const std::string& name) const;
    float getPtmRatio() const { return ptmRatio; }
    // Destroys every body definition; the ratio keeps its value.
    void reset();

    // The stored definition of a name, or null.
    const BodyDef* getBodyDef(const std::string& name) const;

  private:
    PhysicsLoader() = default;
    ~PhysicsLoader();

    std::map<std::string, BodyDef*> bodies;
    float ptmRatio = 0.0f;
};

// x * x * (3 - 2x).
float smoothstep(float x);
