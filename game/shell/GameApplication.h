// GameApplication: the application object the engine drives, one per process.
//
// Launch (applicationDidFinishLaunching), in this order: the GL view if the director has none;
// 2D projection; design resolution 1363 x 768, no border; the visible-to-design ratios
// (TO_SCALE_WIDTH, TO_SCALE_HEIGHT); Chinese, stored, and "zh-cn/" first on the search path; ads
// off on the store "China_Telecom" or the channel "AUDIT"; no statistics, 1/60 s frames; the
// splash; the Java bridge; the random seed; the start timer (2 s); the "Common" sounds; ads off in
// DEBUG_NO_ADS (a build flag read at run time; off in the shipped build).
//
// Background: the frame loop stops, every sound pauses, the time is noted, "myPauseGame" is
// posted. Foreground: the loop restarts, the sounds resume; after 30000 ms or more away the
// resume ad is requested and the resume timer armed; then "myResumeGame" is posted. Scenes learn
// of both only through those two events.
#pragma once

#include "engine/core/Application.h"
#include "game/shell/AppSessionTimer.h"

// Ads switched off at launch when set (tests switch it; PEMMY_DEBUG_NO_ADS starts it on).
extern bool DEBUG_NO_ADS;

class GameApplication : public eng::Application {
  public:
    static constexpr float kDesignWidth = 1363.0f;
    static constexpr float kDesignHeight = 768.0f;
    static constexpr long long kSessionResumeMs = 30000;
    static constexpr const char* kPauseEvent = "myPauseGame";
    static constexpr const char* kResumeEvent = "myResumeGame";

    GameApplication() = default;
    ~GameApplication() override = default;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;

    long long getBackgroundTime() const { return m_backgroundTime; }
    AppSessionTimer& getSessionTimer() { return m_timer; }

  private:
    long long m_backgroundTime = 0;
    AppSessionTimer m_timer;
};

// The app-init entry point: the platform glue calls it once, before the launch handler. It logs
// one line under the tag "main" and makes the one GameApplication, which becomes the engine's
// application instance and is never freed.
GameApplication* gameAppInit();
