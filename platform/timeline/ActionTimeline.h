// The action timeline: an engine action that plays a set of timelines frame by frame.
//
// Time: one frame lasts 1/60 s divided by the time speed. `step(dt)` adds dt times the speed to
// the time and steps every timeline to the frame number the time has reached. Playing a range
// [start, end]: at the end frame a looping play wraps to the start frame (a new pass: keyframes
// are entered again, events fire again); a one-shot play stops playing at the end frame.
// This action never reports done by itself; layers built on it decide when it ends.
//
// Binding: when the action starts on a node, each timeline is bound to the descendants of that
// node whose action tag equals the timeline's (`actionTagOf`); a later node in the walk with the
// same tag takes the binding over.
#pragma once

#include "engine/actions/Action.h"
#include "timeline/Timeline.h"

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace timeline {

// The name that stands for the whole timeline.
extern const char* const kAllAnimationsName; // "-- ALL --"

struct AnimationInfo {
    std::string name;
    int startIndex = 0;
    int endIndex = 0;
};

class ActionTimeline : public eng::Action {
  public:
    static constexpr float kFrameInterval = 1.0f / 60.0f;
    using FrameEventListener = std::function<void(Frame* frame, const std::string& eventName)>;

    static ActionTimeline* create();
    ActionTimeline();
    ~ActionTimeline() override;

    // ---- playback -------------------------------------------------------------------------
    // Plays a named range; an undefined name plays nothing.
    void play(const std::string& name, bool loop);
    void gotoFrameAndPlay(int startIndex, bool loop);
    void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    void gotoFrameAndPause(int frameIndex);
    void pause() { m_playing = false; }
    void resume() { m_playing = true; }
    bool isPlaying() const { return m_playing; }
    bool isLoop() const { return m_loop; }

    void setDuration(int frames) { m_duration = frames; }
    int getDuration() const { return m_duration; }
    // A speed that is negative or not finite plays at the normal speed.
    void setTimeSpeed(float speed) {
        m_timeSpeed = speed >= 0 && speed <= std::numeric_limits<float>::max() ? speed : 1.0f;
    }
    float getTimeSpeed() const { return m_timeSpeed; }
    float getFrameInterval() const { return kFrameInterval; }
    int getStartFrame() const { return m_startFrame; }
    int getEndFrame() const { return m_endFrame; }
    int getCurrentFrame() const { return m_currentFrame; }
    // Playback time in seconds of frame time (frames times the frame interval).
    double getTime() const { return m_time; }

    // ---- timelines ------------------------------------------------------------------------
    void addTimeline(Timeline* timeline);
    void removeTimeline(Timeline* timeline);
    // Room for `count` timelines, for a reader that knows how many it will add.
    void reserveTimelines(size_t count) { m_timelines.reserve(count); }
    const eng::RefVector<Timeline>& getTimelines() const { return m_timelines; }
    const std::map<int, std::vector<Timeline*>>& getTimelinesByTag() const { return m_timelinesByTag; }

    // ---- animation infos (named ranges) ---------------------------------------------------
    // A later info with the same name replaces the earlier one.
    void addAnimationInfo(const AnimationInfo& info);
    void removeAnimationInfo(const std::string& name);
    bool isAnimationInfoExists(const std::string& name) const;
    // The info of a name, or null.
    const AnimationInfo* getAnimationInfo(const std::string& name) const;
    const std::map<std::string, AnimationInfo>& getAnimationInfos() const { return m_animationInfos; }

    // ---- frame events ---------------------------------------------------------------------
    int addFrameEventListener(FrameEventListener listener);
    void removeFrameEventListener(int id);
    void clearFrameEventListeners();
    void emitFrameEvent(Frame* frame, const std::string& eventName);

    // ---- engine action --------------------------------------------------------------------
    ActionTimeline* clone() const override;
    ActionTimeline* reverse() const override { return nullptr; }
    bool isDone() const override { return false; }
    void startWithTarget(eng::Node* target) override;
    void step(float dt) override;

  protected:
    // The action tag a node answers to; plain nodes keep theirs in the user-data pointer.
    virtual int actionTagOf(eng::Node* node) const;
    // Binds the timelines to the descendants of `target` by tag.
    virtual void bindTimelines(eng::Node* target);
    // Copies duration, speed, timelines and infos into `into` (which is empty).
    void copyInto(ActionTimeline* into) const;

  private:
    void stepAll(int frameIndex);
    void bindWalk(eng::Node* node);

    int m_duration = 0;
    float m_timeSpeed = 1.0f;
    double m_time = 0;
    int m_startFrame = 0;
    int m_endFrame = 0;
    int m_currentFrame = 0;
    bool m_playing = false;
    bool m_loop = false;
    eng::RefVector<Timeline> m_timelines;
    std::map<int, std::vector<Timeline*>> m_timelinesByTag;
    std::map<std::string, AnimationInfo> m_animationInfos;
    std::vector<std::pair<int, FrameEventListener>> m_frameEventListeners;
    int m_nextListenerId = 1;
};

} // namespace timeline
