// XKUtils: the framework's static utility class. No instances; everything runs on the engine thread.
//
// Sections:
//   1. time, node visibility and world measures (used by the touch handling and the follow step)
//   2. random numbers, click debouncing, scenes
//   3. numbered file names, files and folders, dates
//   4. strings and file names
//   5. geometry, point lists, node trees, particles
//   6. one-shot delayed calls (XKUtilsTimer.h)
//   7. sound (provided by the sound layer)
//   8. the Java bridge and platform services
//   9. screenshots
//
// Failures are never thrown: bad input gives a log line under the tag "XKUtils" and a safe result.
#pragma once

#include "engine/base/Math.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {
class Image;
class Node;
class RenderTexture;
class Scene;
class Texture2D;
class TransitionScene;
} // namespace eng

class XKUtilsTimer;

class XKUtils {
  public:
    XKUtils() = delete;

    // ---- 1. time, visibility, world measures --------------------------------------------------
    // Wall-clock milliseconds since the epoch (the engine clock, virtual in tests).
    static int64_t millisecond();
    // The node and every ancestor are visible; null answers true.
    static bool isVisibleInParent(eng::Node* node);
    // Products of scale X and Y over the node and its ancestors.
    static eng::Vec2 getNodeToWorldScale(eng::Node* node);
    // Sum of the rotations (X rotation skew) of the node and its ancestors.
    static float getNodeToWorldRotation(eng::Node* node);
    // Sums of the X and of the Y rotation skews.
    static eng::Vec2 getNodeToWorldRotationXY(eng::Node* node);

    // ---- 2. random numbers, debouncing, scenes ----------------------------------------------
    static void randomize();
    // 0 for n <= 0; otherwise rand() % n.
    static int randomInt(int n);
    // Allowed once per name per interval: refused while now - last allowed <= intervalMs.
    static bool canClick(const std::string& name, int64_t intervalMs);
    // Replaces the running scene, through a fade of that duration when it is not 0.
    static void showScene(eng::Scene* scene, float duration);
    static void showScene(eng::TransitionScene* transition);

    // ---- 3. numbered file names, files, folders, dates -------------------------------------------
    // prefix + (first + i) padded to digits + ".png"; the caller frees it with deleteFileList.
    static char** createFileList(const char* prefix, int count, int first, int digits);
    static void deleteFileList(char** list, int count);
    // prefix + number padded to digits + suffix (null suffix: ".png").
    static std::string createFileName(const char* prefix, int number, int digits, const char* suffix = nullptr);
    // prefix + a + "-" + b + ".png", both padded to digits.
    static std::string createFileNameSuffix(const char* prefix, int a, int b, int digits);

    static bool fileExists(const std::string& path);
    // The writable folder, or that folder + sub + "/" with every missing level created.
    static std::string getWritableFolderPath(const std::string& sub = std::string());
    static std::string getCachesFolderPath(const std::string& sub = std::string());
    // 0 on success, -1 on failure.
    static int deleteFile(const std::string& path);
    // Copies every byte; a source that cannot be opened leaves the target alone. Answers success.
    static bool copyFile(const std::string& from, const std::string& to);
    static std::string getSystemYMDHMS();
    static std::string getSystemYMD();

    // ---- 4. strings and file names ---------------------------------------------------------------
    // The first occurrence, in place; false when there is none.
    static bool replace(std::string& text, const std::string& from, const std::string& to);
    static std::string replace(const char* text, const std::string& from, const std::string& to);
    // Every occurrence, left to right, never re-scanning inserted text; always true.
    static bool replaceAll(std::string& text, const std::string& from, const std::string& to);
    static std::string replaceAll(const char* text, const std::string& from, const std::string& to);
    static void stringAddInt(std::string& text, int n, int digits);
    static std::string stringAddInt(const char* text, int n, int digits);
    static bool startWith(const std::string& text, const std::string& prefix);
    static bool startWith(const char* text, const char* prefix);
    static bool endWith(const std::string& text, const std::string& suffix);
    static bool endWith(const char* text, const char* suffix);
    static bool equals(const std::string& text, const std::string& other);
    static bool equals(const char* text, const char* other);
    // Appends the pieces between runs of delimiter characters to out (never cleared).
    static void split(const std::string& text, const std::string& delimiters, std::vector<std::string>& out);
    static void split(const char* text, const char* delimiters, std::vector<std::string>& out);
    // Appends the comma-separated integers to out.
    static void parseIntString(const char* text, std::vector<int>& out);
    // "{x,y}"; without a comma x and y stay unchanged.
    static void parsePositionCString(const char* text, float& x, float& y);
    static void parsePositionString(const std::string& text, float& x, float& y);
    // "r|g|b"; black without two separators.
    static eng::Rgb8 parseColorString(const std::string& text);

    static std::string removeFileSuffix(const std::string& path, const std::string& marker);
    static std::string addFileSuffix(const std::string& path, const std::string& marker, const std::string& suffix);
    static std::string addFileSuffix(const std::string& path, const std::string& marker, int n);
    // Up to and including the last "/"; empty without one.
    static std::string getFilePath(const std::string& path);
    // After the last "/"; the whole path without one.
    static std::string getFileName(const std::string& path);
    // The number between the last "/" and the last "."; -1 without either.
    static int getFileNameNo(const std::string& path);

    // ---- 5. geometry, point lists, node trees, particles -----------------------------------------------
    static float radianToDegree(float r);
    static float degreeToRadian(float d);
    static float twoPointRadian(const eng::Vec2& p1, const eng::Vec2& p2);
    // Direction of p1 seen from p2, counter-clockwise from +x, in [0, 2 pi).
    static float twoPointRadianNormal(const eng::Vec2& p1, const eng::Vec2& p2);
    static float twoPointDegreeNormal(const eng::Vec2& p1, const eng::Vec2& p2);
    // The smaller angle between two angles in [0, 360).
    static float subDegree(float a, float b);
    // Scales about the centre, in place.
    static void zoomRect(eng::Rect& rect, float scale);
    static eng::Rect calculateAABBInWorld(eng::Node* node);
    static eng::Rect combineAABBInWorld(const eng::Rect& rect, eng::Node* node);
    // A list of nodes ending at the first null.
    static eng::Rect combineAABBInWorld(eng::Node* first, ...);

    using PointList = std::vector<eng::Vec2*>;
    static PointList* cloneCcpArray(const PointList* points);
    static void clearCcpArray(PointList* points);
    static void releaseCcpArray(PointList* points);

    // Keeps an unrotated node in place on screen while its anchor changes.
    static void setNodeAnchorPoint(eng::Node* node, const eng::Vec2& anchor);
    // The same for any transform (rotation, skew and scale honoured).
    static void setNodeAnchorPoint2(eng::Node* node, const eng::Vec2& anchor);
    static eng::Node* findChildByTag(eng::Node* node, int tag);
    static eng::Node* findChildByNameStartWith(eng::Node* node, const std::string& prefix);

    // A particle system from the property list, added to parent (named by the plist path).
    static eng::Node* playParticle(const std::string& plist, eng::Node* parent, int zOrder, bool autoRemove,
                                   bool centerInParent, const eng::Vec2& position, float scale = 1.0f,
                                   float rotation = 0.0f);

    // ---- 6. one-shot delayed calls ---------------------------------------------------------------------
    // Runs fn once, delay seconds later, on the engine thread (0: at the next scheduler tick).
    static void delayExecute(float delay, const std::function<void(float)>& fn);
    // The scheduler target of the framework's one-shot timers; lives for the whole process once made.
    static XKUtilsTimer* s_utilsTimer;
    // Makes the keys of delayed calls unique ("_utilsTimer1", "_utilsTimer2", ...).
    static int s_timerKeyCount;

    // ---- 7. sound (XKUtilsSound.cpp) ----------------------------------------------------------------------
    // One background music, effects registered by key, two persisted mute switches ("isBGMusicMute",
    // "isEffectMute"; 1 = muted), game-wide silencing and timed fades. The music plays raw (its own
    // volume); effects play through the audio engine's volumeAll. Audio ids are ints, -1 = none.
    static int playBackgroundMusic(const std::string& file, float volume);
    static void stopBackgroundMusic();
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    static void setBackgroundMusicVolume(float volume);
    static float getBackgroundMusicVolume();
    static int getBackgroundMusicId();
    static bool getIsBGMusicMute();
    static void setIsBGMusicMute(bool mute);
    static bool getIsEffectMute();
    static void setIsEffectMute(bool mute);
    static void setVolume0ToMute(bool mute);

    static void addEffect(const std::string& key, const std::string& file);
    static void addEffect(const std::string& file);
    static void addEffectOnce(const std::string& file);
    static std::string getEffectKeyByFileName(const std::string& file);
    static int getEffectIndexByKey(const std::string& key);
    static std::string getEffectFileNameByKey(const std::string& key);
    static void releaseEffect(const std::string& file);
    static void releaseEffectByKey(const std::string& key);
    static void clearAllEffectExcept(const std::vector<std::string>& files);
    // File paths up to the first null; a null first argument is an empty list.
    static void clearAllEffectExcept(const char* first, ...);
    static void clearEffect();
    static void clearAllEffect();

    static int playEffect(const std::string& key, bool loop, float volume);
    static int playEffectForce(const std::string& key, bool loop, float volume);
    static int playEffectByIndex(int index, bool loop, float volume);
    static int playEffectForceByIndex(int index, bool loop, float volume);
    static void stopEffect(int audioId);
    static void pauseEffect(int audioId);
    static void resumeEffect(int audioId);
    static void stopAllEffect();
    static void pauseAllEffect();
    static void resumeAllEffect();
    static void stopAllEffectExcept(const std::vector<int>& ids);
    // Audio ids: the first, then the following ones up to the first 0.
    static void stopAllEffectExcept(int first, ...);
    static bool isEffectPlaying(int audioId);
    static bool isEffectPaused(int audioId);
    static bool isEffectPlayingOrPaused(int audioId);

    static void pauseGameSound();
    static void resumeGameSound();
    static void pauseSound3x();
    static void resumeSound();

    // Fades answer their scheduler key ("_effectTimer1", "_effectTimer2", ...).
    static std::string setEffectVolumeFadeTo(int audioId, float duration, float toVolume, float delay, bool stopAtEnd,
                                             const std::function<void()>& onDone);
    static std::string stopEffectFadeOut(int audioId, float duration, float delay, const std::function<void()>& onDone);
    static void breakEffectVolumeFade(const std::string& key);

    static int s_bgMusicEffectId;
    static std::string s_currentBGMusic;
    static bool s_bgMusicIsPlaying;
    static bool s_bgMusicChanged;
    static float s_bgMusicVolume;
    static int s_bgMusicMute;
    static int s_effectMute;
    static bool s_volume0Mute;
    static std::vector<std::string> s_effectKeyVector;
    static std::vector<std::string> s_effectVector;

    // ---- 8. Java bridge and platform services -------------------------------------------------------------
    // The bridge (XKUtilsBridge.cpp): numbered actions to the static methods of the Java class
    // "xk/utils/XKUtils", and its answers (code, text, type), which arrive on the engine thread one at a
    // time in order of arrival, also while the frame loop is stopped. Answers of the types the bridge
    // knows (16, 68-70, 76, 91, 94, 95, 119-122, 141, 142, 6002) are handled here; the others wait for the
    // next frame and go to the one pending callback, oldest first. A missing Java class or method: the
    // void calls do nothing, the string call answers "", nothing is logged.
    using ActionCallback = std::function<void(int code, const char* text)>;
    // A null arg reaches Java as null.
    static void callaction_void(int action, const char* arg);
    // `callback` replaces the pending callback (the old one is destroyed uncalled; an empty one leaves
    // none), also when the Java method is missing.
    static void callaction_void_callback(int action, int requestId, const char* arg, const ActionCallback& callback);
    // A null arg is sent as ""; a null result answers "".
    static std::string callaction_retstr(int action, const char* arg);
    static void clearActionCallback();
    static int getLastActionCallbackType();
    // The built-in handling of the current answer (s_answerCode/Type/Text); true when it consumed it.
    static bool handleActionCallback();
    // One answer of the Java side, as the platform's entry point hands it to the engine thread.
    static void onJavaAnswer(int code, const char* text, int type);
    // Makes onJavaAnswer the receiver of the Java side's answers (start() and every request do it).
    static void installAnswerHandler();
    // Runs deliverWaitingAnswers once at the next frame on s_utilsTimer (again before then: still once).
    static void startAnswerDelivery();
    // Hands every waiting answer to the pending callback, oldest first, and empties the queue.
    static void deliverWaitingAnswers(float dt);

    static bool s_started;
    static ActionCallback s_pendingCallback;
    static int s_lastCallbackAction;
    static int s_answerCode;
    static int s_answerType;
    static std::string s_answerText;
    static std::vector<std::pair<int, std::string>> s_undelivered;

    // Platform services (XKUtilsServices.cpp). Positions are design units unless said otherwise; the
    // Java side places its views in pixels of the GL view's frame.
    // 0: scaled and shifted once by the viewport origin; 1: scaled only; 2: shifted twice.
    enum XKAlignment { XKAlignmentViewport = 0, XKAlignmentScaleOnly = 1, XKAlignmentViewportTwice = 2 };
    // Placement of a full-screen ad, sent as a decimal number (the game also passes 0 and 3).
    enum XKChartboostLocation { XKChartboostLocationStartup = 1, XKChartboostLocationResume = 2 };
    // Permission codes as the Java side reads them.
    enum AndroidPermission : int {
        AndroidPermissionStorage = 1,
        AndroidPermissionCamera = 2,
        AndroidPermissionMicrophone = 3,
        AndroidPermissionNotifications = 4,
    };
    using PermissionList = std::vector<AndroidPermission>;

    // Readies the bridge at launch (once) and advances the first-run flags.
    static void start();

    static int design2RuntimeX(int x, XKAlignment alignment);
    static int design2RuntimeY(int y, XKAlignment alignment);
    static int design2RuntimeW(int w);
    static int design2RuntimeH(int h);
    static float runtime2DesignW(int w);
    static float runtime2DesignH(int h);

    static void openURL(const char* url, bool flag);
    static void openPemmyStory(const char* url);
    static void sendEMail(const char* to, const char* subject, const char* body, const char* attachment);
    static void showMessageYesNo(const char* title, const char* message, int requestId, const ActionCallback& callback);
    static void showMessageYesNo(const char* text, int requestId, const ActionCallback& callback);
    static void showMessage(const char* title, const char* message);
    static void showMessage(const char* text);
    static void showMessage3Button(const char* title, const char* message, const char* button1, const char* button2,
                                   const char* button3, int requestId, const ActionCallback& callback);
    static void showMessage3Button(const char* text, int requestId, const ActionCallback& callback);
    static void facebookUploadPhoto(const char* image, const char* text, const char* appId);
    static void sharePhoto(const char* image, const char* text, const char* appId);
    static void richSharePhoto(const char* image, const char* text, const char* a, const char* b);

    // Banner: refuses before start() (log, the app ends); y is kept even when ads are off.
    static void showAds(const char* adUnitId, char kind, int x, int y, int w, int h, XKAlignment alignment,
                        const eng::Vec2& size);
    static void hideAds();
    static eng::Size getAdsSize(char kind);
    static bool isAdsVisible();
    static bool isAdsReallyVisible();
    static void prepareAdsFullScreen(const char* adUnitId);
    static void showAdsFullScreen();
    static void setAdsDisabled(bool disabled);
    static bool isAdsDisabled();
    static int getAdsLastPosY();

    static void showMoreGameButton(int x, int y, int w, int h, const char* text1, const char* text2,
                                   XKAlignment alignment, char kind);
    static void showMoreGameButtonNew(int w, int h, int alignH, int alignV, bool flag);
    static void hideMoreGameButton();
    // Refuses before start() (log, the app ends); a missing app id shows "please set APPID" first.
    static void updateMoreGameData(const char* text, bool flag, const char* appId);
    static void setMoreGameFolder(const char* folder);
    static void showMoreGameDialog(const char* a, const char* b);
    static bool isMoreGameEnabled();
    static void setMoreGameDialogClickCallbackEnabled(bool flag);
    static void setMoreGameEventCallbackEnabled();

    // Full-screen ads; the counted form shows on every n-th call or when forced.
    static void showChartboost(XKChartboostLocation location);
    static void showChartboost(int n, bool force1, bool force2, XKChartboostLocation location);
    static void showChartboostOnAppStartup(bool skip, bool force1, bool force2, int n);
    static void showChartboostOnAppResume(bool force1, bool force2, int n);
    static void showChartboostOnPlayButton(bool flag, bool force1, bool force2, int n);
    static bool isInterstitialReady(XKChartboostLocation location);
    static void setChartboostParentControlEnabled();
    static void showVormaCrossInterstitial();
    static void setVormaNativeAndroidVersion(int n);
    static bool isUseNewAndroidAdRule();

    static void callRating(bool prompt, const char* a, const char* message, const char* link, bool flag);
    static void checkRatingOnStartup(const char* a, const char* message, const char* link, bool flag);
    static void promptForRating(const char* a, const char* message, const char* link, bool flag);
    static void firstTimeRating(const char* a, const char* message, const char* link);
    static void setRateClickCallbackEnabled(bool flag);

    // Analytics: the further texts end with a null pointer.
    static void umengEvent(const char* name, ...);
    static void umengEvent0(const char* name);
    static void umengEvent1(const char* name, const char* p);

    // Appends folder + "/" + name for the files ending with extension; order 1 sorts the whole list,
    // 2 reverses it. Folders under "/data/data/" are read here, others are listed by the Java side.
    static void getFolderFiles(const char* folder, std::vector<std::string>& out, const char* extension, int order);
    static std::string getTemporaryFolderPath();

    static void showAwardDialog(const char* a, const char* b);
    static void showForParentDialog(const char* a, const char* b);
    static void showVerificationDialog(int n);
    static void showARCamera(int requestId, const char* text, bool f1, bool f2, bool f3, bool f4,
                             const ActionCallback& callback, bool f5, const char* extra);
    static void selectPhotoFromDeviceAlbum(int requestId, const ActionCallback& callback, bool flag);
    static void selectPhotoFromDeviceCamera(int requestId, const ActionCallback& callback, bool flag);
    static void talkingStartRecord(float a, float b, float c, bool flag, float d, int requestId,
                                   const ActionCallback& callback);
    static void talkingStopRecord();
    static void talkingStartPlayLast(float a, int requestId, const ActionCallback& callback);
    static void talkingStopPlaying(bool flag);
    static void playVideo(const char* file, const ActionCallback& callback, const char* extra, const eng::Rect& r1,
                          const eng::Rect& r2);
    static void clearAllLocalNotifications();
    static void addLocalNotification(const char* text, float seconds, bool flag, const char* extra);
    static void showOfferwall();
    static bool isOfferwallReady();
    static void checkOfferwallRewardOnStartup();
    static void showFeedList(float x, float y, float w, float h);
    static void hideFeedList();
    static void playVibrateEffect();
    static void playUIImpactFeedback(int n);

    static bool backPressed();
    static bool isNetworkAvailable();
    static bool isWifiNetworkAvailable();
    static int getSystemUptime();
    static std::string getLocalizedString(const std::string& key);
    // Asked again on every call while the Java side answers "", kept once it answers something.
    static std::string getDeviceType();
    static std::string getPlatformStoreName();
    static std::string getVormaChannel();
    static std::string getDeviceOSFullname();
    static std::string getQuobalBIStyleDeviceType();
    static bool isIPhone5();
    static bool isSmallScreen();
    static bool isLowPerformanceDevice();
    static bool isIosLowPerformanceDevice();
    static bool isIosLowPerformanceDeviceIPad2();
    static bool isIosLowPerformanceDeviceIPad2Mini1();

    // Answered without the Java side.
    static float getDeviceOSVersion();
    static std::string getDeviceOrientation();
    static std::string getStatusBarOrientation();
    static std::string getSystemLanguage();
    static bool isIosRetina();
    static int getIOSDisplayScaleTimes();
    static void onAppResume(bool flag);
    static bool isFirstRunAfterInstall();
    static bool isInstallRun();

    static bool hasAndroidPermission(const PermissionList& list);
    static bool hasAndroidPermission(AndroidPermission permission);
    static void requestAndroidPermission(const PermissionList& list);
    static void requestAndroidPermission(AndroidPermission permission);
    static std::string permission2Str(const PermissionList& list);
    static PermissionList str2Permission(const std::string& text);

    static bool s_adsDisabled;
    static int s_adsLastPosY;
    static std::string s_deviceType;
    static int s_isIPhone5;
    static int s_isLowPerformanceDevice;
    static int s_isIosLowPerformanceDevice;
    static int s_interstitialCount;
    static PermissionList permissionListCache;

    // Bezier path files (XKUtilsBezier.cpp): a property list with "points" (each "{pos}|{in}|{out}": a
    // node position and its in- and out-handles) and "curves" (comma-separated positions in that pool).
    // A file that cannot be read or whose pool is malformed gives an empty result and a log line; a
    // curve naming positions outside the pool gives an empty curve (also logged).
    // Node record: endPosition = position, controlPoint1 = in-handle, controlPoint2 = out-handle.
    static std::vector<std::vector<eng::BezierConfig>> preReadBezierPlist(const std::string& file);
    // One polyline per curve, points about `spacing` apart (estimated from `samples` per segment).
    static std::vector<std::vector<eng::Vec2>> readBezierPonitsFromPlist(const std::string& file, int spacing,
                                                                         int samples);
    // One list per curve: a placement, then one Bezier move of `duration` seconds per further position;
    // with `close` the last move returns to the pool's first point. (XKUtilsBezier.h defines the list.)
    class BezierActionList;
    static std::vector<BezierActionList> readBezierActionPlist(const std::string& file, float duration, bool close);
    // Appends the sample points of one cubic segment to out (never cleared): p0 up to short of p3.
    static void getPointVector(std::vector<eng::Vec2>& out, const eng::Vec2& p0, const eng::Vec2& p1,
                               const eng::Vec2& p2, const eng::Vec2& p3, int spacing, int samples);

    // ---- 9. screenshots (XKUtilsScreenshot.cpp) ------------------------------------------------------------
    // One last screenshot per process: an image captured from a node or render texture (its texture
    // cached under "_K_XK_SC"), or an image file taken as if captured. Every capture releases the
    // previous one first. Failures (no node, no GL, a file that cannot be read or written) log a line
    // under "XKUtils" and answer null, false or "".
    static constexpr const char* kLastScreenShotKey = "_K_XK_SC";
    // Renders the rectangle (in the node's own space; width 0: the director's visible area) of the node
    // off screen and keeps it upright. frameSize: at the GL view's pixel size instead of design units.
    // The node's position, scale and anchor are put back afterwards.
    static eng::Texture2D* captureScreen(eng::Node* node, const eng::Rect& rect, bool frameSize);
    static eng::Texture2D* captureScreen(eng::Node* node, bool frameSize);
    // The render texture's present pixels (run the renderer first when it queues its work).
    static eng::Texture2D* captureScreenFromRender(eng::RenderTexture* renderTexture);
    static eng::Texture2D* captureScreenFromFile(const std::string& path);
    static eng::Texture2D* getLastScreenShotTexture();
    // Null for a screenshot taken from a file. The kept image is never changed by saving.
    static eng::Image* getLastScreenShotImage();
    static void releaseLastScreenShot();
    // Format by the path's extension; asJpeg drops alpha; unpremultiply writes straight colours (from a
    // copy). True only when the whole file was written.
    static bool saveLastScreenShot(const std::string& path, bool asJpeg, bool unpremultiply);
    // To the temporary folder as "screenshot.jpg" or ".png": the path, or "" when nothing was written.
    static std::string saveLastScreenShot(bool asJpeg, bool unpremultiply);
    // A path literal with two flags would pick the form above without a word.
    static std::string saveLastScreenShot(const char* path, bool asJpeg) = delete;
    // Into the album folder the Java side names (action 5): folder/<name without "/"><YmdHMS>.jpg|.png,
    // then actions 17 (the path) and 34. False, and nothing sent, when the folder answer is empty or
    // the file could not be written.
    static bool saveLastScreenShotToSystemAlbum(const char* name, bool asJpeg, bool unpremultiply);

    // Capture state read by the layer's clip while a capture renders (the same variables as XKLayer.h's
    // xkcapture ones). The offset is the captured node's position during the capture.
    static bool& s_isCaptureScreen;
    static bool& s_isCaptureScreenFrameSize;
    static eng::Vec2& s_isCaptureScreenOffset;
    static eng::Image* last_screenshot_image; // one reference held
    static std::string last_screenshot_fromfilename;

  private:
    // Last allowed click time per name.
    static std::map<std::string, int64_t> s_canClickLastTimeMap;
};
