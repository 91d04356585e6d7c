/*
 * Opens the SDL audio device, falling back to a silent driver, then decodes files into clips and
 * plays them on numbered channels. A successful open records the device's real format, which load
 * needs to turn a clip's byte count into seconds. Loading and the channel calls do nothing useful
 * until open has succeeded, and channel numbers outside the allocated range are refused.
 */
#include "audio/Mixer.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

namespace eng {
namespace audio {

Clip::~Clip() {
    if (m_chunk) Mix_FreeChunk(m_chunk);
}

Mixer::~Mixer() { close(); }

namespace {
bool openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Undo the init so that a second attempt starts the subsystem afresh and can pick another
        // driver.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}
} // namespace

bool Mixer::open(int channels) {
    if (m_open) return true;
    if (!openDevice()) {
        // No device (a server without sound, a broken driver): mix into nothing instead, so files
        // still decode and plays keep their bookkeeping.
        logPrint(LogPriority::Warn, "audio", "no audio device (%s); using the silent driver", SDL_GetError());
        // Override priority makes this win over a driver named in the environment.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!openDevice()) {
            logPrint(LogPriority::Error, "audio", "cannot open the mixer: %s", Mix_GetError());
            return false;
        }
    }
    m_open = true;
    m_sdlAudioInit = true;
    int freq = 0, chans = 0;
    Uint16 format = 0;
    // Ask what was actually opened, since it may differ from what was requested. With 16-bit
    // stereo a frame is 16 / 8 * 2 = 4 bytes.
    Mix_QuerySpec(&freq, &format, &chans);
    m_frequency = freq;
    m_bytesPerFrame = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * chans;
    const char* drv = SDL_GetCurrentAudioDriver();
    m_driver = drv ? drv : "";
    m_channels = Mix_AllocateChannels(channels);
    return true;
}

void Mixer::close() {
    if (!m_open) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    if (m_sdlAudioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_open = false;
    m_sdlAudioInit = false;
    m_channels = 0;
}

void Mixer::ensureChannels(int channels) {
    if (m_open && channels > m_channels) m_channels = Mix_AllocateChannels(channels);
}

std::shared_ptr<Clip> Mixer::load(const std::string& path, std::string& error) {
    if (!m_open) {
        error = "mixer not open";
        return nullptr;
    }
    // Decoders are chosen by content, not by the file's extension.
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        error = Mix_GetError();
        return nullptr;
    }
    double seconds = 0.0;
    // Decoded data is in the device's format: 441000 bytes at 4 per frame are 110250 frames, or
    // 2.5 s at 44100 Hz.
    if (m_frequency > 0 && m_bytesPerFrame > 0)
        seconds = static_cast<double>(chunk->alen / static_cast<Uint32>(m_bytesPerFrame)) / m_frequency;
    return std::make_shared<Clip>(chunk, seconds);
}

bool Mixer::play(int channel, const Clip& clip, bool loop, float volume) {
    if (!m_open || channel < 0 || channel >= m_channels) return false;
    // Set first, so the sound doesn't begin at the volume left by the channel's previous one.
    setVolume(channel, volume);
    return Mix_PlayChannel(channel, clip.chunk(), loop ? -1 : 0) == channel;
}

void Mixer::halt(int channel) {
    if (m_open && channel >= 0 && channel < m_channels) Mix_HaltChannel(channel);
}

void Mixer::pause(int channel) {
    if (m_open && channel >= 0 && channel < m_channels) Mix_Pause(channel);
}

void Mixer::resume(int channel) {
    if (m_open && channel >= 0 && channel < m_channels) Mix_Resume(channel);
}

void Mixer::setVolume(int channel, float volume) {
    if (!m_open || channel < 0 || channel >= m_channels) return;
    // Clamped because a negative volume would make the library only query the channel. Adding 0.5
    // rounds: 0.3 gives 38.9, stored as 38 of 128.
    float v = std::min(std::max(volume, 0.0f), 1.0f);
    Mix_Volume(channel, static_cast<int>(v * MIX_MAX_VOLUME + 0.5f));
}

} // namespace audio
} // namespace eng
