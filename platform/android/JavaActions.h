// The wire numbers of the app's Java class (kJavaClass in Jni.h): the actions the native side
// sends through cpp_actionvoid, cpp_actionvoid_callback and cpp_action_retstring, and the answer
// codes and types that come back through cppcallback. The Java side reads exactly these numbers;
// the native callers and the tests that check what the Java side recorded name them from here.
#pragma once

namespace eng {
namespace jni {

namespace action {
// ---- links, mail, messages, sharing --------------------------------------------------------------
constexpr int kOpenUrl = 1;
constexpr int kSendMail = 2;
constexpr int kMessageYesNo = 3;    // with a callback
constexpr int kMessage = 7;         // with a callback, no answer expected
constexpr int kMessage3Button = 27; // with a callback
constexpr int kSharePhoto = 8;

// ---- banners and full-screen ads -----------------------------------------------------------------
constexpr int kShowBanner = 12;
constexpr int kHideBanner = 13;
constexpr int kBannerVisible = 36;
constexpr int kBannerReallyVisible = 57;
constexpr int kBannerSize = 102;
constexpr int kFullScreenAdAt = 31;
constexpr int kPrepareFullScreenAd = 41;
constexpr int kFullScreenAd = 42;
constexpr int kInterstitialReady = 118;
constexpr int kParentControl = 97;
constexpr int kCrossInterstitial = 135;
constexpr int kNewAdRule = 136;

// ---- the app's own life ------------------------------------------------------------------------------
constexpr int kSplashHandedOver = 14;
constexpr int kBackKey = 16;
constexpr int kAppVersion = 18;
constexpr int kBackPressed = 32;

// ---- cross-promotion ---------------------------------------------------------------------------------
constexpr int kShowMoreGameButton = 19;
constexpr int kHideMoreGameButton = 20;
constexpr int kUpdateMoreGameData = 21;
constexpr int kMoreGameFolder = 24;
constexpr int kMoreGameDialog = 25;
constexpr int kMoreGameEnabled = 79;
constexpr int kMoreGameClickCallback = 83;
constexpr int kMoreGameEventCallback = 89;
constexpr int kMoreChannelButton = 7000;
constexpr int kOfferwall = 92;
constexpr int kOfferwallReady = 93;
constexpr int kOfferwallRewardCheck = 96;
constexpr int kShowFeedList = 139;
constexpr int kHideFeedList = 140;

// ---- rating and analytics ----------------------------------------------------------------------------
constexpr int kRate = 22;
constexpr int kRatePrompt = 23;
constexpr int kFirstTimeRating = 124;
constexpr int kRateClickCallback = 86;
constexpr int kAnalyticsEvent = 43;

// ---- files, folders and the album --------------------------------------------------------------------
constexpr int kAlbumFolder = 5;
constexpr int kAlbumAddPicture = 17; // the saved picture's path; 34 follows
constexpr int kAlbumRefresh = 34;
constexpr int kFolderFiles = 28;
constexpr int kTemporaryFolder = 40;

// ---- dialogs -----------------------------------------------------------------------------------------
constexpr int kAwardDialog = 29;
constexpr int kParentDialog = 63;
constexpr int kVerificationDialog = 108;

// ---- camera, voice, video, notifications, feedback ---------------------------------------------------
constexpr int kCamera = 30;         // with a callback
constexpr int kStartRecording = 45; // with a callback
constexpr int kStopRecording = 46;
constexpr int kPlayLastRecording = 47; // with a callback
constexpr int kStopPlaying = 48;
constexpr int kPlayVideo = 90; // with a callback
constexpr int kClearNotifications = 49;
constexpr int kAddNotification = 50;
constexpr int kVibrate = 117;
constexpr int kImpactFeedback = 133;

// ---- device and network queries ----------------------------------------------------------------------
constexpr int kDeviceModel = 26;
constexpr int kDeviceType = 33;
constexpr int kNetworkAvailable = 64;
constexpr int kWifiAvailable = 104;
constexpr int kStoreName = 78;
constexpr int kUptime = 80;
constexpr int kOsName = 106;
constexpr int kDeviceClass = 107;
constexpr int kLocalizedString = 114;
constexpr int kChannel = 126;

// ---- permissions -------------------------------------------------------------------------------------
constexpr int kHasPermission = 6000;
constexpr int kRequestPermission = 6001;
} // namespace action

// What an answer's code means before its type is looked at.
namespace answer_code {
constexpr int kCleanTextureCache = 15; // whatever the type: the texture cache drops what no node uses
} // namespace answer_code

// The types of the answers that the native side handles itself; any other goes to the pending callback.
namespace answer {
constexpr int kCallback = 0;
constexpr int kEndApp = 16;
constexpr int kNamedEvent = 56; // text "name,value"
constexpr int kMoreGameShow = 68;
constexpr int kMoreGameClose = 69;
constexpr int kMoreGameSelected = 70;
constexpr int kResumeSound = 76; // as 95
constexpr int kOfferwall = 91;
constexpr int kPauseSound = 94;
constexpr int kResumeSoundToo = 95; // as 76
constexpr int kAdStarted = 119;
constexpr int kAdClosed = 120;
constexpr int kAdFailed = 121;
constexpr int kAdClicked = 122;
constexpr int kFeedShown = 141;
constexpr int kFeedHidden = 142;
constexpr int kPermission = 6002;
} // namespace answer

} // namespace jni
} // namespace eng
