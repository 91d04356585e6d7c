// The audio engine: plays sound files by path and hands out audio ids.
//
// Engine thread only (no locks). Files are decoded whole by SDL2_mixer (wav, mp3, ogg, chosen by
// content) and cached by path until uncached. Playback state, positions and finish callbacks follow
// the engine clock: the engine ticks itself on the director's scheduler, so a sound advances by each
// frame's delta and a 2-second sound ends on the 120th frame of 1/60 s. The samples go to the
// mixer's device (SDL's dummy driver when headless).
//
// Life of one sound: play2d -> Initializing -> (first tick) Playing <-> Paused -> gone (stopped, or
// ended: the finish callback runs after the sound is untracked). An id that is not tracked reads as
// Error. Ids count up from 0; INVALID_ID (-1) means none.
//
// Volumes: every sound keeps its own volume (0..1, the value last requested). `volumeAll` is a
// process-wide factor: plays and setVolume calls with raw = false give the mixer own x volumeAll,
// with raw = true own volume alone; setAllVolume re-applies own x volumeAll to every sound but one.
// These volume and "all except" operations exist for the game's sound layer (music raw, effects
// through volumeAll) and follow its rules exactly.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {
namespace audio {

constexpr int INVALID_ID = -1;
constexpr float UNKNOWN_TIME = -1.0f;

enum class AudioState { Error = -1, Initializing = 0, Playing = 1, Paused = 2 };

// Limits shared by every play that names the profile (by name).
struct AudioProfile {
    std::string name;
    unsigned maxInstances = 0; // live sounds of this profile at once; 0: no limit
    float minDelay = 0.0f;     // seconds that must pass between two plays of this profile
};

using FinishCallback = std::function<void(int audioId, const std::string& path)>;
using PreloadCallback = std::function<void(bool ok)>;

class AudioEngine {
  public:
    // Process-wide effect volume factor, initially 1.
    static float volumeAll;

    // Plays a file. -1 (and a log line) when refused: audio disabled, empty path, no such file,
    // undecodable file, the instance limit, the profile's instance limit or its minimum delay.
    // Logs "Play Sound : %s" for every call, and the player line for every started sound.
    static int play2d(const std::string& path, bool loop, float volume, const AudioProfile* profile = nullptr,
                      bool raw = false);

    static void stop(int audioId);
    static void stopAll();
    // Only when the engine runs: an empty list stops everything, else every sound not listed.
    static void stopAllExcept(const std::vector<int>& ids);
    // -1 stops everything; any other id keeps that one.
    static void stopAllExcept(int audioId);

    static void pause(int audioId);           // initializing or playing -> paused
    static void resume(int audioId);          // paused -> playing
    static void pauseAll();                   // every initializing or playing sound
    static void resumeAll();                  // every paused sound
    static void pauseAllExcept(int audioId);  // only playing sounds
    static void resumeAllExcept(int audioId); // only paused sounds

    static AudioState getState(int audioId);
    // Own volume; logs and answers 0 for an id that is not tracked.
    static float getVolume(int audioId);
    // Untracked ids are ignored. Clamped to 0..1 and stored as own volume; the mixer gets it as is
    // (raw) or times volumeAll. Applied even when unchanged.
    static void setVolume(int audioId, float volume, bool raw = false);
    // Only when the engine runs: volumeAll = clamp(volume); every sound but exceptId gets own x
    // volumeAll, whether it was played raw or not. Own volumes stay.
    static void setAllVolume(float volume, int exceptId);
    // Stores volumeAll as given (no clamp); no sound is touched.
    static void setAllVolumeValue(float volume);
    // The volume the mixer was last given for a sound (0 when untracked).
    static float getPlayerVolume(int audioId);

    // Seconds. Duration: UNKNOWN_TIME for an untracked id or an unreadable file.
    static float getDuration(int audioId);
    static float getDurationOfFile(const std::string& path);
    // Position within the sound (0 while initializing or untracked).
    static float getCurrentTime(int audioId);
    static bool isLoop(int audioId);

    // Runs once when a non-looping sound reaches its end (not when it is stopped or uncached).
    static void setFinishCallback(int audioId, const FinishCallback& callback);

    // Decodes and caches a file; the callback (may be empty) runs before preload returns.
    static void preload(const std::string& path, const PreloadCallback& callback = nullptr);
    // Stops every sound playing the file (no finish callbacks) and frees its decoded data.
    static void uncache(const std::string& path);
    static void uncacheAll();

    static void setEnabled(bool enabled); // disabling stops every sound
    static bool isEnabled();
    static void setMaxAudioInstance(int count); // 1..256, default 32
    static int getMaxAudioInstance();
    static int getPlayingAudioCount(); // live sounds (the mixer's players)

    // Whether the engine (mixer and bookkeeping) has been started by a play, preload or query.
    static bool isRunning();
    // Stops everything, closes the device and forgets all state (volumeAll back to 1).
    static void end();
};

} // namespace audio
} // namespace eng
