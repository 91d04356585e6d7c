// XKSkeletonAnimation: the framework's skeleton node, the runtime's skeleton node with the node
// mixin (taps, drags, saved properties like every framework node).
//
// To the runtime's node it adds creation from the shared skeleton data cache, track playing that
// remembers the name last started on each track, mixes for groups of animations, reverse playing,
// slot opacity and timed slot fades, nodes carried on bones, slot and bone positions, bounds that
// stay right when the node is mirrored or turned, slot picture replacement
// (XKSkeletonAnimationSlotTexture.cpp) and cloning.
//
// Contents:
//   1. creation                               (XKSkeletonAnimation.cpp)
//   2. animation control
//   3. slots, bones and carried nodes
//   4. slot opacity and fades
//   5. slot pictures                          (XKSkeletonAnimationSlotTexture.cpp)
//   6. files, touch, geometry, cloning, engine hooks
//
// Per-frame step, in this order: the runtime's step (state and skeleton advance by dt times the
// time scale), then the carried nodes (in binding order), then the slot fades (only for dt > 0).
// Life cycle: entering runs the mixin's doOnEnter and then the runtime's enter (which schedules the
// step); leaving runs doOnExit and then the runtime's exit.
//
// Carried nodes are held by one reference while bound, so a binding never reads a freed node; a
// binding whose node nobody else holds any more and which has no parent is dropped at the next step.
//
// Queries for a slot or bone the skeleton lacks answer (0, 0) and zero sizes; so do the anchor and
// size queries for a slot that shows no region picture.
#pragma once

#include "framework/core/XKBase.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/RefCounted.h"
#include "skeleton/SkeletonNode.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Image;
class Texture2D;
} // namespace eng

class XKSkeletonData;

namespace xkskeleton {
// Files a node read itself. A base of its own so that they outlive the runtime node, whose skeleton
// and state point into them.
struct OwnedFiles {
    std::unique_ptr<skel::Atlas> ownedAtlas;
    std::unique_ptr<skel::SkeletonData> ownedData;
};
} // namespace xkskeleton

class XKSkeletonAnimation : private xkskeleton::OwnedFiles, public skel::SkeletonNode, public XKBase {
  public:
    // ---- 1. creation (null on failure) -----------------------------------------------------------
    // "<baseName>.json" with "<baseName>.atlas".
    static XKSkeletonAnimation* createWithFile(const std::string& baseName, float scale);
    // From the skeleton data cache; the scale is not applied (cached data is read at scale 1) and
    // the two path fields stay empty.
    static XKSkeletonAnimation* createWithFile(const std::string& skeletonPath, const std::string& atlasPath,
                                               float scale);
    // Reads the skeleton with that atlas (not owned; it must outlive the node) and owns the result.
    static XKSkeletonAnimation* createWithFile(const std::string& skeletonPath, const skel::Atlas* atlas, float scale);
    // On a data object, which the node retains.
    static XKSkeletonAnimation* createWithData(XKSkeletonData* data);
    // On runtime data the node neither owns nor keeps alive.
    static XKSkeletonAnimation* createWithData(const skel::SkeletonData* data);

    ~XKSkeletonAnimation() override;

    // ---- 2. animation control (tracks are small non-negative integers, 0 the main one) ------------
    // Makes a negative time scale positive first; null for an unknown animation.
    skel::TrackEntry* playAnimation(const std::string& name, bool loop, int track = 0);
    // Queued after the track's current entry; the time scale stays as it is.
    skel::TrackEntry* addAnimation(const std::string& name, bool loop, int track = 0, float delay = 0);
    void stopAnimation(int track = 0);
    void stopAllAnimation();
    // Plays backwards on track 0 from just before the end; the next playAnimation plays forwards.
    skel::TrackEntry* playAnimationReverse(const std::string& name, bool loop);
    skel::Animation* getAnimation(const std::string& name) const;
    skel::EventData* getEvent(const std::string& name) const;
    // Seconds of the first key of that event (with that text when one is given) in the animation's
    // timelines (-1: all of them, else that one only); -1 when there is none.
    float getAnimationEventTime(const std::string& animationName, const std::string& eventName, const char* text,
                                int timelineIndex = -1) const;
    // Of the track's current entry; "" for an empty track.
    std::string getPlayingAnimationName(int track = 0) const;
    // The name last started on the track, kept after it ended; "" when none was.
    std::string getAnimationName(int track = 0) const;
    bool isAnimationLoop(int track = 0) const;
    // False only while the current entry's time is below its animation's duration.
    bool isSkeletonAniCompleted(int track = 0) const;
    // The int argument has no effect (kept for callers written against it).
    void setAnimationMix(const std::string& from, const std::string& to, float duration, int unused = 0);
    // Every ordered pair of distinct entries of the array.
    void setAnimationMix(const char* const* names, int count, float duration, int unused = 0);
    void pauseAllAnimation();
    void resumeAllAnimation(float timeScale = 1);
    void pauseAnimation(skel::TrackEntry* entry);
    void resumeAnimation(skel::TrackEntry* entry, float timeScale = 1);
    void seekAnimation(skel::TrackEntry* entry, float time);

    // ---- 3. slots, bones and carried nodes (node space unless "World") ----------------------------
    eng::Vec2 getSlotPosition(const skel::Slot* slot) const;
    eng::Vec2 getSlotPosition(const std::string& slotName) const;
    eng::Vec2 getSlotWorldPosition(const std::string& slotName) const;
    eng::Vec2 getBonePosition(const skel::Bone* bone) const;
    eng::Vec2 getBonePosition(const std::string& boneName) const;
    eng::Vec2 getBoneWorldPosition(const std::string& boneName) const;
    // The slot bone's origin as a normalised point of the slot's region picture.
    eng::Vec2 getSlotAnchorPoint(const std::string& slotName) const;
    void getSlotAnchorPoint(const skel::Slot* slot, eng::Vec2& anchor) const;
    // Position: the node's position plus root and slot bone world positions; size: the region
    // picture's; rotation: the slot bone's local rotation (degrees).
    void getSlotInfo(const skel::Slot* slot, eng::Vec2& anchor, eng::Vec2& position, eng::Size& size,
                     float& rotation) const;
    void getSlotInfo(const std::string& slotName, eng::Vec2& anchor, eng::Vec2& position, eng::Size& size,
                     float& rotation) const;
    // False for an unknown bone (or this node itself). Bindings of the same node are not merged.
    bool bindNodeToBone(eng::Node* node, const std::string& boneName, const eng::Vec2& offset = eng::Vec2(),
                        bool followRotation = false, float rotationOffset = 0, bool followScale = false,
                        float scaleFactor = 1);
    // The node's first binding.
    void removeBindNode(eng::Node* node);

    // ---- 4. slot opacity (0..255) and fades ---------------------------------------------------------
    void setSlotOpacity(const std::string& slotName, uint8_t opacity);
    // 255 for an unknown slot.
    uint8_t getSlotOpacity(const std::string& slotName) const;
    // Nothing for an unknown slot, a duration <= 0 or the opacity the slot has already.
    void slotFadeTo(const std::string& slotName, float duration, uint8_t opacity);
    void slotFadeIn(const std::string& slotName, float duration) { slotFadeTo(slotName, duration, 255); }
    void slotFadeOut(const std::string& slotName, float duration) { slotFadeTo(slotName, duration, 0); }
    // The slot's first fade; the alpha stays where it is.
    void stopSlotFadeTo(const skel::Slot* slot);
    void stopSlotFadeTo(const std::string& slotName);
    void clearSlotFadeTo();

    // ---- 5. slot pictures ---------------------------------------------------------------------------
    // The slot shows the image (drawn upside down with flip) at the placement of its setup picture.
    void setSlotTexture(const std::string& slotName, const std::string& imagePath, const std::string& pixelFormat,
                        bool flipVertically = false);
    // A texture that need not be in the texture cache; the slot keeps its own reference.
    void setSlotTexture(const std::string& slotName, eng::Texture2D* texture, bool flipVertically = false);
    // Drops the slot's replacement picture and leaves the slot empty.
    void clearSlotTexture(const std::string& slotName);
    // Disposes the replacement the slot shows, if any; the slot itself is not changed.
    void disposeSlotAttachment(skel::Slot* slot);
    // Paints into the atlas page region of the attachment (null name: the one the slot shows, else
    // its setup one): the image's pixels (RGBA8888, at least the region's size) or, without an image,
    // transparency. Every node drawing from that page shows it. False when nothing could be painted.
    bool setSlotAttachmentTexture(const std::string& slotName, const char* attachmentName, eng::Image* image);
    bool setSlotAttachmentTexture(const std::string& slotName, const char* attachmentName,
                                  const std::string& imagePath);
    size_t getSlotTextureCount() const { return m_slotTextures.size(); }

    // ---- 6. files, touch, geometry, cloning ----------------------------------------------------------
    const std::string& getSkeletonDataFile() const { return m_skeletonFile; }
    void setSkeletonDataFile(const std::string& file) { m_skeletonFile = file; }
    const std::string& getAtlasFile() const { return m_atlasFile; }
    void setAtlasFile(const std::string& file) { m_atlasFile = file; }
    bool isOwnsSkeletonData() const { return m_ownsSkeletonData; }
    XKSkeletonData* getSkeletonDataObject() const { return m_data; }

    // Touch area in node space: (-w * anchor x, -h * anchor y, w, h).
    void setTouchAbleSize(const eng::Size& size);
    bool containsTouchLocation(eng::Touch* touch) override;

    // The skeleton's extent in unscaled node coordinates, the same mirrored or not.
    eng::Rect getSpContentRectInNode();
    eng::Rect getContentRectInNode() override;
    eng::Size getContentScaleSize() override;
    // Without a parent: the bounding box itself.
    eng::Rect getContentRectInWorld() override;
    // Turned nodes: the node-space extent through the node-to-parent transform.
    eng::Rect getBoundingBox() const override;

    // A skeleton's pictures come from its atlas: these do nothing.
    void loadSpriteTexture(bool async) override {}
    void unloadSpriteTexture() override {}
    void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) override {}
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override {}

    XKBase* clone(bool withTouch, bool withPlainChildren) override;
    // A node on the same runtime data; it holds the source's data object when there is one.
    virtual XKSkeletonAnimation* cloneWithSkeletonData(bool withProperties, bool withTouch);

    void onAnimationStateEvent(int track, skel::EventType type, const skel::Event* event, int loopCount) override;
    void onTrackEntryEvent(int track, skel::EventType type, const skel::Event* event, int loopCount) override;
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

  protected:
    // Subclasses construct with the default constructor and then run one of the init functions.
    template <class T, class Init> friend T* eng::createAutoreleased(Init&& init);
    XKSkeletonAnimation();
    bool initWithData(XKSkeletonData* data);
    bool initWithData(const skel::SkeletonData* data);
    bool initWithFile(const std::string& skeletonPath, const skel::Atlas* atlas, float scale);
    // Reads both files itself at the scale, records both paths and owns the result.
    bool initWithFile(const std::string& skeletonPath, const std::string& atlasPath, float scale);

    int xkInstanceKind() const override { return kTypeSkeleton; }

  private:
    // One replacement picture: the in-memory atlas and the attachment made from it. Members go in
    // reverse order, so the attachment is disposed before the atlas that gives back the texture.
    struct SlotTextureRecord {
        std::unique_ptr<skel::Atlas> atlas;
        std::unique_ptr<skel::RegionAttachment> attachment;
    };
    struct BoneBinding {
        eng::RefPtr<eng::Node> node;
        skel::Bone* root = nullptr;
        skel::Bone* bone = nullptr;
        eng::Vec2 offset;
        bool followRotation = false;
        float rotationOffset = 0;
        bool followScale = false;
        float scaleFactor = 1;
    };
    struct SlotFade {
        skel::Slot* slot;
        float alphaPerSecond;
        float target;
    };

    eng::Rect runtimeBoundingBox() const { return skel::SkeletonNode::getBoundingBox(); }
    eng::Vec2 rootWorldPosition() const;
    void stepBindings();
    void stepFades(float dt);

    std::string m_skeletonFile;
    std::string m_atlasFile;
    bool m_ownsSkeletonData = true;
    XKSkeletonData* m_data = nullptr; // one reference held
    std::vector<SlotTextureRecord> m_slotTextures;
    std::vector<BoneBinding> m_boneBindings;
    std::vector<SlotFade> m_slotFades;
    std::vector<skel::Slot*> m_fadesDone; // reused by the step
    std::map<int, std::string> m_trackNames;
};
