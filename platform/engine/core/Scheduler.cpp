// The scheduler (rules in Scheduler.h).
//
// Contents: 1. data  2. keyed callbacks  3. per-frame updates  4. targets  5. the tick  6. engine-thread queue
//
// Entries are never erased while a tick walks them: removal marks an entry and the tick compacts
// afterwards, so callbacks may unschedule anything, themselves included. Entries added during a
// tick start counting at the next tick. Time is kept in double so that 120 frames of 1/60 s make
// 2.0 s; a small tolerance absorbs the rounding of float deltas handed in by the host.
//
// Paused state belongs to a target, shared by all its entries, and every schedule call sets it
// from its `paused` argument (a node passes "off stage or paused"). It is forgotten with the
// target's last entry, so an object later built at the same address starts unpaused.
// A pending key scheduled again keeps its callback's elapsed time; see schedule().
#include "engine/core/Scheduler.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace eng {

namespace {
constexpr double kTimeEpsilon = 1e-5;

// There is one engine thread, so there is one queue of work handed to it, and no Scheduler owns
// it: the director replaces its scheduler when it resets, and a worker or Java thread that
// reached the queue through the old one would queue into freed memory (or lose the function).
// Never destroyed: such threads may still post while statics are torn down at exit.
struct EngineThreadQueue {
    std::mutex mutex;
    std::vector<std::function<void()>> queued;
    std::vector<std::function<void()>> running; // reused buffer: no allocation per frame once warm
};

EngineThreadQueue& engineThreadQueue() {
    static EngineThreadQueue* queue = new EngineThreadQueue();
    return *queue;
}
} // namespace

// ---- 1. data -----------------------------------------------------------------------------------
struct Scheduler::Impl {
    struct Timer {
        void* target = nullptr;
        std::string key;
        std::shared_ptr<SchedulerFunc> fn; // shared so a running callback survives its own replacement
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        unsigned repeat = 0;
        unsigned timesExecuted = 0;
        bool useDelay = false;
        bool removed = false;
        uint64_t addedInTick = 0; // tick number during which it was (re)started; 0 = outside a tick
    };
    struct Update {
        void* target = nullptr;
        int priority = 0;
        uint64_t seq = 0;
        std::shared_ptr<SchedulerFunc> fn;
        bool removed = false;
    };
    struct TargetState {
        bool paused = false;
        unsigned entries = 0; // the state is dropped with the last entry, so a reused address starts clean
    };

    std::vector<std::unique_ptr<Timer>> timers;
    std::vector<Update> updates;        // sorted by (priority, seq)
    std::vector<Update> pendingUpdates; // scheduled during a tick; merged after it
    std::unordered_map<const void*, TargetState> targets;
    uint64_t nextSeq = 1;
    uint64_t tickNumber = 0;
    bool inTick = false;
    bool timersDirty = false;
    bool updatesDirty = false;
    Timer* runningTimer = nullptr;
    bool runningTimerRestarted = false;

    TargetState& addEntry(void* target, bool paused) {
        TargetState& st = targets[target];
        st.paused = paused;
        ++st.entries;
        return st;
    }
    void dropEntry(const void* target) {
        auto it = targets.find(target);
        if (it == targets.end()) return;
        if (it->second.entries > 0) --it->second.entries;
        if (it->second.entries == 0) targets.erase(it);
    }
    bool isPaused(const void* target) const {
        auto it = targets.find(target);
        return it != targets.end() && it->second.paused;
    }
    Timer* findTimer(const std::string& key, const void* target) const {
        if (targets.find(target) == targets.end()) return nullptr; // most nodes have no entries
        for (const auto& t : timers)
            if (!t->removed && t->target == target && t->key == key) return t.get();
        return nullptr;
    }
    void removeTimer(Timer* t) {
        if (t->removed) return;
        t->removed = true;
        dropEntry(t->target);
        timersDirty = true;
    }
    // Outside a tick, removed entries are dropped at the end of each public call.
    void settle() {
        if (inTick) return;
        if (timersDirty) compactTimers();
        if (updatesDirty) compactUpdates();
        if (!pendingUpdates.empty()) mergePendingUpdates();
    }
    void mergePendingUpdates() {
        for (auto& u : pendingUpdates) {
            if (u.removed) continue;
            auto pos = std::upper_bound(updates.begin(), updates.end(), u, [](const Update& a, const Update& b) {
                return a.priority < b.priority || (a.priority == b.priority && a.seq < b.seq);
            });
            updates.insert(pos, std::move(u));
        }
        pendingUpdates.clear();
    }
    void compactTimers() {
        timers.erase(
            std::remove_if(timers.begin(), timers.end(), [](const std::unique_ptr<Timer>& t) { return t->removed; }),
            timers.end());
        timersDirty = false;
    }
    void compactUpdates() {
        auto gone = [](const Update& u) { return u.removed; };
        updates.erase(std::remove_if(updates.begin(), updates.end(), gone), updates.end());
        pendingUpdates.erase(std::remove_if(pendingUpdates.begin(), pendingUpdates.end(), gone), pendingUpdates.end());
        updatesDirty = false;
    }
    Update* findUpdate(const void* target) {
        if (targets.find(target) == targets.end()) return nullptr;
        for (auto& u : updates)
            if (!u.removed && u.target == target) return &u;
        for (auto& u : pendingUpdates)
            if (!u.removed && u.target == target) return &u;
        return nullptr;
    }
    uint64_t startTickMark() const { return inTick ? tickNumber : 0; }
};

Scheduler::Scheduler() : m_impl(std::make_unique<Impl>()) {}
Scheduler::~Scheduler() = default;

// ---- 2. keyed callbacks ----------------------------------------------------------------------------
void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (!target || !callback) {
        logPrint(LogPriority::Warn, "engine", "Scheduler::schedule: null target or callback for key '%s'", key.c_str());
        return;
    }
    Impl& d = *m_impl;
    if (interval < 0) interval = 0;
    if (delay < 0) delay = 0;
    if (Impl::Timer* t = d.findTimer(key, target)) {
        // A pending key is updated in place: its elapsed time is kept, so it runs when it was due
        // (or at the new interval/delay measured from the same start), never twice.
        t->interval = interval;
        t->repeat = repeat;
        t->fn = std::make_shared<SchedulerFunc>(callback);
        if (t == d.runningTimer) {
            // Re-scheduled from inside its own run: it starts over as a fresh entry.
            t->delay = delay;
            t->useDelay = delay > 0;
            t->elapsed = 0;
            t->timesExecuted = 0;
            t->addedInTick = d.startTickMark();
            d.runningTimerRestarted = true;
        } else if (t->useDelay) {
            t->delay = delay;
            t->useDelay = delay > 0;
        } else if (interval > 0 && t->elapsed > interval) {
            // Time already past the new interval runs it once at the next tick, not a burst of runs.
            t->elapsed = interval;
        }
        d.targets[target].paused = paused;
        return;
    }
    auto t = std::make_unique<Impl::Timer>();
    t->target = target;
    t->key = key;
    t->fn = std::make_shared<SchedulerFunc>(callback);
    t->interval = interval;
    t->delay = delay;
    t->repeat = repeat;
    t->useDelay = delay > 0;
    t->addedInTick = d.startTickMark();
    d.addEntry(target, paused);
    d.timers.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Impl::Timer* t = m_impl->findTimer(key, target)) m_impl->removeTimer(t);
    m_impl->settle();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return m_impl->findTimer(key, target) != nullptr;
}

// ---- 3. per-frame updates ------------------------------------------------------------------------
void Scheduler::scheduleUpdate(void* target, int priority, bool paused, const SchedulerFunc& update) {
    if (!target || !update) return;
    Impl& d = *m_impl;
    if (Impl::Update* u = d.findUpdate(target)) {
        if (u->priority == priority) {
            u->fn = std::make_shared<SchedulerFunc>(update);
            d.targets[target].paused = paused;
            return;
        }
        u->removed = true; // a new priority is a new place in the order
        d.dropEntry(target);
        d.updatesDirty = true;
    }
    Impl::Update u;
    u.target = target;
    u.priority = priority;
    u.seq = d.nextSeq++;
    u.fn = std::make_shared<SchedulerFunc>(update);
    d.addEntry(target, paused);
    d.pendingUpdates.push_back(std::move(u));
    d.settle();
}

void Scheduler::unscheduleUpdate(void* target) {
    Impl& d = *m_impl;
    if (Impl::Update* u = d.findUpdate(target)) {
        u->removed = true;
        d.dropEntry(target);
        d.updatesDirty = true;
    }
    d.settle();
}

// ---- 4. targets ------------------------------------------------------------------------------------
void Scheduler::unscheduleAllForTarget(void* target) {
    Impl& d = *m_impl;
    if (d.targets.find(target) == d.targets.end()) return; // the clean-up of most nodes ends here
    for (const auto& t : d.timers)
        if (!t->removed && t->target == target) d.removeTimer(t.get());
    if (Impl::Update* u = d.findUpdate(target)) {
        u->removed = true;
        d.dropEntry(target);
        d.updatesDirty = true;
    }
    d.targets.erase(target);
    d.settle();
}

void Scheduler::unscheduleAll() {
    Impl& d = *m_impl;
    for (const auto& t : d.timers)
        t->removed = true;
    for (auto& u : d.updates)
        u.removed = true;
    for (auto& u : d.pendingUpdates)
        u.removed = true;
    d.targets.clear();
    d.timersDirty = d.updatesDirty = true;
    d.settle();
}

void Scheduler::pauseTarget(void* target) {
    auto it = m_impl->targets.find(target);
    if (it != m_impl->targets.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = m_impl->targets.find(target);
    if (it != m_impl->targets.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(void* target) const { return m_impl->isPaused(target); }

// ---- 5. the tick --------------------------------------------------------------------------------------
void Scheduler::update(float dtIn) {
    Impl& d = *m_impl;
    if (d.inTick) {
        logPrint(LogPriority::Warn, "engine", "Scheduler::update called from inside a tick; ignored");
        return;
    }
    const double dt = static_cast<double>(dtIn) * m_timeScale;
    const float dtf = static_cast<float>(dt);
    d.inTick = true;
    ++d.tickNumber;

    // Per-frame updates, by (priority, seq). Updates scheduled meanwhile wait in pendingUpdates,
    // so the vector is stable during the walk (removal only marks).
    for (size_t i = 0; i < d.updates.size(); ++i) {
        Impl::Update& u = d.updates[i];
        if (u.removed || d.isPaused(u.target)) continue;
        std::shared_ptr<SchedulerFunc> fn = u.fn; // the callback may replace or remove its own entry
        (*fn)(dtf);
    }

    // Keyed callbacks, in order of scheduling. New timers append, so the walk by index sees them
    // and skips them for this tick.
    for (size_t i = 0; i < d.timers.size(); ++i) {
        Impl::Timer* t = d.timers[i].get();
        if (t->removed || t->addedInTick == d.tickNumber || d.isPaused(t->target)) continue;
        t->elapsed += dt;
        d.runningTimer = t;
        d.runningTimerRestarted = false;
        auto fire = [&](double passed) -> bool { // answers whether the timer continues this tick
            std::shared_ptr<SchedulerFunc> fn = t->fn;
            (*fn)(static_cast<float>(passed));
            if (t->removed || d.runningTimerRestarted) return false;
            ++t->timesExecuted;
            if (t->repeat != REPEAT_FOREVER && t->timesExecuted > t->repeat) {
                d.removeTimer(t);
                return false;
            }
            return true;
        };
        if (t->useDelay) {
            if (t->elapsed + kTimeEpsilon < t->delay) {
                d.runningTimer = nullptr;
                continue;
            }
            double passed = t->elapsed;
            t->elapsed -= t->delay;
            t->useDelay = false;
            if (!fire(passed)) {
                d.runningTimer = nullptr;
                continue;
            }
            if (t->interval <= 0) t->elapsed = 0; // an every-tick timer starts its cadence next tick
        }
        if (t->interval <= 0) {
            if (t->elapsed > 0) {
                double passed = t->elapsed;
                t->elapsed = 0;
                fire(passed);
            }
        } else {
            // Catch up when a long frame covers several intervals, but never loop unbounded.
            int guard = 0;
            while (t->elapsed + kTimeEpsilon >= t->interval && guard++ < 1000) {
                t->elapsed -= t->interval;
                if (t->elapsed < 0) t->elapsed = 0;
                if (!fire(t->interval)) break;
            }
        }
        d.runningTimer = nullptr;
    }

    d.inTick = false;
    d.settle();

    runFunctionsFromEngineThreadQueue();
}

// ---- 6. engine-thread queue -----------------------------------------------------------------------
void Scheduler::performFunctionInEngineThread(std::function<void()> fn) { postToEngineThread(std::move(fn)); }

void Scheduler::postToEngineThread(std::function<void()> fn) {
    if (!fn) return;
    EngineThreadQueue& q = engineThreadQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.queued.push_back(std::move(fn));
}

void Scheduler::runFunctionsFromEngineThreadQueue() {
    EngineThreadQueue& q = engineThreadQueue(); // `running` is the engine thread's alone
    if (!q.running.empty()) return;             // re-entered from a queued function: the outer call owns the batch
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        if (q.queued.empty()) return;
        q.running.swap(q.queued);
    }
    for (size_t i = 0; i < q.running.size(); ++i)
        q.running[i]();
    q.running.clear();
}

} // namespace eng
