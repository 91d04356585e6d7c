// The scheduler: keyed callbacks on opaque targets, per-frame updates, and the queue of functions
// that worker threads hand to the engine thread.
//
// Rules:
// - A keyed callback is identified by (key, target). Scheduling a pending key again on the same
//   target updates its interval, repeats, delay and paused flag; it never makes it run twice.
// - A callback may unschedule itself (or anything else) while it runs.
// - `repeat` is the number of extra runs after the first; REPEAT_FOREVER never stops.
//   With interval 0 and repeat 0, a callback with delay d runs once, d seconds from now
//   (d = 0: at the next scheduler tick).
// - Per-frame updates run every tick in ascending priority (negative first, then 0, then positive),
//   in order of scheduling within a priority; keyed callbacks run after them.
// - Paused targets keep their entries but do not run.
#pragma once

#include "engine/base/RefCounted.h"

#include <climits>
#include <functional>
#include <memory>
#include <string>

namespace eng {

using SchedulerFunc = std::function<void(float)>;

class Scheduler : public RefCounted {
  public:
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX - 1;
    static constexpr int PRIORITY_SYSTEM = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    // Keyed callbacks.
    void schedule(const SchedulerFunc& callback, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const SchedulerFunc& callback, void* target, float interval, bool paused, const std::string& key) {
        schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
    }
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Per-frame updates: `update` is called with dt every tick.
    void scheduleUpdate(void* target, int priority, bool paused, const SchedulerFunc& update);
    template <class T> void scheduleUpdate(T* target, int priority, bool paused) {
        scheduleUpdate(static_cast<void*>(target), priority, paused, [target](float dt) { target->update(dt); });
    }
    void unscheduleUpdate(void* target);

    // Everything of a target (keyed and per-frame).
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Time scale applied to dt before anything runs (1 = normal).
    void setTimeScale(float s) { m_timeScale = s; }
    float getTimeScale() const { return m_timeScale; }

    // One tick: per-frame updates, then keyed callbacks, then the engine-thread queue.
    void update(float dt);

    // Thread-safe: queue a function to run on the engine thread, at the end of the next tick or
    // when the host pumps the queue while the frame loop is stopped.
    void performFunctionInEngineThread(std::function<void()> fn);
    // The same without a Scheduler: the queue is the process's (one engine thread) and outlives
    // every Scheduler. Threads other than the engine thread use this, since the director replaces
    // its scheduler when it resets and a pointer to the old one may dangle by the time it is used.
    static void postToEngineThread(std::function<void()> fn);
    // Runs every queued function (those queued while running wait for the next call).
    void runFunctionsFromEngineThreadQueue();

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    float m_timeScale = 1.0f;
};

} // namespace eng
