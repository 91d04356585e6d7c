// The audio engine on the virtual clock: real decoding through SDL2_mixer (dummy driver), state and
// finish callbacks frame by frame, refusals, and the volume and "all except" rules the game's sound
// layer relies on.
#include "audio/AudioEngine.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/FrameStepper.h"
#include "engine/io/FileUtils.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using eng::audio::AudioEngine;
using eng::audio::AudioProfile;
using eng::audio::AudioState;

namespace {

// A mono 16-bit PCM sine, as the demo pack's tone generator writes them.
void writeTone(const std::string& path, double seconds, double hz, int rate = 44100) {
    // Adding 0.5 rounds to the nearest frame instead of cutting off: 0.5 s at 44100 Hz gives 22050
    // frames.
    const uint32_t frames = static_cast<uint32_t>(seconds * rate + 0.5);
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate));
    // Both helpers write the number's bytes as they lie in memory. WAV numbers are little-endian,
    // so this relies on a little-endian host.
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    // Two bytes per frame, as there is one channel of 16 bits: two seconds make 88200 frames and
    // 176400 bytes.
    const uint32_t dataBytes = frames * 2;
    o.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header, 36 in all, plus the samples.
    u32(o, 36 + dataBytes);
    o.write("WAVEfmt ", 8);
    // The format chunk has 16 bytes, written in a fixed order: format 1 for PCM, one channel,
    // sample rate, bytes per second, bytes per frame, bits per sample.
    u32(o, 16);
    u16(o, 1);
    u16(o, 1);
    u32(o, static_cast<uint32_t>(rate));
    u32(o, static_cast<uint32_t>(rate) * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, dataBytes);
    o.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

// The sound files are written once for the suite, while each test gets a fresh virtual clock and
// director and ends the engine afterwards. Sounds advance only when a test steps frames, 60 to the
// second, so every time below can be counted in frames.
class AudioEngineTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The last argument 0 keeps a driver that the environment already names. The variable must
        // be set before SDL opens its audio.
        setenv("SDL_AUDIODRIVER", "dummy", 0); // never a real device in tests
        char tmpl[] = "/tmp/pemmy-audio-XXXXXX";
        s_dir = mkdtemp(tmpl);
        // At 60 frames a second this lasts 120 frames and the half-second files 30; the tests
        // below count on these numbers.
        writeTone(s_dir + "/two.wav", 2.0, 440);
        writeTone(s_dir + "/half.wav", 0.5, 660);
        writeTone(s_dir + "/wavdata.mp3", 0.5, 550); // named .mp3, holds WAV data
        // Has the RIFF tag but no valid content after it, so the file exists and fails only in the
        // decoder.
        std::ofstream(s_dir + "/broken.wav") << "RIFF this is no sound at all";
    }
    static void TearDownTestSuite() {
        // Has to name every file that SetUpTestSuite writes, because rmdir removes only an empty
        // folder.
        for (const char* f : {"two.wav", "half.wav", "wavdata.mp3", "broken.wav"})
            std::remove((s_dir + "/" + f).c_str());
        rmdir(s_dir.c_str());
    }
    void SetUp() override {
        eng::clock::installVirtual();
        eng::Director::getInstance()->reset();
    }
    void TearDown() override {
        AudioEngine::end();
        // Keeps a limit set by one test from reaching the next.
        AudioEngine::setMaxAudioInstance(32);
        eng::Director::getInstance()->reset();
        eng::clock::uninstallVirtual();
    }
    static std::string file(const char* name) { return s_dir + "/" + name; }
    static std::string s_dir;
};
std::string AudioEngineTest::s_dir;

TEST_F(AudioEngineTest, TwoSecondSoundPlaysOnTheFrameClockAndFinishesAtFrame120) {
    int id = AudioEngine::play2d(file("two.wav"), false, 1.0f);
    ASSERT_GE(id, 0);
    std::vector<int> finished;
    std::string finishedPath;
    // The callback refers to locals of this test, so it must have run before they go out of scope.
    AudioEngine::setFinishCallback(id, [&](int i, const std::string& p) {
        finished.push_back(i);
        finishedPath = p;
        EXPECT_EQ(AudioEngine::getState(i), AudioState::Error); // untracked before its callback runs
    });
    // A sound stays in this state until a frame is stepped, yet its duration is already known.
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Initializing);
    EXPECT_NEAR(AudioEngine::getDuration(id), 2.0f, 1e-4f);

    eng::stepFrames(60);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 1.0f, 1e-3f);

    // 60 + 59 = 119 frames, one short of the end.
    eng::stepFrames(59);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    EXPECT_TRUE(finished.empty());

    eng::stepFrame(); // frame 120: two seconds
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], id);
    EXPECT_EQ(finishedPath, file("two.wav"));

    eng::stepFrame(); // 121: nothing runs twice
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
}

// The demo pack's tones, found through the engine's search paths like any game asset; their names
// end in .mp3 and .ogg but hold WAV data, which the decoder tells by content.
TEST_F(AudioEngineTest, DemoPackSoundsPlayThroughTheSearchPaths) {
    // From here on plain relative names are enough; the engine looks them up below this root.
    eng::FileUtils::getInstance()->setDefaultResourceRootPath(testenv::demoAssets());
    ASSERT_TRUE(eng::FileUtils::getInstance()->isFileExist("sound/test/audio_two_seconds.mp3"));
    EXPECT_NEAR(AudioEngine::getDurationOfFile("sound/test/audio_half_second.ogg"), 0.5f, 1e-3f);
    int id = AudioEngine::play2d("sound/test/audio_two_seconds.mp3", false, 1.0f);
    ASSERT_GE(id, 0);
    bool done = false;
    AudioEngine::setFinishCallback(id, [&](int, const std::string& path) {
        done = true;
        // The callback gets the path as it was given to play2d, not the full path that the search
        // found.
        EXPECT_EQ(path, "sound/test/audio_two_seconds.mp3");
    });
    eng::stepFrames(60);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    // 60 + 61 = 121 frames, one past the two-second end.
    eng::stepFrames(61);
    EXPECT_TRUE(done);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
}

TEST_F(AudioEngineTest, DecodesByContentAndKnowsExactDurations) {
    EXPECT_NEAR(AudioEngine::getDurationOfFile(file("half.wav")), 0.5f, 1e-4f);
    EXPECT_NEAR(AudioEngine::getDurationOfFile(file("wavdata.mp3")), 0.5f, 1e-4f);
    int id = AudioEngine::play2d(file("wavdata.mp3"), false, 1.0f);
    ASSERT_GE(id, 0);
    // The sound lasts 30 frames, so this is the last one on which it still plays.
    eng::stepFrames(29);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    eng::stepFrame();
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
    // A finished sound is no longer tracked, so its duration is unknown, the same value a missing
    // file gives.
    EXPECT_EQ(AudioEngine::getDuration(id), eng::audio::UNKNOWN_TIME);
    EXPECT_EQ(AudioEngine::getDurationOfFile(file("missing.wav")), eng::audio::UNKNOWN_TIME);
}

TEST_F(AudioEngineTest, RefusedPlaysAnswerMinusOneWithALogLine) {
    eng::LogCapture log;
    // Each case is refused for a reason of its own, told apart only by the log line, since the
    // answer is -1 every time.
    struct Case {
        const char* name;
        std::string path;
        const char* logged;
    } cases[] = {
        {"missing file", file("missing.wav"), "no such file"},
        {"undecodable file", file("broken.wav"), "cannot decode"},
        {"empty path", "", "empty path"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a line from an earlier refusal cannot satisfy the check.
        log.clear();
        EXPECT_EQ(AudioEngine::play2d(c.path, false, 1.0f), -1) << c.name;
        EXPECT_TRUE(log.contains(c.logged, "audio")) << c.name;
    }
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);

    AudioEngine::setEnabled(false);
    EXPECT_EQ(AudioEngine::play2d(file("half.wav"), false, 1.0f), -1);
    // Disabling is not permanent: the same file plays again at once.
    AudioEngine::setEnabled(true);
    EXPECT_GE(AudioEngine::play2d(file("half.wav"), false, 1.0f), 0);
}

TEST_F(AudioEngineTest, InstanceAndProfileLimitsAndMinimumDelay) {
    // The sounds loop so that none can end and free a place before the third is tried.
    AudioEngine::setMaxAudioInstance(2);
    EXPECT_GE(AudioEngine::play2d(file("half.wav"), true, 1.0f), 0);
    EXPECT_GE(AudioEngine::play2d(file("half.wav"), true, 1.0f), 0);
    EXPECT_EQ(AudioEngine::play2d(file("half.wav"), true, 1.0f), -1);
    AudioEngine::stopAll();
    // Raised again so that only the profile's own limit can refuse a play below.
    AudioEngine::setMaxAudioInstance(32);

    // The values are name, greatest number of instances and least delay in seconds.
    AudioProfile one{"one", 1, 0.0f};
    int a = AudioEngine::play2d(file("half.wav"), false, 1.0f, &one);
    ASSERT_GE(a, 0);
    EXPECT_EQ(AudioEngine::play2d(file("half.wav"), false, 1.0f, &one), -1);
    AudioEngine::stop(a); // frees the profile's slot
    EXPECT_GE(AudioEngine::play2d(file("half.wav"), false, 1.0f, &one), 0);

    // A maximum of 0 sets no limit: the last play here is accepted while the first, half a second
    // long, is still running. The delay of 0.25 s is 15 frames, so frame 14 is too early. The
    // refused try does not restart the delay, or the play one frame later would fail too.
    AudioProfile spaced{"spaced", 0, 0.25f};
    EXPECT_GE(AudioEngine::play2d(file("half.wav"), false, 1.0f, &spaced), 0);
    eng::stepFrames(14); // 0.233 s
    EXPECT_EQ(AudioEngine::play2d(file("half.wav"), false, 1.0f, &spaced), -1);
    eng::stepFrame(); // 0.25 s
    EXPECT_GE(AudioEngine::play2d(file("half.wav"), false, 1.0f, &spaced), 0);
}

TEST_F(AudioEngineTest, PauseAndResumeFreezeThePosition) {
    int id = AudioEngine::play2d(file("two.wav"), false, 1.0f);
    eng::stepFrames(30);
    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);
    // More than the 120 frames of the whole sound, so without the pause it would have finished
    // long ago.
    eng::stepFrames(200);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 0.5f, 1e-3f);
    AudioEngine::resume(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    // Another half second from the frozen 0.5 s, showing that the paused frames were not added.
    eng::stepFrames(30);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 1.0f, 1e-3f);

    AudioEngine::pauseAll();
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);
    AudioEngine::resumeAll();
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
}

TEST_F(AudioEngineTest, PauseAllExceptTouchesOnlyPlayingSoundsAndResumeAllExceptOnlyPaused) {
    // All four sounds loop, so none can end while the states are compared.
    int keep = AudioEngine::play2d(file("two.wav"), true, 1.0f);
    int other = AudioEngine::play2d(file("two.wav"), true, 1.0f);
    int paused = AudioEngine::play2d(file("two.wav"), true, 1.0f);
    // Brings the first three sounds to Playing. The fourth starts after this frame and no other
    // frame is stepped, so it stays Initializing to the end of the test.
    eng::stepFrame();
    AudioEngine::pause(paused);
    int fresh = AudioEngine::play2d(file("two.wav"), true, 1.0f); // still initializing

    AudioEngine::pauseAllExcept(keep);
    EXPECT_EQ(AudioEngine::getState(keep), AudioState::Playing);
    EXPECT_EQ(AudioEngine::getState(other), AudioState::Paused);
    EXPECT_EQ(AudioEngine::getState(paused), AudioState::Paused);
    EXPECT_EQ(AudioEngine::getState(fresh), AudioState::Initializing); // not playing: left alone

    // Resumes every paused sound but one, including the one that was paused singly before
    // pauseAllExcept.
    AudioEngine::resumeAllExcept(other);
    EXPECT_EQ(AudioEngine::getState(other), AudioState::Paused);
    EXPECT_EQ(AudioEngine::getState(paused), AudioState::Playing);
    EXPECT_EQ(AudioEngine::getState(keep), AudioState::Playing);
    EXPECT_EQ(AudioEngine::getState(fresh), AudioState::Initializing);

    AudioEngine::pauseAllExcept(-1); // no sound is excepted
    // `other` is left out here because it was paused already.
    for (int id : {keep, paused})
        EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);
    EXPECT_EQ(AudioEngine::getState(fresh), AudioState::Initializing);
}

TEST_F(AudioEngineTest, RawPlaysAndSetAllVolumeWithAnExceptedId) {
    EXPECT_FLOAT_EQ(AudioEngine::volumeAll, 1.0f);
    AudioEngine::setAllVolume(0.5f, -1); // no engine yet: nothing, not even volumeAll
    EXPECT_FLOAT_EQ(AudioEngine::volumeAll, 1.0f);

    // The last argument makes this a raw play, whose volume does not pass through volumeAll at the
    // start. getVolume answers a sound's own volume and getPlayerVolume the one its player really
    // uses.
    int music = AudioEngine::play2d(file("two.wav"), true, 0.6f, nullptr, true);
    int effect = AudioEngine::play2d(file("half.wav"), true, 0.8f);
    int loud = AudioEngine::play2d(file("half.wav"), true, 1.7f); // clamped
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(loud), 1.0f);

    AudioEngine::setAllVolume(0.5f, music);
    EXPECT_FLOAT_EQ(AudioEngine::volumeAll, 0.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(music), 0.6f); // excepted: untouched
    // 0.8 x 0.5 = 0.4.
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(effect), 0.4f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(effect), 0.8f); // own volumes stay

    // An exception holds for one call only. The music, spared before, now gets 0.6 x 0.25 = 0.15,
    // while the effect keeps the 0.4 of the earlier call instead of going to 0.2.
    AudioEngine::setAllVolume(0.25f, effect); // raw-played music follows too
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(music), 0.15f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(effect), 0.4f);

    // Plays start at own x volumeAll, raw plays at own volume.
    int e2 = AudioEngine::play2d(file("half.wav"), false, 0.8f);
    int r2 = AudioEngine::play2d(file("half.wav"), false, 0.8f, nullptr, true);
    // 0.8 x 0.25 = 0.2, as volumeAll is still 0.25.
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(e2), 0.2f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(r2), 0.8f);

    // setVolume: clamped, stored, raw or through volumeAll; untracked ids ignored.
    AudioEngine::setVolume(music, 1.5f, true);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(music), 1.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(music), 1.0f);
    AudioEngine::setVolume(music, 0.4f, false);
    // 0.4 x 0.25 = 0.1. The same sound can switch between raw and scaled volume from call to call.
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(music), 0.1f);
    AudioEngine::setVolume(12345, 0.3f, true);

    // setAllVolume clamps; setAllVolumeValue stores as given and touches nothing.
    AudioEngine::setAllVolume(-2.0f, -1);
    // -2 is raised to 0, the lower end of the range.
    EXPECT_FLOAT_EQ(AudioEngine::volumeAll, 0.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(music), 0.0f);
    AudioEngine::setAllVolumeValue(1.5f);
    EXPECT_FLOAT_EQ(AudioEngine::volumeAll, 1.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(music), 0.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(effect), 0.0f);
}

TEST_F(AudioEngineTest, StopAllExceptKeepsTheListedIds) {
    AudioEngine::stopAllExcept(std::vector<int>{}); // no engine yet: nothing happens
    // The sounds loop, so only a stop can remove them.
    auto playThree = [&] {
        std::vector<int> ids;
        for (int i = 0; i < 3; ++i)
            ids.push_back(AudioEngine::play2d(file("half.wav"), true, 1.0f));
        return ids;
    };
    std::vector<int> ids = playThree();
    // The vector type is spelled out in these calls; a bare {} could also stand for an int and so
    // reach the form that takes a single id.
    AudioEngine::stopAllExcept(std::vector<int>{ids[0], ids[2]});
    // No frame has been stepped, so a kept sound need not be Playing yet. Any state but Error
    // means that it is still tracked.
    EXPECT_NE(AudioEngine::getState(ids[0]), AudioState::Error);
    EXPECT_EQ(AudioEngine::getState(ids[1]), AudioState::Error);
    EXPECT_NE(AudioEngine::getState(ids[2]), AudioState::Error);
    AudioEngine::stopAllExcept(std::vector<int>{});
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);

    ids = playThree();
    AudioEngine::stopAllExcept(ids[1]);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1);
    EXPECT_NE(AudioEngine::getState(ids[1]), AudioState::Error);
    // -1 is no sound's id, so nothing is spared.
    AudioEngine::stopAllExcept(-1);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
}

TEST_F(AudioEngineTest, StoppedAndUncachedSoundsRunNoFinishCallback) {
    int calls = 0;
    int a = AudioEngine::play2d(file("half.wav"), false, 1.0f);
    int b = AudioEngine::play2d(file("two.wav"), false, 1.0f);
    for (int id : {a, b})
        AudioEngine::setFinishCallback(id, [&](int, const std::string&) { ++calls; });
    AudioEngine::stop(a);
    // Dropping a file from the cache also stops the sounds that play it.
    AudioEngine::uncache(file("two.wav"));
    EXPECT_EQ(AudioEngine::getState(b), AudioState::Error);
    // Longer than both sounds, 30 and 120 frames, so a callback that was still waiting would have
    // run by now.
    eng::stepFrames(150);
    EXPECT_EQ(calls, 0);
    // An uncached file decodes again on its next play.
    EXPECT_GE(AudioEngine::play2d(file("two.wav"), false, 1.0f), 0);
}

TEST_F(AudioEngineTest, LoopingSoundWrapsAndNeverFinishes) {
    int id = AudioEngine::play2d(file("half.wav"), true, 1.0f);
    bool finished = false;
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { finished = true; });
    // 75 frames are 1.25 s: two full rounds of 0.5 s and 0.25 s into the third, which is the
    // position expected below.
    eng::stepFrames(75); // 1.25 s
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 0.25f, 1e-3f);
    EXPECT_TRUE(AudioEngine::isLoop(id));
    EXPECT_FALSE(finished);
}

TEST_F(AudioEngineTest, PreloadReportsAndFinishCallbacksMayUseTheEngine) {
    std::vector<bool> results;
    AudioEngine::preload(file("half.wav"), [&](bool ok) { results.push_back(ok); });
    AudioEngine::preload(file("missing.wav"), [&](bool ok) { results.push_back(ok); });
    // The callback may be left out, so three preloads leave two results.
    AudioEngine::preload(file("broken.wav"));
    // No frame was stepped, so preload has reported before it returns.
    EXPECT_EQ(results, (std::vector<bool>{true, false}));

    // A callback that plays the next sound, and one that ends the engine, both run safely.
    int first = AudioEngine::play2d(file("half.wav"), false, 1.0f);
    int second = -1;
    // The callback adds a sound while the engine is still working through those that finished on
    // this frame, and gives it a callback that ends the engine in the same situation later.
    AudioEngine::setFinishCallback(first, [&](int, const std::string&) {
        second = AudioEngine::play2d(file("half.wav"), false, 1.0f);
        AudioEngine::setFinishCallback(second, [](int, const std::string&) { AudioEngine::end(); });
    });
    AudioEngine::play2d(file("half.wav"), false, 1.0f); // ends on the same frame as `first`
    eng::stepFrames(30);
    ASSERT_GE(second, 0);
    // Started during frame 30 itself, the second sound has not had a frame of its own yet.
    EXPECT_EQ(AudioEngine::getState(second), AudioState::Initializing);
    // The second sound's half second; its callback then ends the engine.
    eng::stepFrames(30);
    EXPECT_FALSE(AudioEngine::isRunning());
}

TEST_F(AudioEngineTest, LogLinesOfEveryPlayAndQueriesOfUntrackedIds) {
    eng::LogCapture log;
    AudioEngine::play2d(file("half.wav"), false, 1.0f);
    AudioEngine::play2d(file("two.wav"), false, 1.0f);
    EXPECT_TRUE(log.contains("Play Sound : " + file("two.wav"), "XKUtils"));
    // The size counts the sound just started: the half-second one still plays, so the second play
    // makes it 2.
    EXPECT_TRUE(log.contains("Android Native Play Sound : " + file("two.wav") + ", Player Size : 2", "XKUtils"));
    log.clear();
    AudioEngine::play2d(file("missing.wav"), false, 1.0f);
    EXPECT_TRUE(log.contains("Play Sound : " + file("missing.wav"), "XKUtils"));
    // A refused play logs the request line only; the "Native" line belongs to plays that really
    // started.
    EXPECT_FALSE(log.contains("Android Native Play Sound : " + file("missing.wav")));

    log.clear();
    EXPECT_EQ(AudioEngine::getVolume(999), 0.0f);
    // Counted right after getVolume, so this is the one line of that query and not of those below.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(AudioEngine::getState(999), AudioState::Error);
    EXPECT_EQ(AudioEngine::getCurrentTime(999), 0.0f);
}

// A host may shut SDL down before the engine ends (at exit, static destruction runs last).
TEST_F(AudioEngineTest, EndingAfterTheHostShutSdlDownIsSafe) {
    // Looping, so the engine still holds a live sound when SDL goes away.
    int id = AudioEngine::play2d(file("half.wav"), true, 1.0f);
    ASSERT_GE(id, 0);
    SDL_Quit();
    // end() has to cope with an SDL that is already shut down and must leave the engine able to
    // open its audio again.
    AudioEngine::end();
    // And the engine starts again afterwards.
    EXPECT_GE(AudioEngine::play2d(file("half.wav"), false, 1.0f), 0);
}

} // namespace
