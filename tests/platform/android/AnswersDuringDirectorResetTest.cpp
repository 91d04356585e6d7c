// Java threads answer at any time, also while the director resets (between tests, and when the
// host shuts down): no answer may be lost or queued into a scheduler that is being freed. Run
// under ThreadSanitizer or AddressSanitizer this also shows a racing or dangling hand-over.
#include "android/Jni.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

TEST(AnswersDuringDirectorReset, EveryAnswerPostedWhileTheDirectorResetsIsHandledOnce) {
    constexpr int kAnswers = 20000;
    eng::Director* dir = eng::Director::getInstance();
    dir->reset();

    std::vector<int> seen(kAnswers, 0); // engine thread only
    const std::thread::id engineThread = std::this_thread::get_id();
    bool offThread = false;
    eng::jni::setAnswerHandler([&](int code, const std::string& text, int type) {
        if (code >= 0 && code < kAnswers && text == "answer" && type == 3) ++seen[static_cast<size_t>(code)];
        if (std::this_thread::get_id() != engineThread) offThread = true;
    });

    // The answers start once the resets have: a loaded machine may otherwise run the whole posting
    // before the engine thread's first reset.
    std::atomic<bool> resetting{false}, done{false};
    std::thread java([&] {
        while (!resetting.load())
            std::this_thread::yield();
        for (int i = 0; i < kAnswers; ++i)
            eng::jni::postAnswer(i, "answer", 3);
        done = true;
    });
    int resets = 0;
    do {
        dir->reset(); // replaces the scheduler while answers keep arriving
        resetting = true;
        dir->getScheduler()->runFunctionsFromEngineThreadQueue();
        ++resets;
    } while (!done.load());
    java.join();
    dir->getScheduler()->runFunctionsFromEngineThreadQueue();
    eng::jni::setAnswerHandler(nullptr);

    EXPECT_GT(resets, 0);
    EXPECT_FALSE(offThread);
    int lost = 0, twice = 0;
    for (int n : seen) {
        lost += n == 0;
        twice += n > 1;
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(twice, 0);
}
