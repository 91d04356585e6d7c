/*
 * Loads a skeleton, animates it and turns its visible attachments into textured quads for the
 * renderer. The factories read or borrow the atlas and data, and initWithData builds a skeleton
 * and an animation state on that data; the other methods dereference both, so they need a
 * successful init. Each update advances the state, applies it to the skeleton and recomputes world
 * transforms, which draw and getBoundingBox then read. State notifications pass through virtual
 * handlers to the listener fields. Teardown runs against the direction of dependency: state,
 * skeleton, data, atlas.
 */
#include "skeleton/SkeletonNode.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "skeleton/SkeletonJson.h"

#include <algorithm>
#include <cfloat>

namespace skel {

void useEngineTextures() {
    setPageTextureHook([](AtlasPage& page, const std::string& path) {
        eng::Texture2D* tex = eng::TextureCache::getInstance()->addImage(path);
        // On failure the page keeps its texture and size as they were. The atlas still loads, and
        // draw skips regions whose page has no texture.
        if (!tex) {
            eng::logPrint(eng::LogPriority::Debug, "skeleton", "atlas page image not loaded: %s", path.c_str());
            return;
        }
        // The page stores a raw pointer, so it holds its own reference; the dispose hook gives it
        // back. Without it, the texture could be freed while attachments still use it.
        tex->retain();
        page.texture = tex;
        // The size in pixels of the loaded image replaces whatever size the page had.
        page.width = tex->getPixelsWide();
        page.height = tex->getPixelsHigh();
    });
    setPageDisposeHook([](AtlasPage& page) {
        // A page whose image failed to load may have no texture to release. Clearing the pointer
        // afterwards keeps a second disposal from releasing twice.
        if (page.texture) page.texture->release();
        page.texture = nullptr;
    });
}

// ---- creation --------------------------------------------------------------------------------

namespace {

std::unique_ptr<SkeletonData> readSkeletonData(const std::string& path, const Atlas* atlas, float scale) {
    SkeletonJson json(atlas);
    // Must be set before the read, since the reader multiplies values as it parses them; changing
    // it later has no effect on finished data.
    json.scale = scale;
    return json.readSkeletonDataFile(path);
}

} // namespace

SkeletonNode* SkeletonNode::createWithData(const SkeletonData* data) {
    if (!data) return nullptr;
    return eng::createAutoreleased<SkeletonNode>([&](SkeletonNode* n) { return n->initWithData(data); });
}

SkeletonNode* SkeletonNode::createWithFile(const std::string& skeletonPath, const std::string& atlasPath, float scale) {
    // Until both reads succeed the atlas belongs to this local, so an early return frees it.
    std::unique_ptr<Atlas> atlas = Atlas::createFromFile(atlasPath);
    if (!atlas) return nullptr;
    std::unique_ptr<SkeletonData> data = readSkeletonData(skeletonPath, atlas.get(), scale);
    if (!data) return nullptr;
    return eng::createAutoreleased<SkeletonNode>([&](SkeletonNode* n) {
        // Moving a unique_ptr leaves the object at its address, so the attachments' pointers into
        // the atlas remain valid. Both moves come before init because the skeleton and state are
        // built on the data the node now owns.
        n->m_ownedAtlas = std::move(atlas);
        n->m_ownedData = std::move(data);
        return n->initWithData(n->m_ownedData.get());
    });
}

SkeletonNode* SkeletonNode::createWithFile(const std::string& skeletonPath, const Atlas* atlas, float scale) {
    // Only the data becomes the node's here; the caller must keep the atlas alive as long as the
    // node, because attachments point into it.
    if (!atlas) return nullptr;
    std::unique_ptr<SkeletonData> data = readSkeletonData(skeletonPath, atlas, scale);
    if (!data) return nullptr;
    return eng::createAutoreleased<SkeletonNode>([&](SkeletonNode* n) {
        n->m_ownedData = std::move(data);
        return n->initWithData(n->m_ownedData.get());
    });
}

bool SkeletonNode::initWithData(const SkeletonData* data) {
    if (!data || !Node::init()) return false;
    m_data = data;
    m_skeleton.reset(new Skeleton(*data));
    m_state.reset(new AnimationState(*data));
    // The lambda goes through the virtual handler, so a subclass override sees the notifications
    // of every track.
    m_state->listener = [this](TrackEntry& e, EventType type, const Event* ev, int loops) {
        onAnimationStateEvent(e.trackIndex, type, ev, loops);
    };
    // Gives the setup pose world transforms, so the node can be drawn or measured before its first
    // update.
    m_skeleton->updateWorldTransform();
    return true;
}

SkeletonNode::~SkeletonNode() {
    // The state's entries may call back into this node while they go: silence them first.
    if (m_state) {
        m_state->listener = nullptr;
        m_state.reset();
    }
    // Skeleton and state were built on the data, so they go before it. With borrowed data or a
    // borrowed atlas the matching owned pointer is null and its reset does nothing.
    m_skeleton.reset();
    m_ownedData.reset(); // data before the atlas its attachments point into
    m_ownedAtlas.reset();
}

// ---- animation -------------------------------------------------------------------------------

TrackEntry* SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    TrackEntry* e = m_state->setAnimation(track, name, loop);
    if (e) {
        e->listener = [this](TrackEntry& en, EventType t, const Event* ev, int loops) {
            onTrackEntryEvent(en.trackIndex, t, ev, loops);
        };
        // Posed at once (time does not move, no events): a frame drawn before the next step
        // already shows the animation's start, not the pose it replaced.
        m_state->apply(*m_skeleton);
        m_skeleton->updateWorldTransform();
    }
    // Null when the state made no entry; the pose is then left untouched.
    return e;
}

TrackEntry* SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    TrackEntry* e = m_state->addAnimation(track, name, loop, delay);
    // Unlike setAnimation, this does not pose the skeleton: a queued animation shows only once a
    // later update reaches it.
    if (e)
        e->listener = [this](TrackEntry& en, EventType t, const Event* ev, int loops) {
            onTrackEntryEvent(en.trackIndex, t, ev, loops);
        };
    return e;
}

// Each listener is tested because calling an empty std::function throws. An override that does not
// call this version silences the listener fields.
void SkeletonNode::onAnimationStateEvent(int track, EventType type, const Event* event, int loopCount) {
    switch (type) {
    case EventType::Start:
        if (startListener) startListener(track);
        break;
    case EventType::Interrupt:
        if (interruptListener) interruptListener(track);
        break;
    case EventType::End:
        if (endListener) endListener(track);
        break;
    case EventType::Complete:
        if (completeListener) completeListener(track, loopCount);
        break;
    case EventType::Event:
        if (eventListener) eventListener(track, event);
        break;
    }
}

void SkeletonNode::update(float dt) {
    // A listener may release the last reference to this node; keep it for the step.
    retain();
    // With a time scale of 0.5, a dt of 0.02 advances the state by 0.01. At 0 time stands still,
    // but the pose is still applied.
    m_state->update(dt * m_timeScale);
    m_state->apply(*m_skeleton);
    m_skeleton->updateWorldTransform();
    // May destroy the node if a listener dropped the other references, so no member may be touched
    // after it.
    release();
}

void SkeletonNode::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonNode::onExit() {
    Node::onExit();
    unscheduleUpdate();
}

eng::Rect SkeletonNode::getBoundingBox() const {
    float x, y, w, h;
    if (!m_skeleton->getBounds(x, y, w, h)) return eng::Rect(m_position.x, m_position.y, 0, 0);
    // A negative scale swaps the edges, hence min and fabs below. With x = 10, w = 20, scale -1
    // and position 100, the edges are -10 and -30, giving a box at 70 with width 20.
    const float x0 = x * m_scaleX, x1 = (x + w) * m_scaleX, y0 = y * m_scaleY, y1 = (y + h) * m_scaleY;
    return eng::Rect(std::min(x0, x1) + m_position.x, std::min(y0, y1) + m_position.y, std::fabs(x1 - x0),
                     std::fabs(y1 - y0));
}

// ---- drawing ---------------------------------------------------------------------------------

namespace {

// Returns source and destination factors. Premultiplied colour already contains its alpha, so its
// source factor is one: red 1 at alpha 0.5 over red 0.2 gives 0.5 + 0.2 * 0.5 = 0.6, the same as
// straight alpha does with kSrcAlpha. Multiply and Screen use the same factors for both kinds.
eng::BlendFunc blendFor(BlendMode mode, bool premultiplied) {
    using namespace eng::blend;
    switch (mode) {
    case BlendMode::Additive:
        return {premultiplied ? kOne : kSrcAlpha, kOne};
    case BlendMode::Multiply:
        return {kDstColor, kOneMinusSrcAlpha};
    case BlendMode::Screen:
        return {kOne, kOneMinusSrcColor};
    case BlendMode::Normal:
        break;
    }
    return {premultiplied ? kOne : kSrcAlpha, kOneMinusSrcAlpha};
}

// Transforms a point with z = 0 by a column-major matrix, so the third column drops out and
// elements 12 to 14 are the translation.
eng::QuadVertex vertex(const eng::Mat4& m, float x, float y, const eng::Rgba8& c, float u, float v) {
    eng::QuadVertex q;
    q.x = m.m[0] * x + m.m[4] * y + m.m[12];
    q.y = m.m[1] * x + m.m[5] * y + m.m[13];
    q.z = m.m[2] * x + m.m[6] * y + m.m[14];
    q.color = c;
    q.u = u;
    q.v = v;
    return q;
}

} // namespace

void SkeletonNode::draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    m_quads.clear();
    // Commands are made once the quads are final: they point into m_quads.
    std::vector<Run>& runs = m_runs;
    runs.clear();

    const Color& sc = m_skeleton->color;
    const float nodeR = m_displayedColor.r / 255.f, nodeG = m_displayedColor.g / 255.f,
                nodeB = m_displayedColor.b / 255.f;
    const float nodeA = m_displayedOpacity / 255.f;

    for (const Slot* slot : m_skeleton->drawOrder()) {
        const Attachment* att = slot->attachment();
        if (!att || att->type() == AttachmentType::BoundingBox) continue;
        const AtlasRegion* region = nullptr;
        const Color* ac = nullptr;
        if (att->type() == AttachmentType::Region) {
            region = static_cast<const RegionAttachment*>(att)->region;
            ac = &static_cast<const RegionAttachment*>(att)->color;
        } else {
            region = static_cast<const MeshAttachment*>(att)->region;
            ac = &static_cast<const MeshAttachment*>(att)->color;
        }
        // A missing region, page or texture, or a texture of another class, ends up null here and
        // the slot is skipped.
        auto* tex = region && region->page ? dynamic_cast<eng::Texture2D*>(region->page->texture) : nullptr;
        if (!tex) continue;
        const float a = sc.a * slot->color.a * ac->a * nodeA;
        if (a <= 0) continue;
        const bool pma = tex->hasPremultipliedAlpha();
        // Scales only the colour channels: at a = 0.5, full red is written as 0.5 for a
        // premultiplied texture and as 1 otherwise.
        const float m = pma ? a : 1;
        const eng::Rgba8 color(eng::RgbaF(sc.r * slot->color.r * ac->r * nodeR * m,
                                          sc.g * slot->color.g * ac->g * nodeG * m,
                                          sc.b * slot->color.b * ac->b * nodeB * m, a));
        const eng::BlendFunc blend = blendFor(slot->data.blendMode, pma);
        // An index, not a pointer, since later push_backs may move the storage.
        const size_t first = m_quads.size();

        if (att->type() == AttachmentType::Region) {
            const auto* r = static_cast<const RegionAttachment*>(att);
            float v[8];
            r->computeWorldVertices(slot->bone, v);
            eng::Quad q; // attachment corners: bottom-left, top-left, top-right, bottom-right
            q.bl = vertex(transform, v[0], v[1], color, r->uvs[0], r->uvs[1]);
            q.tl = vertex(transform, v[2], v[3], color, r->uvs[2], r->uvs[3]);
            q.tr = vertex(transform, v[4], v[5], color, r->uvs[4], r->uvs[5]);
            q.br = vertex(transform, v[6], v[7], color, r->uvs[6], r->uvs[7]);
            m_quads.push_back(q);
        } else {
            const auto* mesh = static_cast<const MeshAttachment*>(att);
            m_vertices.resize(static_cast<size_t>(mesh->worldVerticesLength));
            if (m_vertices.empty()) continue;
            mesh->computeWorldVertices(*slot, m_skeleton->bones(), m_vertices.data());
            // The length counts floats, two per vertex: 8 floats make 4 vertices.
            const size_t n = m_vertices.size() / 2;
            // Written as t + 2 < size because size - 2 would wrap around for an empty list.
            // Leftover indices are ignored: with 7, only the triples at 0 and 3 are read.
            for (size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
                const size_t i0 = mesh->triangles[t], i1 = mesh->triangles[t + 1], i2 = mesh->triangles[t + 2];
                if (i0 >= n || i1 >= n || i2 >= n || i2 * 2 + 1 >= mesh->uvs.size()) continue;
                eng::Quad q; // drawn as (bl, br, tl) and (tr, tl, br): tr = br makes the second empty
                q.bl = vertex(transform, m_vertices[i0 * 2], m_vertices[i0 * 2 + 1], color, mesh->uvs[i0 * 2],
                              mesh->uvs[i0 * 2 + 1]);
                q.br = vertex(transform, m_vertices[i1 * 2], m_vertices[i1 * 2 + 1], color, mesh->uvs[i1 * 2],
                              mesh->uvs[i1 * 2 + 1]);
                q.tl = vertex(transform, m_vertices[i2 * 2], m_vertices[i2 * 2 + 1], color, mesh->uvs[i2 * 2],
                              mesh->uvs[i2 * 2 + 1]);
                q.tr = q.br;
                m_quads.push_back(q);
            }
        }
        const size_t count = m_quads.size() - first;
        if (count == 0) continue;
        // Only neighbouring slots merge, which keeps the draw order. One-quad slots with textures
        // A, A, B, A give runs (0, 2), (2, 1) and (3, 1). Merging is just a larger count because a
        // run's quads directly follow those of the run before.
        if (!runs.empty() && runs.back().texture == tex->getName() && runs.back().blend == blend)
            runs.back().count += count;
        else
            runs.push_back({first, count, tex->getName(), blend});
    }

    // Sized before the loop, since the renderer is handed pointers to the elements and a later
    // resize could move them. It never shrinks; surplus commands are simply not submitted.
    if (m_commands.size() < runs.size()) m_commands.resize(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        // The command points into m_quads, which the next draw of this node clears and refills, so
        // the quads must be consumed before then.
        m_commands[i].init(m_globalZOrder, runs[i].texture, nullptr, runs[i].blend, &m_quads[runs[i].first],
                           runs[i].count, transform, flags);
        renderer->addCommand(&m_commands[i]);
    }
}

} // namespace skel
