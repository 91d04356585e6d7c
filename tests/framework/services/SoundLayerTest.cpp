#include "audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/io/SettingsStore.h"
#include "framework/services/XKUtils.h"
#include "framework/services/XKUtilsTimer.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using eng::audio::AudioEngine;
using eng::audio::AudioState;

namespace {

const std::string kTwoSeconds = "sound/test/audio_two_seconds.mp3";
const std::string kHalfSecond = "sound/test/audio_half_second.ogg";
const std::string kTone = "sound/test_tone_2s.wav";

struct SoundLayer : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        reset();
        // The game makes the framework timer's object at launch (XKUtils::start): fades run on it.
        XKUtilsTimer::instance();
    }
    void TearDown() override {
        reset();
        AppFixture::TearDown();
    }
    static void reset() {
        XKUtils::stopBackgroundMusic();
        XKUtils::clearAllEffect();
        XKUtils::s_bgMusicMute = -1;
        XKUtils::s_effectMute = -1;
        XKUtils::s_bgMusicVolume = 1.0f;
        AudioEngine::end();
        eng::SettingsStore* store = eng::SettingsStore::getInstance();
        store->deleteKey("isBGMusicMute");
        store->deleteKey("isEffectMute");
    }
};

} // namespace

TEST_F(SoundLayer, MusicKeepsTheRunningFileAndPlaysRaw) {
    int id = XKUtils::playBackgroundMusic(kTwoSeconds, 0.6f);
    ASSERT_NE(id, -1);
    step(2);
    XKUtils::pauseBackgroundMusic();
    // The same file while paused: the running id, still paused.
    EXPECT_EQ(XKUtils::playBackgroundMusic(kTwoSeconds, 0.2f), id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);
    EXPECT_FLOAT_EQ(XKUtils::getBackgroundMusicVolume(), 0.6f);
    // Music ignores volumeAll (raw), effects go through it.
    XKUtils::resumeBackgroundMusic();
    AudioEngine::setAllVolumeValue(0.5f);
    XKUtils::setBackgroundMusicVolume(0.8f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(id), 0.8f);
    // Another file replaces it.
    int other = XKUtils::playBackgroundMusic(kTone, 1.0f);
    EXPECT_NE(other, id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
    XKUtils::stopBackgroundMusic();
    EXPECT_EQ(XKUtils::getBackgroundMusicId(), -1);
    EXPECT_EQ(AudioEngine::getState(other), AudioState::Error);
}

TEST_F(SoundLayer, MuteSwitchesPersistAndOnlyWriteChanges) {
    // Muting with no music only stores the switch; the next music starts silent and unmuting restores it.
    XKUtils::setIsBGMusicMute(true);
    EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("isBGMusicMute", 0), 1);
    int id = XKUtils::playBackgroundMusic(kTwoSeconds, 0.7f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(id), 0.0f);
    EXPECT_FLOAT_EQ(XKUtils::getBackgroundMusicVolume(), 0.7f);
    XKUtils::setIsBGMusicMute(false);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(id), 0.7f);

    // Setting a switch to its current value writes nothing.
    eng::SettingsStore::getInstance()->setInt("isBGMusicMute", 7);
    XKUtils::setIsBGMusicMute(false);
    EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("isBGMusicMute", 0), 7);

    // The effect switch sets volumeAll for everything but the music.
    int fx = AudioEngine::play2d(kHalfSecond, true, 0.5f);
    XKUtils::setIsEffectMute(true);
    EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("isEffectMute", 0), 1);
    EXPECT_FLOAT_EQ(AudioEngine::volumeAll, 0.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(fx), 0.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(id), 0.7f);
    XKUtils::setIsEffectMute(false);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(fx), 0.5f);

    // Music started while the effects are muted still sounds at its own volume.
    XKUtils::setIsEffectMute(true);
    const int later = XKUtils::playBackgroundMusic(kTone, 0.9f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(later), 0.9f);
}

TEST_F(SoundLayer, StoredEffectMuteSilencesPlayEffectButNotForce) {
    eng::SettingsStore::getInstance()->setInt("isEffectMute", 1); // from an earlier run, not yet read
    XKUtils::addEffect("a", kHalfSecond);
    int forced = XKUtils::playEffectForce("a", false, 1.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(forced), 1.0f);
    int muted = XKUtils::playEffect("a", false, 1.0f);
    ASSERT_NE(muted, -1);
    EXPECT_FLOAT_EQ(AudioEngine::volumeAll, 0.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(muted), 0.0f);
}

TEST_F(SoundLayer, RegistryRules) {
    eng::LogCapture log;
    XKUtils::addEffect(kHalfSecond);
    XKUtils::addEffect(kHalfSecond);
    EXPECT_EQ(XKUtils::s_effectVector.size(), 2u);
    XKUtils::addEffectOnce(kTone);
    XKUtils::addEffectOnce(kTone);
    ASSERT_EQ(XKUtils::s_effectVector.size(), 3u);
    EXPECT_EQ(XKUtils::s_effectKeyVector[0], "audio_half_second");
    EXPECT_EQ(XKUtils::getEffectKeyByFileName("sound/voice_boy_laugh.mp3"), "voice_boy_laugh");
    EXPECT_EQ(XKUtils::getEffectKeyByFileName("noext"), "noext");
    EXPECT_EQ(XKUtils::getEffectKeyByFileName("a.b/c"), "c");
    EXPECT_EQ(XKUtils::getEffectKeyByFileName("sound/a.b.mp3"), "a.b");
    EXPECT_EQ(XKUtils::getEffectFileNameByKey("test_tone_2s"), kTone);
    EXPECT_EQ(XKUtils::getEffectFileNameByKey("nope"), "");

    // A missing file is logged and not registered; plays by its key answer -1.
    XKUtils::addEffect("ghost", "sound/no_such_file.mp3");
    EXPECT_TRUE(log.contains("WARNING addEffect: Not found sound file: sound/no_such_file.mp3", "XKUtils"));
    EXPECT_EQ(XKUtils::getEffectIndexByKey("ghost"), -1);
    EXPECT_EQ(XKUtils::s_effectVector.size(), 3u);
    EXPECT_EQ(XKUtils::playEffect("ghost", false, 1), -1);
    EXPECT_EQ(XKUtils::playEffectForceByIndex(99, false, 1), -1);
    EXPECT_EQ(XKUtils::playEffectForceByIndex(-1, false, 1), -1);

    // Released data is loaded again by the next play.
    XKUtils::releaseEffectByKey("test_tone_2s");
    EXPECT_NE(XKUtils::playEffect("test_tone_2s", false, 1), -1);

    // Clearing all but one file leaves exactly that entry, first, with its key; the sounds of the
    // others stop.
    const int cleared = XKUtils::playEffect("audio_half_second", true, 1);
    const int kept = XKUtils::playEffect("test_tone_2s", true, 1);
    XKUtils::clearAllEffectExcept(kTone.c_str(), nullptr);
    EXPECT_FALSE(XKUtils::isEffectPlayingOrPaused(cleared));
    EXPECT_TRUE(XKUtils::isEffectPlayingOrPaused(kept));
    ASSERT_EQ(XKUtils::s_effectVector.size(), 1u);
    EXPECT_EQ(XKUtils::s_effectVector[0], kTone);
    EXPECT_EQ(XKUtils::s_effectKeyVector[0], "test_tone_2s");
    XKUtils::clearAllEffectExcept(static_cast<const char*>(nullptr));
    EXPECT_TRUE(XKUtils::s_effectVector.empty());
}

TEST_F(SoundLayer, StoppingEverythingButTheMusicAndListedIds) {
    XKUtils::addEffect("fx", kHalfSecond);
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(XKUtils::playEffect("fx", true, 1));
    XKUtils::stopAllEffect(); // no music: everything stops
    for (int id : ids)
        EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);

    int music = XKUtils::playBackgroundMusic(kTwoSeconds, 1);
    ids.clear();
    for (int i = 0; i < 10; ++i)
        ids.push_back(XKUtils::playEffect("fx", true, 1));
    XKUtils::pauseAllEffect();
    EXPECT_EQ(AudioEngine::getState(music), AudioState::Initializing);
    step(1);
    XKUtils::resumeAllEffect();
    // Keep two listed ids (the 0 ends the list) and the music.
    int keepA = ids[2], keepB = ids[5];
    XKUtils::stopAllEffectExcept(keepA, keepB, 0);
    EXPECT_TRUE(XKUtils::isEffectPlayingOrPaused(keepA));
    EXPECT_TRUE(XKUtils::isEffectPlayingOrPaused(keepB));
    EXPECT_TRUE(XKUtils::isEffectPlaying(music));
    EXPECT_FALSE(XKUtils::isEffectPlayingOrPaused(ids[0]));
    XKUtils::stopAllEffect();
    EXPECT_TRUE(XKUtils::isEffectPlaying(music));
    EXPECT_FALSE(XKUtils::isEffectPlayingOrPaused(keepA));
}

TEST_F(SoundLayer, GameSilencingAndRestore) {
    XKUtils::addEffect("fx", kHalfSecond);
    int music = XKUtils::playBackgroundMusic(kTwoSeconds, 0.6f);
    int fx = XKUtils::playEffect("fx", true, 0.4f);
    XKUtils::pauseGameSound();
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(music), 0.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(fx), 0.0f);
    EXPECT_TRUE(XKUtils::isEffectPlaying(fx)); // silenced, not paused
    XKUtils::resumeGameSound();
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(music), 0.6f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(fx), 0.4f);

    XKUtils::setIsEffectMute(true);
    XKUtils::pauseGameSound();
    XKUtils::resumeGameSound();
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(music), 0.6f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(fx), 0.0f);

    XKUtils::pauseSound3x();
    EXPECT_TRUE(XKUtils::isEffectPaused(music));
    XKUtils::resumeSound();
    EXPECT_TRUE(XKUtils::isEffectPlaying(music));

    // Muted music stays silent through an interruption and a change of its volume.
    XKUtils::setIsBGMusicMute(true);
    XKUtils::pauseGameSound();
    XKUtils::resumeGameSound();
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(music), 0.0f);
    XKUtils::setBackgroundMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(music), 0.0f);
    EXPECT_FLOAT_EQ(XKUtils::getBackgroundMusicVolume(), 0.5f);
}

TEST_F(SoundLayer, FadesOnTheVirtualClock) {
    XKUtils::addEffect("fx", kTwoSeconds);
    int fx = XKUtils::playEffect("fx", true, 1.0f);
    int done = 0;
    std::string k1 = XKUtils::setEffectVolumeFadeTo(fx, 1.0f, 0.0f, 0.0f, false, [&] { ++done; });
    std::string k2 = XKUtils::setEffectVolumeFadeTo(fx, 0.0f, 1.0f, 5.0f, false, nullptr);
    std::string k3 = XKUtils::stopEffectFadeOut(fx, 1.0f, 10.0f, nullptr);
    // Keys count up in the order the fades were started.
    EXPECT_EQ(k1.substr(0, 12), "_effectTimer");
    EXPECT_EQ(std::stoi(k2.substr(12)), std::stoi(k1.substr(12)) + 1);
    EXPECT_EQ(std::stoi(k3.substr(12)), std::stoi(k1.substr(12)) + 2);
    XKUtils::breakEffectVolumeFade(k3);

    step(1);  // first call: start volume read, nothing added
    step(15); // a quarter of a second
    EXPECT_NEAR(AudioEngine::getVolume(fx), 0.75f, 0.02f);
    step(15);
    EXPECT_NEAR(AudioEngine::getVolume(fx), 0.5f, 0.02f);
    step(30);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(fx), 0.0f);
    EXPECT_EQ(done, 1);
    step(60);
    EXPECT_EQ(done, 1); // it ended and was unscheduled
    // The zero-length fade with a 5 s delay changes nothing before then, and sets its target at once.
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(fx), 0.0f);
    step(5 * 60);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(fx), 1.0f);
    // The broken fade out never stopped the sound; a fade out that runs to its end does.
    step(10 * 60);
    EXPECT_TRUE(XKUtils::isEffectPlaying(fx));
    XKUtils::stopEffectFadeOut(fx, 0.5f, 0.0f, nullptr);
    step(40);
    EXPECT_FALSE(XKUtils::isEffectPlayingOrPaused(fx));
}

// Fades started before the timer's object exists keep their stand-in target when the object is
// made midway: they end once, and breaking one still stops it.
TEST_F(SoundLayer, FadesStartedBeforeTheTimerObjectEndAndBreakAfterItIsMade) {
    XKUtilsTimer* const kept = XKUtils::s_utilsTimer;
    XKUtils::s_utilsTimer = nullptr;
    XKUtils::addEffect("fx", kTwoSeconds);
    const int fx = XKUtils::playEffect("fx", true, 1.0f);
    const int other = XKUtils::playEffect("fx", true, 1.0f);
    int done = 0;
    XKUtils::setEffectVolumeFadeTo(fx, 1.0f, 0.0f, 0.0f, false, [&] { ++done; });
    const std::string broken = XKUtils::setEffectVolumeFadeTo(other, 1.0f, 0.0f, 0.0f, false, nullptr);
    step(10);
    XKUtilsTimer* made = XKUtilsTimer::instance(); // as XKUtils::start does during the fade
    XKUtils::breakEffectVolumeFade(broken);
    const float otherVolume = AudioEngine::getVolume(other);
    step(60);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(fx), 0.0f);
    step(60);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(other), otherVolume);
    EXPECT_GT(otherVolume, 0.0f);

    if (kept) {
        eng::Director::getInstance()->getScheduler()->unscheduleAllForTarget(made);
        made->release();
        XKUtils::s_utilsTimer = kept;
    }
}

TEST_F(SoundLayer, FadeOfTheMusicStoresItsVolumeAndCanStopIt) {
    int music = XKUtils::playBackgroundMusic(kTwoSeconds, 1.0f);
    bool finished = false;
    XKUtils::stopEffectFadeOut(music, 0.5f, 0.0f, [&] { finished = true; });
    step(40);
    EXPECT_TRUE(finished);
    EXPECT_FLOAT_EQ(XKUtils::getBackgroundMusicVolume(), 0.0f);
    EXPECT_EQ(XKUtils::getBackgroundMusicId(), -1);
    EXPECT_EQ(AudioEngine::getState(music), AudioState::Error);
}
