// The skeleton JSON reader.
//
// Contents: 1. helpers (colours, curves)  2. bones, slots, events  3. skins and attachments
//           4. animations  5. entry points
#include "skeleton/SkeletonJson.h"

#include "engine/base/Log.h"
#include "skeleton/Json.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace skel {

namespace {

// ---- 1. helpers ------------------------------------------------------------------------------

// Any reading fault: the message travels up and the whole read answers null.
struct ReadError {
    std::string text;
};

// The noreturn mark lets a branch, or a function with a return value, end in this call;
// readBoneTimelines() counts on it to have `prop` set on each path that goes on.
[[noreturn]] void fail(const std::string& text) { throw ReadError{text}; }

// A null object answers the default, and a null result becomes an empty string, because building a
// std::string from a null pointer is undefined.
std::string str(const Json* obj, const char* key, const char* def = "") {
    const char* s = obj ? obj->getString(key, def) : def;
    return s ? s : "";
}

// Reads the i-th pair of hex digits as a fraction of 255: in "ff8000", i = 1 takes "80", so 128 /
// 255 is about 0.5. Text too short for the pair gives the default, as does a pair that strtol does
// not consume whole.
float hexByte(const char* s, size_t len, size_t i, float def) {
    if (len < i * 2 + 2) return def;
    char buf[3] = {s[i * 2], s[i * 2 + 1], 0};
    char* end = nullptr;
    long v = std::strtol(buf, &end, 16);
    return end == buf + 2 ? static_cast<float>(v) / 255.f : def;
}

Color readColor(const Json* obj, const char* key, Color def) {
    const Json* c = obj->find(key);
    if (!c || !c->isString()) return def;
    const size_t n = c->stringLength;
    // `def` covers a missing colour only; once there is a string, a channel that is absent or
    // unreadable becomes 1. Six digits therefore mean full alpha.
    return {hexByte(c->valueString, n, 0, 1), hexByte(c->valueString, n, 1, 1), hexByte(c->valueString, n, 2, 1),
            hexByte(c->valueString, n, 3, 1)};
}

void readCurve(const Json* key, CurveTimeline& tl, int frame) {
    const Json* c = key->find("curve");
    // Without a curve, or with a string other than "stepped", the frame keeps what the timeline
    // was constructed with.
    if (!c) return;
    if (c->isString()) {
        if (std::strcmp(c->valueString, "stepped") == 0) tl.setStepped(frame);
        return;
    }
    if (c->isArray() && c->size >= 4) {
        tl.setBezier(frame, c->at(0)->valueFloat, c->at(1)->valueFloat, c->at(2)->valueFloat, c->at(3)->valueFloat);
        return;
    }
    // The defaults complete a curve that leaves values out: 0.25 alone becomes (0.25, 0, 1, 1).
    if (c->isNumber()) // the split form: curve = cx1, then c2, c3, c4
        tl.setBezier(frame, c->valueFloat, key->getFloat("c2", 0), key->getFloat("c3", 1), key->getFloat("c4", 1));
}

// Folds a null object, a missing key and a value of another type into null, so that callers have
// one case to test.
const Json* arrayOf(const Json* obj, const char* key) {
    const Json* a = obj ? obj->find(key) : nullptr;
    return a && a->isArray() ? a : nullptr;
}

void readFloats(const Json* arr, float scale, std::vector<float>& out) {
    // Cleared before the null check, so a missing array gives an empty list and not the old
    // contents.
    out.clear();
    if (!arr) return;
    out.reserve(static_cast<size_t>(arr->size));
    for (const Json* v = arr->child; v; v = v->next)
        out.push_back(v->valueFloat * scale);
}

// A linked mesh waiting for its geometry. Its parent may stand in a skin that is read later, so
// the link is kept by name until resolveLinkedMeshes() runs.
struct LinkedMesh {
    MeshAttachment* mesh;
    std::string skin;
    int slotIndex;
    std::string parent;
};

// Builds one SkeletonData from a parsed document. Names are looked up in what m_data already
// holds, so the sections have to be read in order of dependency. A fault leaves through fail(),
// and the partly built data goes away with the reader. An instance serves a single read: m_linked
// is not cleared and m_data is moved out at the end.
class Reader {
  public:
    Reader(AttachmentLoader& loader, float scale) : m_loader(loader), m_scale(scale) {}

    std::unique_ptr<SkeletonData> read(const Json* root) {
        if (!root || !root->isObject()) fail("the top level is not an object");
        m_data.reset(new SkeletonData());
        if (const Json* s = root->find("skeleton")) {
            m_data->hash = str(s, "hash");
            m_data->x = s->getFloat("x", 0);
            m_data->y = s->getFloat("y", 0);
            m_data->width = s->getFloat("width", 0);
            m_data->height = s->getFloat("height", 0);
        }
        // Bones come first because slots and weighted vertices refer to them. Slots come before
        // skins, whose entries are stored by slot index.
        readBones(root);
        readSlots(root);
        for (const char* unsupported : {"ik", "transform", "path"})
            if (const Json* c = root->find(unsupported); c && c->size > 0)
                eng::logPrint(eng::LogPriority::Debug, "skeleton", "%s constraints are not supported; ignored",
                              unsupported);
        readSkins(root);
        // Has to follow all skins, since a parent may be in any of them, and precede the
        // animations: a deform frame takes its size and setup positions from the mesh, and a
        // linked mesh has no geometry until this point.
        resolveLinkedMeshes();
        // Events are read ahead of the animations because event keys look up their definition and
        // take default values from it.
        readEvents(root);
        if (const Json* anims = root->find("animations"))
            for (const Json* a = anims->child; a; a = a->next)
                readAnimation(a);
        // m_data is a member and not a local, so returning it needs the explicit move; the reader
        // is left without data.
        return std::move(m_data);
    }

  private:
    // ---- 2. bones, slots, events -------------------------------------------------------------
    void readBones(const Json* root) {
        const Json* bones = arrayOf(root, "bones");
        if (!bones) return;
        for (const Json* b = bones->child; b; b = b->next) {
            std::unique_ptr<BoneData> bd(new BoneData());
            // The index equals the position in the list. Weighted vertices and bone timelines
            // refer to bones by this number, so nothing may reorder the list afterwards.
            bd->index = static_cast<int>(m_data->bones.size());
            bd->name = str(b, "name");
            if (bd->name.empty()) fail("a bone has no name");
            const std::string parent = str(b, "parent");
            if (!parent.empty()) {
                // Only bones already in the list can be found, so a parent written after its child
                // fails, as does a bone that names itself. This is what keeps parents ahead of
                // their children.
                bd->parent = m_data->findBone(parent);
                if (!bd->parent) fail("parent bone not found: " + parent + " (bone " + bd->name + ")");
            }
            // Lengths and positions take the load scale. Angles, shears and scale factors do not
            // depend on the unit of length and stay as read.
            bd->length = b->getFloat("length", 0) * m_scale;
            bd->x = b->getFloat("x", 0) * m_scale;
            bd->y = b->getFloat("y", 0) * m_scale;
            bd->rotation = b->getFloat("rotation", 0);
            bd->scaleX = b->getFloat("scaleX", 1);
            bd->scaleY = b->getFloat("scaleY", 1);
            bd->shearX = b->getFloat("shearX", 0);
            bd->shearY = b->getFloat("shearY", 0);
            bd->inheritRotation = b->getBool("inheritRotation", true);
            bd->inheritScale = b->getBool("inheritScale", true);
            // The mode can only switch inheritance off. With "normal" or an unknown word, both
            // flags stay as their own keys set them.
            const std::string transform = str(b, "transform", "normal");
            if (transform == "onlyTranslation")
                bd->inheritRotation = bd->inheritScale = false;
            else if (transform == "noRotationOrReflection")
                bd->inheritRotation = false;
            else if (transform == "noScale" || transform == "noScaleOrReflection")
                bd->inheritScale = false;
            m_data->bones.push_back(std::move(bd));
        }
    }

    void readSlots(const Json* root) {
        const Json* slots = arrayOf(root, "slots");
        if (!slots) return;
        for (const Json* s = slots->child; s; s = s->next) {
            std::unique_ptr<SlotData> sd(new SlotData());
            sd->index = static_cast<int>(m_data->slots.size());
            sd->name = str(s, "name");
            if (sd->name.empty()) fail("a slot has no name");
            const std::string bone = str(s, "bone");
            // A slot without a "bone" key fails here too: the name is then empty, and readBones()
            // admits no bone with an empty name.
            sd->bone = m_data->findBone(bone);
            if (!sd->bone) fail("slot bone not found: " + bone + " (slot " + sd->name + ")");
            sd->color = readColor(s, "color", Color());
            sd->attachmentName = str(s, "attachment");
            const std::string blend = str(s, "blend", "normal");
            // An unknown blend word falls back to Normal and does not fail the read.
            sd->blendMode = blend == "additive"   ? BlendMode::Additive
                            : blend == "multiply" ? BlendMode::Multiply
                            : blend == "screen"   ? BlendMode::Screen
                                                  : BlendMode::Normal;
            m_data->slots.push_back(std::move(sd));
        }
    }

    void readEvents(const Json* root) {
        const Json* events = root->find("events");
        if (!events) return;
        for (const Json* e = events->child; e; e = e->next) {
            std::unique_ptr<EventData> ed(new EventData());
            // Events are keyed by name, so the name is the key of the node. The values read here
            // are defaults that a key in an animation can override.
            ed->name = e->name ? e->name : "";
            ed->intValue = e->getInt("int", 0);
            ed->floatValue = e->getFloat("float", 0);
            ed->stringValue = str(e, "string");
            m_data->events.push_back(std::move(ed));
        }
    }

    // ---- 3. skins and attachments ------------------------------------------------------------
    void readSkins(const Json* root) {
        const Json* skins = root->find("skins");
        if (!skins) return;
        for (const Json* s = skins->child; s; s = s->next) {
            // Object form: {"skinName": {slot: {...}}}; array form: [{"name": ..., "attachments": {...}}].
            const bool arrayForm = skins->isArray();
            // In the object form the skin's name is the node's key and the node itself is the slot
            // map. In the array form both are members of the element, and an element without
            // "attachments" gives an empty skin.
            const std::string name = arrayForm ? str(s, "name") : (s->name ? s->name : "");
            const Json* slotMap = arrayForm ? s->find("attachments") : s;
            std::unique_ptr<Skin> skin(new Skin(name));
            if (slotMap)
                for (const Json* slot = slotMap->child; slot; slot = slot->next) {
                    const int slotIndex = m_data->findSlotIndex(slot->name ? slot->name : "");
                    if (slotIndex < 0)
                        fail(std::string("skin slot not found: ") + (slot->name ? slot->name : "") + " (skin " + name +
                             ")");
                    for (const Json* att = slot->child; att; att = att->next) {
                        std::unique_ptr<Attachment> a = readAttachment(att, skin.get(), slotIndex);
                        // Null stands for an attachment kind that is skipped, and the skin then
                        // gets no entry. The entry is stored under the key in the file, which can
                        // differ from the attachment's own name; linked meshes and deform
                        // timelines look it up by that key.
                        if (a) skin->addAttachment(slotIndex, att->name ? att->name : "", std::move(a));
                    }
                }
            // Moving the unique_ptr into the list does not move the Skin itself, so the raw
            // pointer taken here stays valid.
            if (name == "default") m_data->defaultSkin = skin.get();
            m_data->skins.push_back(std::move(skin));
        }
    }

    void readVertices(const Json* map, VertexAttachment& a, int vertexValues) {
        std::vector<float> v;
        // Read at scale 1 because the weighted layout mixes coordinates with bone counts, indexes
        // and weights, which must not be scaled.
        readFloats(arrayOf(map, "vertices"), 1, v);
        a.worldVerticesLength = vertexValues;
        // The length tells the layouts apart. Four vertices give vertexValues = 8: eight numbers
        // are plain x, y pairs, while a weighted list with one bone per vertex has 4 * (1 + 4) =
        // 20.
        if (static_cast<int>(v.size()) == vertexValues) { // unweighted
            for (float& f : v)
                f *= m_scale;
            a.vertices = std::move(v);
            return;
        }
        // Weighted: per vertex the bone count, then (bone index, x, y, weight) per bone.
        const int boneCount = static_cast<int>(m_data->bones.size());
        size_t i = 0;
        for (int vertex = 0; vertex < vertexValues / 2; ++vertex) {
            if (i >= v.size()) fail("weighted vertices end early");
            // Range-checked as floats: a cast of an out-of-range float to int is undefined.
            const float fn = v[i++];
            // The negated comparison also catches NaN. A count of 2 needs 8 more values after the
            // count itself. Checking this once lets the inner loop read v[i] to v[i + 3] without a
            // test of its own.
            if (!(fn >= 0) || static_cast<double>(fn) * 4 > static_cast<double>(v.size() - i))
                fail("weighted vertices end early");
            const int n = static_cast<int>(fn);
            // The output is split over two lists that have to stay in step: a vertex on bones 3
            // and 5 adds 2, 3, 5 to `bones` and two x, y, weight triples to `vertices`.
            a.bones.push_back(n);
            for (int k = 0; k < n; ++k) {
                const float fbi = v[i];
                if (!(fbi >= 0) || !(fbi < static_cast<float>(boneCount)))
                    fail("weighted vertex bone index out of range");
                const int bi = static_cast<int>(fbi);
                a.bones.push_back(bi);
                a.vertices.push_back(v[i + 1] * m_scale);
                a.vertices.push_back(v[i + 2] * m_scale);
                a.vertices.push_back(v[i + 3]);
                i += 4;
            }
        }
        if (a.bones.empty()) a.bones.push_back(0); // a weighted shape with no vertex stays weighted
    }

    // The name falls back to the key and the path to the name, so an empty object under the key
    // "head" is a region named "head" with the path "head". Returns null for the kinds that are
    // known but skipped; an unknown kind fails the whole read.
    std::unique_ptr<Attachment> readAttachment(const Json* map, Skin* skin, int slotIndex) {
        const std::string key = map->name ? map->name : "";
        const std::string name = str(map, "name", key.c_str());
        const std::string type = str(map, "type", "region");
        const std::string path = str(map, "path", name.c_str());
        std::string error;
        if (type == "region") {
            std::unique_ptr<RegionAttachment> r = m_loader.newRegionAttachment(skin, name, path, error);
            // A loader that answers null ends the whole read, with the loader's own message if it
            // gave one.
            if (!r) fail(error.empty() ? "region attachment not made: " + name : error);
            r->x = map->getFloat("x", 0) * m_scale;
            r->y = map->getFloat("y", 0) * m_scale;
            r->scaleX = map->getFloat("scaleX", 1);
            r->scaleY = map->getFloat("scaleY", 1);
            r->rotation = map->getFloat("rotation", 0);
            // A region without a size is 32 by 32 before scaling, so at a load scale of 0.5 it
            // becomes 16 by 16.
            r->width = map->getFloat("width", 32) * m_scale;
            r->height = map->getFloat("height", 32) * m_scale;
            r->color = readColor(map, "color", Color());
            r->updateOffset();
            return r;
        }
        if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh" || type == "linkedmesh") {
            std::unique_ptr<MeshAttachment> m = m_loader.newMeshAttachment(skin, name, path, error);
            if (!m) fail(error.empty() ? "mesh attachment not made: " + name : error);
            m->color = readColor(map, "color", Color());
            m->width = map->getFloat("width", 0) * m_scale;
            m->height = map->getFloat("height", 0) * m_scale;
            // A linked mesh takes its geometry from its parent, so it returns before the code
            // below reads uvs, vertices and triangles. Only its colour, size and deform flag come
            // from its own entry.
            if (type == "linkedmesh") {
                m->inheritDeform = map->getBool("deform", true);
                const std::string parent = str(map, "parent");
                if (parent.empty()) fail("linked mesh without parent: " + name);
                m_linked.push_back({m.get(), str(map, "skin"), slotIndex, parent});
                return m;
            }
            readFloats(arrayOf(map, "uvs"), 1, m->regionUVs);
            if (m->regionUVs.size() % 2) fail("mesh uvs have an odd count: " + name);
            // There is one x, y pair for each u, v pair, so the uv count tells readVertices() how
            // many vertices to expect. That is why the uvs are read first and an odd count is
            // refused.
            readVertices(map, *m, static_cast<int>(m->regionUVs.size()));
            const Json* tris = arrayOf(map, "triangles");
            const int vertexCount = static_cast<int>(m->regionUVs.size() / 2);
            if (tris)
                for (const Json* t = tris->child; t; t = t->next) {
                    if (t->valueInt < 0 || t->valueInt >= vertexCount)
                        fail("mesh triangle index out of range: " + name);
                    m->triangles.push_back(static_cast<uint16_t>(t->valueInt));
                }
            if (m->triangles.size() % 3) fail("mesh triangle list is not whole triangles: " + name);
            const int hull = map->getInt("hull", 0);
            if (hull < 0 || hull > vertexCount) fail("mesh hull out of range: " + name);
            // The file counts the hull in vertices and the mesh in floats: a hull of 4 is stored
            // as 8.
            m->hullLength = hull * 2;
            m->updateUVs();
            return m;
        }
        if (type == "boundingbox") {
            std::unique_ptr<BoundingBoxAttachment> b = m_loader.newBoundingBoxAttachment(skin, name, error);
            if (!b) fail(error.empty() ? "bounding box not made: " + name : error);
            const Json* vertices = arrayOf(map, "vertices");
            const int values = vertices ? vertices->size : 0;
            int count = map->getInt("vertexCount", -1);
            // Without a vertex count the values are taken as plain pairs, so 8 values make 4
            // vertices.
            if (count < 0) count = values / 2;
            // Every vertex takes at least two values, so a larger count cannot be read.
            if (count > values / 2) fail("bounding box vertex count out of range: " + name);
            readVertices(map, *b, count * 2);
            return b;
        }
        if (type == "path" || type == "point" || type == "clipping") {
            eng::logPrint(eng::LogPriority::Debug, "skeleton", "%s attachment not supported; skipped: %s", type.c_str(),
                          name.c_str());
            return nullptr;
        }
        fail("unknown attachment type: " + type + " (attachment " + name + ")");
    }

    // Gives each linked mesh its own copy of the parent's geometry. The parent is looked for in
    // the slot where the linked mesh itself stands, even when it belongs to another skin.
    void resolveLinkedMeshes() {
        for (const LinkedMesh& l : m_linked) {
            // No skin name means the default skin. That is null when the file has none, and the
            // next line then ends the read.
            Skin* skin = l.skin.empty() ? m_data->defaultSkin : m_data->findSkin(l.skin);
            if (!skin) fail("linked mesh skin not found: " + l.skin);
            Attachment* parent = skin->getAttachment(l.slotIndex, l.parent);
            // The type check is what makes the cast to MeshAttachment below valid.
            if (!parent || parent->type() != AttachmentType::Mesh) fail("linked mesh parent not found: " + l.parent);
            auto* p = static_cast<MeshAttachment*>(parent);
            MeshAttachment& m = *l.mesh;
            m.parentMesh = p;
            m.bones = p->bones;
            m.vertices = p->vertices;
            m.worldVerticesLength = p->worldVerticesLength;
            m.regionUVs = p->regionUVs;
            m.triangles = p->triangles;
            m.hullLength = p->hullLength;
            // Called after regionUVs has been replaced, as for a mesh read directly.
            m.updateUVs();
        }
    }

    // ---- 4. animations -----------------------------------------------------------------------
    template <class T>
    void readKeyed(const Json* keys, T& tl, const char* xName, const char* yName, float def, float scale) {
        // The callers build the timeline with keys->size frames, so `f` walks the frames in step
        // with the keys. A frame fills two values when there is a yName and one value otherwise.
        int f = 0;
        for (const Json* k = keys->child; k; k = k->next, ++f) {
            tl.times[static_cast<size_t>(f)] = k->getFloat("time", 0);
            if (yName) {
                // The default is multiplied by the scale as well, which is harmless for the pairs
                // passed in: translation has default 0, and scale has default 1 with a factor of
                // 1.
                tl.values[static_cast<size_t>(f) * 2] = k->getFloat(xName, def) * scale;
                tl.values[static_cast<size_t>(f) * 2 + 1] = k->getFloat(yName, def) * scale;
            } else {
                // A numeric "angle" wins over "value", so either spelling of a rotation key is
                // read.
                const Json* angle = k->find("angle");
                tl.values[static_cast<size_t>(f)] =
                    angle && angle->isNumber() ? angle->valueFloat : k->getFloat("value", def);
            }
            readCurve(k, tl, f);
        }
        checkSorted(tl.times);
    }

    // Equal times pass and a step back fails. A key without a time reads as 0, so times of 0, 0.5
    // and a missing one are refused.
    static void checkSorted(const std::vector<float>& times) {
        if (!std::is_sorted(times.begin(), times.end())) fail("keys are not in time order");
    }

    // Collects an animation's timelines; its duration is the longest of them.
    struct AnimationSink {
        Animation& anim;
        float duration = 0;
        void add(std::unique_ptr<Timeline> t) {
            // The duration has to be taken before the move, which leaves `t` null.
            duration = std::max(duration, t->duration());
            anim.addTimeline(std::move(t));
        }
    };

    void readAnimation(const Json* map) {
        const std::string name = map->name ? map->name : "";
        // The animation starts with duration 0 because its real length is known only after the
        // timelines have gone through the sink.
        std::unique_ptr<Animation> anim(new Animation(name, 0));
        AnimationSink sink{*anim};
        readBoneTimelines(map, name, sink);
        readSlotTimelines(map, name, sink);
        readDeformTimelines(map, sink);
        readDrawOrderTimeline(map, sink);
        readEventTimeline(map, name, sink);
        anim->setDuration(sink.duration);
        m_data->animations.push_back(std::move(anim));
    }

    void readBoneTimelines(const Json* map, const std::string& name, AnimationSink& sink) {
        if (const Json* bones = map->find("bones"))
            for (const Json* b = bones->child; b; b = b->next) {
                const int bi = m_data->findBoneIndex(b->name ? b->name : "");
                if (bi < 0)
                    fail(std::string("animation bone not found: ") + (b->name ? b->name : "") + " (animation " + name +
                         ")");
                for (const Json* t = b->child; t; t = t->next) {
                    // Empty lists are passed over, so each timeline made here has at least one
                    // frame.
                    if (!t->isArray() || t->size == 0) continue;
                    const std::string kind = t->name ? t->name : "";
                    BoneProperty prop;
                    if (kind == "rotate")
                        prop = BoneProperty::Rotate;
                    else if (kind == "translate")
                        prop = BoneProperty::Translate;
                    else if (kind == "scale")
                        prop = BoneProperty::Scale;
                    else if (kind == "shear")
                        prop = BoneProperty::Shear;
                    else
                        fail("unknown bone timeline: " + kind + " (animation " + name + ")");
                    std::unique_ptr<BoneTimeline> tl(new BoneTimeline(prop, bi, t->size));
                    // A missing value becomes the neutral one, 1 for scale and 0 for the rest.
                    // Translation is the one kind measured in lengths, so it alone takes the load
                    // scale: x = 10 at a load scale of 0.5 is stored as 5.
                    if (prop == BoneProperty::Rotate)
                        readKeyed(t, *tl, nullptr, nullptr, 0, 1);
                    else if (prop == BoneProperty::Scale)
                        readKeyed(t, *tl, "x", "y", 1, 1);
                    else
                        readKeyed(t, *tl, "x", "y", 0, prop == BoneProperty::Translate ? m_scale : 1);
                    sink.add(std::move(tl));
                }
            }
    }

    void readSlotTimelines(const Json* map, const std::string& name, AnimationSink& sink) {
        if (const Json* slots = map->find("slots"))
            for (const Json* s = slots->child; s; s = s->next) {
                const int si = m_data->findSlotIndex(s->name ? s->name : "");
                if (si < 0)
                    fail(std::string("animation slot not found: ") + (s->name ? s->name : "") + " (animation " + name +
                         ")");
                for (const Json* t = s->child; t; t = t->next) {
                    if (!t->isArray() || t->size == 0) continue;
                    const std::string kind = t->name ? t->name : "";
                    if (kind == "attachment") {
                        std::unique_ptr<AttachmentTimeline> tl(new AttachmentTimeline(si, t->size));
                        int f = 0;
                        for (const Json* k = t->child; k; k = k->next, ++f) {
                            tl->times[static_cast<size_t>(f)] = k->getFloat("time", 0);
                            // A key without a name is stored as an empty string, so the frame
                            // still exists and keeps its time.
                            tl->names[static_cast<size_t>(f)] = str(k, "name");
                        }
                        checkSorted(tl->times);
                        sink.add(std::move(tl));
                    } else if (kind == "color") {
                        std::unique_ptr<ColorTimeline> tl(new ColorTimeline(si, t->size));
                        int f = 0;
                        for (const Json* k = t->child; k; k = k->next, ++f) {
                            tl->times[static_cast<size_t>(f)] = k->getFloat("time", 0);
                            const Color c = readColor(k, "color", Color());
                            // Each frame takes four floats in the order r, g, b, a, so frame 2
                            // starts at index 8.
                            float* v = &tl->values[static_cast<size_t>(f) * 4];
                            v[0] = c.r;
                            v[1] = c.g;
                            v[2] = c.b;
                            v[3] = c.a;
                            readCurve(k, *tl, f);
                        }
                        checkSorted(tl->times);
                        sink.add(std::move(tl));
                    } else {
                        // An unknown slot timeline is logged and dropped, whereas an unknown bone
                        // timeline fails the read.
                        eng::logPrint(eng::LogPriority::Debug, "skeleton",
                                      "slot timeline %s not supported; ignored (animation %s)", kind.c_str(),
                                      name.c_str());
                    }
                }
            }
    }

    void readDeformTimelines(const Json* map, AnimationSink& sink) {
        const Json* deform = map->find("deform");
        // "ffd" is accepted as another key for the same section and is looked at only when
        // "deform" is absent. The nesting is skin, slot, attachment, then the list of keys.
        if (!deform) deform = map->find("ffd");
        if (deform)
            for (const Json* skinMap = deform->child; skinMap; skinMap = skinMap->next) {
                Skin* skin = m_data->findSkin(skinMap->name ? skinMap->name : "");
                if (!skin) fail(std::string("deform skin not found: ") + (skinMap->name ? skinMap->name : ""));
                for (const Json* slotMap = skinMap->child; slotMap; slotMap = slotMap->next) {
                    const int si = m_data->findSlotIndex(slotMap->name ? slotMap->name : "");
                    if (si < 0) fail(std::string("deform slot not found: ") + (slotMap->name ? slotMap->name : ""));
                    for (const Json* t = slotMap->child; t; t = t->next) {
                        Attachment* att = skin->getAttachment(si, t->name ? t->name : "");
                        // A region is not a VertexAttachment, so refusing it here is what makes
                        // the cast below valid.
                        if (!att || att->type() == AttachmentType::Region)
                            fail(std::string("deform attachment not found: ") + (t->name ? t->name : ""));
                        sink.add(readDeform(t, si, static_cast<VertexAttachment*>(att)));
                    }
                }
            }
    }

    void readDrawOrderTimeline(const Json* map, AnimationSink& sink) {
        const Json* drawOrder = map->find("drawOrder");
        if (!drawOrder) drawOrder = map->find("draworder");
        if (drawOrder && drawOrder->isArray() && drawOrder->size > 0) {
            std::unique_ptr<DrawOrderTimeline> tl(new DrawOrderTimeline(drawOrder->size));
            int f = 0;
            for (const Json* k = drawOrder->child; k; k = k->next, ++f) {
                tl->times[static_cast<size_t>(f)] = k->getFloat("time", 0);
                // A key without "offsets" stores an empty order, not a full list of slots.
                tl->orders[static_cast<size_t>(f)] = readDrawOrder(arrayOf(k, "offsets"));
            }
            checkSorted(tl->times);
            sink.add(std::move(tl));
        }
    }

    void readEventTimeline(const Json* map, const std::string& name, AnimationSink& sink) {
        if (const Json* events = arrayOf(map, "events"); events && events->size > 0) {
            std::unique_ptr<EventTimeline> tl(new EventTimeline());
            for (const Json* k = events->child; k; k = k->next) {
                const std::string en = str(k, "name");
                const EventData* ed = m_data->findEvent(en);
                if (!ed) fail("event not found: " + en + " (animation " + name + ")");
                Event e;
                // Points at the definition owned by the skeleton data, so the data has to outlive
                // the event.
                e.data = ed;
                e.time = k->getFloat("time", 0);
                // A value left out of the key falls back to the default in the event's definition.
                e.intValue = k->getInt("int", ed->intValue);
                e.floatValue = k->getFloat("float", ed->floatValue);
                e.stringValue = str(k, "string", ed->stringValue.c_str());
                tl->events.push_back(std::move(e));
            }
            // Event keys are put in order, where the other timelines refuse unsorted keys. The
            // stable sort keeps events with equal times in file order.
            std::stable_sort(tl->events.begin(), tl->events.end(),
                             [](const Event& a, const Event& b) { return a.time < b.time; });
            sink.add(std::move(tl));
        }
    }

    std::unique_ptr<DeformTimeline> readDeform(const Json* keys, int slotIndex, const VertexAttachment* att) {
        const size_t length = static_cast<size_t>(att->worldVerticesLength);
        std::unique_ptr<DeformTimeline> tl(new DeformTimeline(slotIndex, att, std::max(keys->size, 0)));
        int f = 0;
        for (const Json* k = keys->child; k; k = k->next, ++f) {
            tl->times[static_cast<size_t>(f)] = k->getFloat("time", 0);
            std::vector<float>& out = tl->frames[static_cast<size_t>(f)];
            // A frame covers the whole shape even if its key lists a few values. At scale 1,
            // offset 2 with the values 5 and 6 sets floats 2 and 3 and leaves the others 0.
            out.assign(length, 0.f);
            if (const Json* v = arrayOf(k, "vertices")) {
                const int offset = k->getInt("offset", 0);
                // The negative test has to come first, because the cast would turn -1 into a huge
                // number. Adding as size_t keeps a large offset from overflowing int.
                if (offset < 0 || static_cast<size_t>(offset) + static_cast<size_t>(v->size) > length)
                    fail("deform key has more vertices than its attachment: " + att->name());
                size_t i = static_cast<size_t>(offset);
                for (const Json* x = v->child; x; x = x->next)
                    out[i++] = x->valueFloat * m_scale;
            }
            // For an unweighted shape the setup vertices, which are already scaled, are added, so
            // the frame holds positions and not differences. A key without "vertices" then holds
            // the setup shape.
            if (!att->isWeighted())
                for (size_t i = 0; i < length && i < att->vertices.size(); ++i)
                    out[i] += att->vertices[i];
            readCurve(k, *tl, f);
        }
        checkSorted(tl->times);
        return tl;
    }

    // Offsets move named slots from their setup place; the others keep their order in the gaps.
    std::vector<int> readDrawOrder(const Json* offsets) {
        if (!offsets) return {};
        const int n = static_cast<int>(m_data->slots.size());
        std::vector<int> order(static_cast<size_t>(n), -1), unchanged;
        unchanged.reserve(static_cast<size_t>(n));
        int original = 0;
        for (const Json* o = offsets->child; o; o = o->next) {
            const std::string slot = str(o, "slot");
            const int si = m_data->findSlotIndex(slot);
            if (si < 0) fail("draw order slot not found: " + slot);
            // `original` only moves forward, so this refuses a slot named out of order and also
            // one named twice, since placing a slot moves `original` past it.
            if (si < original) fail("draw order offsets are not in slot order");
            while (original != si)
                unchanged.push_back(original++);
            // Summed in 64 bits because an extreme offset from the file could overflow int. A
            // place that another slot has already taken is refused along with one outside the
            // list.
            const int64_t pos = int64_t{original} + o->getInt("offset", 0);
            if (pos < 0 || pos >= n || order[static_cast<size_t>(pos)] != -1)
                fail("draw order offset out of range: " + slot);
            order[static_cast<size_t>(pos)] = original++;
        }
        while (original < n)
            unchanged.push_back(original++);
        // Filling from the back takes the unmoved slots in reverse, which preserves their order.
        // With four slots and slot 0 moved by +2, order[2] is 0 and `unchanged` is 1, 2, 3; the
        // gaps at 3, 1 and 0 then receive 3, 2 and 1, giving 1, 2, 0, 3.
        for (int i = n - 1; i >= 0; --i)
            if (order[static_cast<size_t>(i)] == -1) {
                if (unchanged.empty()) fail("draw order is inconsistent");
                order[static_cast<size_t>(i)] = unchanged.back();
                unchanged.pop_back();
            }
        return order;
    }

    AttachmentLoader& m_loader;
    float m_scale;
    std::unique_ptr<SkeletonData> m_data;
    std::vector<LinkedMesh> m_linked;
};

} // namespace

// ---- 5. entry points -------------------------------------------------------------------------

SkeletonJson::SkeletonJson(const Atlas* atlas)
    : m_ownedLoader(new AtlasAttachmentLoader(atlas)), m_loader(m_ownedLoader.get()) {}
// The loader stays the caller's and has to live as long as reads are made. A null loader is
// reported by readSkeletonData().
SkeletonJson::SkeletonJson(AttachmentLoader* loader) : m_loader(loader) {}
SkeletonJson::~SkeletonJson() = default;

// Returns null on failure with the reason in m_error; after a successful read m_error is empty.
std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(const char* json, size_t length) {
    m_error.clear();
    std::string parseError;
    // The nodes the reader walks belong to this document, so it has to stay alive until the read
    // is over.
    std::unique_ptr<JsonDocument> doc = JsonDocument::parse(json, length, &parseError);
    std::unique_ptr<SkeletonData> data;
    if (!doc) {
        m_error = "invalid JSON: " + parseError;
    } else if (!m_loader) {
        m_error = "no attachment loader";
    } else {
        // Counts in the file drive the sizes of the lists, so allocation and length errors are
        // turned into an error text like other reading faults. When something is thrown, the
        // temporary reader is destroyed with its partial data and `data` stays null.
        try {
            data = Reader(*m_loader, scale).read(doc->root());
        } catch (const ReadError& e) {
            m_error = e.text;
        } catch (const std::bad_alloc&) {
            m_error = "out of memory";
        } catch (const std::length_error&) {
            m_error = "a size in the file is out of range";
        }
    }
    if (!data) eng::logPrint(eng::LogPriority::Debug, "skeleton", "skeleton not read: %s", m_error.c_str());
    return data;
}

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& path) {
    std::string text;
    if (!readFile(path, text)) {
        m_error = "skeleton file not readable: " + path;
        eng::logPrint(eng::LogPriority::Debug, "skeleton", "%s", m_error.c_str());
        return nullptr;
    }
    std::unique_ptr<SkeletonData> data = readSkeletonData(text.data(), text.size());
    if (data) {
        // The name is the file name without its directory and last extension: "a/b/hero.json"
        // gives "hero". The dot is searched for after the directory is cut off, so a dot in a
        // folder name has no effect.
        size_t slash = path.find_last_of('/');
        std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        size_t dot = base.find_last_of('.');
        data->name = dot == std::string::npos ? base : base.substr(0, dot);
    } else {
        // readSkeletonData() knows no path, so the path is added here for whoever reads the error
        // afterwards; the line already logged does not have it.
        m_error += " (" + path + ")";
    }
    return data;
}

} // namespace skel
