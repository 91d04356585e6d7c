// Per-frame cost of the audio engine's clock tick with many live sounds, the cost of a play and
// stop of a cached file, and one bridge round trip through real JNI.
#include "android/Jni.h"
#include "audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using eng::audio::AudioEngine;

namespace {

// Writes a half-second mono WAV on the first call and returns the stored path afterwards, so the
// file is generated once per process however many sounds ask for it.
std::string toneFile() {
    static std::string path;
    if (!path.empty()) return path;
    path = "/tmp/pemmy-bench-tone.wav";
    const uint32_t frames = 22050; // 0.5 s at 44100 Hz
    std::vector<int16_t> s(frames);
    // The peak of 6000 fits easily in 16 bits; 0.06 radians a sample at 44100 Hz gives a tone of
    // about 421 Hz.
    for (uint32_t i = 0; i < frames; ++i)
        s[i] = static_cast<int16_t>(6000 * std::sin(i * 0.06));
    std::ofstream o(path, std::ios::binary);
    // Values go out in the host's byte order, and RIFF fields are little-endian, so this relies on
    // a little-endian host.
    auto u32 = [&](uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    o.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 + 44100 = 44136 for a file of 44144
    // bytes.
    u32(36 + frames * 2);
    o.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    o.write("data", 4);
    u32(frames * 2);
    o.write(reinterpret_cast<const char*>(s.data()), frames * 2);
    return path;
}

void BM_AudioTick32Sounds(benchmark::State& state) {
    // The final 0 keeps a driver that is already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    for (int i = 0; i < 32; ++i)
        AudioEngine::play2d(toneFile(), true, 0.5f);
    eng::Scheduler* s = eng::Director::getInstance()->getScheduler();
    for (auto _ : state)
        s->update(1.0f / 60.0f);
    AudioEngine::end();
}
BENCHMARK(BM_AudioTick32Sounds);

void BM_PlayAndStopCachedFile(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Preloading happens outside the timed loop, so the iterations measure play and stop rather
    // than the first load.
    AudioEngine::preload(toneFile());
    // Each play's result goes straight to stop, so sounds don't pile up from one iteration to the
    // next.
    for (auto _ : state)
        AudioEngine::stop(AudioEngine::play2d(toneFile(), false, 1.0f));
    AudioEngine::end();
}
BENCHMARK(BM_PlayAndStopCachedFile);

void BM_JniStringRoundTrip(benchmark::State& state) {
    if (!eng::jni::startVm()) {
        state.SkipWithError("no JVM");
        return;
    }
    for (auto _ : state) {
        std::string r = eng::jni::callStaticString(eng::jni::kJavaClass, "cpp_action_retstring",
                                                   "(ILjava/lang/String;)Ljava/lang/String;", 78, "");
        benchmark::DoNotOptimize(r);
    }
    eng::jni::callStaticVoid(eng::jni::kJavaClass, "clearRecord", "()V");
}
BENCHMARK(BM_JniStringRoundTrip);

} // namespace

BENCHMARK_MAIN();
