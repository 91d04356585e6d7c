// The scheduler on its own: keyed callbacks and their timing, re-scheduling, self-unscheduling,
// per-frame priorities, paused targets and the engine-thread queue.
#include "engine/core/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace eng;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class SchedulerTest : public ::testing::Test {
  protected:
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            s.update(kDt);
        }
    }
    Scheduler s;
    int frame = 0;
    int targetA = 0, targetB = 0; // opaque targets
};

TEST_F(SchedulerTest, KeyedCallbacksRunOnTheExpectedTicks) {
    struct Case {
        const char* name;
        float interval;
        unsigned repeat;
        float delay;
        std::vector<int> frames; // ticks on which it runs, within the first 80
    };
    const Case cases[] = {
        {"one-shot next tick", 0, 0, 0, {1}},
        {"one-shot after 0.5 s", 0, 0, 0.5f, {30}},
        {"every 0.1 s, 2 repeats", 0.1f, 2, 0, {6, 12, 18}},
        {"every 0.5 s after 0.2 s", 0.5f, Scheduler::REPEAT_FOREVER, 0.2f, {12, 42, 72}},
        {"every tick, 3 repeats after 1/60 s", 0, 3, kDt, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Scheduler sched;
        std::vector<int> ran;
        int f = 0;
        sched.schedule([&](float) { ran.push_back(f); }, &targetA, c.interval, c.repeat, c.delay, false, "k");
        for (f = 1; f <= 80; ++f)
            sched.update(kDt);
        EXPECT_EQ(ran, c.frames) << c.name;
    }
}

TEST_F(SchedulerTest, SchedulingAPendingKeyAgainDoesNotRunItTwice) {
    int runs = 0;
    auto cb = [&](float) { ++runs; };
    s.schedule(cb, &targetA, 0, 0, 0, false, "once");
    s.schedule(cb, &targetA, 0, 0, 0, false, "once");
    EXPECT_TRUE(s.isScheduled("once", &targetA));
    tick(5);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(s.isScheduled("once", &targetA));

    // The same key on another target is another callback.
    s.schedule(cb, &targetA, 0, 0, 0.1f, false, "once");
    s.schedule(cb, &targetB, 0, 0, 0.1f, false, "once");
    tick(2);
    s.schedule(cb, &targetA, 0, 0, 0.1f, false, "once"); // still pending: keeps its time
    tick(4);
    EXPECT_EQ(runs, 3);

    // Re-scheduling changes the interval of the existing entry (5 s, then 0.1 s).
    std::vector<int> ran;
    s.schedule([&](float) { ran.push_back(frame); }, &targetA, 5.0f, false, "idle");
    tick(60);
    s.schedule([&](float) { ran.push_back(frame); }, &targetA, 0.1f, false, "idle");
    tick(12);
    EXPECT_EQ(ran, (std::vector<int>{72, 77, 83})) << "due at once, then every 0.1 s from the remainder";
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleAndRescheduleThemselves) {
    int runs = 0;
    s.schedule(
        [&](float) {
            ++runs;
            s.unschedule("self", &targetA);
        },
        &targetA, 0, false, "self");
    tick(5);
    EXPECT_EQ(runs, 1);

    // A one-shot that schedules itself again from inside its run runs again, a delay later.
    std::vector<int> chain;
    std::function<void(float)> again = [&](float) {
        chain.push_back(frame);
        if (chain.size() < 3) s.schedule(again, &targetB, 0, 0, 0.1f, false, "chain");
    };
    s.schedule(again, &targetB, 0, 0, 0.1f, false, "chain");
    const int start = frame;
    tick(30);
    EXPECT_EQ(chain, (std::vector<int>{start + 6, start + 12, start + 18}));

    // Unscheduling another target's entries and per-frame updates from inside a tick.
    int updates = 0, others = 0;
    s.scheduleUpdate(&targetA, 0, false, [&](float) {
        ++updates;
        s.unscheduleAllForTarget(&targetB);
        s.unscheduleUpdate(&targetA);
    });
    s.schedule([&](float) { ++others; }, &targetB, 0, false, "other");
    tick(3);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(others, 0) << "updates run before keyed callbacks";
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenKeyedCallbacks) {
    std::vector<std::string> order;
    int t[5];
    s.schedule([&](float) { order.push_back("keyed"); }, &t[0], 0, false, "k");
    s.scheduleUpdate(&t[1], 5, false, [&](float) { order.push_back("p5"); });
    s.scheduleUpdate(&t[2], 0, false, [&](float) { order.push_back("p0a"); });
    s.scheduleUpdate(&t[3], -3, false, [&](float) { order.push_back("m3"); });
    s.scheduleUpdate(&t[4], 0, false, [&](float) { order.push_back("p0b"); });
    int sys;
    s.scheduleUpdate(&sys, Scheduler::PRIORITY_SYSTEM, false, [&](float) { order.push_back("system"); });
    tick();
    EXPECT_EQ(order, (std::vector<std::string>{"system", "m3", "p0a", "p0b", "p5", "keyed"}));

    // An update scheduled during a tick starts with the next one; a new priority moves the entry.
    order.clear();
    int late;
    s.scheduleUpdate(&t[2], 0, false, [&](float) {
        order.push_back("p0a");
        s.scheduleUpdate(&late, -10, false, [&](float) { order.push_back("late"); });
    });
    s.scheduleUpdate(&t[4], -5, false, [&](float) { order.push_back("moved"); });
    tick();
    EXPECT_EQ(order, (std::vector<std::string>{"system", "moved", "m3", "p0a", "p5", "keyed"}));
    order.clear();
    tick();
    EXPECT_EQ(order[1], "late");
}

TEST_F(SchedulerTest, PausedTargetsKeepTheirEntriesButDoNotRun) {
    int keyed = 0, updates = 0, other = 0;
    s.schedule([&](float) { ++keyed; }, &targetA, 0.1f, false, "k");
    s.scheduleUpdate(&targetA, 0, false, [&](float) { ++updates; });
    s.schedule([&](float) { ++other; }, &targetB, 0, false, "k");
    s.pauseTarget(&targetA);
    EXPECT_TRUE(s.isTargetPaused(&targetA));
    tick(30);
    EXPECT_EQ(keyed, 0);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(other, 30);
    EXPECT_TRUE(s.isScheduled("k", &targetA));

    s.resumeTarget(&targetA);
    tick(6);
    EXPECT_EQ(updates, 6);
    EXPECT_EQ(keyed, 1) << "paused time does not count towards the interval";

    // Entries made paused wait for the target's resume.
    int waiting = 0;
    int targetC;
    s.schedule([&](float) { ++waiting; }, &targetC, 0, 0, 0, true, "w");
    tick(3);
    EXPECT_EQ(waiting, 0);
    s.resumeTarget(&targetC);
    tick(1);
    EXPECT_EQ(waiting, 1);

    // Dropping every entry of a target forgets its paused state too.
    s.pauseTarget(&targetA);
    s.unscheduleAllForTarget(&targetA);
    EXPECT_FALSE(s.isTargetPaused(&targetA));
    const int before = updates;
    s.scheduleUpdate(&targetA, 0, false, [&](float) { ++updates; });
    tick(1);
    EXPECT_EQ(updates, before + 1);
}

TEST_F(SchedulerTest, TimeScaleAndEngineThreadQueue) {
    std::vector<float> dts;
    s.scheduleUpdate(&targetA, 0, false, [&](float dt) { dts.push_back(dt); });
    s.setTimeScale(0.5f);
    tick();
    EXPECT_FLOAT_EQ(dts.back(), kDt * 0.5f);
    s.setTimeScale(1);

    // Workers queue; the engine thread runs the functions at the end of its next tick, in order.
    std::vector<int> got;
    std::atomic<int> queued{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < 100; ++i) {
                s.performFunctionInEngineThread([&got, w, i] { got.push_back(w * 1000 + i); });
                ++queued;
            }
        });
    for (auto& th : workers)
        th.join();
    EXPECT_TRUE(got.empty());
    tick();
    ASSERT_EQ(got.size(), 400u);
    for (int w = 0; w < 4; ++w) { // each worker's functions keep their order
        int last = -1;
        for (int v : got)
            if (v / 1000 == w) {
                EXPECT_GT(v, last);
                last = v;
            }
    }

    // A function queued by a queued function waits for the next run.
    int second = 0;
    s.performFunctionInEngineThread([&] { s.performFunctionInEngineThread([&] { ++second; }); });
    s.runFunctionsFromEngineThreadQueue();
    EXPECT_EQ(second, 0);
    s.runFunctionsFromEngineThreadQueue();
    EXPECT_EQ(second, 1);
}

} // namespace
