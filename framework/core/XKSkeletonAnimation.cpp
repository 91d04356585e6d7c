// XKSkeletonAnimation: creation, animation control, slots and bones, carried nodes, fades,
// geometry, cloning and the engine hooks. Slot pictures: XKSkeletonAnimationSlotTexture.cpp.
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKLog.h"

#include "framework/core/XKSkeletonData.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "framework/core/XKSlotAttachmentTexture.h"
#include "framework/services/XKUtils.h"

#include "android/AndroidLog.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Touch.h"
#include "skeleton/SkeletonJson.h"

#include <cmath>

// ---- 1. creation ------------------------------------------------------------------------------------

XKSkeletonAnimation* XKSkeletonAnimation::createWithFile(const std::string& baseName, float scale) {
    // "hero" stands for "hero.json" and "hero.atlas".
    return createWithFile(baseName + ".json", baseName + ".atlas", scale);
}

XKSkeletonAnimation* XKSkeletonAnimation::createWithFile(const std::string& skeletonPath, const std::string& atlasPath,
                                                         float scale) {
    // The constructor installs the glue as well, but here the data is loaded before any node
    // exists.
    installSkeletonRuntimeGlue();
    XKSkeletonData* data = XKSkeletonDataCache::getInstance()->addSkeletonData(skeletonPath, atlasPath);
    if (!data) return nullptr;
    return createWithData(data);
}

XKSkeletonAnimation* XKSkeletonAnimation::createWithFile(const std::string& skeletonPath, const skel::Atlas* atlas,
                                                         float scale) {
    return eng::createAutoreleased<XKSkeletonAnimation>(
        [&](XKSkeletonAnimation* n) { return n->initWithFile(skeletonPath, atlas, scale); });
}

XKSkeletonAnimation* XKSkeletonAnimation::createWithData(XKSkeletonData* data) {
    if (!data) return nullptr;
    return eng::createAutoreleased<XKSkeletonAnimation>([&](XKSkeletonAnimation* n) { return n->initWithData(data); });
}

XKSkeletonAnimation* XKSkeletonAnimation::createWithData(const skel::SkeletonData* data) {
    if (!data) return nullptr;
    return eng::createAutoreleased<XKSkeletonAnimation>([&](XKSkeletonAnimation* n) { return n->initWithData(data); });
}

XKSkeletonAnimation::XKSkeletonAnimation() {
    installSkeletonRuntimeGlue();
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

// Shares data held by a counted XKSkeletonData. The reference is taken after the runtime has
// accepted the data, so a failed call leaves nothing to give back; the destructor releases it.
bool XKSkeletonAnimation::initWithData(XKSkeletonData* data) {
    if (!data || !data->getSkeletonData()) return false;
    if (!skel::SkeletonNode::initWithData(data->getSkeletonData())) return false;
    data->retain();
    m_data = data;
    m_ownsSkeletonData = false;
    return true;
}

// The data is borrowed and nothing is retained, so the caller must keep it alive for as long as
// the node uses it.
bool XKSkeletonAnimation::initWithData(const skel::SkeletonData* data) {
    if (!data || !skel::SkeletonNode::initWithData(data)) return false;
    m_ownsSkeletonData = false;
    return true;
}

// The node owns the skeleton data it reads here but not the atlas, which stays the caller's and
// has to outlive the node.
bool XKSkeletonAnimation::initWithFile(const std::string& skeletonPath, const skel::Atlas* atlas, float scale) {
    if (!atlas) return false;
    skel::SkeletonJson json(atlas);
    json.scale = scale;
    ownedData = json.readSkeletonDataFile(skeletonPath);
    if (!ownedData || !skel::SkeletonNode::initWithData(ownedData.get())) return false;
    m_ownsSkeletonData = true;
    return true;
}

bool XKSkeletonAnimation::initWithFile(const std::string& skeletonPath, const std::string& atlasPath, float scale) {
    // Kept as a member and not as a local, because the skeleton data read below refers to the
    // atlas's regions for as long as the node lives.
    ownedAtlas = skel::Atlas::createFromFile(atlasPath);
    if (!ownedAtlas) return false;
    skel::SkeletonJson json(ownedAtlas.get());
    json.scale = scale;
    ownedData = json.readSkeletonDataFile(skeletonPath);
    if (!ownedData || !skel::SkeletonNode::initWithData(ownedData.get())) return false;
    // The paths are remembered for clone, which goes back to the files when a node owns its data.
    m_skeletonFile = skeletonPath;
    m_atlasFile = atlasPath;
    m_ownsSkeletonData = true;
    return true;
}

XKSkeletonAnimation::~XKSkeletonAnimation() {
    // Replacement pictures first: attachment, then the atlas that gives back its page texture.
    m_slotTextures.clear();
    if (m_data) m_data->release();
    m_data = nullptr;
    m_boneBindings.clear();
    m_slotFades.clear();
    m_trackNames.clear();
}

// ---- 2. animation control ---------------------------------------------------------------------------

skel::TrackEntry* XKSkeletonAnimation::playAnimation(const std::string& name, bool loop, int track) {
    // playAnimationReverse leaves a negative time scale behind. Flipping the sign keeps the speed:
    // -0.5 becomes 0.5, and a paused node at 0 stays paused.
    if (getTimeScale() < 0) setTimeScale(-getTimeScale());
    return setAnimation(track, name, loop);
}

skel::TrackEntry* XKSkeletonAnimation::addAnimation(const std::string& name, bool loop, int track, float delay) {
    return skel::SkeletonNode::addAnimation(track, name, loop, delay);
}

void XKSkeletonAnimation::stopAnimation(int track) { clearTrack(track); }

void XKSkeletonAnimation::stopAllAnimation() { clearTracks(); }

skel::TrackEntry* XKSkeletonAnimation::playAnimationReverse(const std::string& name, bool loop) {
    skel::TrackEntry* entry = playAnimation(name, loop, 0);
    if (!entry) return entry;
    const float duration = entry->duration();
    // Stand the track just before its end (a loop far into its repeats), then run time backwards.
    setTimeScale(1);
    // A single pass of 2 s is placed at 1.99 s. As a loop it is placed at about 19999.99 s, close
    // to 10000 repeats that can then be played backwards. The time scale was set to 1 first so
    // that this step counts in full.
    update(loop ? duration * 10000 - 0.01f : duration - 0.01f);
    // The scale belongs to the whole node, so other tracks run backwards too until playAnimation
    // or a new scale turns them round.
    setTimeScale(-1);
    return entry;
}

skel::Animation* XKSkeletonAnimation::getAnimation(const std::string& name) const {
    return skeletonData().findAnimation(name);
}

skel::EventData* XKSkeletonAnimation::getEvent(const std::string& name) const { return skeletonData().findEvent(name); }

// Gives the time of the first matching event, taking timelines in order and events in order within
// each, or -1 when there is none. A null text accepts any string value, and a negative
// timelineIndex searches all timelines.
float XKSkeletonAnimation::getAnimationEventTime(const std::string& animationName, const std::string& eventName,
                                                 const char* text, int timelineIndex) const {
    const skel::Animation* animation = getAnimation(animationName);
    if (!animation) return -1;
    const auto& timelines = animation->timelines();
    size_t first = 0, last = timelines.size();
    // An index narrows the loop to one timeline: 2 gives first = 2 and last = 3. One past the end
    // counts as not found.
    if (timelineIndex >= 0) {
        if (static_cast<size_t>(timelineIndex) >= timelines.size()) return -1;
        first = static_cast<size_t>(timelineIndex);
        last = first + 1;
    }
    for (size_t i = first; i < last; ++i) {
        // Timelines of other types give null here and are passed over, also when the caller asked
        // for one by index.
        const auto* events = dynamic_cast<const skel::EventTimeline*>(timelines[i].get());
        if (!events) continue;
        for (const skel::Event& e : events->events) {
            if (!e.data || e.data->name != eventName) continue;
            if (text && e.stringValue != text) continue;
            return e.time;
        }
    }
    return -1;
}

std::string XKSkeletonAnimation::getPlayingAnimationName(int track) const {
    const skel::TrackEntry* entry = getCurrent(track);
    return entry && entry->animation ? entry->animationName() : std::string();
}

// Answers from the names noted at Start events, so it can still name the last animation after the
// track has been stopped, when getPlayingAnimationName returns an empty string.
std::string XKSkeletonAnimation::getAnimationName(int track) const {
    auto it = m_trackNames.find(track);
    return it == m_trackNames.end() ? std::string() : it->second;
}

bool XKSkeletonAnimation::isAnimationLoop(int track) const {
    const skel::TrackEntry* entry = getCurrent(track);
    return entry && entry->loop;
}

// A track without an entry or animation counts as completed. For a 2 s animation, time 0.5 gives
// false and time 2 gives true.
bool XKSkeletonAnimation::isSkeletonAniCompleted(int track) const {
    const skel::TrackEntry* entry = getCurrent(track);
    return !(entry && entry->animation && entry->time < entry->animation->duration());
}

void XKSkeletonAnimation::setAnimationMix(const std::string& from, const std::string& to, float duration, int) {
    setMix(from, to, duration);
}

// Sets the mix for every ordered pair, so both directions blend: three names make six calls. Null
// names are passed over, and a count of zero or less does nothing.
void XKSkeletonAnimation::setAnimationMix(const char* const* names, int count, float duration, int) {
    if (!names) return;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
            if (i != j && names[i] && names[j]) setMix(names[i], names[j], duration);
}

void XKSkeletonAnimation::pauseAllAnimation() { setTimeScale(0); }

// Pausing overwrites the node's scale without saving it, so the caller has to pass the speed to go
// on with.
void XKSkeletonAnimation::resumeAllAnimation(float timeScale) { setTimeScale(timeScale); }

// Stops one entry through its own time scale; the node's scale and the other tracks are left as
// they are.
void XKSkeletonAnimation::pauseAnimation(skel::TrackEntry* entry) {
    if (entry) entry->timeScale = 0;
}

void XKSkeletonAnimation::resumeAnimation(skel::TrackEntry* entry, float timeScale) {
    if (entry) entry->timeScale = timeScale;
}

// Moves the entry's clock and runs no step, so the pose follows with the next update.
void XKSkeletonAnimation::seekAnimation(skel::TrackEntry* entry, float time) {
    if (entry) entry->time = time;
}

void XKSkeletonAnimation::onAnimationStateEvent(int track, skel::EventType type, const skel::Event* event,
                                                int loopCount) {
    skel::SkeletonNode::onAnimationStateEvent(track, type, event, loopCount);
    if (type != skel::EventType::Start) return;
    // The entry is looked up after the base class has handled the event, so the name noted is that
    // of whatever is current on the track by then. It is copied into the map and does not depend
    // on the entry's life.
    const skel::TrackEntry* entry = getCurrent(track);
    if (entry && entry->animation) m_trackNames[track] = entry->animationName();
}

void XKSkeletonAnimation::onTrackEntryEvent(int track, skel::EventType type, const skel::Event* event, int loopCount) {
    skel::SkeletonNode::onTrackEntryEvent(track, type, event, loopCount);
}

// ---- 3. slots, bones and carried nodes ----------------------------------------------------------------

eng::Vec2 XKSkeletonAnimation::rootWorldPosition() const {
    // The cast is needed because skeleton() is not const; the bone is just read. Without a root
    // bone the origin is returned.
    const skel::Bone* root = const_cast<XKSkeletonAnimation*>(this)->skeleton().rootBone();
    return root ? eng::Vec2(root->worldX, root->worldY) : eng::Vec2();
}

// A slot has no position of its own and is placed at its bone. stepBindings builds its point from
// the same kind of sum, plus the binding's offset.
eng::Vec2 XKSkeletonAnimation::getSlotPosition(const skel::Slot* slot) const {
    if (!slot) return eng::Vec2();
    return rootWorldPosition() + eng::Vec2(slot->bone.worldX, slot->bone.worldY);
}

eng::Vec2 XKSkeletonAnimation::getSlotPosition(const std::string& slotName) const {
    return getSlotPosition(findSlot(slotName));
}

eng::Vec2 XKSkeletonAnimation::getSlotWorldPosition(const std::string& slotName) const {
    const skel::Slot* slot = findSlot(slotName);
    // An unknown slot gives (0, 0) without conversion, which is not the node's own place in the
    // world.
    return slot ? convertToWorldSpace(getSlotPosition(slot)) : eng::Vec2();
}

eng::Vec2 XKSkeletonAnimation::getBonePosition(const skel::Bone* bone) const {
    if (!bone) return eng::Vec2();
    return rootWorldPosition() + eng::Vec2(bone->worldX, bone->worldY);
}

eng::Vec2 XKSkeletonAnimation::getBonePosition(const std::string& boneName) const {
    return getBonePosition(findBone(boneName));
}

eng::Vec2 XKSkeletonAnimation::getBoneWorldPosition(const std::string& boneName) const {
    const skel::Bone* bone = findBone(boneName);
    return bone ? convertToWorldSpace(getBonePosition(bone)) : eng::Vec2();
}

eng::Vec2 XKSkeletonAnimation::getSlotAnchorPoint(const std::string& slotName) const {
    eng::Vec2 anchor;
    getSlotAnchorPoint(findSlot(slotName), anchor);
    return anchor;
}

// Finds the anchor point that a plain picture of the attachment's size would need to turn about
// the bone as the attachment does. The offset from the bone is rotated back by the attachment's
// rotation and divided by the size. For width 100, scale 1, x = 20 and y = 0 without rotation,
// anchor.x is -20 / 100 + 0.5 = 0.3 and anchor.y is 0.5.
void XKSkeletonAnimation::getSlotAnchorPoint(const skel::Slot* slot, eng::Vec2& anchor) const {
    anchor = eng::Vec2();
    const skel::Attachment* att = slot ? slot->attachment() : nullptr;
    // The cast below is valid for region attachments alone. With another type, or with no slot or
    // attachment, the anchor stays at the (0, 0) set above.
    if (!att || att->type() != skel::AttachmentType::Region) return;
    const auto* r = static_cast<const skel::RegionAttachment*>(att);
    const float w = r->width * r->scaleX, h = r->height * r->scaleY;
    // Guards the divisions below against a picture flattened on either axis.
    if (w == 0 || h == 0) return;
    // The factor is pi / 180, from degrees to radians.
    const double a = r->rotation * 0.017453292222222222;
    const float cs = static_cast<float>(std::cos(a)), sn = static_cast<float>(std::sin(a));
    anchor.x = (-r->x * cs - r->y * sn) / w + 0.5f;
    anchor.y = (r->x * sn - r->y * cs) / h + 0.5f;
}

void XKSkeletonAnimation::getSlotInfo(const skel::Slot* slot, eng::Vec2& anchor, eng::Vec2& position, eng::Size& size,
                                      float& rotation) const {
    // Every output gets a value before the slot is tested, so a caller never reads leftovers when
    // the slot is unknown.
    getSlotAnchorPoint(slot, anchor);
    position = eng::Vec2();
    size = eng::Size();
    rotation = 0;
    if (!slot) return;
    // The node's position is added as it stands; its scale and rotation do not enter into this
    // point.
    position = getPosition() + getSlotPosition(slot);
    const skel::Attachment* att = slot->attachment();
    if (att && att->type() == skel::AttachmentType::Region) {
        const auto* r = static_cast<const skel::RegionAttachment*>(att);
        size = eng::Size(r->width, r->height);
    }
    rotation = slot->bone.rotation;
}

void XKSkeletonAnimation::getSlotInfo(const std::string& slotName, eng::Vec2& anchor, eng::Vec2& position,
                                      eng::Size& size, float& rotation) const {
    getSlotInfo(findSlot(slotName), anchor, position, size, rotation);
}

// Records the binding and moves nothing yet: the node is placed by stepBindings in the next
// update. It is not added to a parent here, and until the caller does so it is not moved.
bool XKSkeletonAnimation::bindNodeToBone(eng::Node* node, const std::string& boneName, const eng::Vec2& offset,
                                         bool followRotation, float rotationOffset, bool followScale,
                                         float scaleFactor) {
    skel::Bone* bone = findBone(boneName);
    if (!bone || !node) return false;
    if (node == this) {
        // It would hold itself alive and move itself by its own bone.
        xkLog("bindNodeToBone", "a node cannot follow its own bone");
        return false;
    }
    BoneBinding b;
    // The binding holds a counted reference, so the node stays alive while it is bound, even
    // outside the scene.
    b.node = node;
    // May be null when no bone has this name; stepBindings then uses a zero offset, zero rotation
    // and a scale of 1.
    b.root = skeleton().findBone("root");
    b.bone = bone;
    b.offset = offset;
    b.followRotation = followRotation;
    b.rotationOffset = rotationOffset;
    b.followScale = followScale;
    b.scaleFactor = scaleFactor;
    m_boneBindings.push_back(std::move(b));
    return true;
}

// Takes away the first binding found for the node. bindNodeToBone does not look for duplicates, so
// a node bound twice needs two calls.
void XKSkeletonAnimation::removeBindNode(eng::Node* node) {
    for (auto it = m_boneBindings.begin(); it != m_boneBindings.end(); ++it)
        if (it->node.get() == node) {
            m_boneBindings.erase(it);
            return;
        }
}

void XKSkeletonAnimation::stepBindings() {
    // This node's world rotation and scale are the same for all bindings, so each is worked out at
    // most once per step, and only when a binding asks for it.
    bool haveRotation = false, haveScale = false;
    float ownRotation = 0;
    eng::Vec2 ownScale;
    for (size_t i = 0; i < m_boneBindings.size();) {
        BoneBinding& b = m_boneBindings[i];
        eng::Node* node = b.node.get();
        eng::Node* parent = node->getParent();
        // A detached node that someone else still holds keeps its binding, since it may get a
        // parent again. After an erase the index is not advanced, because the next binding has
        // moved into its place.
        if (!parent) {
            // Nobody but this binding holds it: it can never be shown again.
            if (node->getReferenceCount() == 1)
                m_boneBindings.erase(m_boneBindings.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
            continue;
        }
        const float rootX = b.root ? b.root->worldX : 0, rootY = b.root ? b.root->worldY : 0;
        const eng::Vec2 local(rootX + b.bone->worldX + b.offset.x, rootY + b.bone->worldY + b.offset.y);
        // Going through world space lets the node live under any parent and not just under this
        // one. With the root at (0, 0), the bone at (30, 40) and an offset of (0, 10), the local
        // point is (30, 50).
        node->setPosition(parent->convertToNodeSpace(convertToWorldSpace(local)));
        if (b.followRotation) {
            if (!haveRotation) {
                ownRotation = XKUtils::getNodeToWorldRotation(this);
                haveRotation = true;
            }
            const float rootRotation = b.root ? b.root->worldRotationX() : 0;
            // Bone angles are subtracted and node angles added because the two count in opposite
            // directions; the parent's rotation is taken off since the parent applies it again.
            // With offset 0, bone 30, root 0, this node 10 and parent 5, the result is -25.
            node->setRotation(b.rotationOffset - b.bone->worldRotationX() - rootRotation + ownRotation -
                              XKUtils::getNodeToWorldRotation(parent));
        }
        if (b.followScale) {
            if (!haveScale) {
                ownScale = XKUtils::getNodeToWorldScale(this);
                haveScale = true;
            }
            // Dividing by the parent's scale cancels what the parent will multiply in. Bone 1.5,
            // root 1, this node 2, parent 4 and factor 1 give 0.75. On an axis where the parent's
            // scale is 0, the node keeps the scale it had.
            const eng::Vec2 parentScale = XKUtils::getNodeToWorldScale(parent);
            const float rootSx = b.root ? b.root->worldScaleX() : 1, rootSy = b.root ? b.root->worldScaleY() : 1;
            if (parentScale.x != 0)
                node->setScaleX(b.bone->worldScaleX() * rootSx * ownScale.x / parentScale.x * b.scaleFactor);
            if (parentScale.y != 0)
                node->setScaleY(b.bone->worldScaleY() * rootSy * ownScale.y / parentScale.y * b.scaleFactor);
        }
        ++i;
    }
}

// ---- 4. slot opacity and fades ------------------------------------------------------------------------

void XKSkeletonAnimation::setSlotOpacity(const std::string& slotName, uint8_t opacity) {
    if (skel::Slot* slot = findSlot(slotName)) slot->color.a = opacity / 255.f;
}

uint8_t XKSkeletonAnimation::getSlotOpacity(const std::string& slotName) const {
    const skel::Slot* slot = findSlot(slotName);
    if (!slot) return 255;
    // The fraction is cut off and not rounded: an alpha of 0.5 reads as 127. An unknown slot reads
    // as fully opaque.
    return static_cast<uint8_t>(static_cast<unsigned>(slot->color.a * 255) & 0xFF);
}

void XKSkeletonAnimation::slotFadeTo(const std::string& slotName, float duration, uint8_t opacity) {
    skel::Slot* slot = findSlot(slotName);
    // A duration of zero or less starts no fade and leaves the opacity as it is; setSlotOpacity is
    // the way to change it at once.
    if (!slot || duration <= 0) return;
    // Compared in the cut-off form getSlotOpacity returns. A fade with a rate of 0 would meet
    // neither end test in stepFades and would stay in the list.
    if (static_cast<unsigned>(slot->color.a * 255) == opacity) return;
    // A slot has at most one fade; a new one starts from the alpha the old one had reached.
    stopSlotFadeTo(slot);
    const float target = opacity / 255.f;
    // Stored as a rate per second: from alpha 1 to 0 in 2 s is -0.5.
    m_slotFades.push_back({slot, (target - slot->color.a) / duration, target});
}

void XKSkeletonAnimation::stopSlotFadeTo(const skel::Slot* slot) {
    for (auto it = m_slotFades.begin(); it != m_slotFades.end(); ++it)
        if (it->slot == slot) {
            m_slotFades.erase(it);
            return;
        }
}

void XKSkeletonAnimation::stopSlotFadeTo(const std::string& slotName) {
    if (const skel::Slot* slot = findSlot(slotName)) stopSlotFadeTo(slot);
}

void XKSkeletonAnimation::clearSlotFadeTo() { m_slotFades.clear(); }

void XKSkeletonAnimation::stepFades(float dt) {
    if (m_slotFades.empty() || dt <= 0) return;
    // Finished slots are collected and removed after the loop, because erasing from m_slotFades
    // inside it would invalidate the iteration.
    m_fadesDone.clear();
    for (SlotFade& f : m_slotFades) {
        float a = f.slot->color.a + f.alphaPerSecond * dt;
        // The sign of the rate tells which side of the target counts as past it. Alpha 0.1 at a
        // rate of -0.5 with dt 0.5 would reach -0.15, so it is set to the target 0 and the fade
        // ends.
        if ((f.alphaPerSecond > 0 && a >= f.target) || (f.alphaPerSecond < 0 && a <= f.target)) {
            a = f.target;
            m_fadesDone.push_back(f.slot);
        }
        f.slot->color.a = a;
    }
    for (skel::Slot* slot : m_fadesDone)
        stopSlotFadeTo(slot);
}

// ---- 6. touch and geometry ----------------------------------------------------------------------------

void XKSkeletonAnimation::setTouchAbleSize(const eng::Size& size) {
    const eng::Vec2& anchor = getAnchorPoint();
    // Places the rectangle so that the anchor point falls on the node's origin: 100 x 60 with
    // anchor (0.5, 0.5) gives (-50, -30, 100, 60).
    setCustomizeTouchRect(eng::Rect(-size.width * anchor.x, -size.height * anchor.y, size.width, size.height), true);
}

bool XKSkeletonAnimation::containsTouchLocation(eng::Touch* touch) {
    // A rectangle set by the game takes precedence over the skeleton's own extent.
    if (hasCustomizeTouchRect()) return XKBase::containsTouchLocation(touch);
    if (!touch) return false;
    return getContentRectInNode().containsPoint(convertToNodeSpace(touch->getLocation()));
}

namespace {
// The runtime's box (parent space, scaled and moved by the node) back in unscaled node space.
eng::Rect unscaledNodeRect(eng::Rect r, const eng::Vec2& p, float sx, float sy) {
    // Both scales must be non-zero, which getSpContentRectInNode checks first. On a mirrored axis
    // the far edge becomes the near one, so the origin moves there before its sign is turned. With
    // p.x = 100, sx = -2 and a box from 90 to 120, the origin goes 120, 20, -20, -10 and the width
    // becomes 15, so the node-space range is -10 to 5.
    if (sx < 0) r.origin.x += r.size.width;
    if (sy < 0) r.origin.y += r.size.height;
    r.origin.x -= p.x;
    r.origin.y -= p.y;
    if (sx < 0) r.origin.x = -r.origin.x;
    if (sy < 0) r.origin.y = -r.origin.y;
    r.origin.x /= std::fabs(sx);
    r.size.width /= std::fabs(sx);
    r.origin.y /= std::fabs(sy);
    r.size.height /= std::fabs(sy);
    return r;
}
} // namespace

eng::Rect XKSkeletonAnimation::getSpContentRectInNode() {
    if (getScaleX() == 0 || getScaleY() == 0) {
        // A flattened node: the box says nothing about the extent, the skeleton does.
        float x, y, w, h;
        skeleton().getBounds(x, y, w, h);
        return eng::Rect(x, y, w, h);
    }
    return unscaledNodeRect(runtimeBoundingBox(), getPosition(), getScaleX(), getScaleY());
}

eng::Rect XKSkeletonAnimation::getContentRectInNode() { return getSpContentRectInNode(); }

eng::Rect XKSkeletonAnimation::getBoundingBox() const {
    // The runtime's box is used directly for an unrotated node. Otherwise the node-space box is
    // sent through the full transform, which gives the upright rectangle around the turned one.
    if (getRotation() == 0) return runtimeBoundingBox();
    return getNodeToParentAffineTransform().applyRect(const_cast<XKSkeletonAnimation*>(this)->getSpContentRectInNode());
}

eng::Size XKSkeletonAnimation::getContentScaleSize() { return getBoundingBox().size; }

eng::Rect XKSkeletonAnimation::getContentRectInWorld() {
    const eng::Rect box = getBoundingBox();
    eng::Node* parent = getParent();
    // The bounding box is already in the parent's space, so the parent's transform is applied and
    // not this node's. Without a parent the box is returned unchanged.
    return parent ? parent->getNodeToWorldAffineTransform().applyRect(box) : box;
}

// ---- 6. cloning ---------------------------------------------------------------------------------------

XKBase* XKSkeletonAnimation::clone(bool withTouch, bool withPlainChildren) {
    XKSkeletonAnimation* copy = nullptr;
    // How the copy gets its data depends on who owns it. A counted data object is shared. Data
    // owned by this node would die with it, so the copy is made from the files again. Borrowed
    // data is passed on, and its owner must then keep it alive for the copy too.
    if (m_data) {
        copy = createWithData(m_data);
        if (copy) {
            copy->m_skeletonFile = m_skeletonFile;
            copy->m_atlasFile = m_atlasFile;
        }
    } else if (m_ownsSkeletonData) {
        copy = createWithFile(m_skeletonFile, m_atlasFile, 1);
    } else {
        copy = createWithData(&skeletonData());
        if (copy) {
            copy->m_skeletonFile = m_skeletonFile;
            copy->m_atlasFile = m_atlasFile;
        }
    }
    if (!copy) return nullptr;
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    cloneSubNodes(this, copy, withTouch, withPlainChildren);
    return copy;
}

// Shares the skeleton data in every case and copies no child nodes, unlike clone. When there is no
// m_data to retain, the copy merely borrows, so the data's owner has to outlive it.
XKSkeletonAnimation* XKSkeletonAnimation::cloneWithSkeletonData(bool withProperties, bool withTouch) {
    XKSkeletonAnimation* copy = createWithData(&skeletonData());
    if (!copy) return nullptr;
    // The shared data must live as long as the copy; the data object is what keeps it.
    if (m_data) {
        // Pairs with the release in the copy's destructor; createWithData with raw data takes no
        // reference itself.
        m_data->retain();
        copy->m_data = m_data;
    }
    copy->m_skeletonFile = m_skeletonFile;
    copy->m_atlasFile = m_atlasFile;
    // Without withProperties the copy keeps its fresh state and withTouch has no effect.
    if (withProperties) {
        copyProperties(this, copy, withTouch);
        copy->setOpacity(getOpacity());
        copy->setColor(getColor());
    }
    return copy;
}

// ---- engine hooks -------------------------------------------------------------------------------------

void XKSkeletonAnimation::update(float dt) {
    // A listener may drop the last reference to this node during the step.
    retain();
    // The runtime step comes first because it poses the bones that stepBindings then reads. Fades
    // come last, so that the alpha they write to a slot stands over one written by the animation
    // in the same step.
    skel::SkeletonNode::update(dt);
    stepBindings();
    stepFades(dt);
    // This may destroy the node, so nothing may use its members afterwards.
    release();
}

void XKSkeletonAnimation::onEnter() {
    // The mixin's hook runs ahead of the runtime's, as it does in onExit and in XKProtectedHost.
    doOnEnter();
    skel::SkeletonNode::onEnter();
}

void XKSkeletonAnimation::onExit() {
    doOnExit();
    skel::SkeletonNode::onExit();
}
