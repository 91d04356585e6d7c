// Tracks of animations on a skeleton, with queues, mixing and notifications. The rules (order of
// notifications, delays, mixing, running backwards) are written down in Contract.h.
#pragma once

#include "skeleton/Animation.h"
#include "skeleton/SkeletonData.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace skel {

class Skeleton;
struct TrackEntry;

enum class EventType { Start, Interrupt, End, Complete, Event };

// `event` is set for EventType::Event only; `loopCount` for Complete only (1 for a one-shot, else the
// number of whole loops played).
using AnimationListener = std::function<void(TrackEntry& entry, EventType type, const Event* event, int loopCount)>;

struct TrackEntry {
    int trackIndex = 0;
    const Animation* animation = nullptr;
    bool loop = false;
    float delay = 0;     // queued entries: starts when the entry before it reaches this time
    float time = 0;      // seconds played (a loop's time keeps growing); may be set to seek
    float timeScale = 1; // multiplies the state's steps; 0 pauses the entry
    float mixDuration = 0, mixTime = 0;
    TrackEntry* mixingFrom = nullptr; // the entry being mixed out, or null
    TrackEntry* next = nullptr;       // queued after this one
    AnimationListener listener;       // called before the state's listener

    const std::string& animationName() const;
    float duration() const { return animation ? animation->duration() : 0; }
    bool isComplete() const { return time >= duration(); }

  private:
    friend class AnimationState;
    bool scanned = false; // false until its keys were scanned once (keys at time 0 then fire)
};

// Mix durations by ordered pair of animations, and the default for every other pair.
class AnimationStateData {
  public:
    explicit AnimationStateData(const SkeletonData& data) : m_skeletonData(data) {}
    const SkeletonData& skeletonData() const { return m_skeletonData; }
    float defaultMix = 0;
    // False when either name is unknown.
    bool setMix(const std::string& from, const std::string& to, float duration);
    void setMix(const Animation* from, const Animation* to, float duration) { m_mixes[{from, to}] = duration; }
    float getMix(const Animation* from, const Animation* to) const;

  private:
    const SkeletonData& m_skeletonData;
    std::map<std::pair<const Animation*, const Animation*>, float> m_mixes;
};

class AnimationState {
  public:
    explicit AnimationState(const SkeletonData& data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    AnimationStateData& data() { return m_data; }
    float timeScale = 1; // may be negative: entries then run backwards
    AnimationListener listener;

    // Null for an unknown name or a negative track (nothing changes then).
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* setAnimation(int track, const Animation* animation, bool loop);
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay);
    TrackEntry* addAnimation(int track, const Animation* animation, bool loop, float delay);
    void clearTrack(int track);
    void clearTracks();
    TrackEntry* getCurrent(int track) const;
    int trackCount() const { return static_cast<int>(m_tracks.size()); }

    // Advances every track by dt * timeScale * entry time scale and sends the notifications.
    void update(float dt);
    // Poses the skeleton (no notifications). Call updateWorldTransform afterwards.
    void apply(Skeleton& skeleton);

  private:
    struct Track {
        TrackEntry* current = nullptr;
        TrackEntry* finished = nullptr; // a one-shot that ended in the last update: posed once at its end
    };
    Track& track(int index);
    TrackEntry* newEntry(int track, const Animation* animation, bool loop);
    void retire(TrackEntry* e);       // no longer used: freed at the next update
    void discardQueue(TrackEntry* e); // drops the entries queued after e, silently
    void notify(TrackEntry* e, EventType type, const Event* event = nullptr, int loopCount = 0);
    void updateTrack(int index, float delta);
    // Sends event keys and completion for e's step from `from` to `to`; false when a listener replaced e.
    bool scan(int index, TrackEntry* e, float from, float to);
    void startQueued(int index, TrackEntry* current, TrackEntry* next);

    AnimationStateData m_data;
    std::vector<Track> m_tracks;
    std::vector<std::unique_ptr<TrackEntry>> m_live, m_trash;
    std::vector<const Event*> m_events;
    bool m_updating = false;
};

} // namespace skel
