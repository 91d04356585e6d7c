// Animation state: tracks, queues, mixing and the order of notifications (see Contract.h).
#include "skeleton/AnimationState.h"

#include "engine/base/Log.h"
#include "skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace skel {

const std::string& TrackEntry::animationName() const {
    static const std::string none;
    return animation ? animation->name() : none;
}

bool AnimationStateData::setMix(const std::string& from, const std::string& to, float duration) {
    const Animation* a = m_skeletonData.findAnimation(from);
    const Animation* b = m_skeletonData.findAnimation(to);
    if (!a || !b) return false;
    setMix(a, b, duration);
    return true;
}

float AnimationStateData::getMix(const Animation* from, const Animation* to) const {
    // The key is the ordered pair: a mix set from walk to run doesn't serve run to walk. A stored
    // 0 counts as found and overrides the default.
    auto it = m_mixes.find({from, to});
    return it == m_mixes.end() ? defaultMix : it->second;
}

AnimationState::AnimationState(const SkeletonData& data) : m_data(data) {}
AnimationState::~AnimationState() = default;

// Grows the table on demand; index must not be negative. Growth moves the tracks, so a Track
// reference must not be used after notify, where a listener may add a track.
AnimationState::Track& AnimationState::track(int index) {
    if (static_cast<size_t>(index) >= m_tracks.size()) m_tracks.resize(static_cast<size_t>(index) + 1);
    return m_tracks[static_cast<size_t>(index)];
}

TrackEntry* AnimationState::getCurrent(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_tracks.size() ? m_tracks[static_cast<size_t>(index)].current
                                                                      : nullptr;
}

TrackEntry* AnimationState::newEntry(int index, const Animation* animation, bool loop) {
    m_live.emplace_back(new TrackEntry());
    TrackEntry* e = m_live.back().get();
    e->trackIndex = index;
    e->animation = animation;
    e->loop = loop;
    return e;
}

void AnimationState::retire(TrackEntry* e) {
    if (!e) return;
    for (size_t i = 0; i < m_live.size(); ++i)
        if (m_live[i].get() == e) {
            // Ownership moves to m_trash while the object stays at its address, so a listener can
            // still read an entry that has ended. Freeing waits for the next update.
            m_trash.push_back(std::move(m_live[i]));
            m_live.erase(m_live.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void AnimationState::discardQueue(TrackEntry* e) {
    TrackEntry* q = e ? e->next : nullptr;
    if (e) e->next = nullptr;
    while (q) {
        TrackEntry* n = q->next;
        retire(q);
        q = n;
    }
}

// Listeners may change tracks from inside this call, so callers finish their own changes first or
// check getCurrent afterwards.
void AnimationState::notify(TrackEntry* e, EventType type, const Event* event, int loopCount) {
    if (e->listener) e->listener(*e, type, event, loopCount);
    if (listener) listener(*e, type, event, loopCount);
}

// ---- changing tracks -------------------------------------------------------------------------

TrackEntry* AnimationState::setAnimation(int index, const std::string& name, bool loop) {
    const Animation* a = m_data.skeletonData().findAnimation(name);
    if (!a) {
        eng::logPrint(eng::LogPriority::Debug, "skeleton", "animation not found: %s", name.c_str());
        return nullptr;
    }
    return setAnimation(index, a, loop);
}

TrackEntry* AnimationState::setAnimation(int index, const Animation* animation, bool loop) {
    if (index < 0 || !animation) return nullptr;
    Track& t = track(index);
    TrackEntry* old = t.current;
    TrackEntry* older = nullptr;
    TrackEntry* e = newEntry(index, animation, loop);
    bool oldEnds = false;
    if (old) {
        // Queued entries were waiting for old; they never started, so they leave without an End.
        discardQueue(old);
        older = old->mixingFrom; // only one entry is ever mixed out
        old->mixingFrom = nullptr;
        const float mix = m_data.getMix(old->animation, animation);
        // With a mix, old stays alive as mixingFrom and its End comes later, when the mix is over
        // or cut short.
        if (mix > 0) {
            e->mixingFrom = old;
            e->mixDuration = mix;
        } else {
            oldEnds = true;
        }
    }
    t.current = e;
    t.finished = nullptr;
    // State first, then the notifications: listeners always see the new entry as current.
    if (older) {
        // Notifications run from the oldest entry to the newest: End of the earlier mix, Interrupt
        // and possibly End of old, then Start.
        retire(older);
        notify(older, EventType::End);
    }
    if (old) {
        notify(old, EventType::Interrupt);
        if (oldEnds) {
            retire(old);
            notify(old, EventType::End);
        }
    }
    notify(e, EventType::Start);
    return e;
}

TrackEntry* AnimationState::addAnimation(int index, const std::string& name, bool loop, float delay) {
    const Animation* a = m_data.skeletonData().findAnimation(name);
    if (!a) {
        eng::logPrint(eng::LogPriority::Debug, "skeleton", "animation not found: %s", name.c_str());
        return nullptr;
    }
    return addAnimation(index, a, loop, delay);
}

TrackEntry* AnimationState::addAnimation(int index, const Animation* animation, bool loop, float delay) {
    if (index < 0 || !animation) return nullptr;
    TrackEntry* last = getCurrent(index);
    if (!last) return setAnimation(index, animation, loop);
    const bool lastIsCurrent = !last->next;
    while (last->next)
        last = last->next;
    if (delay <= 0) {
        // After the end of the entry before it: for a playing loop, the end of the loop under way.
        const float d = last->duration();
        float base = d;
        // With duration 2 and time 4.5 the third loop is under way, so base is 6 and a delay of
        // -0.5 starts the next entry at 5.5. The minimum of 1 covers time 0, where ceil would give
        // 0.
        if (lastIsCurrent && last->loop && d > 0) base = d * std::max(1.f, std::ceil(last->time / d));
        delay += base;
    }
    TrackEntry* e = newEntry(index, animation, loop);
    e->delay = delay;
    last->next = e;
    return e;
}

void AnimationState::clearTrack(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_tracks.size()) return;
    Track& t = m_tracks[static_cast<size_t>(index)];
    TrackEntry* cur = t.current;
    t.finished = nullptr;
    if (!cur) return;
    discardQueue(cur);
    TrackEntry* from = cur->mixingFrom;
    cur->mixingFrom = nullptr;
    // The track is emptied before any End goes out, so a listener may start a new animation on it;
    // nothing below touches the track again.
    t.current = nullptr;
    if (from) {
        retire(from);
        notify(from, EventType::End);
    }
    retire(cur);
    notify(cur, EventType::End);
}

void AnimationState::clearTracks() {
    for (size_t i = 0; i < m_tracks.size(); ++i)
        clearTrack(static_cast<int>(i));
}

// ---- stepping --------------------------------------------------------------------------------

void AnimationState::update(float dt) {
    if (m_updating) return; // a listener stepping the state again would lose notifications
    m_updating = true;
    // finished can point to an entry in m_trash, so it is cleared before the trash is freed.
    for (Track& t : m_tracks)
        t.finished = nullptr;
    m_trash.clear();
    const float delta = dt * timeScale;
    // Indexed, with the size read afresh, because a listener may add tracks and reallocate the
    // vector.
    for (size_t i = 0; i < m_tracks.size(); ++i)
        updateTrack(static_cast<int>(i), delta);
    m_updating = false;
}

bool AnimationState::scan(int index, TrackEntry* e, float from, float to) {
    const bool first = !e->scanned;
    e->scanned = true;
    if (!(to > from) && !first) return true;
    const float d = e->duration();
    const EventTimeline* events = e->animation->eventTimeline();

    auto fire = [&](float a, float b) { // keys with a < time <= b
        if (!events) return true;
        m_events.clear();
        events->collect(a, b, m_events);
        for (const Event* ev : m_events) {
            notify(e, EventType::Event, ev);
            // A replaced entry stays in m_trash for the rest of the update, so its address can't
            // be reused and comparing pointers is enough.
            if (getCurrent(index) != e) return false;
        }
        return true;
    };
    auto complete = [&](int loops) {
        notify(e, EventType::Complete, nullptr, loops);
        return getCurrent(index) == e;
    };

    const float start = first ? -1.f : from; // keys at time 0 fire on the first step
    if (!e->loop || d <= 0) {
        if (!fire(start, std::min(to, d))) return false;
        // Testing from < d keeps an entry that waits at its end for the next one from completing
        // again.
        if ((first || from < d) && to >= d) return complete(1);
        return true;
    }
    if (to <= 0) return true; // a loop that was run backwards below its start
    const float loopsFrom = from <= 0 ? 0 : std::floor(from / d);
    const float loopsTo = std::floor(to / d);
    // fm and tm are times within a loop. From 1.5 to 2.5 with duration 2, loopsFrom is 0, loopsTo
    // 1, fm 1.5 and tm 0.5: keys after 1.5 up to 2 fire, Complete reports 1, then keys from 0 to
    // 0.5 fire.
    const float fm = first || from < 0 ? -1.f : from - loopsFrom * d;
    const float tm = to - loopsTo * d;
    if (loopsTo == loopsFrom) return fire(fm, tm);
    // The step crossed the end of a loop: each key fires once in this step however many loops it spans.
    if (!fire(fm, d)) return false;
    if (!complete(static_cast<int>(loopsTo))) return false;
    // For a step of a whole duration or more, the second pass stops at fm, where the first began:
    // 0.5 to 3 with duration 2 fires the keys after 0.5 up to 2, then those from 0 to 0.5.
    return fire(-1.f, to - from >= d ? fm : tm);
}

void AnimationState::startQueued(int index, TrackEntry* cur, TrackEntry* next) {
    Track& t = track(index);
    cur->next = nullptr;
    // Carries the overshoot over: with delay 2 and cur at 2.1, the next entry begins at 0.1.
    next->time = std::max(0.f, cur->time - next->delay);
    TrackEntry* older = cur->mixingFrom;
    cur->mixingFrom = nullptr;
    const float mix = m_data.getMix(cur->animation, next->animation);
    bool curEnds = true;
    if (mix > 0) {
        next->mixingFrom = cur;
        next->mixDuration = mix;
        curEnds = false;
    }
    t.current = next;
    if (older) {
        retire(older);
        notify(older, EventType::End);
    }
    notify(cur, EventType::Interrupt);
    if (curEnds) {
        retire(cur);
        notify(cur, EventType::End);
    }
    notify(next, EventType::Start);
}

void AnimationState::updateTrack(int index, float delta) {
    TrackEntry* e = getCurrent(index);
    if (!e) return;
    const float step = delta * e->timeScale;
    if (TrackEntry* from = e->mixingFrom) {
        // The outgoing entry keeps moving at its own time scale but isn't scanned, so its event
        // keys stay silent.
        from->time += delta * from->timeScale;
        if (!from->loop && from->time < 0) from->time = 0;
        // Mix progress follows the new entry's step and also grows when that runs backwards;
        // pausing the new entry holds the mix.
        e->mixTime += std::fabs(step);
    }
    const float before = e->time;
    e->time += step;
    if (!e->loop && e->time < 0) e->time = 0; // running backwards stops at the start
    // Once an entry has been scanned, backward and zero steps send no keys.
    if (step > 0 || !e->scanned) {
        if (!scan(index, e, before, e->time)) return;
    }
    if (TrackEntry* from = e->mixingFrom; from && e->mixTime >= e->mixDuration) {
        e->mixingFrom = nullptr;
        retire(from);
        notify(from, EventType::End);
        if (getCurrent(index) != e) return;
    }
    if (TrackEntry* next = e->next) {
        if (step >= 0 && e->time >= next->delay) {
            startQueued(index, e, next);
            // The new entry's first part of the step: its keys from 0 to the time it has already played.
            if (getCurrent(index) == next) scan(index, next, 0, next->time);
        }
        // With an entry queued, a one-shot holds its last frame until the delay is reached instead
        // of leaving the track. At most one queued entry starts per track in an update.
        return;
    }
    if (!e->loop && e->time >= e->duration() && step >= 0) {
        // A finished one-shot leaves the track empty; its last frame is still posed once.
        Track& t = track(index);
        TrackEntry* from = e->mixingFrom;
        e->mixingFrom = nullptr;
        t.current = nullptr;
        t.finished = e;
        if (from) {
            retire(from);
            notify(from, EventType::End);
        }
        retire(e);
        notify(e, EventType::End);
    }
}

void AnimationState::apply(Skeleton& skeleton) {
    // Tracks pose in index order, so a higher track is laid over the result of the lower ones.
    for (Track& t : m_tracks) {
        if (!t.current) {
            if (t.finished) t.finished->animation->apply(skeleton, t.finished->duration(), false, 1);
            // Cleared at once, so a second apply before the next update doesn't pose it again.
            t.finished = nullptr;
            continue;
        }
        TrackEntry* e = t.current;
        float alpha = 1;
        if (TrackEntry* from = e->mixingFrom) {
            // The outgoing animation is laid down in full and the new one blended over it: mixTime
            // 0.1 of 0.4 gives alpha 0.25. What only the outgoing one keys stays at full strength
            // until the mix ends.
            from->animation->apply(skeleton, from->time, from->loop, 1);
            alpha = e->mixDuration > 0 ? std::min(1.f, e->mixTime / e->mixDuration) : 1.f;
        }
        e->animation->apply(skeleton, e->time, e->loop, alpha);
    }
}

} // namespace skel
