// AppSessionTimer: the one-shot timers of the app's session, 2 s after launch and 2 s after a long
// stay in the background. It exists to be the scheduler's target (it holds no state); the
// application holds it by value for the whole process.
#pragma once

#include "engine/base/RefCounted.h"

class AppSessionTimer : public eng::RefCounted {
  public:
    static constexpr float kDelaySeconds = 2.0f;
    static constexpr const char* kStartKey = "onSessionStartTimer";
    static constexpr const char* kResumeKey = "onSessionResumeTimer";

    AppSessionTimer() = default;
    ~AppSessionTimer() override;

    // Arms the timer once, 2 s from now; arming it again before it fired leaves one pending run.
    void sessionStart();
    void sessionResume();

    // Cross-promotion data, the rating prompt and (at start only) the full-screen ad preparation,
    // skipped on the store "Huawei_InTouch".
    void onSessionStartTimer(float dt);
    void onSessionResumeTimer(float dt);
};
