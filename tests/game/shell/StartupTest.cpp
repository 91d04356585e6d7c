// Launch, splash and the background/foreground road of GameApplication, headless on the virtual
// clock, with the Java side's record read back. The title scene is a stand-in registered under 22.
#include "framework/services/JavaSide.h"

#include "engine/base/Clock.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/GLView.h"
#include "engine/core/Scheduler.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "framework/services/XKUtils.h"
#include "game/shell/Common.h"
#include "game/shell/ConfigLanguageSetting.h"
#include "game/shell/GameApplication.h"
#include "game/shell/PLoader.h"
#include "game/shell/Splash.h"
#include "game/shell/ToScale.h"
#include "game/shell/tables/CommonTemplate.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using javaside::Call;

namespace {

// ---- the stand-in title scene ------------------------------------------------------------------------
int64_t g_titleBuildCostMs = 0;  // virtual time the title's synchronous build takes
int64_t g_titleBuildUntilMs = 0; // or: the build ends at this virtual time
// Counts the calls of createTitle and is set back to 0 before each launch, so 1 means that the
// launch built its title exactly once.
int g_titlesMade = 0;
// Not reset between launches, and neither is g_titleEnterFrame. Both are read only after the
// checks that the title was made and entered, so they then hold the values of the current launch.
unsigned g_titleMadeFrame = 0;
// 0 stands for "not entered yet"; the hand-over test steps frames until onEnter writes a time
// here.
int64_t g_titleEnterMs = 0;
unsigned g_titleEnterFrame = 0;

// Its own type lets a dynamic_cast tell the title from the splash in the running scene.
class TitleStandIn : public eng::Layer {
  public:
    static TitleStandIn* create() {
        return eng::createAutoreleased<TitleStandIn>([&](TitleStandIn* layer) {
            layer->init();
            return true;
        });
    }
    // Marks the moment the title is shown, which may come many frames after createTitle has built
    // it.
    void onEnter() override {
        eng::Layer::onEnter();
        g_titleEnterMs = XKUtils::millisecond();
        g_titleEnterFrame = eng::Director::getInstance()->getTotalFrames();
    }
};

eng::Node* createTitle(void* arg) {
    EXPECT_EQ(arg, nullptr);
    ++g_titlesMade;
    g_titleMadeFrame = eng::Director::getInstance()->getTotalFrames();
    if (g_titleBuildCostMs > 0) eng::clock::advanceMs(g_titleBuildCostMs);
    if (g_titleBuildUntilMs > 0) eng::clock::advanceMs(g_titleBuildUntilMs - XKUtils::millisecond());
    return TitleStandIn::create();
}

// A static, so the number is taken before any test runs. The first registration of a number wins,
// so the real title scene must not be registered ahead of it in the same program.
PLoader s_title(kP041Home, &createTitle, nullptr);

// Returns copies in the order of the calls, so the result stays valid after the record is cleared.
// Comparing the whole vector checks the number of calls and their arguments at once.
std::vector<Call> callsOf(int action) {
    std::vector<Call> out;
    for (const Call& c : javaside::record())
        if (c.action == action) out.push_back(c);
    return out;
}

class Startup : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(javaside::reset());
        m_dir = testenv::openFreshSettings("startup");
        ASSERT_FALSE(m_dir.empty());
        ConfigLanguageSetting::release();
        m_searchPaths = eng::FileUtils::getInstance()->getSearchPaths();
        XKUtils::setAdsDisabled(false);
        XKUtils::s_interstitialCount = 0;
        javaside::setAdDurationMs(0);
        g_titleBuildCostMs = 0;
        g_titleBuildUntilMs = 0;
        g_titlesMade = 0;
        g_titleEnterMs = 0;
        m_app.reset(new GameApplication());
    }
    void TearDown() override {
        javaside::waitForAnswers();
        step(2);
        m_app.reset();
        eng::FileUtils::getInstance()->setSearchPaths(m_searchPaths);
        ConfigLanguageSetting::release();
        XKUtils::clearActionCallback();
        AppFixture::TearDown();
    }

    // Launches and records the time the splash started.
    void launch() {
        // Earlier calls are dropped, so the record holds only what this launch causes. The time is
        // taken before the launch itself, which makes it a lower bound for the splash's start. A
        // failed ASSERT_ here leaves only this helper, and the test goes on.
        javaside::clearRecord();
        m_launchMs = XKUtils::millisecond();
        ASSERT_TRUE(m_app->applicationDidFinishLaunching());
    }

    std::unique_ptr<GameApplication> m_app;
    std::string m_dir;
    std::vector<std::string> m_searchPaths;
    int64_t m_launchMs = 0;
};

} // namespace

TEST_F(Startup, AppInitMakesTheApplicationInstanceAndAsksForTheGLAttributes) {
    // The fixture's application goes first, so that the instance found below can only be the one
    // gameAppInit made. The local pointer owns that one, and m_app stays empty through TearDown.
    m_app.reset();
    eng::LogCapture log;
    std::unique_ptr<GameApplication> app(gameAppInit());
    EXPECT_EQ(eng::Application::getInstance(), app.get());
    EXPECT_TRUE(log.contains("", "main"));
    app->initGLContextAttrs();
    const eng::GLContextAttrs attrs = eng::Application::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.greenBits, 8);
    EXPECT_EQ(attrs.blueBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
    // The view must have received the same depth and stencil sizes, so this is read after
    // initGLContextAttrs.
    const eng::GLContextAttributes viewAttrs = eng::GLView::getGLContextAttributes();
    EXPECT_EQ(viewAttrs.depth, 24);
    EXPECT_EQ(viewAttrs.stencil, 8);
}

TEST_F(Startup, LaunchSetsDisplayLanguageFramesSplashAndBridge) {
    // A frame of 2000 x 1536 crops the design width: 1000 x 768 of it are visible.
    view()->setFrameSize(2000, 1536);
    eng::SettingsStore::getInstance()->setInt("LanguageType", 0); // an earlier choice is overwritten
    eng::Director* director = eng::Director::getInstance();
    director->setAnimationInterval(0.5f);
    director->setDisplayStats(true);
    director->setProjection(eng::Director::Projection::PERSPECTIVE_3D);
    Common::sound.unloadAll();
    eng::LogCapture log(false);
    launch();

    EXPECT_EQ(director->getProjection(), eng::Director::Projection::ORTHOGRAPHIC_2D);
    EXPECT_EQ(view()->getDesignResolutionSize().width, 1363);
    EXPECT_EQ(view()->getDesignResolutionSize().height, 768);
    EXPECT_EQ(view()->getResolutionPolicy(), eng::ResolutionPolicy::NO_BORDER);
    EXPECT_NEAR(TO_SCALE_WIDTH, 1000.0f / 1363.0f, 1e-4);
    EXPECT_NEAR(TO_SCALE_HEIGHT, 1.0f, 1e-4);

    EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("LanguageType", -1), 1);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 1);
    const std::vector<std::string> paths = eng::FileUtils::getInstance()->getSearchPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_NE(paths.front().find("zh-cn/"), std::string::npos) << paths.front();

    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60.0f);
    EXPECT_TRUE(XKUtils::s_started);
    EXPECT_TRUE(log.contains("GameApplication::applicationDidFinishLaunching: -- APP TARGET Google --", "XKUtils"));
    // The interface sounds are registered before their first play.
    size_t interfaceSounds = 0;
    for (auto& entry : Common::sound.conParams)
        interfaceSounds += entry.first.rfind("Common:", 0) == 0;
    EXPECT_EQ(interfaceSounds, 18u);
    EXPECT_EQ(Common::sound.conParams.size(), 18u);

    step(1);
    eng::Scene* running = director->getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<Splash*>(running->getChildren().at(0)), nullptr);
    Common::sound.unloadAll();
}

// A frame wider than the design crops its height: the ratios tell the scenes so.
TEST_F(Startup, LaunchOnAWideFrameScalesTheHeight) {
    view()->setFrameSize(2732, 1152);
    launch();
    EXPECT_NEAR(TO_SCALE_WIDTH, 1.0f, 1e-4);
    EXPECT_NEAR(TO_SCALE_HEIGHT, (1363.0f * 1152 / 2732) / 768.0f, 1e-3);
    Common::sound.unloadAll();
}

TEST_F(Startup, StartTimerAtTwoSecondsRefreshesPromotionRatingAndPreparesTheAd) {
    launch();
    // Just short of the 2 s mark; the next 0.2 s bring the total to 2.1 s and cross it.
    stepSeconds(1.9f);
    EXPECT_TRUE(callsOf(21).empty());
    stepSeconds(0.2f);
    const std::string appId = CommonTemplate::googleValue("THIS_APP_ID");
    const std::string link = CommonTemplate::googleValue("THIS_APP_STORE_URL");
    const std::string unit = CommonTemplate::googleValue("GOOGLE_ADS_ID_INTERSTITIAL");
    std::vector<Call> timerCalls;
    // Collects the three actions in one list, so that the comparison also covers their order,
    // which a callsOf for each action would lose.
    for (const Call& c : javaside::record())
        if (c.action == 21 || c.action == 22 || c.action == 41) timerCalls.push_back(c);
    // Where the argument text begins with a comma, its first field is empty.
    const std::vector<Call> expected = {
        javaside::voidCall(action::kUpdateMoreGameData, ",1," + appId),
        javaside::voidCall(action::kRate,
                           ",If you like this game please rate it to keep free updates coming. Thanks!," + link + ",0"),
        javaside::voidCall(action::kPrepareFullScreenAd, unit),
    };
    EXPECT_EQ(timerCalls, expected);
    // Shown nowhere: the start timer only prepares the full-screen ad.
    EXPECT_TRUE(callsOf(31).empty());
}

// The splash hands over no earlier than 3000 ms after it started, and at once when the title's
// build itself took that long.
TEST_F(Startup, SplashHandsOverAfterThreeSecondsAndSendsAction14) {
    struct Case {
        int64_t buildMs; // -1: until exactly 3000 ms after the splash started
        bool sameFrame;
    };
    for (const Case& c : {Case{0, false}, Case{200, false}, Case{3100, true}, Case{-1, true}}) {
        SCOPED_TRACE(c.buildMs);
        g_titleBuildCostMs = c.buildMs > 0 ? c.buildMs : 0;
        g_titleBuildUntilMs = c.buildMs < 0 ? XKUtils::millisecond() + 3000 : 0;
        g_titlesMade = 0;
        g_titleEnterMs = 0;
        launch();
        const int64_t start = m_launchMs;
        for (int i = 0; i < 400 && g_titleEnterMs == 0; ++i) {
            step(1);
            if (g_titleEnterMs == 0) {
                EXPECT_TRUE(callsOf(14).empty());
            }
        }
        ASSERT_EQ(g_titlesMade, 1);
        ASSERT_NE(g_titleEnterMs, 0);
        EXPECT_GE(g_titleEnterMs, start + 3000);
        if (c.sameFrame) {
            EXPECT_EQ(g_titleEnterFrame, g_titleMadeFrame);
        } else {
            EXPECT_LT(g_titleEnterMs, start + 3000 + 17); // within the frame that reaches 3000 ms
            EXPECT_GT(g_titleEnterFrame, g_titleMadeFrame);
        }
        EXPECT_EQ(callsOf(14), std::vector<Call>{javaside::voidCall(action::kSplashHandedOver, "")});
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        ASSERT_NE(running, nullptr);
        ASSERT_EQ(running->getChildrenCount(), 1u);
        EXPECT_NE(dynamic_cast<TitleStandIn*>(running->getChildren().at(0)), nullptr);
    }
}

TEST_F(Startup, BackgroundAndForegroundStopSoundsPostEventsAndArmTheResumeOnlyAfter30s) {
    launch();
    step(3 * 60 + 10); // past the splash and the start timer
    int pauses = 0, resumes = 0;
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    eng::EventListenerCustom* pauseListener =
        dispatcher->addCustomEventListener("myPauseGame", [&](eng::EventCustom*) { ++pauses; });
    eng::EventListenerCustom* resumeListener =
        dispatcher->addCustomEventListener("myResumeGame", [&](eng::EventCustom*) { ++resumes; });
    const int music = XKUtils::playBackgroundMusic("sound/test/audio_two_seconds.mp3", 1.0f);
    ASSERT_GE(music, 0);
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    AppSessionTimer* timer = &m_app->getSessionTimer();

    struct Case {
        int64_t awayMs;
        bool resumeArmed;
    };
    for (const Case& c : {Case{29999, false}, Case{30000, true}}) {
        SCOPED_TRACE(c.awayMs);
        javaside::clearRecord();
        eng::LogCapture log;
        m_app->applicationDidEnterBackground();
        EXPECT_FALSE(eng::Director::getInstance()->isAnimating());
        EXPECT_TRUE(XKUtils::isEffectPaused(music));
        EXPECT_EQ(m_app->getBackgroundTime(), XKUtils::millisecond());
        EXPECT_EQ(pauses, c.resumeArmed ? 2 : 1);

        eng::clock::advanceMs(c.awayMs);
        m_app->applicationWillEnterForeground();
        EXPECT_TRUE(eng::Director::getInstance()->isAnimating());
        EXPECT_TRUE(XKUtils::isEffectPlaying(music));
        EXPECT_EQ(resumes, c.resumeArmed ? 2 : 1);
        EXPECT_EQ(scheduler->isScheduled(AppSessionTimer::kResumeKey, timer), c.resumeArmed);
        if (c.resumeArmed) {
            EXPECT_EQ(callsOf(31), std::vector<Call>{javaside::voidCall(action::kFullScreenAdAt, "2")});
            // The desktop's full-screen ad stops the frame loop while it shows; let it close first.
            javaside::untilTheAdHasClosed();
            stepSeconds(2.05f);
            EXPECT_EQ(callsOf(21).size(), 1u);
            EXPECT_EQ(callsOf(22).size(), 1u);
            EXPECT_TRUE(callsOf(41).empty()); // no ad is prepared on resume
        } else {
            EXPECT_TRUE(log.contains("session resume less than: 30000", "XKUtils"));
            EXPECT_TRUE(callsOf(31).empty());
            stepSeconds(2.05f);
            EXPECT_TRUE(callsOf(21).empty());
        }
    }
    dispatcher->removeEventListener(pauseListener);
    dispatcher->removeEventListener(resumeListener);
    XKUtils::stopBackgroundMusic();
}

// The store name and the channel are asked once per process, so each case launches in a process
// of its own. On "Huawei_InTouch" neither timer sends anything; on "China_Telecom" and the channel
// "AUDIT" the timers run and every ad request, the prepared one included, is dropped. Each of these
// processes also shows the launch starting the bridge (its first start clears the install flag).
TEST_F(Startup, StoresAndChannelsThatHoldBackTheTimersOrTheAds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* store;
        const char* channel;
        bool timers, ads;
    };
    for (const Case& c : {Case{"Huawei_InTouch", "OTHER", false, true}, Case{"China_Telecom", "OTHER", true, false},
                          Case{"Other", "AUDIT", true, false}, Case{"Other", "OTHER", true, true}}) {
        SCOPED_TRACE(std::string(c.store) + " / " + c.channel);
        EXPECT_EXIT(
            {
                javaside::setAnswer(action::kStoreName, c.store);
                javaside::setAnswer(action::kChannel, c.channel);
                std::string wrong;
                if (XKUtils::s_started) wrong += "bridge started before the launch; ";
                launch();
                if (!XKUtils::s_started || XKUtils::isInstallRun()) wrong += "bridge not started; ";
                if (XKUtils::isAdsDisabled() == c.ads) wrong += "ads switch; ";
                stepSeconds(2.1f);
                if (callsOf(21).empty() == c.timers) wrong += "promotion data; ";
                if (callsOf(22).empty() == c.timers) wrong += "rating prompt; ";
                if (callsOf(41).empty() == (c.timers && c.ads)) wrong += "prepared ad; ";
                // A long absence: the resume timer keeps to the same rule, the resume ad to the ads.
                javaside::clearRecord();
                m_app->applicationDidEnterBackground();
                eng::clock::advanceMs(30000);
                m_app->applicationWillEnterForeground();
                if (callsOf(31).empty() == c.ads) wrong += "resume ad; ";
                javaside::untilTheAdHasClosed();
                stepSeconds(2.1f);
                if (callsOf(21).empty() == c.timers) wrong += "resume promotion data; ";
                std::fprintf(stderr, "%s\n", wrong.c_str());
                std::_Exit(wrong.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// The no-ads build flag is read at run time: set, the launch switches ads off; clear, it leaves them on.
TEST_F(Startup, NoAdsFlagSwitchesAdsOffAtLaunch) {
    // The flag must be set before the launch, which is where it is read.
    DEBUG_NO_ADS = true;
    launch();
    EXPECT_TRUE(XKUtils::isAdsDisabled());
    // The flag is global and SetUp does not touch it, so it is cleared here for the tests that
    // follow. SetUp does turn the ads themselves back on.
    DEBUG_NO_ADS = false;
}
