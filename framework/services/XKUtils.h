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
class Node;
class Scene;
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
    // The first occurrence, in place; false when there is none (or `from` is empty).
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
    // (declared here by the bridge)

private:
    // Last allowed click time per name.
    static std::map<std::string, int64_t> s_canClickLastTimeMap;
};
