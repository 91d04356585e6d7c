// Platform service requests: the wire string of every action as the Java side recorded it, the
// reading of string answers, the guards before start, ad pacing and the first-run flags.
#include "JavaBridgeFixture.h"
#include "JavaSide.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/SettingsStore.h"
#include "framework/services/XKUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using javaside::Call;
using javaside::callbackCall;
using javaside::sent;
using javaside::stringCall;
using javaside::voidCall;

namespace {

// Runs XKUtils requests against a recorded Java side and compares the exact calls that go out, or
// feeds in string answers and checks what the readers make of them. A test wraps a request in
// sent(), which yields the calls made while it ran, and sets answers with javaside::setAnswer,
// where nullptr brings the default answer back. XKUtils keeps its state in statics and the
// settings store, so tests write those directly to imitate a fresh launch, a forgotten cache or a
// given interstitial count. The fixture fixes the screen geometry, on which the pixel numbers in
// the expected strings depend.
const XKUtils::ActionCallback kIgnore = [](int, const char*) {};

// Adds a known view geometry to the bridge fixture. Changing the frame or the design size changes
// the expected banner, button and video strings and the banner size read back from an answer.
class Services : public JavaBridgeFixture {
  protected:
    void SetUp() override {
        JavaBridgeFixture::SetUp();
        // A fatal failure inside the base SetUp returns from that function alone, so it has to be
        // checked here before the view is touched.
        if (HasFatalFailure()) return;
        // A frame of 2000 x 1536 pixels: scale 2 on both axes, the design area 363 pixels left of it.
        view()->setFrameSize(2000, 1536);
        // NO_BORDER takes the larger of the two axis ratios. The height gives 1536 / 768 = 2 and
        // the width less than that, so the design area becomes 2726 pixels wide and overhangs the
        // 2000-pixel frame by 363 on each side.
        view()->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::NO_BORDER);
        // These four values are the premises of the wire strings below. A fatal failure here keeps
        // the test body from running, so a geometry problem shows up once and not as many wrong
        // strings.
        ASSERT_FLOAT_EQ(view()->getScaleX(), 2.0f);
        ASSERT_FLOAT_EQ(view()->getScaleY(), 2.0f);
        ASSERT_FLOAT_EQ(view()->getViewPortRect().origin.x, -363.0f);
        ASSERT_FLOAT_EQ(view()->getViewPortRect().origin.y, 0.0f);
    }

    // Full-screen ads answer 119 and then 120 (which stops the frame loop, then starts it again):
    // once both are handled the loop runs again before the next test.
    void settleJavaAnswers() {
        // The qualified name is needed: this method has the same name as the base one, and an
        // unqualified call would call itself without end.
        JavaBridgeFixture::settleJavaAnswers();
        // A loop left stopped would affect what follows, so the state is asserted here, next to
        // the ads that caused it.
        ASSERT_TRUE(eng::Director::getInstance()->isAnimating());
    }
};

} // namespace

// Takes the two guarded requests in turn. Each must send nothing, log its own name in the "please
// call ::start" message and put the director into its ending state.
TEST_F(Services, RequestsBeforeStartEndTheApp) {
    XKUtils::s_started = false; // as at launch
    XKUtils::s_adsLastPosY = -1;
    eng::LogCapture log;
    // The log capture is created before this call, since the message is part of what the guard has
    // to produce.
    EXPECT_TRUE(sent([] { XKUtils::showAds("unit", '5', -2, -1, 0, 0, XKUtils::XKAlignmentViewport, {}); }).empty());
    EXPECT_TRUE(log.contains("showAds: please call ::start", "XKUtils"));
    EXPECT_TRUE(eng::Director::getInstance()->isEnding());
    EXPECT_EQ(XKUtils::getAdsLastPosY(), -1);

    // The ending state of the first request is cleared and the log emptied, so that the checks
    // below speak for updateMoreGameData alone.
    eng::Director::getInstance()->reset();
    log.clear();
    EXPECT_TRUE(sent([] { XKUtils::updateMoreGameData("data", true, "app7"); }).empty());
    EXPECT_TRUE(log.contains("updateMoreGameData: please call ::start", "XKUtils"));
    EXPECT_TRUE(eng::Director::getInstance()->isEnding());
    // A missing app id still shows its message box first.
    EXPECT_EQ(sent([] { XKUtils::updateMoreGameData("data", true, nullptr); }),
              (std::vector<Call>{callbackCall(action::kMessage, -1, "ERROR|please set APPID")}));
    // Every other request works before start.
    EXPECT_EQ(sent([] { XKUtils::hideAds(); }), (std::vector<Call>{voidCall(action::kHideBanner, "")}));
}

// Walks two settings keys through two launches. With both keys missing both flags read true; the
// first start turns isInstallRun false, and the second launch's start turns isFirstRunAfterInstall
// false as well. The first flag therefore stays true for the whole first launch, while the second
// is true only until start has run.
TEST_F(Services, StartAdvancesTheFirstRunFlagsOnce) {
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    store->deleteKey("isFirstRunAfterInstall");
    store->deleteKey("isFirstRunAfterInstall2");
    EXPECT_TRUE(XKUtils::isFirstRunAfterInstall());
    EXPECT_TRUE(XKUtils::isInstallRun());
    // Clearing the static while leaving the store alone imitates a new process on the same
    // installation: memory is fresh, the settings persist.
    XKUtils::s_started = false; // the first launch after installation
    XKUtils::start();
    EXPECT_TRUE(XKUtils::s_started);
    EXPECT_NE(XKUtils::s_utilsTimer, nullptr);
    EXPECT_TRUE(XKUtils::isFirstRunAfterInstall());
    EXPECT_FALSE(XKUtils::isInstallRun());
    // If this repeated call advanced the flags again, isFirstRunAfterInstall would already turn
    // false during the first launch.
    XKUtils::start(); // later calls of the same launch do nothing
    EXPECT_TRUE(XKUtils::isFirstRunAfterInstall());
    XKUtils::s_started = false; // the second launch
    XKUtils::start();
    EXPECT_FALSE(XKUtils::isFirstRunAfterInstall());
    EXPECT_FALSE(XKUtils::isInstallRun());
}

// Table test: each row runs one request and lists the complete calls expected from it, with
// action, callback key where there is one, and argument string. A new request needs a row here; a
// changed separator, field order or number format fails the row that uses it.
TEST_F(Services, EveryActionSendsItsWireString) {
    // showAds and updateMoreGameData send nothing before start, so their rows depend on this call.
    XKUtils::start();
    // Full-screen ads are among the rows; with no duration to wait for, their answers can be
    // settled at the end of the test.
    javaside::setAdDurationMs(0);
    const std::string folder = testenv::sandbox() + "pictures";
    // Longer than the 254 characters a banner string may have, so that the cut falls inside the
    // id.
    const std::string longId(300, 'u');
    // One request with its expected calls. An empty expected list states that the request must
    // send nothing; several entries state their order too. The request is a std::function because
    // some rows capture the folder or the long id by reference, and both outlive the table.
    struct Row {
        const char* what;
        std::function<void()> request;
        std::vector<Call> expected;
    };
    // Text arguments passed as null become empty fields in most rows, yet a missing title of
    // showMessageYesNo drops its separator too, and a missing button of showMessage3Button is left
    // out. Flags travel as 1 or 0. Banner and button placement codes of -1 and -2 go out unscaled,
    // while real positions and sizes are doubled. In the row cut to 254, the leading
    // "5,-1,-2,0,0," takes 12 characters, which leaves 242 of the 300 id characters and no room
    // for the size fields.
    const Row rows[] = {
        {"openURL",
         [] { XKUtils::openURL("https://a.example/x?q=1", false); },
         {voidCall(action::kOpenUrl, "https://a.example/x?q=1")}},
        {"openURL in app",
         [] { XKUtils::openURL("https://a.example/", true); },
         {voidCall(action::kOpenUrl, "https://a.example/|||1")}},
        {"openPemmyStory",
         [] { XKUtils::openPemmyStory(nullptr); },
         {voidCall(action::kOpenUrl, "https://www.pemmyhouse.example/stories")}},
        {"sendEMail",
         [] { XKUtils::sendEMail("to@a.example", "Subject", "Body text", nullptr); },
         {voidCall(action::kSendMail, "to@a.example|Subject|Body text|")}},
        {"showMessageYesNo",
         [] { XKUtils::showMessageYesNo("Title", "Message", 5, kIgnore); },
         {callbackCall(action::kMessageYesNo, 5, "Title|Message")}},
        {"showMessageYesNo without title",
         [] { XKUtils::showMessageYesNo(nullptr, "Message", 6, kIgnore); },
         {callbackCall(action::kMessageYesNo, 6, "Message")}},
        {"showMessageYesNo text",
         [] { XKUtils::showMessageYesNo("Text", 7, kIgnore); },
         {callbackCall(action::kMessageYesNo, 7, "Text")}},
        {"showMessage",
         [] { XKUtils::showMessage("Title", "Message"); },
         {callbackCall(action::kMessage, -1, "Title|Message")}},
        {"showMessage text", [] { XKUtils::showMessage("Only"); }, {callbackCall(action::kMessage, -1, "Only")}},
        {"facebookUploadPhoto",
         [] { XKUtils::facebookUploadPhoto("/tmp/none.png", "hi", "app1"); },
         {voidCall(action::kSharePhoto, "app1|/tmp/none.png|hi")}},
        {"sharePhoto",
         [] { XKUtils::sharePhoto("/tmp/none.png", nullptr, nullptr); },
         {voidCall(action::kSharePhoto, "|/tmp/none.png|")}},
        {"richSharePhoto",
         [] { XKUtils::richSharePhoto("/tmp/none.png", "t", "a", "b"); },
         {voidCall(action::kSharePhoto, "|/tmp/none.png|t")}},
        {"showAds",
         [] {
             // Viewport alignment scales and then adds the viewport origin: x = 100 * 2 - 363 =
             // -163 and y = 50 * 2 + 0 = 100. Width and height are only scaled, 300 x 60 to 600 x
             // 120, and so is the trailing size, 320 x 50 to 640 x 100.
             XKUtils::showAds("unit", '5', 100, 50, 300, 60, XKUtils::XKAlignmentViewport, {320, 50});
         },
         {voidCall(action::kShowBanner, "5,-163,100,600,120,unit,640,100")}},
        {"showAds placement codes",
         [] { XKUtils::showAds("unit", '5', -2, -1, 0, 0, XKUtils::XKAlignmentViewport, {}); },
         {voidCall(action::kShowBanner, "5,-2,-1,0,0,unit,0,0")}},
        {"showAds origin twice",
         [] {
             // Here the origin is added two times: 100 * 2 - 2 * 363 = -526. The size 1.9 comes
             // out as 2 because the fraction is dropped before scaling (1 * 2); scaling first
             // would give 3.
             XKUtils::showAds("u", '5', 100, 10, 10, 10, XKUtils::XKAlignmentViewportTwice, {1.9f, 1});
         },
         {voidCall(action::kShowBanner, "5,-526,20,20,20,u,2,2")}},
        {"showAds cut to 254",
         [&longId] { XKUtils::showAds(longId.c_str(), '5', -1, -2, 0, 0, XKUtils::XKAlignmentViewport, {}); },
         {voidCall(action::kShowBanner, ("5,-1,-2,0,0," + longId).substr(0, 254))}},
        {"hideAds", [] { XKUtils::hideAds(); }, {voidCall(action::kHideBanner, "")}},
        {"showMoreGameButton",
         [] { XKUtils::showMoreGameButton(-1, -1, 74, 74, "store.id", "search", XKUtils::XKAlignmentViewport, '1'); },
         {voidCall(action::kShowMoreGameButton, "-1,-1,148,148,1,store.id,search")}},
        {"showMoreGameButton scaled",
         [] { XKUtils::showMoreGameButton(10, 20, 5, 5, "a", "b", XKUtils::XKAlignmentScaleOnly, '2'); },
         {voidCall(action::kShowMoreGameButton, "20,40,10,10,2,a,b")}},
        {"showMoreGameButtonNew",
         [] { XKUtils::showMoreGameButtonNew(50, 40, 1, 2, true); },
         {voidCall(action::kShowMoreGameButton, "100,80,1,2,1")}},
        {"showMoreGameButtonNew wrong alignment", [] { XKUtils::showMoreGameButtonNew(50, 40, 0, 2, true); }, {}},
        {"showMoreGameButtonNew wrong vertical alignment",
         [] { XKUtils::showMoreGameButtonNew(50, 40, 2, 3, false); },
         {}},
        {"hideMoreGameButton", [] { XKUtils::hideMoreGameButton(); }, {voidCall(action::kHideMoreGameButton, "")}},
        {"updateMoreGameData",
         [] { XKUtils::updateMoreGameData("data", true, "app7"); },
         {voidCall(action::kUpdateMoreGameData, "data,1,app7")}},
        {"updateMoreGameData placeholder id",
         [] { XKUtils::updateMoreGameData("data", false, "debug_appid"); },
         {callbackCall(action::kMessage, -1, "ERROR|please set APPID"),
          voidCall(action::kUpdateMoreGameData, "data,0,debug_appid")}},
        {"checkRatingOnStartup",
         [] { XKUtils::checkRatingOnStartup(nullptr, "msg", "link", true); },
         {voidCall(action::kRate, ",msg,link,1")}},
        {"promptForRating",
         [] { XKUtils::promptForRating("a", "m", "l", false); },
         {voidCall(action::kRatePrompt, "a,m,l,0"), voidCall(action::kAnalyticsEvent, "initiativeRate")}},
        {"setMoreGameFolder",
         [] { XKUtils::setMoreGameFolder("more/"); },
         {voidCall(action::kMoreGameFolder, "more/")}},
        {"showMoreGameDialog",
         [] { XKUtils::showMoreGameDialog("a", "b"); },
         {voidCall(action::kMoreGameDialog, "a,b")}},
        {"getFolderFiles",
         [&folder] {
             // The row is concerned with the question alone, folder and extension joined by "|".
             // The order argument does not travel, and what becomes of the names is tested in
             // FolderListingsAndPermissionLists.
             std::vector<std::string> out;
             XKUtils::getFolderFiles(folder.c_str(), out, ".png", 0);
         },
         {stringCall(action::kFolderFiles, folder + "|.png")}},
        {"showMessage3Button",
         [] { XKUtils::showMessage3Button(nullptr, "m", "a", nullptr, "c", 9, kIgnore); },
         {callbackCall(action::kMessage3Button, 9, "|m|a|c")}},
        {"showMessage3Button two",
         [] { XKUtils::showMessage3Button("T", "m", "a", "b", nullptr, 10, kIgnore); },
         {callbackCall(action::kMessage3Button, 10, "T|m|a|b")}},
        {"showMessage3Button text",
         [] { XKUtils::showMessage3Button("text", 11, kIgnore); },
         {callbackCall(action::kMessage3Button, 11, "text")}},
        {"showAwardDialog", [] { XKUtils::showAwardDialog("a", "b"); }, {voidCall(action::kAwardDialog, "a|b")}},
        {"showARCamera",
         [] { XKUtils::showARCamera(12, "txt", true, false, true, false, kIgnore, true, nullptr); },
         {callbackCall(action::kCamera, 12, "txt|1|0|1|0|1|")}},
        {"selectPhotoFromDeviceAlbum",
         [] { XKUtils::selectPhotoFromDeviceAlbum(13, kIgnore, true); },
         {callbackCall(action::kCamera, 13, "|0|0|0|0|0|OPEN_ALBUM,1")}},
        {"selectPhotoFromDeviceCamera",
         [] { XKUtils::selectPhotoFromDeviceCamera(14, kIgnore, false); },
         {callbackCall(action::kCamera, 14, "|0|0|0|0|0|OPEN_CAMERA,0")}},
        {"showChartboost",
         [] { XKUtils::showChartboost(XKUtils::XKChartboostLocationResume); },
         {voidCall(action::kFullScreenAdAt, "2")}},
        {"showChartboost placement 3",
         [] { XKUtils::showChartboost(static_cast<XKUtils::XKChartboostLocation>(3)); },
         {voidCall(action::kFullScreenAdAt, "3")}},
        {"backPressed", [] { XKUtils::backPressed(); }, {stringCall(action::kBackPressed, "")}},
        {"isAdsVisible", [] { XKUtils::isAdsVisible(); }, {stringCall(action::kBannerVisible, "")}},
        {"getTemporaryFolderPath",
         [] { XKUtils::getTemporaryFolderPath(); },
         {stringCall(action::kTemporaryFolder, "")}},
        {"prepareAdsFullScreen",
         [] { XKUtils::prepareAdsFullScreen("full1"); },
         {voidCall(action::kPrepareFullScreenAd, "full1")}},
        {"showAdsFullScreen", [] { XKUtils::showAdsFullScreen(); }, {voidCall(action::kFullScreenAd, "")}},
        {"umengEvent",
         [] { XKUtils::umengEvent("ev", "p1", "p2", static_cast<const char*>(nullptr)); },
         {voidCall(action::kAnalyticsEvent, "ev,p1,p2")}},
        {"umengEvent0",
         [] { XKUtils::umengEvent0("gametime_lessthan3"); },
         {voidCall(action::kAnalyticsEvent, "gametime_lessthan3")}},
        {"umengEvent1", [] { XKUtils::umengEvent1("ev", "p"); }, {voidCall(action::kAnalyticsEvent, "ev,p")}},
        {"talkingStartRecord",
         [] { XKUtils::talkingStartRecord(1.5f, 2, 0.25f, true, 3, 15, kIgnore); },
         {callbackCall(action::kStartRecording, 15, "1.500000,2.000000,0.250000,1,3.000000")}},
        {"talkingStopRecord", [] { XKUtils::talkingStopRecord(); }, {voidCall(action::kStopRecording, "")}},
        {"talkingStartPlayLast",
         [] { XKUtils::talkingStartPlayLast(0.5f, 16, kIgnore); },
         {callbackCall(action::kPlayLastRecording, 16, "0.500000")}},
        {"talkingStopPlaying", [] { XKUtils::talkingStopPlaying(true); }, {voidCall(action::kStopPlaying, "1")}},
        {"clearAllLocalNotifications",
         [] { XKUtils::clearAllLocalNotifications(); },
         {voidCall(action::kClearNotifications, "")}},
        {"addLocalNotification",
         [] { XKUtils::addLocalNotification("Come back", 90.5f, true, nullptr); },
         {voidCall(action::kAddNotification, "Come back|90.500000|1|")}},
        {"isAdsReallyVisible", [] { XKUtils::isAdsReallyVisible(); }, {stringCall(action::kBannerReallyVisible, "")}},
        {"showForParentDialog",
         [] { XKUtils::showForParentDialog("app", "https://a.example/p"); },
         {voidCall(action::kParentDialog, "app|https://a.example/p")}},
        {"isNetworkAvailable", [] { XKUtils::isNetworkAvailable(); }, {stringCall(action::kNetworkAvailable, "")}},
        {"isMoreGameEnabled", [] { XKUtils::isMoreGameEnabled(); }, {stringCall(action::kMoreGameEnabled, "")}},
        {"getSystemUptime", [] { XKUtils::getSystemUptime(); }, {stringCall(action::kUptime, "")}},
        {"setMoreGameDialogClickCallbackEnabled",
         [] { XKUtils::setMoreGameDialogClickCallbackEnabled(false); },
         {voidCall(action::kMoreGameClickCallback, "0")}},
        {"setRateClickCallbackEnabled",
         [] { XKUtils::setRateClickCallbackEnabled(true); },
         {voidCall(action::kRateClickCallback, "1")}},
        {"setMoreGameEventCallbackEnabled",
         [] { XKUtils::setMoreGameEventCallbackEnabled(); },
         {voidCall(action::kMoreGameEventCallback, "")}},
        {"playVideo",
         [] {
             // Both rectangles are scaled without the viewport offset, so x = 10 gives 20 and not
             // -343. Fractions are cut before the doubling: 0.9, 1.9, 2.5 and 3.5 become 0, 1, 2
             // and 3, then 0, 2, 4 and 6. The null argument leaves the empty field between the
             // first two bars.
             XKUtils::playVideo("v.mp4", kIgnore, nullptr, eng::Rect(10, 20, 30, 40),
                                eng::Rect(0.9f, 1.9f, 2.5f, 3.5f));
         },
         {callbackCall(action::kPlayVideo, 0, "v.mp4||20,40,60,80|0,2,4,6")}},
        {"showOfferwall", [] { XKUtils::showOfferwall(); }, {voidCall(action::kOfferwall, "")}},
        {"isOfferwallReady", [] { XKUtils::isOfferwallReady(); }, {stringCall(action::kOfferwallReady, "")}},
        {"checkOfferwallRewardOnStartup",
         [] { XKUtils::checkOfferwallRewardOnStartup(); },
         {voidCall(action::kOfferwallRewardCheck, "")}},
        {"setChartboostParentControlEnabled",
         [] { XKUtils::setChartboostParentControlEnabled(); },
         {voidCall(action::kParentControl, "")}},
        {"getAdsSize", [] { XKUtils::getAdsSize('5'); }, {stringCall(action::kBannerSize, "5")}},
        {"isWifiNetworkAvailable", [] { XKUtils::isWifiNetworkAvailable(); }, {stringCall(action::kWifiAvailable, "")}},
        {"getDeviceOSFullname", [] { XKUtils::getDeviceOSFullname(); }, {stringCall(action::kOsName, "")}},
        {"getQuobalBIStyleDeviceType",
         [] { XKUtils::getQuobalBIStyleDeviceType(); },
         {stringCall(action::kDeviceClass, "")}},
        {"showVerificationDialog",
         [] { XKUtils::showVerificationDialog(42); },
         {voidCall(action::kVerificationDialog, "42")}},
        {"getLocalizedString",
         [] { XKUtils::getLocalizedString("key_hello"); },
         {stringCall(action::kLocalizedString, "key_hello")}},
        {"playVibrateEffect", [] { XKUtils::playVibrateEffect(); }, {voidCall(action::kVibrate, "")}},
        {"isInterstitialReady",
         [] { XKUtils::isInterstitialReady(XKUtils::XKChartboostLocationStartup); },
         {stringCall(action::kInterstitialReady, "")}},
        {"playUIImpactFeedback", [] { XKUtils::playUIImpactFeedback(3); }, {voidCall(action::kImpactFeedback, "3")}},
        {"showVormaCrossInterstitial",
         [] { XKUtils::showVormaCrossInterstitial(); },
         {voidCall(action::kCrossInterstitial, "")}},
        {"setVormaNativeAndroidVersion",
         [] { XKUtils::setVormaNativeAndroidVersion(7); },
         {stringCall(action::kNewAdRule, "7")}},
        {"showFeedList",
         [] { XKUtils::showFeedList(1, 2.5f, 3.14159f, 400); },
         {voidCall(action::kShowFeedList, "1.00|||2.50|||3.14|||400.00")}},
        {"hideFeedList", [] { XKUtils::hideFeedList(); }, {voidCall(action::kHideFeedList, "")}},
        {"hasAndroidPermission list",
         [] {
             // The list is spelled out as a PermissionList to pick the list overload; its values
             // go out comma-separated in list order, without a trailing comma.
             XKUtils::hasAndroidPermission(
                 XKUtils::PermissionList{XKUtils::AndroidPermissionStorage, XKUtils::AndroidPermissionCamera});
         },
         {stringCall(action::kHasPermission, "1,2")}},
        {"hasAndroidPermission",
         [] { XKUtils::hasAndroidPermission(XKUtils::AndroidPermissionCamera); },
         {stringCall(action::kHasPermission, "2")}},
        {"requestAndroidPermission list",
         [] {
             // Same list format as the permission question, but sent as a call without an answer.
             XKUtils::requestAndroidPermission(
                 XKUtils::PermissionList{XKUtils::AndroidPermissionStorage, XKUtils::AndroidPermissionMicrophone});
         },
         {voidCall(action::kRequestPermission, "1,3")}},
        {"requestAndroidPermission",
         [] { XKUtils::requestAndroidPermission(XKUtils::AndroidPermissionCamera); },
         {voidCall(action::kRequestPermission, "2")}},
    };
    // Whole vectors are compared, so an extra, missing or reordered call fails as well as a wrong
    // string. The name is printed because a failure in the loop would otherwise not tell which row
    // it was.
    for (const Row& row : rows)
        EXPECT_EQ(sent(row.request), row.expected) << row.what;
    // The full-screen ad rows leave answers pending that stop and restart the frame loop; they are
    // handled here so that they do not reach into the next test.
    settleJavaAnswers();
}

// The readers do not share one notion of yes. The network readers want exactly "Y", in upper case
// and with nothing after it; backPressed looks at the first character, so "1x" is true and "01"
// false; isMoreGameEnabled is true unless the answer is exactly "0", so an empty answer and "00"
// both count as enabled.
TEST_F(Services, StringAnswersAreReadAsTheirOperationsSay) {
    // An answer to plant for an action, and a reader reduced to a bool. Readers that return a
    // number or a text carry their comparison inside the lambda, as the uptime case does with 123.
    struct Case {
        int action;
        const char* answer;
        std::function<bool()> read;
        bool expected;
    };
    // Near misses stand beside the accepted answers on purpose: they tell an exact comparison from
    // a prefix test or a conversion to a number.
    const Case cases[] = {
        {action::kNetworkAvailable, "Y", [] { return XKUtils::isNetworkAvailable(); }, true},
        {action::kNetworkAvailable, "y", [] { return XKUtils::isNetworkAvailable(); }, false},
        {action::kNetworkAvailable, "Yes", [] { return XKUtils::isNetworkAvailable(); }, false},
        {action::kWifiAvailable, "Y", [] { return XKUtils::isWifiNetworkAvailable(); }, true},
        {action::kBannerVisible, "Y", [] { return XKUtils::isAdsVisible(); }, true},
        {action::kBannerReallyVisible, "N", [] { return XKUtils::isAdsReallyVisible(); }, false},
        {action::kBackPressed, "1x", [] { return XKUtils::backPressed(); }, true},
        {action::kBackPressed, "01", [] { return XKUtils::backPressed(); }, false},
        {action::kMoreGameEnabled, "", [] { return XKUtils::isMoreGameEnabled(); }, true},
        {action::kMoreGameEnabled, "0", [] { return XKUtils::isMoreGameEnabled(); }, false},
        {action::kMoreGameEnabled, "00", [] { return XKUtils::isMoreGameEnabled(); }, true},
        {action::kOfferwallReady, "1", [] { return XKUtils::isOfferwallReady(); }, true},
        {action::kOfferwallReady, "Y", [] { return XKUtils::isOfferwallReady(); }, false},
        {action::kInterstitialReady, "1",
         [] { return XKUtils::isInterstitialReady(XKUtils::XKChartboostLocationStartup); }, true},
        {action::kHasPermission, "Y", [] { return XKUtils::hasAndroidPermission(XKUtils::AndroidPermissionStorage); },
         true},
        {action::kHasPermission, "", [] { return XKUtils::hasAndroidPermission(XKUtils::AndroidPermissionStorage); },
         false},
        {action::kUptime, "123", [] { return XKUtils::getSystemUptime() == 123; }, true},
        {action::kUptime, "", [] { return XKUtils::getSystemUptime() == 0; }, true},
        {action::kLocalizedString, "Hallo", [] { return XKUtils::getLocalizedString("hello") == "Hallo"; }, true},
    };
    for (const Case& c : cases) {
        javaside::setAnswer(c.action, c.answer);
        EXPECT_EQ(c.read(), c.expected) << c.action << " answering \"" << c.answer << "\"";
        // The planted answer is withdrawn before the next case, so that it cannot colour a later
        // read of the same action.
        javaside::setAnswer(c.action, nullptr);
    }

    // "{w,h}" in pixels becomes a size in design units (scale 2); no comma, no size.
    EXPECT_EQ(XKUtils::getAdsSize('5'), eng::Size(320, 50)); // the desktop's banner of 640 x 100
    // The fraction of a pixel is dropped before the division by the scale: 101.9 becomes 101 and
    // then 50.5, where dividing first would give 50.95. The 7 gives 3.5, so design units do keep
    // their halves.
    javaside::setAnswer(action::kBannerSize, "{101.9,7}");
    EXPECT_EQ(XKUtils::getAdsSize('5'), eng::Size(50.5f, 3.5f));
    javaside::setAnswer(action::kBannerSize, "640x100");
    // A malformed answer yields a zero size and not the one read before.
    EXPECT_EQ(XKUtils::getAdsSize('5'), eng::Size(0, 0));

    // "Y" to the native version switches the new ad rule on for good.
    eng::SettingsStore::getInstance()->deleteKey("IsNewVormaAndroidNativeVersion");
    XKUtils::setVormaNativeAndroidVersion(2); // the desktop answers "N"
    // The key was deleted above, so neither an earlier run nor an "N" answer may make the rule
    // read as on.
    EXPECT_FALSE(XKUtils::isUseNewAndroidAdRule());
    javaside::setAnswer(action::kNewAdRule, "Y");
    XKUtils::setVormaNativeAndroidVersion(2);
    EXPECT_TRUE(XKUtils::isUseNewAndroidAdRule());

    // Answered here without asking.
    javaside::clearRecord();
    EXPECT_EQ(XKUtils::getDeviceOSVersion(), 0.0f);
    EXPECT_EQ(XKUtils::getDeviceOrientation(), "0");
    EXPECT_EQ(XKUtils::getStatusBarOrientation(), "0");
    EXPECT_EQ(XKUtils::getSystemLanguage(), "EN");
    EXPECT_TRUE(XKUtils::isIosRetina());
    EXPECT_EQ(XKUtils::getIOSDisplayScaleTimes(), 1);
    XKUtils::onAppResume(true);
    // The record was cleared just before this group, so a single question to the Java side from
    // one of these calls would show up here.
    EXPECT_TRUE(javaside::record().empty());
}

// Two kinds of caching meet here. Device type, store name and channel are kept only once the
// answer is non-empty, so an empty answer leads to another question later; the device tests built
// on the type keep their first result, whatever the type was then. The statics are forgotten by
// hand where a fresh result is wanted.
TEST_F(Services, DeviceStoreAndChannelAnswersAreKeptOnceNonEmpty) {
    // The device type is asked again while the answer is empty; the performance test caches what it
    // saw first, even an empty type.
    XKUtils::s_deviceType.clear();
    // These values mean "not tested yet". The markers differ, -2 for two of the caches and -1 for
    // the last one, so they cannot be swapped freely.
    XKUtils::s_isIPhone5 = -2;
    XKUtils::s_isLowPerformanceDevice = -2;
    XKUtils::s_isIosLowPerformanceDevice = -1;
    javaside::setAnswer(action::kDeviceType, "");
    // The call must go out although its answer is empty; the next getDeviceType then picks up the
    // new answer, which shows that the empty one was not kept.
    EXPECT_EQ(sent([] { EXPECT_EQ(XKUtils::getDeviceType(), ""); }),
              (std::vector<Call>{stringCall(action::kDeviceType, "")}));
    EXPECT_FALSE(XKUtils::isLowPerformanceDevice());
    javaside::setAnswer(action::kDeviceType, "Android-tablet");
    EXPECT_EQ(XKUtils::getDeviceType(), "Android-tablet");
    EXPECT_FALSE(XKUtils::isLowPerformanceDevice()) << "cached while the type was empty";
    javaside::setAnswer(action::kDeviceType, "iPhone5");
    // With a type in hand the Java side is not asked again, so the new "iPhone5" answer goes
    // unseen and the iPhone 5 and small-screen tests below stay false.
    EXPECT_TRUE(sent([] { EXPECT_EQ(XKUtils::getDeviceType(), "Android-tablet"); }).empty());
    EXPECT_FALSE(XKUtils::isIPhone5());
    EXPECT_FALSE(XKUtils::isSmallScreen());
    // The device tests, by type (the caches forgotten for each).
    struct Case {
        const char* type;
        bool iPhone5, small, low, iosLow, iPad2, mini1;
    };
    // The last three columns widen step by step: "iPhone" and "iPad1" pass all three, "iPad2" the
    // last two, "iPadMini1" only the last. The general low-performance test is separate from them:
    // "Android" passes it and none of the three, while "iPad1" does the opposite.
    const Case cases[] = {
        {"iPhone5", true, true, false, false, false, false},    {"iPhone", false, true, true, true, true, true},
        {"iPad1", false, false, false, true, true, true},       {"iPad2", false, false, false, false, true, true},
        {"iPadMini1", false, false, false, false, false, true}, {"Android", false, false, true, false, false, false},
        {"Desktop", false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Written straight into the cache: a non-empty type is used without asking, so the answer
        // planted above does not matter.
        XKUtils::s_deviceType = c.type;
        // Without forgetting these three, each case would get the results computed for the one
        // before it.
        XKUtils::s_isIPhone5 = -2;
        XKUtils::s_isLowPerformanceDevice = -2;
        XKUtils::s_isIosLowPerformanceDevice = -1;
        EXPECT_EQ(XKUtils::isIPhone5(), c.iPhone5) << c.type;
        EXPECT_EQ(XKUtils::isSmallScreen(), c.small) << c.type;
        EXPECT_EQ(XKUtils::isLowPerformanceDevice(), c.low) << c.type;
        EXPECT_EQ(XKUtils::isIosLowPerformanceDevice(), c.iosLow) << c.type;
        EXPECT_EQ(XKUtils::isIosLowPerformanceDeviceIPad2(), c.iPad2) << c.type;
        EXPECT_EQ(XKUtils::isIosLowPerformanceDeviceIPad2Mini1(), c.mini1) << c.type;
    }

    // Store name and channel: kept for the process once the Java side answered something.
    javaside::setAnswer(action::kStoreName, "");
    // An empty store name is returned but not kept, which is why the default "Google" can still
    // arrive two lines on.
    EXPECT_EQ(sent([] { EXPECT_EQ(XKUtils::getPlatformStoreName(), ""); }),
              (std::vector<Call>{stringCall(action::kStoreName, "")}));
    javaside::setAnswer(action::kStoreName, nullptr);
    EXPECT_EQ(XKUtils::getPlatformStoreName(), "Google");
    javaside::setAnswer(action::kStoreName, "Other");
    // "Google" is now held, so "Other" is neither asked for nor seen.
    EXPECT_TRUE(sent([] { EXPECT_EQ(XKUtils::getPlatformStoreName(), "Google"); }).empty());

    // The first-time rating prompt goes its own way on two channels only.
    javaside::setAnswer(action::kChannel, "");
    // With an empty channel the prompt falls back to the ordinary rating request, with a trailing
    // 0 as its fourth field. The empty answer is not kept, so the next call asks again.
    EXPECT_EQ(sent([] { XKUtils::firstTimeRating("a", "m", "l"); }),
              (std::vector<Call>{stringCall(action::kChannel, ""), voidCall(action::kRate, "a,m,l,0")}));
    javaside::setAnswer(action::kChannel, "CAFE_BAZAAR");
    // This channel takes the separate first-time action, which has three fields and no flag; the
    // null title leaves the first one empty. From here on the channel is kept.
    EXPECT_EQ(sent([] { XKUtils::firstTimeRating(nullptr, "m", "l"); }),
              (std::vector<Call>{stringCall(action::kChannel, ""), voidCall(action::kFirstTimeRating, ",m,l")}));
    javaside::setAnswer(action::kChannel, "OTHER");
    // No channel question is expected this time, and the kept "CAFE_BAZAAR" decides, not the
    // "OTHER" just planted.
    EXPECT_EQ(sent([] { XKUtils::firstTimeRating("a", "m", "l"); }),
              (std::vector<Call>{voidCall(action::kFirstTimeRating, "a,m,l")}));
    EXPECT_EQ(XKUtils::getVormaChannel(), "CAFE_BAZAAR");
}

// First with ads switched off, then the pacing rules with ads on. The blocks build on each other
// through the interstitial counter, the settings store and the virtual clock, so their order
// matters.
TEST_F(Services, AdsOffAndPacedInterstitials) {
    XKUtils::start();
    javaside::setAdDurationMs(0);
    XKUtils::setAdsDisabled(true);
    EXPECT_TRUE(XKUtils::isAdsDisabled());
    // The banner's y is still kept, nothing is sent; the cross interstitial still goes out.
    EXPECT_TRUE(sent([] { XKUtils::showAds("u", '5', 10, 123, 10, 10, XKUtils::XKAlignmentViewport, {}); }).empty());
    // The kept value is the y as the caller gave it in design units, 123 and not the 246 pixels
    // that would be sent.
    EXPECT_EQ(XKUtils::getAdsLastPosY(), 123);
    // Readiness is answered false without a question to Java, and even a forced call (third
    // argument true) stays silent.
    EXPECT_TRUE(sent([] {
                    EXPECT_FALSE(XKUtils::isInterstitialReady(XKUtils::XKChartboostLocationStartup));
                    XKUtils::showChartboost(XKUtils::XKChartboostLocationStartup);
                    XKUtils::showChartboost(1, true, true, XKUtils::XKChartboostLocationStartup);
                    XKUtils::prepareAdsFullScreen("x");
                    XKUtils::showAdsFullScreen();
                }).empty());
    EXPECT_EQ(sent([] { XKUtils::showVormaCrossInterstitial(); }),
              (std::vector<Call>{voidCall(action::kCrossInterstitial, "")}));
    XKUtils::setAdsDisabled(false);

    // Every third call shows; a forced call shows at once and restarts the count.
    std::vector<int> shownAt;
    // Calls 1 and 2 only count, call 3 shows and restarts the count, and calls 4 and 5 count
    // towards the next one. Five calls therefore show one ad.
    for (int i = 1; i <= 5; ++i)
        if (!sent([] { XKUtils::showChartboost(3, false, false, XKUtils::XKChartboostLocationStartup); }).empty())
            shownAt.push_back(i);
    EXPECT_EQ(shownAt, (std::vector<int>{3}));
    EXPECT_EQ(sent([] { XKUtils::showChartboost(3, false, true, XKUtils::XKChartboostLocationStartup); }),
              (std::vector<Call>{voidCall(action::kFullScreenAdAt, "1")}));
    // The restart is checked directly, because the ad going out does not by itself prove that the
    // counter was cleared.
    EXPECT_EQ(XKUtils::s_interstitialCount, 0);
    // A count past n (n lowered meanwhile) waits for a forced call.
    XKUtils::s_interstitialCount = 4;
    // The count has to meet n exactly. Starting from 4 it only moves further away from 2, so
    // unforced calls stay silent until a forced one resets it, as the resume call below does with
    // its first argument.
    EXPECT_TRUE(sent([] { XKUtils::showChartboost(2, false, false, XKUtils::XKChartboostLocationStartup); }).empty());
    EXPECT_EQ(sent([] { XKUtils::showChartboostOnAppResume(true, false, 2); }),
              (std::vector<Call>{voidCall(action::kFullScreenAdAt, "2")}));

    // Start-up: nothing on the first run after installation, or when skipped.
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    // The start-up rule reads this stored flag, so the test sets it directly and needs no
    // simulated launch.
    store->setBool("isFirstRunAfterInstall", true);
    EXPECT_TRUE(sent([] { XKUtils::showChartboostOnAppStartup(false, true, true, 1); }).empty());
    store->setBool("isFirstRunAfterInstall", false);
    EXPECT_TRUE(sent([] { XKUtils::showChartboostOnAppStartup(true, true, true, 1); }).empty());
    // With n = 1 each unforced call is due, so nothing but the first-run flag and the skip
    // argument can hold the ad back in these three calls.
    EXPECT_EQ(sent([] { XKUtils::showChartboostOnAppStartup(false, false, false, 1); }),
              (std::vector<Call>{voidCall(action::kFullScreenAdAt, "1")}));

    // Play button: the first press ever shows nothing; presses within 3000 ms of an allowed one do
    // nothing at all.
    store->deleteKey("isFirstPlay");
    // Also uses n = 1, so that the count never hides a press and the results depend on the
    // first-play flag and the time window alone.
    auto press = [this] { return sent([] { XKUtils::showChartboostOnPlayButton(true, false, false, 1); }); };
    // Moves past 3000 ms first, so that a window opened earlier cannot swallow the press that is
    // meant to be the first.
    stepSeconds(3.1f);
    EXPECT_TRUE(press().empty());
    // The silent first press uses up the flag, and it also counts as an allowed press that opens
    // the 3000 ms window.
    EXPECT_FALSE(store->getBool("isFirstPlay", true));
    stepSeconds(1.0f);
    EXPECT_TRUE(press().empty()) << "within 3000 ms";
    // Now 3.5 s after the first press but only 2.5 s after the rejected one. The ad shows, so a
    // rejected press does not restart the window.
    stepSeconds(2.5f);
    EXPECT_EQ(press(), (std::vector<Call>{voidCall(action::kFullScreenAdAt, "1")}));
    settleJavaAnswers();
}

// Covers the order codes of getFolderFiles, its behaviour when there are no names or no folder,
// and then the conversion between permission lists and comma-separated text.
TEST_F(Services, FolderListingsAndPermissionLists) {
    const std::string folder = testenv::sandbox() + "pictures";
    // The Java side's names: each followed by "|"; what follows the last "|" is no name.
    javaside::setAnswer(action::kFolderFiles, "b.png|a.png|tail");
    struct Case {
        int order;
        std::vector<std::string> expected;
    };
    // The names get the folder and a "/" in front and are appended to what the list already holds;
    // the order then applies to the whole list, old entry included. 0 leaves it, 1 sorts ascending
    // and 2 reverses. Here 1 and 2 happen to agree, since the reverse of z/keep, b, a is also the
    // sorted order; a descending sort would put z/keep first.
    const Case cases[] = {
        {0, {"z/keep", folder + "/b.png", folder + "/a.png"}},
        {1, {folder + "/a.png", folder + "/b.png", "z/keep"}},
        {2, {folder + "/a.png", folder + "/b.png", "z/keep"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> out{"z/keep"};
        XKUtils::getFolderFiles(folder.c_str(), out, ".png", c.order);
        EXPECT_EQ(out, c.expected) << "order " << c.order;
    }
    javaside::setAnswer(action::kFolderFiles, "");
    std::vector<std::string> out{"x", "y"};
    XKUtils::getFolderFiles(folder.c_str(), out, ".png", 2);
    // With no names to append the list is still reversed, which also separates order 2 from order
    // 1, under which x, y would stay as it is.
    EXPECT_EQ(out, (std::vector<std::string>{"y", "x"}));
    // A private folder that cannot be opened: nothing appended, not even reordered, nothing asked.
    javaside::clearRecord();
    XKUtils::getFolderFiles("/data/data/no.such.app/files", out, ".png", 2);
    // A reversal would have brought back x, y, so the unchanged y, x shows that the failed open
    // returns before the ordering step.
    EXPECT_EQ(out, (std::vector<std::string>{"y", "x"}));
    EXPECT_TRUE(javaside::record().empty());

    using P = XKUtils::PermissionList;
    // Turns the permission values into plain integers, so that unnamed values such as 0 and 12 can
    // be compared too.
    auto ints = [](const P& list) { return std::vector<int>(list.begin(), list.end()); };
    // A comma ends an item, and an item without a number counts as 0, so the gap between the two
    // commas gives the 0. Nothing follows the last comma, hence no fourth item.
    EXPECT_EQ(ints(XKUtils::str2Permission("1,,2,")), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(ints(XKUtils::str2Permission("")), (std::vector<int>{}));
    EXPECT_EQ(ints(XKUtils::str2Permission(",")), (std::vector<int>{0}));
    // "x4" does not start with a digit and becomes 0 instead of being dropped, so positions are
    // preserved; the last item needs no comma after it.
    EXPECT_EQ(ints(XKUtils::str2Permission("3,x4,12")), (std::vector<int>{3, 0, 12}));
    EXPECT_EQ(XKUtils::permission2Str(P{}), "");
    // The round trip keeps the list order, 4 before 1; nothing is sorted on the way.
    EXPECT_EQ(XKUtils::permission2Str(XKUtils::str2Permission("4,1")), "4,1");

    eng::LogCapture log;
    // Besides sending the request, this overload logs the list in its wire form and keeps a copy
    // in permissionListCache. Both are checked below against the values 2 and 4.
    XKUtils::requestAndroidPermission(P{XKUtils::AndroidPermissionCamera, XKUtils::AndroidPermissionNotifications});
    EXPECT_TRUE(log.contains("XKUtils Request Android Permission : 2,4.", "XKUtils"));
    EXPECT_EQ(ints(XKUtils::permissionListCache), (std::vector<int>{2, 4}));
}
