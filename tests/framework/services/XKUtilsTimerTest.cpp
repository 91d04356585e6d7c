// The framework timer's one-shot delayed calls, on the virtual clock.
#include "framework/services/XKUtilsTimer.h"
#include "framework/services/XKUtils.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Steps the frame clock by hand and checks when a delayed call fires, in what order, and under
// which scheduler key it waits. The timer object and the key counter are statics shared by all
// callers, so the last test measures the counter against its starting value.
class XKUtilsTimerTest : public AppFixture {};

TEST_F(XKUtilsTimerTest, ZeroDelayRunsAtTheNextFrameNotAtOnce) {
    int runs = 0;
    XKUtils::delayExecute(0, [&](float) { ++runs; });
    EXPECT_EQ(runs, 0);
    ASSERT_NE(XKUtils::s_utilsTimer, nullptr) << "made on first need";
    step(1);
    EXPECT_EQ(runs, 1);
    step(5);
    EXPECT_EQ(runs, 1) << "once only";
}

TEST_F(XKUtilsTimerTest, EqualDelaysInOneFrameBothRun) {
    std::vector<int> order;
    XKUtils::delayExecute(0.5f, [&](float) { order.push_back(1); });
    XKUtils::delayExecute(0.5f, [&](float) { order.push_back(2); });
    step(29);
    // At 60 frames a second 0.5 s is 30 frames: 29 steps stop just short, and 2 more pass it
    // whichever way rounding falls.
    EXPECT_TRUE(order.empty());
    step(2);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(XKUtilsTimerTest, KeysCountUpForTheProcess) {
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    const int before = XKUtils::s_timerKeyCount;
    // No captures here: these calls are still waiting when the test body ends.
    XKUtils::delayExecute(1, [](float) {});
    XKUtils::delayExecute(1, [](float) {});
    EXPECT_EQ(XKUtils::s_timerKeyCount, before + 2);
    EXPECT_TRUE(scheduler->isScheduled("_utilsTimer" + std::to_string(before + 1), XKUtils::s_utilsTimer));
    EXPECT_TRUE(scheduler->isScheduled("_utilsTimer" + std::to_string(before + 2), XKUtils::s_utilsTimer));
    XKUtilsTimer* same = XKUtils::s_utilsTimer;
    XKUtilsTimer::delayExecute(1, [](float) {});
    EXPECT_EQ(XKUtils::s_utilsTimer, same) << "one instance for the process";
    XKUtils::delayExecute(1, nullptr); // an empty function is refused, not scheduled
    // Two calls through XKUtils and one through XKUtilsTimer make three; the refused one used up
    // no key.
    EXPECT_EQ(XKUtils::s_timerKeyCount, before + 3);
}

} // namespace
