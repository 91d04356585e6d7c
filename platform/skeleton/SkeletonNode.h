// The skeleton as a node of the scene graph: owns a skeleton instance and an animation state,
// steps them in its scheduled update and draws its region and mesh attachments through the
// renderer (batched quads; a mesh triangle is a quad whose fourth corner repeats the second).
//
// Made on shared skeleton data (not owned; it must outlive the node) or from files (owned).
// Stepping: update(dt) advances the state by dt * timeScale (negative runs backwards), poses the
// skeleton and updates its world transforms. The step is scheduled while the node runs.
// Notifications of the state go to onAnimationStateEvent (default: the four listeners below);
// those of entries made through the node go to onTrackEntryEvent (default: nothing).
// Drawing: colour = skeleton colour x slot colour x attachment colour x the node's displayed colour
// and opacity; premultiplied when the page texture is; the slot's blend mode picks the blend function.
// Page textures come from the atlas hooks (useEngineTextures installs hooks on the texture cache).
#pragma once

#include "engine/base/CreateAutoreleased.h"
#include "engine/render/QuadCommand.h"
#include "engine/scene/Node.h"
#include "skeleton/AnimationState.h"
#include "skeleton/Atlas.h"
#include "skeleton/Skeleton.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skel {

// Page-texture hooks on the engine's texture cache: each page takes one reference to the cached
// texture of its path, and gives it back when the atlas goes.
void useEngineTextures();

class SkeletonNode : public eng::Node {
  public:
    // Null for null data.
    static SkeletonNode* createWithData(const SkeletonData* data);
    // Reads both files at the scale and owns the result; null (and log lines) on failure.
    static SkeletonNode* createWithFile(const std::string& skeletonPath, const std::string& atlasPath, float scale = 1);
    // Reads the skeleton with a given atlas (not owned) at the scale.
    static SkeletonNode* createWithFile(const std::string& skeletonPath, const Atlas* atlas, float scale = 1);
    ~SkeletonNode() override;

    Skeleton& skeleton() { return *m_skeleton; }
    AnimationState& state() { return *m_state; }
    const SkeletonData& skeletonData() const { return *m_data; }

    void setTimeScale(float s) { m_timeScale = s; }
    float getTimeScale() const { return m_timeScale; }

    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    TrackEntry* getCurrent(int track = 0) const { return m_state->getCurrent(track); }
    void clearTrack(int track = 0) { m_state->clearTrack(track); }
    void clearTracks() { m_state->clearTracks(); }
    bool setMix(const std::string& from, const std::string& to, float duration) {
        return m_state->data().setMix(from, to, duration);
    }

    bool setSkin(const std::string& name) { return m_skeleton->setSkin(name); }
    bool setAttachment(const std::string& slot, const std::string& attachment) {
        return m_skeleton->setAttachment(slot, attachment);
    }
    Bone* findBone(const std::string& name) const { return m_skeleton->findBone(name); }
    Slot* findSlot(const std::string& name) const { return m_skeleton->findSlot(name); }
    void setToSetupPose() { m_skeleton->setToSetupPose(); }
    void setBonesToSetupPose() { m_skeleton->setBonesToSetupPose(); }
    void setSlotsToSetupPose() { m_skeleton->setSlotsToSetupPose(); }

    std::function<void(int track)> startListener, interruptListener, endListener;
    std::function<void(int track, int loopCount)> completeListener;
    std::function<void(int track, const Event* event)> eventListener;

    virtual void onAnimationStateEvent(int track, EventType type, const Event* event, int loopCount);
    virtual void onTrackEntryEvent(int track, EventType type, const Event* event, int loopCount) {}

    // The box of the skeleton's attachments in the parent's space: the skeleton-space box scaled by
    // the node's scale and moved by its position (rotation ignored). A zero box at the position when
    // nothing is shown.
    eng::Rect getBoundingBox() const override;

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) override;

  protected:
    template <class T, class Init> friend T* eng::createAutoreleased(Init&& init);
    SkeletonNode() = default;
    bool initWithData(const SkeletonData* data);

  private:
    std::unique_ptr<Atlas> m_ownedAtlas;
    std::unique_ptr<SkeletonData> m_ownedData;
    const SkeletonData* m_data = nullptr;
    std::unique_ptr<Skeleton> m_skeleton;
    std::unique_ptr<AnimationState> m_state;
    float m_timeScale = 1;

    // Per-frame drawing storage, grown once and reused.
    struct Run {
        size_t first, count;
        unsigned texture;
        eng::BlendFunc blend;
    };
    std::vector<eng::Quad> m_quads;
    std::vector<Run> m_runs;
    std::vector<eng::QuadCommand> m_commands;
    std::vector<float> m_vertices;
};

} // namespace skel
