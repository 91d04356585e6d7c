// XKUtils, section 8b: platform service requests over the Java bridge.
//
// Contents: 1. state and helpers   2. start and first-run flags   3. screen coordinates
//           4. links, mail, messages, sharing   5. banners and full-screen ads   6. cross-promotion
//           7. rating and analytics   8. files and folders   9. camera, voice, video, notifications
//           10. device and network queries   11. permissions
//
// The action codes and argument strings are the wire format the Java side reads; the tests compare
// them byte for byte with what the Java side recorded.
#include "framework/core/XKLog.h"
#include "framework/services/XKUtils.h"
#include "framework/services/XKUtilsTimer.h"

#include "android/AndroidLog.h"
#include "android/JavaActions.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/io/SettingsStore.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

// ---- 1. state and helpers -----------------------------------------------------------------------------------
bool XKUtils::s_adsDisabled = false;
// Design-space y of the latest showAds() call; -1 until the first one.
int XKUtils::s_adsLastPosY = -1;
// Filled by getDeviceType(); empty means the Java side has not yet given an answer.
std::string XKUtils::s_deviceType;
// -2 means not worked out yet, 0 means yes and 1 means no. This is the reverse of the two flags
// below, where 1 means yes.
int XKUtils::s_isIPhone5 = -2;
int XKUtils::s_isLowPerformanceDevice = -2;
// The unset mark here is -1, not the -2 of its neighbours; the test in isIosLowPerformanceDevice()
// relies on it.
int XKUtils::s_isIosLowPerformanceDevice = -1;
// Calls to the counting showChartboost() since it last reached its limit or was forced. Startup,
// resume and play button share this one count.
int XKUtils::s_interstitialCount = 0;
XKUtils::PermissionList XKUtils::permissionListCache;

namespace {

namespace action = eng::jni::action;

// A missing key reads as true for the first three keys, so a fresh install needs no setup step
// before they are queried.
constexpr const char* kFirstRunKey = "isFirstRunAfterInstall";
constexpr const char* kInstallRunKey = "isFirstRunAfterInstall2";
constexpr const char* kFirstPlayKey = "isFirstPlay";
constexpr const char* kNewAdRuleKey = "IsNewVormaAndroidNativeVersion";
// The maker's album page, opened by openPemmyStory(null).
constexpr const char* kStoryAlbumUrl = "https://www.pemmyhouse.example/stories";

// Null parts of an argument string are empty.
std::string str(const char* s) { return s ? std::string(s) : std::string(); }
const char* flagText(bool flag) { return flag ? "1" : "0"; }

// Empty parts keep their place, so field positions stay fixed: {"a", "", "c"} with "|" gives
// "a||c". Parts are not escaped, so a part holding the separator would read as two fields.
std::string join(std::initializer_list<std::string> parts, const char* separator) {
    std::string out;
    bool first = true;
    for (const std::string& p : parts) {
        // A flag is used instead of testing out.empty(), because the first part may itself be
        // empty: {"", "x"} must give "|x", not "x".
        if (!first) out += separator;
        out += p;
        first = false;
    }
    return out;
}

void sendVoid(int action, const std::string& arg) { XKUtils::callaction_void(action, arg.c_str()); }
std::string askString(int action, const std::string& arg = std::string()) {
    return XKUtils::callaction_retstr(action, arg.c_str());
}
// Only the exact answer "Y" counts as yes; an empty answer or any other text is no.
bool askYes(int action) { return askString(action) == "Y"; }

// The attribute lets the compiler check the arguments against the format: the format is parameter
// 1 and its values start at 2. It sits on a separate declaration because GCC does not accept it in
// this position on a definition.
std::string formatted(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The result holds at most 255 characters; longer text is cut, not rejected. A formatting error
// gives an empty string.
std::string formatted(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return std::string();
    // vsnprintf returns the length the full text would have had, not what it wrote. For a text of
    // 300 characters n is 300, and the min keeps the copy to the 255 that are in the buffer.
    return std::string(buf, std::min<size_t>(size_t(n), sizeof buf - 1));
}

// The defaults, scale 1 and a zero origin, make every conversion below an identity when there is
// no view yet.
struct ViewMetrics {
    float scaleX = 1, scaleY = 1;
    eng::Vec2 origin;
};

// Read afresh for each conversion, so a changed view scale or viewport takes effect on the next
// call.
ViewMetrics viewMetrics() {
    ViewMetrics m;
    if (eng::GLView* view = eng::Director::getInstance()->getOpenGLView()) {
        m.scaleX = view->getScaleX();
        m.scaleY = view->getScaleY();
        m.origin = view->getViewPortRect().origin;
    }
    return m;
}

eng::SettingsStore* settings() { return eng::SettingsStore::getInstance(); }

} // namespace

// ---- 2. start and first-run flags -------------------------------------------------------------------------------
void XKUtils::start() {
    // Runs on every call, ahead of the guard, while everything below runs once per process.
    installAnswerHandler();
    // The guard protects the first-run flags as well as the timer. A second pass in the same
    // launch would find the install flag already cleared, take the else branch and end the first
    // run too early.
    if (s_started) return;
    s_started = true;
    XKUtilsTimer::instance();
    // The first launch clears the install flag; the second launch clears the first-run flag.
    if (settings()->getBool(kInstallRunKey, true))
        settings()->setBool(kInstallRunKey, false);
    else
        settings()->setBool(kFirstRunKey, false);
    settings()->flush();
}

// Stays true for the whole first launch. On the second launch it turns false once start() has run,
// so query it after start().
bool XKUtils::isFirstRunAfterInstall() { return settings()->getBool(kFirstRunKey, true); }
// True only on the first launch and only until start() runs, because start() clears the key.
bool XKUtils::isInstallRun() { return settings()->getBool(kInstallRunKey, true); }
// The stored 1 comes from setVormaNativeAndroidVersion(); a missing key reads as 0, the old rule.
bool XKUtils::isUseNewAndroidAdRule() { return settings()->getInt(kNewAdRuleKey, 0) == 1; }

// ---- 3. screen coordinates ------------------------------------------------------------------------------------------
int XKUtils::design2RuntimeX(int x, XKAlignment alignment) {
    const ViewMetrics m = viewMetrics();
    float v = m.scaleX * x + m.origin.x;
    if (alignment == XKAlignmentScaleOnly) v -= m.origin.x;
    if (alignment == XKAlignmentViewportTwice) v += m.origin.x;
    return static_cast<int>(v);
}

int XKUtils::design2RuntimeY(int y, XKAlignment alignment) {
    const ViewMetrics m = viewMetrics();
    float v = m.scaleY * y + m.origin.y;
    if (alignment == XKAlignmentScaleOnly) v -= m.origin.y;
    if (alignment == XKAlignmentViewportTwice) v += m.origin.y;
    return static_cast<int>(v);
}

// Widths and heights are lengths, so only the scale applies and the viewport origin plays no part.
int XKUtils::design2RuntimeW(int w) { return static_cast<int>(viewMetrics().scaleX * w); }
int XKUtils::design2RuntimeH(int h) { return static_cast<int>(viewMetrics().scaleY * h); }
// Inverse of design2RuntimeW() apart from the fraction lost there: at scale 1.5, 5 becomes 7, and
// 7 comes back as about 4.67.
float XKUtils::runtime2DesignW(int w) { return w / viewMetrics().scaleX; }
float XKUtils::runtime2DesignH(int h) { return h / viewMetrics().scaleY; }

// ---- 4. links, mail, messages, sharing ----------------------------------------------------------------------------
void XKUtils::openURL(const char* url, bool flag) { sendVoid(action::kOpenUrl, str(url) + (flag ? "|||1" : "")); }

void XKUtils::openPemmyStory(const char* url) { openURL(url ? url : kStoryAlbumUrl, false); }

// All four fields are sent even when null, so a mail without subject and attachment goes out as
// "to||body|".
void XKUtils::sendEMail(const char* to, const char* subject, const char* body, const char* attachment) {
    sendVoid(action::kSendMail, join({str(to), str(subject), str(body), str(attachment)}, "|"));
}

// A null title drops its separator too and sends the bare message, while an empty title still
// sends "|message".
void XKUtils::showMessageYesNo(const char* title, const char* message, int requestId, const ActionCallback& callback) {
    const std::string arg = title ? str(title) + "|" + str(message) : str(message);
    callaction_void_callback(action::kMessageYesNo, requestId, arg.c_str(), callback);
}

void XKUtils::showMessageYesNo(const char* text, int requestId, const ActionCallback& callback) {
    callaction_void_callback(action::kMessageYesNo, requestId, str(text).c_str(), callback);
}

// Request id -1 with an empty callback: the caller gets no answer from this message.
void XKUtils::showMessage(const char* title, const char* message) {
    const std::string arg = title ? str(title) + "|" + str(message) : str(message);
    callaction_void_callback(action::kMessage, -1, arg.c_str(), ActionCallback());
}

void XKUtils::showMessage(const char* text) {
    callaction_void_callback(action::kMessage, -1, str(text).c_str(), ActionCallback());
}

// The first three fields are always there. A null button2 or button3 adds no empty field, so a
// two-button call sends "title|message|button1|button2".
void XKUtils::showMessage3Button(const char* title, const char* message, const char* button1, const char* button2,
                                 const char* button3, int requestId, const ActionCallback& callback) {
    std::string arg = join({str(title), str(message), str(button1)}, "|");
    if (button2) arg += "|" + str(button2);
    if (button3) arg += "|" + str(button3);
    callaction_void_callback(action::kMessage3Button, requestId, arg.c_str(), callback);
}

void XKUtils::showMessage3Button(const char* text, int requestId, const ActionCallback& callback) {
    callaction_void_callback(action::kMessage3Button, requestId, str(text).c_str(), callback);
}

// The wire order differs from the parameter order: the app id goes first, then image and text.
void XKUtils::facebookUploadPhoto(const char* image, const char* text, const char* appId) {
    sendVoid(action::kSharePhoto, join({str(appId), str(image), str(text)}, "|"));
}

void XKUtils::sharePhoto(const char* image, const char* text, const char* appId) {
    facebookUploadPhoto(image, text, appId);
}

// The last two parameters are ignored, and the null app id reaches the Java side as an empty first
// field.
void XKUtils::richSharePhoto(const char* image, const char* text, const char*, const char*) {
    sharePhoto(image, text, nullptr);
}

// ---- 5. banners and full-screen ads
// ------------------------------------------------------------------------------------
void XKUtils::showAds(const char* adUnitId, char kind, int x, int y, int w, int h, XKAlignment alignment,
                      const eng::Vec2& size) {
    // Without start() this is treated as a programming error: it logs the reason and ends the
    // director instead of just ignoring the banner.
    if (!s_started) {
        xkLog("showAds", "please call ::start");
        eng::Director::getInstance()->end();
        return;
    }
    // Stored before the disabled check and before scaling, so getAdsLastPosY() gives the requested
    // design-space value even while ads are off.
    s_adsLastPosY = y;
    if (s_adsDisabled) return;
    // Negative positions and non-positive sizes are placement codes for the Java side: sent as they are.
    if (x >= 0) x = design2RuntimeX(x, alignment);
    // The vertical position follows the same rule as x, with zero counted as a real position. For
    // sizes zero counts as a code, hence the stricter test below.
    if (y >= 0) y = design2RuntimeY(y, alignment);
    if (w > 0) w = design2RuntimeW(w);
    if (h > 0) h = design2RuntimeH(h);
    // The extra size is scaled whatever its sign, unlike w and h above.
    const int sw = design2RuntimeW(static_cast<int>(size.x));
    const int sh = design2RuntimeH(static_cast<int>(size.y));
    std::string arg = formatted("%c,%d,%d,%d,%d,%s,%d,%d", kind, x, y, w, h, str(adUnitId).c_str(), sw, sh);
    // formatted() may return 255 characters; the argument is held to one fewer.
    if (arg.size() > 254) arg.resize(254);
    sendVoid(action::kShowBanner, arg);
}

// Not tied to the disabled flag, so a banner that is already up can still be taken down after ads
// are switched off.
void XKUtils::hideAds() { sendVoid(action::kHideBanner, ""); }

// The Java side answers in runtime pixels and the caller gets design units. At scale 2, an answer
// of 640 by 100 becomes 320 by 50. Both values start at 0, so they are defined even if the parser
// writes nothing.
eng::Size XKUtils::getAdsSize(char kind) {
    const char arg[2] = {kind, '\0'};
    const std::string answer = askString(action::kBannerSize, arg);
    float w = 0, h = 0;
    parsePositionCString(answer.c_str(), w, h);
    return eng::Size(runtime2DesignW(static_cast<int>(w)), runtime2DesignH(static_cast<int>(h)));
}

bool XKUtils::isAdsVisible() { return askYes(action::kBannerVisible); }
bool XKUtils::isAdsReallyVisible() { return askYes(action::kBannerReallyVisible); }

void XKUtils::prepareAdsFullScreen(const char* adUnitId) {
    if (!s_adsDisabled) sendVoid(action::kPrepareFullScreenAd, str(adUnitId));
}

void XKUtils::showAdsFullScreen() {
    if (!s_adsDisabled) sendVoid(action::kFullScreenAd, "");
}

// Sets the flag and sends nothing: later banner and full-screen requests are held back, but a
// visible banner needs its own hideAds() call.
void XKUtils::setAdsDisabled(bool disabled) { s_adsDisabled = disabled; }
bool XKUtils::isAdsDisabled() { return s_adsDisabled; }
int XKUtils::getAdsLastPosY() { return s_adsLastPosY; }

void XKUtils::showChartboost(XKChartboostLocation location) {
    if (!s_adsDisabled) sendVoid(action::kFullScreenAdAt, std::to_string(static_cast<int>(location)));
}

// Counts calls and shows an ad on the n-th. With n = 3, two calls only count and the third shows
// the ad and resets to 0. Either force flag shows it at once and also restarts the count. The
// reset happens even when ads are disabled and nothing is sent.
void XKUtils::showChartboost(int n, bool force1, bool force2, XKChartboostLocation location) {
    ++s_interstitialCount;
    if (s_interstitialCount == n || force1 || force2) {
        showChartboost(location);
        s_interstitialCount = 0;
    }
}

// The first launch after install, and any skipped start, neither shows an ad nor adds to the
// shared count.
void XKUtils::showChartboostOnAppStartup(bool skip, bool force1, bool force2, int n) {
    if (!isFirstRunAfterInstall() && !skip) showChartboost(n, force1, force2, XKChartboostLocationStartup);
}

void XKUtils::showChartboostOnAppResume(bool force1, bool force2, int n) {
    showChartboost(n, force1, force2, XKChartboostLocationResume);
}

// The first accepted press shows no ad and does not count; it only clears the first-play flag.
// Later presses go through the shared count. The unnamed first parameter is ignored.
void XKUtils::showChartboostOnPlayButton(bool, bool force1, bool force2, int n) {
    // A press refused here leaves both the ad count and the first-play flag untouched.
    if (!canClick("playClick", 3000)) return;
    // The flag must be read before it is cleared below; in the other order the very first press
    // would already count toward an ad.
    if (!settings()->getBool(kFirstPlayKey, true)) showChartboost(n, force1, force2, XKChartboostLocationStartup);
    if (settings()->getBool(kFirstPlayKey, true)) {
        settings()->setBool(kFirstPlayKey, false);
        settings()->flush();
    }
}

// The location is ignored: one answer serves all of them. This request answers "1" for yes, so
// askYes(), which expects "Y", would not work.
bool XKUtils::isInterstitialReady(XKChartboostLocation) {
    if (s_adsDisabled) return false;
    return askString(action::kInterstitialReady) == "1";
}

void XKUtils::setChartboostParentControlEnabled() { sendVoid(action::kParentControl, ""); }

void XKUtils::showVormaCrossInterstitial() {
    xkLog("showVormaCrossInterstitial", "XKUtils::showVormaCrossInterstitial Play Ads");
    sendVoid(action::kCrossInterstitial, "");
}

// Only a "Y" writes the setting; any other answer leaves the stored value as it was, so a rule
// once switched on stays on.
void XKUtils::setVormaNativeAndroidVersion(int n) {
    if (askString(action::kNewAdRule, formatted("%d", n)) == "Y") settings()->setInt(kNewAdRuleKey, 1);
}

// ---- 6. cross-promotion
// ----------------------------------------------------------------------------------------------
void XKUtils::showMoreGameButton(int x, int y, int w, int h, const char* text1, const char* text2,
                                 XKAlignment alignment, char kind) {
    if (x >= 0) x = design2RuntimeX(x, alignment);
    if (y >= 0) y = design2RuntimeY(y, alignment);
    w = design2RuntimeW(w);
    h = design2RuntimeH(h);
    std::string arg = formatted("%d,%d,%d,%d,%c", x, y, w, h, kind);
    // The limit covers only the numbers and the kind; the two texts are added afterwards at full
    // length.
    if (arg.size() > 29) arg.resize(29);
    sendVoid(action::kShowMoreGameButton, arg + "," + str(text1) + "," + str(text2));
}

// Uses the same action code as showMoreGameButton() with a different field layout: size, two
// alignments and a flag. Each alignment must be 1 or 2; anything else is logged and nothing is
// sent.
void XKUtils::showMoreGameButtonNew(int w, int h, int alignH, int alignV, bool flag) {
    const bool valid = (alignH == 1 || alignH == 2) && (alignV == 1 || alignV == 2);
    if (!valid) {
        xkLog("showMoreGameButtonNew", "Wrong Alignment Parameter for showMoreGameButtonNew.");
        return;
    }
    sendVoid(action::kShowMoreGameButton,
             formatted("%d,%d,%d,%d,%d", design2RuntimeW(w), design2RuntimeH(h), alignH, alignV, flag ? 1 : 0));
}

void XKUtils::hideMoreGameButton() { sendVoid(action::kHideMoreGameButton, ""); }

void XKUtils::updateMoreGameData(const char* text, bool flag, const char* appId) {
    // The message does not stop the call: after it, the request still goes out once start() has
    // run.
    if (!appId || !*appId || std::string(appId) == "debug_appid") showMessage("ERROR", "please set APPID");
    if (!s_started) {
        xkLog("updateMoreGameData", "please call ::start");
        eng::Director::getInstance()->end();
        return;
    }
    sendVoid(action::kUpdateMoreGameData, join({str(text), flagText(flag), str(appId)}, ","));
}

void XKUtils::setMoreGameFolder(const char* folder) { sendVoid(action::kMoreGameFolder, str(folder)); }
void XKUtils::showMoreGameDialog(const char* a, const char* b) {
    sendVoid(action::kMoreGameDialog, join({str(a), str(b)}, ","));
}
// Anything but "0" counts as enabled, an empty answer included. This is the opposite default to
// askYes().
bool XKUtils::isMoreGameEnabled() { return askString(action::kMoreGameEnabled) != "0"; }
void XKUtils::setMoreGameDialogClickCallbackEnabled(bool flag) {
    sendVoid(action::kMoreGameClickCallback, flagText(flag));
}
void XKUtils::setMoreGameEventCallbackEnabled() { sendVoid(action::kMoreGameEventCallback, ""); }

// ---- 7. rating and analytics
// -------------------------------------------------------------------------------------------
void XKUtils::callRating(bool prompt, const char* a, const char* message, const char* link, bool flag) {
    sendVoid(prompt ? action::kRatePrompt : action::kRate,
             join({str(a), str(message), str(link), flagText(flag)}, ","));
}

void XKUtils::checkRatingOnStartup(const char* a, const char* message, const char* link, bool flag) {
    callRating(false, a, message, link, flag);
}

void XKUtils::promptForRating(const char* a, const char* message, const char* link, bool flag) {
    callRating(true, a, message, link, flag);
    umengEvent0("initiativeRate");
}

// On the two listed channels the dedicated request goes out with three fields. Elsewhere it falls
// back to the non-prompting rating request, which carries a fourth field, here "0".
void XKUtils::firstTimeRating(const char* a, const char* message, const char* link) {
    const std::string channel = getVormaChannel();
    if (channel == "GOOGLE_PLAY" || channel == "CAFE_BAZAAR")
        sendVoid(action::kFirstTimeRating, join({str(a), str(message), str(link)}, ","));
    else
        callRating(false, a, message, link, false);
}

void XKUtils::setRateClickCallbackEnabled(bool flag) { sendVoid(action::kRateClickCallback, flagText(flag)); }

// The arguments after the name must be C strings ending with a null pointer, since the loop has no
// other way to stop. umengEvent("buy", "coins", nullptr) sends "buy,coins".
void XKUtils::umengEvent(const char* name, ...) {
    std::string arg = str(name);
    va_list ap;
    va_start(ap, name);
    while (const char* p = va_arg(ap, const char*))
        arg += std::string(",") + p;
    va_end(ap);
    sendVoid(action::kAnalyticsEvent, arg);
}

void XKUtils::umengEvent0(const char* name) { sendVoid(action::kAnalyticsEvent, str(name)); }
// Takes a fixed count, so no end marker is needed; a null p sends "name," with an empty parameter.
void XKUtils::umengEvent1(const char* name, const char* p) {
    sendVoid(action::kAnalyticsEvent, str(name) + "," + str(p));
}

// ---- 8. files and folders
// -----------------------------------------------------------------------------------------------
void XKUtils::getFolderFiles(const char* folder, std::vector<std::string>& out, const char* extension, int order) {
    const std::string dir = str(folder);
    const std::string ext = str(extension);
    if (dir.compare(0, 11, "/data/data/") != 0) {
        // The Java side lists it: every name is followed by "|"; text after the last "|" is no name.
        const std::string answer = askString(action::kFolderFiles, dir + "|" + ext);
        size_t start = 0;
        // Each pass takes the text up to the next bar. "a.png|b.png|" yields two paths, and an
        // empty answer yields none.
        for (size_t bar = answer.find('|'); bar != std::string::npos; bar = answer.find('|', start)) {
            out.push_back(dir + "/" + answer.substr(start, bar - start));
            start = bar + 1;
        }
    } else {
        DIR* d = opendir(dir.c_str());
        // An unreadable folder returns here, so out keeps its contents and order.
        if (!d) return;
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            // Skips "." and ".." as well as hidden files.
            if (name.empty() || name[0] == '.') continue;
            const std::string path = dir + "/" + name;
            struct stat st;
            if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
            // The length test must come first: for a name shorter than the extension the unsigned
            // subtraction would wrap and compare() would throw. An empty extension matches every
            // file.
            if (name.size() < ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) continue;
            out.push_back(path);
        }
        closedir(d);
    }
    // Works on the whole of out, including entries the caller had before. Order 1 sorts by path;
    // order 2 only reverses the sequence as listed and is no descending sort; other values leave
    // it alone.
    if (order == 1)
        std::sort(out.begin(), out.end());
    else if (order == 2)
        std::reverse(out.begin(), out.end());
}

std::string XKUtils::getTemporaryFolderPath() { return askString(action::kTemporaryFolder); }

// ---- 9. camera, voice, video, notifications, dialogs
// -------------------------------------------------------------------
void XKUtils::showAwardDialog(const char* a, const char* b) {
    sendVoid(action::kAwardDialog, join({str(a), str(b)}, "|"));
}
void XKUtils::showForParentDialog(const char* a, const char* b) {
    sendVoid(action::kParentDialog, join({str(a), str(b)}, "|"));
}
void XKUtils::showVerificationDialog(int n) { sendVoid(action::kVerificationDialog, std::to_string(n)); }

// f5 travels right after f4 although it follows the callback in the parameter list, and extra is
// always the seventh and last field.
void XKUtils::showARCamera(int requestId, const char* text, bool f1, bool f2, bool f3, bool f4,
                           const ActionCallback& callback, bool f5, const char* extra) {
    const std::string arg =
        join({str(text), flagText(f1), flagText(f2), flagText(f3), flagText(f4), flagText(f5), str(extra)}, "|");
    callaction_void_callback(action::kCamera, requestId, arg.c_str(), callback);
}

// Reuses the camera request; the extra field selects the album. With the flag set the argument is
// "|0|0|0|0|0|OPEN_ALBUM,1".
void XKUtils::selectPhotoFromDeviceAlbum(int requestId, const ActionCallback& callback, bool flag) {
    const std::string extra = std::string("OPEN_ALBUM,") + flagText(flag);
    showARCamera(requestId, "", false, false, false, false, callback, false, extra.c_str());
}

void XKUtils::selectPhotoFromDeviceCamera(int requestId, const ActionCallback& callback, bool flag) {
    const std::string extra = std::string("OPEN_CAMERA,") + flagText(flag);
    showARCamera(requestId, "", false, false, false, false, callback, false, extra.c_str());
}

void XKUtils::talkingStartRecord(float a, float b, float c, bool flag, float d, int requestId,
                                 const ActionCallback& callback) {
    // Floats go out with six decimals, so 0.5 becomes "0.500000".
    const std::string arg = formatted("%f,%f,%f,%c,%f", a, b, c, flag ? '1' : '0', d);
    callaction_void_callback(action::kStartRecording, requestId, arg.c_str(), callback);
}

void XKUtils::talkingStopRecord() { sendVoid(action::kStopRecording, ""); }

void XKUtils::talkingStartPlayLast(float a, int requestId, const ActionCallback& callback) {
    callaction_void_callback(action::kPlayLastRecording, requestId, formatted("%f", a).c_str(), callback);
}

void XKUtils::talkingStopPlaying(bool flag) { sendVoid(action::kStopPlaying, flagText(flag)); }

// The argument is file, extra and two rectangles, parted by "|". The request id is always 0, so it
// cannot tell two videos apart.
void XKUtils::playVideo(const char* file, const ActionCallback& callback, const char* extra, const eng::Rect& r1,
                        const eng::Rect& r2) {
    // Rectangles are scaled without the viewport origin. At scale 2, origin (10, 20) and size 100
    // by 50 give "20,40,200,100". Fractions are dropped before scaling and again after it.
    auto rect = [](const eng::Rect& r) {
        return formatted("%d,%d,%d,%d", design2RuntimeX(static_cast<int>(r.origin.x), XKAlignmentScaleOnly),
                         design2RuntimeY(static_cast<int>(r.origin.y), XKAlignmentScaleOnly),
                         design2RuntimeW(static_cast<int>(r.size.width)),
                         design2RuntimeH(static_cast<int>(r.size.height)));
    };
    const std::string arg = join({str(file), str(extra), rect(r1), rect(r2)}, "|");
    callaction_void_callback(action::kPlayVideo, 0, arg.c_str(), callback);
}

void XKUtils::clearAllLocalNotifications() { sendVoid(action::kClearNotifications, ""); }

void XKUtils::addLocalNotification(const char* text, float seconds, bool flag, const char* extra) {
    sendVoid(action::kAddNotification, join({str(text), formatted("%f", seconds), flagText(flag), str(extra)}, "|"));
}

void XKUtils::showOfferwall() { sendVoid(action::kOfferwall, ""); }
bool XKUtils::isOfferwallReady() { return askString(action::kOfferwallReady) == "1"; }
void XKUtils::checkOfferwallRewardOnStartup() { sendVoid(action::kOfferwallRewardCheck, ""); }

// Values are sent as given, with two decimals and no design-to-runtime conversion; the separator
// is "|||".
void XKUtils::showFeedList(float x, float y, float w, float h) {
    sendVoid(action::kShowFeedList, formatted("%.2f|||%.2f|||%.2f|||%.2f", x, y, w, h));
}

void XKUtils::hideFeedList() { sendVoid(action::kHideFeedList, ""); }
void XKUtils::playVibrateEffect() { sendVoid(action::kVibrate, ""); }
void XKUtils::playUIImpactFeedback(int n) { sendVoid(action::kImpactFeedback, std::to_string(n)); }

// ---- 10. device and network queries
// --------------------------------------------------------------------------------------
bool XKUtils::backPressed() { return askString(action::kBackPressed).compare(0, 1, "1") == 0; }
bool XKUtils::isNetworkAvailable() { return askYes(action::kNetworkAvailable); }
bool XKUtils::isWifiNetworkAvailable() { return askYes(action::kWifiAvailable); }
// An answer that does not start with a number gives 0.
int XKUtils::getSystemUptime() { return std::atoi(askString(action::kUptime).c_str()); }
std::string XKUtils::getLocalizedString(const std::string& key) { return askString(action::kLocalizedString, key); }
std::string XKUtils::getDeviceOSFullname() { return askString(action::kOsName); }
std::string XKUtils::getQuobalBIStyleDeviceType() { return askString(action::kDeviceClass); }

// Asks the Java side until it gets a non-empty answer and keeps that for the rest of the process.
// The device checks below build on it.
std::string XKUtils::getDeviceType() {
    if (s_deviceType.empty()) s_deviceType = askString(action::kDeviceType);
    return s_deviceType;
}

std::string XKUtils::getPlatformStoreName() {
    static std::string s_storeName;
    if (s_storeName.empty()) s_storeName = askString(action::kStoreName);
    return s_storeName;
}

std::string XKUtils::getVormaChannel() {
    static std::string s_channel;
    if (s_channel.empty()) s_channel = askString(action::kChannel);
    return s_channel;
}

bool XKUtils::isIPhone5() {
    if (s_isIPhone5 == -2) s_isIPhone5 = getDeviceType() == "iPhone5" ? 0 : 1;
    return s_isIPhone5 == 0;
}

// A prefix test, so "iPhone5" counts as well as "iPhone".
bool XKUtils::isSmallScreen() { return startWith(getDeviceType(), "iPhone"); }

bool XKUtils::isLowPerformanceDevice() {
    if (s_isLowPerformanceDevice == -2) {
        // "iPhone" must match exactly while "Android" is a prefix: "iPhone5" is not low
        // performance, but every type starting with "Android" is.
        const std::string type = getDeviceType();
        s_isLowPerformanceDevice = (type == "iPhone" || startWith(type, "Android")) ? 1 : 0;
    }
    return s_isLowPerformanceDevice == 1;
}

bool XKUtils::isIosLowPerformanceDevice() {
    if (s_isIosLowPerformanceDevice == -1) {
        const std::string type = getDeviceType();
        s_isIosLowPerformanceDevice = (type == "iPad1" || type == "iPhone") ? 1 : 0;
    }
    return s_isIosLowPerformanceDevice == 1;
}

// Widens the previous check by "iPad2". The verdict is not cached, but the device type behind it
// is.
bool XKUtils::isIosLowPerformanceDeviceIPad2() {
    const std::string type = getDeviceType();
    return type == "iPhone" || type == "iPad1" || type == "iPad2";
}

bool XKUtils::isIosLowPerformanceDeviceIPad2Mini1() {
    const std::string type = getDeviceType();
    return type == "iPhone" || type == "iPad1" || type == "iPad2" || type == "iPadMini1";
}

// This and the next five functions return constants without asking the Java side, so no decision
// about a particular device can rest on them.
float XKUtils::getDeviceOSVersion() { return 0.0f; }
std::string XKUtils::getDeviceOrientation() { return "0"; }
std::string XKUtils::getStatusBarOrientation() { return "0"; }
std::string XKUtils::getSystemLanguage() { return "EN"; }
bool XKUtils::isIosRetina() { return true; }
int XKUtils::getIOSDisplayScaleTimes() { return 1; }
void XKUtils::onAppResume(bool) {}

// ---- 11. permissions
// ---------------------------------------------------------------------------------------------------------
std::string XKUtils::permission2Str(const PermissionList& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ",";
        out += std::to_string(static_cast<int>(list[i]));
    }
    return out;
}

// Reverse of permission2Str(): "1,5" gives two entries and an empty text gives none. A field that
// is not a number becomes 0.
XKUtils::PermissionList XKUtils::str2Permission(const std::string& text) {
    PermissionList out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string field = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (comma == std::string::npos) {
            // The last field counts only if it has text, so the trailing comma in "1,5," adds no
            // third entry.
            if (!field.empty()) out.push_back(static_cast<AndroidPermission>(std::atoi(field.c_str())));
            break;
        }
        out.push_back(static_cast<AndroidPermission>(std::atoi(field.c_str())));
        start = comma + 1;
    }
    return out;
}

// One question covers the whole list, so the caller gets a single yes or no and not one per
// permission.
bool XKUtils::hasAndroidPermission(const PermissionList& list) {
    return askString(action::kHasPermission, permission2Str(list)) == "Y";
}
bool XKUtils::hasAndroidPermission(AndroidPermission permission) {
    return hasAndroidPermission(PermissionList{permission});
}

void XKUtils::requestAndroidPermission(const PermissionList& list) {
    // Stored before the request goes out, so the cache already holds this list should an answer
    // arrive during the call. Each new request replaces the earlier list.
    permissionListCache = list;
    const std::string codes = permission2Str(list);
    sendVoid(action::kRequestPermission, codes);
    xkLogf("XKUtils Request Android Permission : %s.", codes.c_str());
}

void XKUtils::requestAndroidPermission(AndroidPermission permission) {
    requestAndroidPermission(PermissionList{permission});
}
