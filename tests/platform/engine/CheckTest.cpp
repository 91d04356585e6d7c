/*
 * Verifies that a broken invariant ends the process with a message naming file, line and
 * condition, and that engine objects are guarded against use from other threads. The death tests
 * match the printed text, so rewording a check's message breaks them.
 */
#include "engine/base/Check.h"
#include "engine/base/RefCounted.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <thread>

using namespace eng;

TEST(Checks, AreOnInTheTestBuild) {
    EXPECT_TRUE(checksEnabled()) << "configure the tests with PEMMY_CHECKS=ON (any build type but Release)";
}

TEST(ChecksDeathTest, BrokenInvariantLogsAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ENG_CHECK(1 + 1 == 3, "arithmetic"),
                 "check failed at .*CheckTest.cpp:[0-9]+: arithmetic \\(1 \\+ 1 == 3\\)");
}

TEST(ChecksDeathTest, EngineObjectsTouchedOffTheEngineThreadAbort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Director::getInstance();
    auto* node = Node::create();
    node->retain();
    auto offThread = [](auto fn) { std::thread(fn).join(); };
    // The dying statement runs in a child process, so this process's node keeps its count and the
    // release below still balances the retain.
    EXPECT_DEATH(offThread([node] { node->retain(); }), "retain off the engine thread");
    EXPECT_DEATH(offThread([node] { node->addChild(Node::create()); }), "off the engine thread");
    EXPECT_DEATH(offThread([] { Renderer::instance().render(); }), "renderer off the engine thread");
    node->release();
    AutoreleasePool::instance().drain();
}

TEST(Checks, AnObjectMadeOnAWorkerIsCountedThereAndOnTheEngineThread) {
    Director::getInstance();
    struct Counted : RefCounted {};
    RefCounted* made = nullptr;
    std::thread([&made] {
        made = new Counted();
        made->retain();
        made->release();
    }).join();
    // The worker leaves the count at 1; here it goes to 2, back to 1, then to 0.
    made->retain();
    made->release();
    made->release();
    SUCCEED();
}
