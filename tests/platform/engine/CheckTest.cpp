#include "engine/base/Check.h"
#include "engine/base/RefCounted.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <thread>

using namespace eng;

// A release build compiles the checks out by design: what they catch cannot be shown there.
#define SKIP_WITHOUT_CHECKS()                                                                                          \
    if (!checksEnabled()) GTEST_SKIP() << "checks are compiled out of this build (PEMMY_CHECKS off, as in Release)"

// Every build type but Release and MinSizeRel has them on (the project's default); a test build
// that lost them would skip every test of what they catch.
TEST(Checks, AreOnInTheTestBuild) {
    if (!PEMMY_BUILD_TYPE_HAS_CHECKS) GTEST_SKIP() << "this build type compiles the checks out (Release)";
    EXPECT_TRUE(checksEnabled()) << "configure the tests with PEMMY_CHECKS=ON (any build type but Release)";
}

TEST(ChecksDeathTest, BrokenInvariantLogsAndAborts) {
    SKIP_WITHOUT_CHECKS();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ENG_CHECK(1 + 1 == 3, "arithmetic"),
                 "check failed at .*CheckTest.cpp:[0-9]+: arithmetic \\(1 \\+ 1 == 3\\)");
}

TEST(ChecksDeathTest, EngineObjectsTouchedOffTheEngineThreadAbort) {
    SKIP_WITHOUT_CHECKS();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Director::getInstance();
    auto* node = Node::create();
    node->retain();
    auto offThread = [](auto fn) { std::thread(fn).join(); };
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
