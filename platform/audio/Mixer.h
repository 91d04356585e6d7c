// The platform player under the audio engine: SDL2_mixer's device and decoded clips.
//
// Internal to platform/audio. The mixer decodes whole files into chunks (so a clip's duration is
// exact) and plays them on channels the audio engine picks. When no real device can be opened it
// falls back to SDL's dummy driver, which mixes into nothing: headless runs decode and "play" the
// same way as a desktop with speakers.
#pragma once

#include <memory>
#include <string>

struct Mix_Chunk;

namespace eng {
namespace audio {

// One decoded file. Frees its chunk when the last holder lets go.
class Clip {
  public:
    Clip(Mix_Chunk* chunk, double durationSec) : m_chunk(chunk), m_duration(durationSec) {}
    ~Clip();
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    Mix_Chunk* chunk() const { return m_chunk; }
    double duration() const { return m_duration; } // seconds

  private:
    Mix_Chunk* m_chunk;
    double m_duration;
};

class Mixer {
  public:
    Mixer() = default;
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Opens the device with `channels` mixing channels; answers whether the mixer is usable.
    bool open(int channels);
    void close();
    bool isOpen() const { return m_open; }
    // Grows the number of mixing channels (never shrinks: shrinking would halt live sounds).
    void ensureChannels(int channels);
    int channels() const { return m_channels; }
    const char* driverName() const { return m_driver.c_str(); }

    // Decodes a whole file. Null and a reason in `error` when it cannot be read or decoded.
    std::shared_ptr<Clip> load(const std::string& path, std::string& error);

    // Channel operations. `volume` is 0..1 (values above 1 are capped by the mixer).
    bool play(int channel, const Clip& clip, bool loop, float volume);
    void halt(int channel);
    void pause(int channel);
    void resume(int channel);
    void setVolume(int channel, float volume);

  private:
    bool m_open = false;
    bool m_sdlAudioInit = false;
    int m_channels = 0;
    int m_frequency = 0;
    int m_bytesPerFrame = 0;
    std::string m_driver;
};

} // namespace audio
} // namespace eng
