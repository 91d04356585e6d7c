// XKUtils, section 7: the sound layer over the audio engine.
//
// Contents: 1. state   2. music   3. mute switches   4. effect registry   5. effect playback
//           6. game-wide silencing   7. fades
#include "framework/core/XKLog.h"
#include "framework/services/XKUtils.h"

#include "audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"

#include <algorithm>
#include <cstdarg>
#include <map>
#include <memory>

using eng::audio::AudioEngine;
using eng::audio::AudioState;

// ---- 1. state -------------------------------------------------------------------------------------
int XKUtils::s_bgMusicEffectId = eng::audio::INVALID_ID;
// File name of the current music, empty after stopBackgroundMusic. playBackgroundMusic compares
// against it to recognise a repeated request.
std::string XKUtils::s_currentBGMusic;
bool XKUtils::s_bgMusicIsPlaying = false;
bool XKUtils::s_bgMusicChanged = true;
// The volume asked for, not the one heard: muting leaves it alone, so unmuting can go back to it.
float XKUtils::s_bgMusicVolume = 1.0f;
// Both switches start at -1, meaning not yet read from the settings store; afterwards they hold 0
// or 1.
int XKUtils::s_bgMusicMute = -1;
int XKUtils::s_effectMute = -1;
bool XKUtils::s_volume0Mute = true;
// Keys and files are parallel vectors: entry i of one belongs to entry i of the other, so
// additions and removals must touch both at the same position.
std::vector<std::string> XKUtils::s_effectKeyVector;
std::vector<std::string> XKUtils::s_effectVector;

namespace {
const char* const kMusicMuteKey = "isBGMusicMute";
const char* const kEffectMuteKey = "isEffectMute";
int g_fadeCounter = 0;

// Fades are scheduled on the framework timer's object; before it exists (XKUtils::start has not run)
// they use a stand-in target of their own so that they still run and can still be broken. The
// object may be made while a fade runs: each fade keeps the target it was scheduled on (here by
// key, for breaking it, and in its record, for ending it).
char g_fadeFallbackTarget;
void* fadeTarget() {
    return XKUtils::s_utilsTimer ? static_cast<void*>(XKUtils::s_utilsTimer)
                                 : static_cast<void*>(&g_fadeFallbackTarget);
}
// An entry lives from scheduling until the fade ends or is broken. Remove it together with the
// unschedule call, which needs the target stored here.
std::map<std::string, void*> g_fadeTargets; // running fades by key

bool validId(int id) { return id != eng::audio::INVALID_ID; }

// Loads the switch on first use and answers from the cached value afterwards. A key absent from
// the store counts as 0, so nothing is muted by default.
int readSwitch(int& cached, const char* key) {
    if (cached == -1) cached = eng::SettingsStore::getInstance()->getInt(key, 0);
    return cached;
}

// Writes a changed switch (0 or 1); answers false when it already had that value.
bool writeSwitch(int& cached, const char* key, bool on) {
    int v = on ? 1 : 0;
    // A switch not read yet holds -1, which equals neither 0 nor 1, so its first write goes
    // through even if the store already has that value.
    if (cached == v) return false;
    cached = v;
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    store->setInt(key, v);
    store->flush();
    return true;
}
} // namespace

// ---- 2. music -------------------------------------------------------------------------------------
int XKUtils::playBackgroundMusic(const std::string& file, float volume) {
    // Asking again for the current file keeps the running instance and ignores the volume
    // argument. Paused music is not in the Error state either, so it is returned still paused;
    // resumeBackgroundMusic is what continues it.
    if (file == s_currentBGMusic && validId(s_bgMusicEffectId) &&
        AudioEngine::getState(s_bgMusicEffectId) != AudioState::Error)
        return s_bgMusicEffectId;
    s_currentBGMusic = file;
    s_bgMusicChanged = true;
    s_bgMusicIsPlaying = true;
    s_bgMusicVolume = volume;
    // The old instance must be stopped before its id is overwritten below, because no other
    // variable here remembers it.
    if (validId(s_bgMusicEffectId)) AudioEngine::stop(s_bgMusicEffectId);
    // Muted music is started all the same, at volume 0. Unmuting then needs just a volume change,
    // using the value kept in s_bgMusicVolume.
    float v = getIsBGMusicMute() ? 0.0f : volume;
    s_bgMusicEffectId = AudioEngine::play2d(file, true, v, nullptr, true);
    return s_bgMusicEffectId;
}

// Forgetting the id turns later pause, resume and volume calls into no-ops, and forgetting the
// name lets the same file start afresh. The remembered volume stays until the next play or volume
// call.
void XKUtils::stopBackgroundMusic() {
    if (validId(s_bgMusicEffectId)) AudioEngine::stop(s_bgMusicEffectId);
    s_bgMusicEffectId = eng::audio::INVALID_ID;
    s_bgMusicIsPlaying = false;
    s_currentBGMusic.clear();
}

// Leaves s_bgMusicIsPlaying true, so the mute switch still reaches music that is paused.
void XKUtils::pauseBackgroundMusic() {
    if (validId(s_bgMusicEffectId)) AudioEngine::pause(s_bgMusicEffectId);
}

void XKUtils::resumeBackgroundMusic() {
    if (validId(s_bgMusicEffectId)) AudioEngine::resume(s_bgMusicEffectId);
}

// While muted, the new volume is just remembered. With the switch on, a call with 0.4 stays
// silent, and setIsBGMusicMute(false) later applies 0.4.
void XKUtils::setBackgroundMusicVolume(float volume) {
    s_bgMusicVolume = volume;
    if (!getIsBGMusicMute() && validId(s_bgMusicEffectId)) AudioEngine::setVolume(s_bgMusicEffectId, volume, true);
}

float XKUtils::getBackgroundMusicVolume() { return s_bgMusicVolume; }
int XKUtils::getBackgroundMusicId() { return s_bgMusicEffectId; }

// ---- 3. mute switches -----------------------------------------------------------------------------
bool XKUtils::getIsBGMusicMute() { return readSwitch(s_bgMusicMute, kMusicMuteKey) == 1; }

// The early return means the engine is touched only when the switch changes. The switch is stored
// even with no music playing, and playBackgroundMusic reads it at the next start.
void XKUtils::setIsBGMusicMute(bool mute) {
    if (!writeSwitch(s_bgMusicMute, kMusicMuteKey, mute)) return;
    if (s_bgMusicIsPlaying && validId(s_bgMusicEffectId))
        AudioEngine::setVolume(s_bgMusicEffectId, mute ? 0.0f : s_bgMusicVolume, true);
}

bool XKUtils::getIsEffectMute() { return readSwitch(s_effectMute, kEffectMuteKey) == 1; }

void XKUtils::setIsEffectMute(bool mute) {
    if (!writeSwitch(s_effectMute, kEffectMuteKey, mute)) return;
    // The music's id goes along because music has its own switch and volume, handled by
    // setIsBGMusicMute.
    AudioEngine::setAllVolume(mute ? 0.0f : 1.0f, s_bgMusicEffectId);
}

void XKUtils::setVolume0ToMute(bool mute) { s_volume0Mute = mute; }

// ---- 4. effect registry ---------------------------------------------------------------------------
void XKUtils::addEffect(const std::string& key, const std::string& file) {
    // A missing file is logged and leaves the registry unchanged, so its key keeps index -1 and
    // playing it answers INVALID_ID.
    if (!eng::FileUtils::getInstance()->isFileExist(file)) {
        xkLogf("WARNING addEffect: Not found sound file: %s", file.c_str());
        return;
    }
    // Duplicate keys are accepted. Lookup finds the first match, so the entry registered earlier
    // wins.
    s_effectKeyVector.push_back(key);
    s_effectVector.push_back(file);
    AudioEngine::preload(file, nullptr);
}

void XKUtils::addEffect(const std::string& file) { addEffect(getEffectKeyByFileName(file), file); }

// Uniqueness goes by the derived key, not the path: after "a/hit.ogg", a call with "b/hit.ogg"
// finds the key "hit" and adds nothing.
void XKUtils::addEffectOnce(const std::string& file) {
    std::string key = getEffectKeyByFileName(file);
    if (getEffectIndexByKey(key) < 0) addEffect(key, file);
}

// Takes the part after the last '/' and cuts it at its last dot: "snd/click.mp3" gives "click" and
// "snd/a.b.mp3" gives "a.b". The dot is searched after the folder is removed, so a dot in a folder
// name does no harm.
std::string XKUtils::getEffectKeyByFileName(const std::string& file) {
    size_t slash = file.rfind('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

int XKUtils::getEffectIndexByKey(const std::string& key) {
    auto it = std::find(s_effectKeyVector.begin(), s_effectKeyVector.end(), key);
    return it == s_effectKeyVector.end() ? -1 : static_cast<int>(it - s_effectKeyVector.begin());
}

// An unknown key gives an empty string.
std::string XKUtils::getEffectFileNameByKey(const std::string& key) {
    int i = getEffectIndexByKey(key);
    return i < 0 ? std::string() : s_effectVector[static_cast<size_t>(i)];
}

// Drops the engine's cached data but keeps the registry entry, so indexes do not shift and the key
// can still be looked up.
void XKUtils::releaseEffect(const std::string& file) { AudioEngine::uncache(file); }

void XKUtils::releaseEffectByKey(const std::string& key) {
    int i = getEffectIndexByKey(key);
    if (i >= 0) releaseEffect(s_effectVector[static_cast<size_t>(i)]);
}

// The list holds file names as registered, not keys. Removal shifts the entries behind it, so an
// index obtained earlier from getEffectIndexByKey may no longer fit.
void XKUtils::clearAllEffectExcept(const std::vector<std::string>& files) {
    size_t i = 0;
    while (i < s_effectVector.size()) {
        if (std::find(files.begin(), files.end(), s_effectVector[i]) != files.end()) {
            ++i;
            continue;
        }
        // The index stays put after a removal because the next entry has moved into its place.
        // With files a, b, c and b kept: a goes at 0, b is passed at 0, then c goes at 1.
        AudioEngine::uncache(s_effectVector[i]);
        s_effectVector.erase(s_effectVector.begin() + static_cast<std::ptrdiff_t>(i));
        s_effectKeyVector.erase(s_effectKeyVector.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// The arguments must be C strings ended by a null pointer of type const char*, since the loop has
// no other way to find the end. A null first argument gives an empty list and so clears the whole
// registry.
void XKUtils::clearAllEffectExcept(const char* first, ...) {
    std::vector<std::string> files;
    if (first) {
        files.emplace_back(first);
        va_list ap;
        va_start(ap, first);
        while (const char* next = va_arg(ap, const char*))
            files.emplace_back(next);
        va_end(ap);
    }
    clearAllEffectExcept(files);
}

// The explicit vector type selects the overload taking a list rather than the variadic one.
void XKUtils::clearEffect() { clearAllEffectExcept(std::vector<std::string>()); }
void XKUtils::clearAllEffect() { clearAllEffectExcept(std::vector<std::string>()); }

// ---- 5. effect playback ---------------------------------------------------------------------------
int XKUtils::playEffect(const std::string& key, bool loop, float volume) {
    return playEffectByIndex(getEffectIndexByKey(key), loop, volume);
}

// Goes straight to the start of the sound, without consulting the effect mute switch as playEffect
// does.
int XKUtils::playEffectForce(const std::string& key, bool loop, float volume) {
    return playEffectForceByIndex(getEffectIndexByKey(key), loop, volume);
}

int XKUtils::playEffectByIndex(int index, bool loop, float volume) {
    if (getIsEffectMute()) AudioEngine::setAllVolumeValue(0.0f);
    return playEffectForceByIndex(index, loop, volume);
}

int XKUtils::playEffectForceByIndex(int index, bool loop, float volume) {
    // Catches the -1 that getEffectIndexByKey gives for an unknown key, as well as an index left
    // over from before a clear. The sign is tested first because a negative int cast to size_t
    // would become huge.
    if (index < 0 || static_cast<size_t>(index) >= s_effectVector.size()) return eng::audio::INVALID_ID;
    return AudioEngine::play2d(s_effectVector[static_cast<size_t>(index)], loop, volume, nullptr, false);
}

void XKUtils::stopEffect(int audioId) { AudioEngine::stop(audioId); }
void XKUtils::pauseEffect(int audioId) { AudioEngine::pause(audioId); }
void XKUtils::resumeEffect(int audioId) { AudioEngine::resume(audioId); }
// This and the next two calls pass the music's id as the exception, so effects can be handled in
// bulk without disturbing the music.
void XKUtils::stopAllEffect() { AudioEngine::stopAllExcept(s_bgMusicEffectId); }
void XKUtils::pauseAllEffect() { AudioEngine::pauseAllExcept(s_bgMusicEffectId); }
void XKUtils::resumeAllEffect() { AudioEngine::resumeAllExcept(s_bgMusicEffectId); }

void XKUtils::stopAllEffectExcept(const std::vector<int>& ids) {
    // A copy is needed to add the music's id to the caller's constant list; without it the music
    // would stop along with the effects.
    std::vector<int> keep = ids;
    keep.push_back(s_bgMusicEffectId);
    AudioEngine::stopAllExcept(keep);
}

// The ids must be ints ended by 0. The first one is taken without that test, so a 0 there is kept
// as an id and the list is still read on to its terminator.
void XKUtils::stopAllEffectExcept(int first, ...) {
    std::vector<int> ids{first};
    va_list ap;
    va_start(ap, first);
    for (int next = va_arg(ap, int); next != 0; next = va_arg(ap, int))
        ids.push_back(next);
    va_end(ap);
    stopAllEffectExcept(ids);
}

// Initializing counts as playing, so an effect that was just started and is still loading already
// answers true.
bool XKUtils::isEffectPlaying(int audioId) {
    AudioState s = AudioEngine::getState(audioId);
    return s == AudioState::Initializing || s == AudioState::Playing;
}

bool XKUtils::isEffectPaused(int audioId) { return AudioEngine::getState(audioId) == AudioState::Paused; }

// Any state but Error counts, the same test playBackgroundMusic uses to decide whether its
// instance is still usable.
bool XKUtils::isEffectPlayingOrPaused(int audioId) { return AudioEngine::getState(audioId) != AudioState::Error; }

// ---- 6. game-wide silencing -------------------------------------------------------------------------
void XKUtils::pauseGameSound() { AudioEngine::setAllVolume(0.0f, eng::audio::INVALID_ID); }

// Brings back only what the switches allow, so a muted group stays silent. Music returns to its
// remembered volume; effects go to 1.0, as the registry stores no volume for them.
void XKUtils::resumeGameSound() {
    if (!getIsBGMusicMute() && validId(s_bgMusicEffectId))
        AudioEngine::setVolume(s_bgMusicEffectId, s_bgMusicVolume, true);
    if (!getIsEffectMute()) AudioEngine::setAllVolume(1.0f, s_bgMusicEffectId);
}

// Pauses playback itself, music included, whereas pauseGameSound just turns volumes down and lets
// the sounds run on.
void XKUtils::pauseSound3x() { AudioEngine::pauseAll(); }
void XKUtils::resumeSound() { AudioEngine::resumeAll(); }

// ---- 7. fades -------------------------------------------------------------------------------------
namespace {
// What one fade owns; it lives inside the scheduled callback, so unscheduling frees it.
struct Fade {
    int id;
    float duration;
    float toVolume;
    bool stopAtEnd;
    std::function<void()> onDone;
    std::string key;
    void* target = nullptr; // what it is scheduled on
    bool started = false;
    float startVolume = 0;
    double elapsed = 0; // summed in double so that n frames of 1/60 s reach n/60 exactly
};

// Runs one step of a fade. The volume is a straight line from the start value to toVolume: from
// 1.0 to 0 over 0.5 s, an elapsed 0.25 s gives t = 0.5 and volume 0.5.
void stepFade(const std::shared_ptr<Fade>& f, float dt) {
    // The start volume is read at the first step, not when the fade is requested, so changes made
    // during the delay count. That step adds no time, which keeps the delay out of the fade.
    if (!f->started) {
        f->started = true;
        f->startVolume = AudioEngine::getVolume(f->id);
    } else {
        f->elapsed += dt;
    }
    // A duration of 0 or less fails this test at the first step, so the volume jumps to its target
    // and there is no division by zero.
    if (f->elapsed < f->duration) {
        float t = static_cast<float>(f->elapsed / f->duration);
        AudioEngine::setVolume(f->id, f->startVolume + t * (f->toVolume - f->startVolume), false);
        return;
    }
    AudioEngine::setVolume(f->id, f->toVolume, false);
    // Music needs its shared state updated too: the remembered volume must match the end of the
    // fade, or a later unmute would bring back the old one. Stopping goes through
    // stopBackgroundMusic so that the id and name are cleared.
    if (f->id == XKUtils::s_bgMusicEffectId) {
        XKUtils::s_bgMusicVolume = f->toVolume;
        if (f->stopAtEnd) XKUtils::stopBackgroundMusic();
    } else if (f->stopAtEnd) {
        AudioEngine::stop(f->id);
    }
    // Keep the fade alive through its callback and the unschedule that frees it.
    std::shared_ptr<Fade> keep = f;
    // The callback runs after the volume is final and any stop is done, so it may start new music
    // or another fade, which gets a key of its own.
    if (keep->onDone) keep->onDone();
    g_fadeTargets.erase(keep->key);
    eng::Director::getInstance()->getScheduler()->unschedule(keep->key, keep->target);
}
} // namespace

// Works for effects and for the music's id alike. The returned key is what breakEffectVolumeFade
// takes to cancel the fade, also while it is still waiting out its delay.
std::string XKUtils::setEffectVolumeFadeTo(int audioId, float duration, float toVolume, float delay, bool stopAtEnd,
                                           const std::function<void()>& onDone) {
    auto fade = std::make_shared<Fade>();
    fade->id = audioId;
    fade->duration = duration;
    fade->toVolume = toVolume;
    fade->stopAtEnd = stopAtEnd;
    fade->onDone = onDone;
    // The counter rises before use, giving "_effectTimer1", "_effectTimer2" and so on, so
    // simultaneous fades, even on the same sound, can be broken separately.
    fade->key = "_effectTimer" + std::to_string(++g_fadeCounter);
    fade->target = fadeTarget();
    g_fadeTargets[fade->key] = fade->target;
    // Interval 0 gives a step per frame. The repeat has no end of its own: stepFade unschedules it
    // when the duration is reached. The captured pointer keeps the record alive between steps.
    eng::Director::getInstance()->getScheduler()->schedule([fade](float dt) { stepFade(fade, dt); }, fade->target, 0.0f,
                                                           eng::Scheduler::REPEAT_FOREVER, delay, false, fade->key);
    return fade->key;
}

std::string XKUtils::stopEffectFadeOut(int audioId, float duration, float delay, const std::function<void()>& onDone) {
    return setEffectVolumeFadeTo(audioId, duration, 0.0f, delay, true, onDone);
}

// Leaves the sound at the volume of the last step: it is neither moved to the target nor stopped,
// and the completion callback is not called.
void XKUtils::breakEffectVolumeFade(const std::string& key) {
    auto running = g_fadeTargets.find(key);
    // The stored target is needed because fadeTarget() may answer differently now than when the
    // fade was scheduled.
    void* target = running != g_fadeTargets.end() ? running->second : fadeTarget();
    if (running != g_fadeTargets.end()) g_fadeTargets.erase(running);
    eng::Director::getInstance()->getScheduler()->unschedule(key, target);
}
