/*
 * Reads named bodies with their collision fixtures from a property list and attaches them to Box2D
 * bodies on request. addShapesWithFile converts coordinates from points to metres and stores one
 * BodyDef per name, each owning a linked list of FixtureDef, which in turn own their shapes. The
 * addFixtures methods walk that list and create one fixture per entry. Files add up until reset,
 * and a body loaded under a known name replaces the earlier one, so a file has to be loaded before
 * its names are used.
 */
#include "framework/widgets/PhysicsLoader.h"
#include "framework/core/XKLog.h"

#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/io/GeometryStrings.h"
#include "engine/io/PropertyList.h"

#include <cmath>
#include <vector>

namespace {

// A missing key gives the shared null value instead of inserting an entry. The result is a
// reference into the map, so the map must outlive it.
const eng::Value& member(const eng::ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? eng::Value::Null : it->second;
}

// Any shape the loader stores is one of these two; free it through its own type.
void deleteShape(const b2Shape* shape) {
    if (!shape) return;
    if (shape->GetType() == b2Shape::e_circle)
        delete static_cast<const b2CircleShape*>(shape);
    else
        delete static_cast<const b2PolygonShape*>(shape);
}

// At least three points apart by more than Box2D's weld distance, not all on one line.
bool hasArea(const b2Vec2* v, size_t n) {
    // Box2D merges polygon points closer than half its linear slop, so this counts only the points
    // that would survive. Three points at (0, 0), (1, 0) and (0, 1) give a cross product of 1 and
    // pass; (0, 0), (1, 0) and (2, 0) give 0 and fail.
    const float weld = 0.5f * b2_linearSlop;
    std::vector<b2Vec2> unique;
    for (size_t i = 0; i < n; ++i) {
        bool close = false;
        for (const b2Vec2& u : unique)
            if (b2DistanceSquared(u, v[i]) < weld * weld) close = true;
        if (!close) unique.push_back(v[i]);
    }
    if (unique.size() < 3) return false;
    for (size_t i = 2; i < unique.size(); ++i)
        if (std::fabs(b2Cross(unique[1] - unique[0], unique[i] - unique[0])) > weld * weld) return true;
    return false;
}

} // namespace

FixtureDef::~FixtureDef() {
    deleteShape(fixture.shape);
    // The rest of the list, without recursion (long lists must not exhaust the stack).
    FixtureDef* n = next;
    while (n) {
        FixtureDef* after = n->next;
        // Cuts the node off before deleting it, so its own destructor finds no tail and the loop
        // stays the only walker.
        n->next = nullptr;
        delete n;
        n = after;
    }
}

// Deleting the head frees the whole list; a body without fixtures holds null here, which delete
// accepts.
BodyDef::~BodyDef() { delete fixtures; }

PhysicsLoader* PhysicsLoader::getInstance() {
    static PhysicsLoader* instance = new PhysicsLoader();
    return instance;
}

PhysicsLoader::~PhysicsLoader() { bodies.clear(); }

// Pointers handed out by getBodyDef are dead after this. Fixtures already created are unaffected,
// because Box2D clones the shape.
void PhysicsLoader::reset() {
    for (auto& entry : bodies)
        delete entry.second;
    bodies.clear();
}

void PhysicsLoader::addShapesWithFile(const std::string& plist) {
    eng::Value doc = eng::PropertyList::readFile(plist);
    if (doc.getType() != eng::Value::Type::MAP) {
        xkLog("addShapesWithFile", "no shape file " + plist);
        return;
    }
    const eng::ValueMap& top = doc.asValueMap();
    const eng::ValueMap& metadata = member(top, "metadata").asValueMap();
    ptmRatio = member(metadata, "ptm_ratio").asFloat();
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(ptmRatio > 0)) {
        // Every coordinate is divided by the ratio: without one the file cannot be placed.
        xkLog("addShapesWithFile", "no ptm_ratio in " + plist);
        return;
    }
    const eng::ValueMap& bodyMap = member(top, "bodies").asValueMap();
    for (const auto& entry : bodyMap) {
        const eng::ValueMap& body = entry.second.asValueMap();
        auto* def = new BodyDef();
        def->anchorPoint = eng::pointFromString(member(body, "anchorpoint").asString());
        // Points at the link to fill next, first the list head and then the last entry's next, so
        // fixtures keep the file's order and an empty list needs no special case.
        FixtureDef** tail = &def->fixtures;
        bool stored = false;
        for (const eng::Value& fv : member(body, "fixtures").asValueVector()) {
            const eng::ValueMap& fx = fv.asValueMap();
            // One set of properties per fixture dictionary, copied into each shape it yields: a
            // dictionary with three usable polygons makes three FixtureDefs with the same filter
            // and material.
            b2FixtureDef base;
            base.userData.pointer = 0;
            base.filter.categoryBits = static_cast<uint16>(member(fx, "filter_categoryBits").asInt());
            base.filter.maskBits = static_cast<uint16>(member(fx, "filter_maskBits").asInt());
            base.filter.groupIndex = static_cast<int16>(member(fx, "filter_groupIndex").asInt());
            base.friction = member(fx, "friction").asFloat();
            base.density = member(fx, "density").asFloat();
            base.restitution = member(fx, "restitution").asFloat();
            base.isSensor = member(fx, "isSensor").asBool();
            int callbackValue = member(fx, "userdataCbValue").asInt();
            const std::string type = member(fx, "fixture_type").asString();
            // Takes ownership of the shape; the FixtureDef frees it in its destructor.
            auto append = [&](b2Shape* shape) {
                auto* f = new FixtureDef();
                f->fixture = base;
                f->fixture.shape = shape;
                f->callbackValue = callbackValue;
                *tail = f;
                tail = &f->next;
            };
            if (type == "POLYGON") {
                for (const eng::Value& poly : member(fx, "polygons").asValueVector()) {
                    const eng::ValueVector& pts = poly.asValueVector();
                    // The upper bound also protects the fixed array below, which has room for
                    // b2_maxPolygonVertices points.
                    if (pts.size() < 3 || pts.size() > static_cast<size_t>(b2_maxPolygonVertices)) {
                        xkLog("addShapesWithFile",
                              entry.first + ": polygon of " + std::to_string(pts.size()) + " points skipped");
                        continue;
                    }
                    b2Vec2 v[b2_maxPolygonVertices];
                    for (size_t i = 0; i < pts.size(); ++i) {
                        eng::Vec2 p = eng::pointFromString(pts[i].asString());
                        // At 32 points per metre, (64, 32) becomes (2, 1).
                        v[i].Set(p.x / ptmRatio, p.y / ptmRatio);
                    }
                    // Box2D cannot make a polygon of points that collapse (too close or in a line).
                    if (!hasArea(v, pts.size())) {
                        xkLog("addShapesWithFile", entry.first + ": degenerate polygon skipped");
                        continue;
                    }
                    auto* shape = new b2PolygonShape();
                    // Set builds the convex hull, so a concave outline has to come as several
                    // convex polygons in the file.
                    shape->Set(v, static_cast<int32>(pts.size()));
                    append(shape);
                }
            } else if (type == "CIRCLE") {
                const eng::ValueMap& circle = member(fx, "circle").asValueMap();
                auto* shape = new b2CircleShape();
                // The radius is scaled like the centre: 16 points at a ratio of 32 make 0.5
                // metres.
                shape->m_radius = member(circle, "radius").asFloat() / ptmRatio;
                eng::Vec2 c = eng::pointFromString(member(circle, "position").asString());
                shape->m_p.Set(c.x / ptmRatio, c.y / ptmRatio);
                append(shape);
            }
            // The body is stored after each fixture dictionary, replacing an earlier one of its name.
            auto it = bodies.find(entry.first);
            // From the second fixture on, the entry is already this def; the comparison keeps it
            // from being deleted while it is still being filled.
            if (it != bodies.end() && it->second != def) {
                delete it->second;
                it->second = def;
            } else {
                bodies[entry.first] = def;
            }
            stored = true;
        }
        if (!stored) delete def; // an empty fixture list is not stored
    }
}

// The loader keeps ownership. The pointer holds until reset or until a later load replaces that
// name.
const BodyDef* PhysicsLoader::getBodyDef(const std::string& name) const {
    auto it = bodies.find(name);
    return it == bodies.end() ? nullptr : it->second;
}

void PhysicsLoader::addFixturesToBody(b2Body* body, const std::string& name, uint16 categoryBits, uint16 maskBits,
                                      uint16 groupIndex) {
    auto it = bodies.find(name);
    if (it == bodies.end() || !body) return;
    for (FixtureDef* f = it->second->fixtures; f; f = f->next) {
        // Written into the stored definition, so these values stay and are what
        // addFixturesToBodyWithFilter uses for this name afterwards.
        f->fixture.filter.categoryBits = categoryBits;
        f->fixture.filter.maskBits = maskBits;
        f->fixture.filter.groupIndex = static_cast<int16>(groupIndex);
        body->CreateFixture(&f->fixture);
    }
}

// Uses the filter values as stored. An unknown name or a null body leaves everything as it was.
void PhysicsLoader::addFixturesToBodyWithFilter(b2Body* body, const std::string& name) {
    auto it = bodies.find(name);
    if (it == bodies.end() || !body) return;
    for (FixtureDef* f = it->second->fixtures; f; f = f->next)
        body->CreateFixture(&f->fixture);
}

eng::Vec2 PhysicsLoader::getAnchorPointForShape(const std::string& name) const {
    const BodyDef* def = getBodyDef(name);
    return def ? def->anchorPoint : eng::Vec2();
}

// Eases from 0 to 1 with zero slope at both ends: 0.25 gives 0.15625 and 0.5 gives 0.5. The input
// is not clamped, so 2 gives -4; callers keep x within 0 to 1.
float smoothstep(float x) { return x * x * (3 - 2 * x); }
