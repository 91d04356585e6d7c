// XKUtilsTimer: the one scheduler target of the framework's one-shot timers.
//
// It has no state of its own; timers filed under it can be told apart from other targets' and
// cancelled together. The one instance is XKUtils::s_utilsTimer, made on first need and kept for
// the life of the process. The Java bridge adds the delivery of its waiting answers here.
#pragma once

#include "engine/base/RefCounted.h"

#include <functional>

class XKUtilsTimer : public eng::RefCounted {
  public:
    // Makes XKUtils::s_utilsTimer when there is none yet, then runs `execute` on it.
    static void delayExecute(float delay, const std::function<void(float)>& fn);
    // The instance, made when there is none yet.
    static XKUtilsTimer* instance();

    // Schedules fn once, `delay` seconds from now, under the key "_utilsTimer<n>" (n counts from 1).
    void execute(float delay, const std::function<void(float)>& fn);

    // The Java bridge's answer delivery: `start` schedules `onTimer` once for the next frame
    // (starting it again before it ran still gives one run); `onTimer` hands every waiting answer
    // to the pending callback, oldest first.
    void start();
    void onTimer(float dt);
};
