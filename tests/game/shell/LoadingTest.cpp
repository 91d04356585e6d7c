// Scene changes through Loading::gotoScene, headless on the virtual clock: the two roads, the
// loading screen's timeline, its release of the previous scene's sounds, the preload wait and the
// full-screen ad pacing. The next scenes are small stand-ins registered under their numbers.
#include "framework/services/JavaSide.h"

#include "engine/base/BackgroundWork.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayer.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPToolbar.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/SceneTraits.h"
#include "support/AppFixture.h"
#include "support/LayoutText.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

using javaside::Call;

namespace {

// ---- stand-in scenes -------------------------------------------------------------------------------
struct Visit {
    int made = 0;
    void* arg = nullptr;
    int64_t madeMs = 0;
    int64_t enteredMs = 0;
};
std::map<int, Visit> g_visits;

class StandIn : public XKLayer {
  public:
    static StandIn* create(int number, void* arg) {
        StandIn* layer = eng::createAutoreleased<StandIn>([&](StandIn* made) {
            made->m_number = number;
            made->init();
            return true;
        });
        Visit& v = g_visits[number];
        ++v.made;
        v.arg = arg;
        v.madeMs = XKUtils::millisecond();
        return layer;
    }
    void onEnter() override {
        XKLayer::onEnter();
        g_visits[m_number].enteredMs = XKUtils::millisecond();
    }
    int m_number = 0;
};

// A layout without images: the preloader completes it within a few frames.
void preloadQuick() { XKLayerJsonPreload::getInstance()->asyncPreload("game/json/test/gen2_empty.json", nullptr, {}); }
// A request that another one outlasts: the test posts its completion when it wants.
void preloadSlow() {
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(XKLayerJsonPreload::kStartNotification);
    preloadQuick();
}

PLoader s_lobby(
    kP001Lobby, [](void* arg) -> eng::Node* { return StandIn::create(1, arg); }, &preloadSlow);
PLoader s_tree(
    kP002Tree, [](void* arg) -> eng::Node* { return StandIn::create(4, arg); }, &preloadQuick);
PLoader s_map(
    kP031Main, [](void* arg) -> eng::Node* { return StandIn::create(18, arg); }, &preloadQuick);
PLoader s_card(
    kP032Card, [](void* arg) -> eng::Node* { return StandIn::create(19, arg); }, nullptr);
PLoader s_achieve(
    kP033Achieve, [](void* arg) -> eng::Node* { return StandIn::create(21, arg); }, nullptr);

std::vector<Call> callsOf(int action) {
    std::vector<Call> out;
    for (const Call& c : javaside::record())
        if (c.action == action) out.push_back(c);
    return out;
}

StandIn* runningStandIn() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildrenCount() != 1) return nullptr;
    return dynamic_cast<StandIn*>(scene->getChildren().at(0));
}

// The loading pictures are narrower than the window: they stand centred on its bottom edge.
constexpr float kLoadingWidth = 1000, kLoadingHeight = 700;

void writeLayout(const std::string& relative, const std::string& childName) {
    const std::string path = testenv::sandbox() + relative;
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    eng::FileUtils::writeStringToFile(
        layouttext::layout(layouttext::scene({layouttext::node("SingleNodeObjectData", childName)},
                                             layouttext::size(kLoadingWidth, kLoadingHeight))),
        path);
}

class LoadingRoads : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(javaside::reset());
        javaside::setAdDurationMs(0);
        ASSERT_FALSE(testenv::openFreshSettings("loading").empty());
        XKUtils::start();
        XKUtils::setAdsDisabled(false);
        XKUtils::s_interstitialCount = 0;
        ZPToolbar::setBackKeyEnabled(true);
        m_searchPaths = eng::FileUtils::getInstance()->getSearchPaths();
        writeLayout("game/json/p044_loading1.json", "HealthNotice");
        writeLayout("game/json/p045_loading2.json", "HealthNotice");
        eng::FileUtils::getInstance()->addSearchPath(testenv::sandbox(), true);
        Common::sound.unloadAll();
        g_visits.clear();
        (void)XKLayerJsonPreload::getInstance(); // its workers start on the engine thread
    }
    void TearDown() override {
        javaside::waitForAnswers();
        for (int i = 0; i < 300 && XKLayerJsonPreload::getInstance()->getTaskCount() > 0; ++i)
            step(1);
        step(2);
        Common::sound.unloadAll();
        XKUtils::stopBackgroundMusic();
        eng::FileUtils::getInstance()->setSearchPaths(m_searchPaths);
        ZPToolbar::setBackKeyEnabled(true);
        AppFixture::TearDown();
    }

    // Steps until the loading layer's entry fade has ended; answers T (0 when it never does).
    int64_t untilLoadingBegins(Loading* loading, int limit = 120) {
        for (int i = 0; i < limit && loading->getLoadStartTime() == 0; ++i)
            step(1);
        return loading->getLoadStartTime();
    }
    // Frames until done; each frame also gives the preloader's workers a moment of real time.
    bool until(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            step(1);
        }
        return done();
    }

    std::vector<std::string> m_searchPaths;
};

} // namespace

TEST_F(LoadingRoads, SubGamesAndCallsWithAnArgumentFadeStraightToTheNewScene) {
    int record = 7;
    struct Case {
        GameNumber game;
        void* arg;
    };
    for (const Case& c : {Case{kP002Tree, nullptr}, Case{kP031Main, &record}}) {
        SCOPED_TRACE(static_cast<int>(c.game));
        g_visits.clear();
        const int64_t start = XKUtils::millisecond();
        EXPECT_EQ(Loading::gotoScene(c.game, c.arg), nullptr);
        EXPECT_EQ(Loading::s_loadingType, 1);
        // Made during the call, while the old scene still shows; the back key is on again at once.
        EXPECT_EQ(g_visits[c.game].made, 1);
        EXPECT_EQ(g_visits[c.game].arg, c.arg);
        EXPECT_TRUE(ZPToolbar::s_backKeyEnabled);
        step(1);
        EXPECT_TRUE(eng::Director::getInstance()->isInTransition());
        ASSERT_TRUE(until([] { return runningStandIn() != nullptr; }, 120));
        const int64_t took = XKUtils::millisecond() - start;
        EXPECT_GE(took, 800);
        EXPECT_LE(took, 800 + 3 * 17);
        EXPECT_EQ(g_visits[c.game].made, 1);
    }
}

// Without an argument, exactly the eight sub-games of the hubs take the direct fade.
TEST(LoadingRoad, OnlyTheSubGamesFadeStraightIn) {
    const std::set<int> subGames = {3, 4, 5, 8, 9, 12, 13, 15};
    for (int n = 1; n <= 22; ++n)
        EXPECT_EQ(sceneTraits(n).subGame, subGames.count(n) == 1) << n;
}

TEST_F(LoadingRoads, LoadingScreenReleasesPreloadsAndShowsTheSceneNoEarlierThan500ms) {
    eng::SettingsStore::getInstance()->setInt("gameCount", 0);
    eng::SettingsStore::getInstance()->setInt("modelCount", 0);
    Common::sound.play("P001:sfx_02");
    ASSERT_EQ(Common::sound.conParams.count("P001:sfx_02"), 1u);
    const int music = XKUtils::playBackgroundMusic("sound/test/audio_two_seconds.mp3", 1.0f);
    // What the old scene leaves in the caches: skeleton data and a texture that nothing shows any
    // more, and its last screenshot.
    const std::string skeleton = "game/skeleton/fixture/gingerbread.json";
    ASSERT_NE(XKSkeletonDataCache::getInstance()->addSkeletonData(skeleton, "game/skeleton/fixture/gingerbread.atlas"),
              nullptr);
    int purges = 0;
    const int purgeHook = eng::Director::getInstance()->addPurgeHook([&purges] { ++purges; });
    {
        auto* shot = new eng::Image(); // its one reference goes to the screenshot slot
        ASSERT_TRUE(shot->initWithImageFile(eng::FileUtils::getInstance()->fullPathForFilename("appIcon.png")));
        XKUtils::releaseLastScreenShot();
        XKUtils::last_screenshot_image = shot;
    }
    javaside::clearRecord();

    Loading* loading = Loading::gotoScene(kP031Main, nullptr);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(Loading::s_loadingType, 2);
    EXPECT_FALSE(ZPToolbar::s_backKeyEnabled);
    loading->retain(); // observed past its scene's release
    ASSERT_NE(loading->getLayout(), nullptr);
    EXPECT_EQ(loading->getLayout()->getJsonFileName(), "game/json/p044_loading1.json");
    ASSERT_NE(loading->getLayout()->getSubNode("HealthNotice"), nullptr);
    EXPECT_FALSE(loading->getLayout()->getSubNode("HealthNotice")->isVisible());
    EXPECT_EQ(g_visits[18].made, 0);

    const int64_t fadeStart = XKUtils::millisecond();
    const int64_t T = untilLoadingBegins(loading);
    ASSERT_NE(T, 0);
    EXPECT_GE(T - fadeStart, 800);
    EXPECT_TRUE(callsOf(31).empty()); // "gameCount" 0: no ad

    // The picture stands centred on the bottom edge; the screen takes every touch, even where the
    // picture does not reach.
    const eng::Vec2 corner = loading->getLayout()->convertToWorldSpace(eng::Vec2(0, 0));
    EXPECT_FLOAT_EQ(corner.x, (1363 - kLoadingWidth) / 2);
    EXPECT_FLOAT_EQ(corner.y, 0);
    int passed = 0;
    auto* probe = eng::EventListenerTouchOneByOne::create();
    probe->onBegan = [&passed](eng::Touch*, eng::Event*) {
        ++passed;
        return true;
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(probe, 1);
    for (const eng::Vec2& p : {eng::Vec2(681, 384), eng::Vec2(20, 750), eng::Vec2(1350, 10)})
        testtouch::tap(p);
    eng::Director::getInstance()->getEventDispatcher()->removeEventListener(probe);
    EXPECT_EQ(passed, 0) << "touches went past the loading screen";

    ASSERT_TRUE(until([] { return g_visits[18].made == 1; }));
    EXPECT_GE(g_visits[18].madeMs, T + 100);
    // The old scene's caches are emptied before the next scene is made.
    EXPECT_EQ(XKSkeletonDataCache::getInstance()->getSkeletonData(skeleton), nullptr);
    EXPECT_EQ(purges, 1) << "the engine's caches were not purged";
    eng::Director::getInstance()->removePurgeHook(purgeHook);
    EXPECT_EQ(XKUtils::getLastScreenShotImage(), nullptr);
    // The old scene's keyed sounds are gone, the interface sounds are registered again, the
    // music played on.
    EXPECT_EQ(Common::sound.conParams.count("P001:sfx_02"), 0u);
    EXPECT_EQ(Common::sound.conParams.count("Common:button"), 1u);
    EXPECT_TRUE(XKUtils::isEffectPlaying(music));
    EXPECT_EQ(XKUtils::getBackgroundMusicId(), music);

    ASSERT_TRUE(until([] { return g_visits[18].enteredMs != 0; }));
    EXPECT_GE(g_visits[18].enteredMs, T + 500);
    EXPECT_LT(g_visits[18].enteredMs, std::max(T + 500, g_visits[18].madeMs) + 2 * 17);
    EXPECT_TRUE(ZPToolbar::s_backKeyEnabled);
    ASSERT_TRUE(until([] { return runningStandIn() != nullptr; }, 120));
    EXPECT_EQ(g_visits[18].made, 1);
    EXPECT_EQ(loading->getPendingPreloads(), 0);

    // The loading screen has left: a late preload event reaches nothing of it.
    step(2);
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(XKLayerJsonPreload::kCompleteNotification);
    EXPECT_EQ(loading->getPendingPreloads(), 0);
    EXPECT_EQ(g_visits[18].made, 1);
    loading->release();
}

// On the virtual clock the frame that shows the scene does not depend on how fast the machine
// loads: a loader slowed down by a fifth of a second per job shows it on the same frame.
TEST_F(LoadingRoads, TheSceneShowsOnTheSameFrameHoweverSlowTheLoader) {
    auto framesUntilShown = [&](int delayMs) {
        eng::SettingsStore::getInstance()->setInt("gameCount", 0);
        eng::SettingsStore::getInstance()->setInt("modelCount", 0);
        eng::background::setSimulatedDelayMs(delayMs);
        g_visits.clear();
        EXPECT_NE(Loading::gotoScene(kP031Main, nullptr), nullptr);
        int frames = 0;
        for (; frames < 600 && g_visits[18].enteredMs == 0; ++frames)
            step(1);
        eng::background::setSimulatedDelayMs(0);
        until([] { return runningStandIn() != nullptr; }, 120);
        return frames;
    };
    const int quick = framesUntilShown(0);
    EXPECT_LT(quick, 600);
    EXPECT_EQ(framesUntilShown(200), quick);
}

TEST_F(LoadingRoads, ASlowPreloadShowsTheSceneAtOnceWhenItCompletes) {
    Loading* loading = Loading::gotoScene(kP001Lobby, nullptr);
    ASSERT_NE(loading, nullptr);
    loading->retain();
    const int64_t T = untilLoadingBegins(loading);
    ASSERT_NE(T, 0);
    // The quick request completes; the slow one keeps the scene waiting.
    ASSERT_TRUE(until([&] { return loading->getPendingPreloads() == 1; }));
    ASSERT_LT(XKUtils::millisecond(), T + 2000);
    stepSeconds(static_cast<float>(T + 2000 - XKUtils::millisecond()) / 1000.0f);
    EXPECT_EQ(g_visits[1].made, 0);
    EXPECT_EQ(loading->getPendingPreloads(), 1);
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(XKLayerJsonPreload::kCompleteNotification);
    EXPECT_EQ(g_visits[1].made, 1);
    step(1);
    EXPECT_NE(g_visits[1].enteredMs, 0); // on the next frame, no 500 ms wait left
    EXPECT_GE(g_visits[1].enteredMs, T + 2000);
    loading->release();
}

TEST_F(LoadingRoads, AdPacingReadsGameCountThenModelCount) {
    struct Case {
        int gameCount, modelCount;
        bool ad;
        int gameAfter, modelAfter;
        GameNumber next; // the card shop or the achievements desk: both show the second picture
    };
    for (const Case& c : {Case{3, 5, true, 0, 5, kP032Card}, Case{2, 5, true, 2, 0, kP033Achieve},
                          Case{2, 2, false, 2, 2, kP032Card}}) {
        SCOPED_TRACE(std::to_string(c.gameCount) + "/" + std::to_string(c.modelCount));
        eng::SettingsStore* store = eng::SettingsStore::getInstance();
        store->setInt("gameCount", c.gameCount);
        store->setInt("modelCount", c.modelCount);
        javaside::clearRecord();
        g_visits.clear();
        // These stand-ins have no preload function: the loading screen still waits out its 500 ms.
        Loading* loading = Loading::gotoScene(c.next, nullptr);
        ASSERT_NE(loading, nullptr);
        ASSERT_NE(loading->getLayout(), nullptr);
        EXPECT_EQ(loading->getLayout()->getJsonFileName(), "game/json/p045_loading2.json");
        loading->retain();
        const int64_t T = untilLoadingBegins(loading);
        ASSERT_NE(T, 0);
        EXPECT_EQ(callsOf(31),
                  c.ad ? std::vector<Call>{javaside::voidCall(action::kFullScreenAdAt, "3")} : std::vector<Call>{});
        EXPECT_EQ(store->getInt("gameCount", -1), c.gameAfter);
        EXPECT_EQ(store->getInt("modelCount", -1), c.modelAfter);
        const Visit& next = g_visits[c.next];
        ASSERT_TRUE(until([&next] { return next.enteredMs != 0; }));
        EXPECT_GE(next.madeMs, T + 100);
        EXPECT_GE(next.enteredMs, T + 500);
        javaside::waitForAnswers();
        until([] { return runningStandIn() != nullptr && eng::Director::getInstance()->isAnimating(); }, 300);
        loading->release();
    }
}

// The channel is asked once per process: the audit build's loading screen shows its health notice
// in a process of its own.
TEST_F(LoadingRoads, TheAuditChannelShowsTheHealthNotice) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            javaside::setAnswer(action::kChannel, "AUDIT");
            Loading* loading = Loading::gotoScene(kP031Main, nullptr);
            eng::Node* notice =
                loading && loading->getLayout() ? loading->getLayout()->getSubNode("HealthNotice") : nullptr;
            std::_Exit(notice && notice->isVisible() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LoadingRoads, ANumberWithoutRegistrationChangesNothing) {
    eng::Scene* before = eng::Director::getInstance()->getRunningScene();
    EXPECT_EQ(Loading::gotoScene(kP032Send, nullptr), nullptr);
    EXPECT_EQ(Loading::gotoScene(kP006Packaging, nullptr), nullptr);
    EXPECT_TRUE(ZPToolbar::s_backKeyEnabled);
    step(3);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), before);
    EXPECT_FALSE(eng::Director::getInstance()->isInTransition());
}

TEST_F(LoadingRoads, ASecondChangeWhileOneIsUnderWayIsIgnoredWithALogLine) {
    struct Case {
        GameNumber first;
        int framesIntoTheChange; // where the second call lands
    };
    // The direct fade; the loading screen's fade in, its wait and its fade out.
    for (const Case& c : {Case{kP002Tree, 1}, Case{kP031Main, 0}, Case{kP031Main, 50}, Case{kP031Main, 90}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.first)) + " +" + std::to_string(c.framesIntoTheChange));
        g_visits.clear();
        Loading::gotoScene(c.first, nullptr);
        step(c.framesIntoTheChange);
        ASSERT_TRUE(Loading::isChangeRunning());
        eng::LogCapture log;
        EXPECT_EQ(Loading::gotoScene(kP032Card, nullptr), nullptr);
        EXPECT_TRUE(log.contains("the change to 19 is ignored", "XKUtils")) << "no log line";
        const int first = c.first == kP002Tree ? 4 : 18;
        ASSERT_TRUE(until([first] { return runningStandIn() && runningStandIn()->m_number == first; }, 300));
        until([] { return !Loading::isChangeRunning(); }, 120);
        EXPECT_EQ(g_visits[19].made, 0);
        EXPECT_EQ(g_visits[first].made, 1);
    }
    // Once the change is over the next one goes ahead.
    ASSERT_FALSE(Loading::isChangeRunning());
    Loading::gotoScene(kP032Card, nullptr);
    ASSERT_TRUE(until([] { return g_visits[19].made == 1; }, 300));
}
