/*
 * Two one-shot timers on the engine's scheduler move the promotion, rating and ad calls out of the
 * launch and resume handlers. Arming only registers a callback; when it fires, the store check
 * comes first, then the shared refresh. The start callback goes on to prepare the full-screen ad,
 * which the resume callback leaves out.
 */
#include "game/shell/AppSessionTimer.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "framework/services/XKUtils.h"
#include "game/shell/tables/CommonTemplate.h"

#include <string>

namespace {

const char* const kRatingMessage = "If you like this game please rate it to keep free updates coming. Thanks!";

// Interval 0 and repeat 0 give a single run after the delay. The target and the key together
// identify a timer, so the start and resume timers can be pending side by side.
void arm(AppSessionTimer* timer, void (AppSessionTimer::*fire)(float), const char* key) {
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    if (!scheduler) return;
    scheduler->schedule([timer, fire](float dt) { (timer->*fire)(dt); }, timer, 0.0f, 0, AppSessionTimer::kDelaySeconds,
                        false, key);
}

// False on the store whose build must not talk to the cross-promotion and rating services.
bool sessionServicesAllowed() { return XKUtils::getPlatformStoreName() != "Huawei_InTouch"; }

// The store "Google" is read whatever store the app came from.
void refreshPromotionAndRating() {
    const std::string appId = CommonTemplate::googleValue("THIS_APP_ID");
    XKUtils::updateMoreGameData("", true, appId.c_str());
    const std::string link = CommonTemplate::googleValue("THIS_APP_STORE_URL");
    XKUtils::checkRatingOnStartup(nullptr, kRatingMessage, link.c_str(), false);
}

} // namespace

AppSessionTimer::~AppSessionTimer() {
    // The scheduled lambda keeps a raw pointer to this object, so a pending run has to be dropped
    // before the object goes.
    if (eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler())
        scheduler->unscheduleAllForTarget(this);
}

void AppSessionTimer::sessionStart() { arm(this, &AppSessionTimer::onSessionStartTimer, kStartKey); }

void AppSessionTimer::sessionResume() { arm(this, &AppSessionTimer::onSessionResumeTimer, kResumeKey); }

void AppSessionTimer::onSessionStartTimer(float) {
    if (!sessionServicesAllowed()) return;
    refreshPromotionAndRating();
    // The local string keeps the characters alive for the bridge call, which takes a plain
    // pointer.
    const std::string unit = CommonTemplate::googleValue("GOOGLE_ADS_ID_INTERSTITIAL");
    XKUtils::prepareAdsFullScreen(unit.c_str());
}

void AppSessionTimer::onSessionResumeTimer(float) {
    if (!sessionServicesAllowed()) return;
    refreshPromotionAndRating();
}
