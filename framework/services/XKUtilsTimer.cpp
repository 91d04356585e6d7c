/*
 * Runs one-shot callbacks through the engine scheduler on a single shared target. delayExecute
 * makes that target if needed and hands over to execute, which draws a fresh key from a counter so
 * that pending calls do not replace one another. start uses one fixed key instead and leads
 * through onTimer to XKUtils::deliverWaitingAnswers.
 */
#include "framework/services/XKUtilsTimer.h"
#include "framework/core/XKLog.h"

#include "framework/services/XKUtils.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

#include "android/AndroidLog.h"

#include <string>

// Null until instance() first runs, a state the sound fades check for.
XKUtilsTimer* XKUtils::s_utilsTimer = nullptr;
int XKUtils::s_timerKeyCount = 0;

XKUtilsTimer* XKUtilsTimer::instance() {
    // Holds its creation reference for the life of the process.
    if (!XKUtils::s_utilsTimer) XKUtils::s_utilsTimer = new XKUtilsTimer();
    return XKUtils::s_utilsTimer;
}

void XKUtilsTimer::delayExecute(float delay, const std::function<void(float)>& fn) { instance()->execute(delay, fn); }

void XKUtilsTimer::execute(float delay, const std::function<void(float)>& fn) {
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    // An empty function is refused here, since calling it later would throw.
    if (!scheduler || !fn) {
        xkLog("delayExecute", "no scheduler or no function");
        return;
    }
    const std::string key = "_utilsTimer" + std::to_string(++XKUtils::s_timerKeyCount);
    scheduler->schedule(fn, XKUtils::s_utilsTimer ? XKUtils::s_utilsTimer : this, 0.0f, 0, delay, false, key);
}

namespace {
// The one key of the answer delivery: scheduling it again while pending updates it, never doubles it.
const char* const kDeliveryKey = "_utilsTimerAnswers";
} // namespace

void XKUtilsTimer::start() {
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    if (!scheduler) return;
    scheduler->schedule([this](float dt) { onTimer(dt); }, this, 0.0f, 0, 0.0f, false, kDeliveryKey);
}

void XKUtilsTimer::onTimer(float dt) { XKUtils::deliverWaitingAnswers(dt); }
