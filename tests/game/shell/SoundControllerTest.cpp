// The keyed sound controller on the virtual clock with the real audio engine (SDL's dummy driver)
// and the demo pack's tones: most are 0.3 s long, "P001_06_shoe" 2 s, "Common_point" 0.4 s.
#include "audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/io/SettingsStore.h"
#include "framework/services/XKUtils.h"
#include "game/shell/Common.h"
#include "game/shell/ZPAudioControllerT.h"
#include "game/shell/tables/SoundTemplate.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using eng::audio::AudioEngine;
using eng::audio::AudioState;
using Controller = ZPAudioControllerT<SoundTemplate>;

namespace {

// XKUtils keeps its music, effects and mute values in statics, so they would carry over from one
// test to the next. Sounds are stopped before the engine ends, and both the mute fields and the
// stored mute keys are cleared, so neither copy of the setting survives.
void resetSoundLayer() {
    XKUtils::stopBackgroundMusic();
    XKUtils::clearAllEffect();
    XKUtils::s_effectMute = -1;
    XKUtils::s_bgMusicMute = -1;
    AudioEngine::end();
    eng::SettingsStore::getInstance()->deleteKey("isEffectMute");
    eng::SettingsStore::getInstance()->deleteKey("isBGMusicMute");
}

// Asks by sound id, not by key. The two can differ: a key may read as playing until its window
// closes although its sound has already ended.
bool sounding(int id) { return XKUtils::isEffectPlaying(id); }

// A fresh controller on a fresh director and sound layer for every test.
class SoundControllerBase : public AppFixture {
  public:
    void SetUp() override {
        AppFixture::SetUp();
        resetSoundLayer();
        sound = std::make_unique<Controller>();
    }
    // The reverse of SetUp: the controller goes first, while the scheduler that holds its tick and
    // the sound layer are still up.
    void TearDown() override {
        sound.reset();
        resetSoundLayer();
        AppFixture::TearDown();
    }

    // Runs frames on the virtual clock. The checks stand about 0.1 s or more away from the edge of
    // a delay, window or tone, so that frame rounding cannot tip them.
    void wait(float seconds) { stepSeconds(seconds); }
    // Looks up with find, because operator[] would create the very record whose absence some cases
    // check. The pointer leads into the controller's map: tests may write through it, but it must
    // not be kept across unloadAll, which empties the map.
    ConParam* record(const std::string& key) {
        auto it = sound->conParams.find(key);
        return it == sound->conParams.end() ? nullptr : &it->second;
    }
    // Counts duplicates in the process-wide effect list: 1 means the file was registered once,
    // however many keys or rows name it.
    size_t registrations(const std::string& file) {
        return static_cast<size_t>(std::count(XKUtils::s_effectVector.begin(), XKUtils::s_effectVector.end(), file));
    }

    // Public, like the helpers above, because the play cases are lambdas outside the class and
    // reach the controller through a reference to the fixture.
    std::unique_ptr<Controller> sound;
};

// ---- the play cases --------------------------------------------------------------------------------
struct PlayCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::function<void(SoundControllerBase&)> run;
};

// Each row runs as a test of its own with a new SetUp, so no row may count on what another has
// played.
const PlayCase kPlayCases[] = {
    {"UnknownKeyPlaysNothing",
     [](SoundControllerBase& t) {
         EXPECT_EQ(t.sound->play("Nothing:here"), -1);
         // After the key come the window in seconds, the delay in seconds, the loop flag, an
         // argument that is null throughout these tests, and the volume. Giving them does not make
         // an unknown key playable.
         EXPECT_EQ(t.sound->play("Nothing:here", 1, 0, false, nullptr, 1), -1);
         EXPECT_TRUE(t.sound->conParams.empty());
         EXPECT_FALSE(t.sound->isPlaying("Nothing:here"));
         // Stopping or preloading an unknown key must not leave an empty record behind.
         t.sound->stop("Nothing:here");
         t.sound->preloadOne("Nothing:here");
         EXPECT_TRUE(t.sound->conParams.empty());
         EXPECT_EQ(t.sound->getSoundFilePath("Nothing:here", nullptr), "");
         EXPECT_TRUE(XKUtils::s_effectVector.empty());
     }},
    {"SelfBlockForTheWholeTimedWindow",
     [](SoundControllerBase& t) {
         // "P001:sfx_06": 2 s window, blocks itself; its tone is 2 s long.
         const int id = t.sound->play("P001:sfx_06");
         // 0 is a valid id and -1 means nothing started. ASSERT leaves only the enclosing
         // function, which must return void, as these lambdas do.
         ASSERT_GE(id, 0);
         EXPECT_EQ(t.record("P001:sfx_06")->state, ConParam::Timed);
         EXPECT_TRUE(t.sound->isPlaying("P001:sfx_06"));
         t.wait(1.0f);
         EXPECT_EQ(t.sound->play("P001:sfx_06"), -1);
         EXPECT_EQ(t.record("P001:sfx_06")->effectId, id) << "a blocked play changes nothing";
         t.wait(1.2f);
         EXPECT_EQ(t.record("P001:sfx_06")->state, ConParam::Settled);
         EXPECT_FALSE(t.sound->isPlaying("P001:sfx_06"));
         EXPECT_GE(t.sound->play("P001:sfx_06"), 0);

         // A window longer than the sound: "Common_point" ends after 0.4 s, the key stays blocked
         // and reads as playing until its 1 s window closes.
         const int point = t.sound->play("Common:sfx_02", 1.0f, 0, false, nullptr, 1.0f);
         ASSERT_GE(point, 0);
         t.wait(0.6f);
         // The engine answers Error for an id whose sound is over, whether it ended by itself or
         // was stopped.
         EXPECT_EQ(AudioEngine::getState(point), AudioState::Error) << "the tone has ended";
         EXPECT_TRUE(t.sound->isPlaying("Common:sfx_02"));
         // This call brings no window of its own; it is refused because of the window the earlier
         // play opened, which has 0.4 s left.
         EXPECT_EQ(t.sound->play("Common:sfx_02"), -1);
         t.wait(0.6f);
         EXPECT_FALSE(t.sound->isPlaying("Common:sfx_02"));
         EXPECT_GE(t.sound->play("Common:sfx_02"), 0);
     }},
    {"TimedStopCutsALoopWhenTheWindowCloses",
     [](SoundControllerBase& t) {
         // The tone is looped so that it cannot end by itself: silence at 0.7 s can then only come
         // from the 0.5 s window.
         const int id = t.sound->play("Common:sfx_02", 0.5f, 0, true, nullptr, 0.8f);
         ASSERT_GE(id, 0);
         EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.8f);
         t.wait(0.4f);
         EXPECT_TRUE(sounding(id));
         t.wait(0.3f);
         EXPECT_EQ(AudioEngine::getState(id), AudioState::Error) << "stopped by the window, not ended";
         EXPECT_EQ(t.record("Common:sfx_02")->state, ConParam::Settled);
     }},
    {"DelayedStartAnswersThePreviousId",
     [](SoundControllerBase& t) {
         // "P005:sfx_01": starts 0.2 s late.
         EXPECT_EQ(t.sound->play("P005:sfx_01"), -1) << "nothing started before";
         // A refused play also answers -1; only the record in state Delayed shows that this one
         // was accepted and will start later.
         EXPECT_EQ(t.record("P005:sfx_01")->state, ConParam::Delayed);
         EXPECT_FALSE(t.sound->isPlaying("P005:sfx_01"));
         EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
         t.wait(0.35f);
         const int first = t.record("P005:sfx_01")->effectId;
         ASSERT_GE(first, 0);
         EXPECT_TRUE(sounding(first));
         EXPECT_TRUE(t.sound->isPlaying("P005:sfx_01"));
         // Settled means that no countdown is open, not that the sound is over. This row has no
         // window, so its record settles at the start, while the 0.3 s tone runs on from 0.2 s to
         // 0.5 s.
         EXPECT_EQ(t.record("P005:sfx_01")->state, ConParam::Settled);
         // The answer is still the first id, since the new sound starts only 0.2 s later and the
         // record takes its id then.
         EXPECT_EQ(t.sound->play("P005:sfx_01"), first);
         t.wait(0.35f);
         EXPECT_NE(t.record("P005:sfx_01")->effectId, first);
         EXPECT_TRUE(sounding(t.record("P005:sfx_01")->effectId));

         // Delay and window together: the window counts from the real start.
         t.sound->play("Common:sfx_02", 0.4f, 0.3f, true, nullptr, 1.0f);
         // The window runs from 0.3 s to 0.7 s. Counted from the call it would have closed at 0.4
         // s, and the loop would already be cut here.
         t.wait(0.5f); // 0.2 s after the start
         const int looped = t.record("Common:sfx_02")->effectId;
         ASSERT_GE(looped, 0);
         EXPECT_EQ(t.record("Common:sfx_02")->state, ConParam::Timed);
         EXPECT_TRUE(sounding(looped));
         t.wait(0.4f);
         EXPECT_FALSE(sounding(looped));
     }},
    {"StopDuringADelayOrAWindow",
     [](SoundControllerBase& t) {
         t.sound->play("P005:sfx_01");
         t.sound->stop("P005:sfx_01");
         // Waits well past the 0.2 s delay, so a start that was still pending would have happened
         // by now.
         t.wait(0.5f);
         EXPECT_EQ(t.record("P005:sfx_01")->effectId, -1) << "the delayed start was dropped";
         EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
         // stopAll drops it too.
         t.sound->play("P005:sfx_01");
         t.sound->stopAll();
         t.wait(0.5f);
         EXPECT_EQ(t.record("P005:sfx_01")->effectId, -1) << "the delayed start was dropped by stopAll";
         EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);

         const int id = t.sound->play("P001:sfx_06");
         ASSERT_GE(id, 0);
         t.wait(0.2f);
         t.sound->stop("P001:sfx_06");
         EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
         EXPECT_FALSE(t.sound->isPlaying("P001:sfx_06"));
         EXPECT_GE(t.sound->play("P001:sfx_06"), 0) << "no longer blocked by its own window";
     }},
    {"StopCutsOnlyTheLastSoundOfAKey",
     [](SoundControllerBase& t) {
         // "Pemmy:happy" does not block itself: two plays sound together.
         const int a = t.sound->play("Pemmy:happy");
         // The record holds one effectId, so this play overwrites the first one, and stop by key
         // can reach only the second sound.
         const int b = t.sound->play("Pemmy:happy");
         ASSERT_GE(a, 0);
         ASSERT_GE(b, 0);
         t.sound->stop("Pemmy:happy");
         EXPECT_FALSE(sounding(b));
         EXPECT_TRUE(sounding(a));
         // Unlike stop, this also reaches the sound whose id is no longer in any record.
         t.sound->stopAll();
         EXPECT_FALSE(sounding(a));
     }},
    {"BlockersOfOtherKeys",
     [](SoundControllerBase& t) {
         // "P001:sfx_07" and "P001:sfx_08" wait for the 2 s window of "P001:sfx_06".
         ASSERT_GE(t.sound->play("P001:sfx_06"), 0);
         EXPECT_EQ(t.sound->play("P001:sfx_07"), -1);
         EXPECT_EQ(t.sound->play("P001:sfx_08"), -1);
         // The blocker check comes before everything else: a refused play must not make a record,
         // use up a pick or load a file.
         EXPECT_EQ(t.record("P001:sfx_07"), nullptr) << "a blocked play makes no record";
         EXPECT_EQ(t.sound->pickCounters.count("P001:sfx_07"), 0u);
         EXPECT_EQ(t.sound->loadedFiles.count("sound/P001_07_sock.mp3"), 0u);
         t.wait(2.2f);
         EXPECT_GE(t.sound->play("P001:sfx_07"), 0);
         // A blocker that is not in the table ("Pemmy:collect") never blocks; one that was never
         // played has no record and does not block either.
         EXPECT_GE(t.sound->play("Pemmy:more"), 0);
         EXPECT_GE(t.sound->play("Pemmy:tone"), 0);
         // "Pemmy:win" is blocked by the playing "Pemmy:tone", also while it is paused.
         XKUtils::pauseEffect(t.record("Pemmy:tone")->effectId);
         // Blocking and isPlaying part ways here: a paused blocker reads as not playing and still
         // blocks, so one cannot stand in for the other.
         EXPECT_FALSE(t.sound->isPlaying("Pemmy:tone")) << "a paused sound does not read as playing";
         EXPECT_EQ(t.sound->play("Pemmy:win"), -1);
         t.sound->stop("Pemmy:tone");
         EXPECT_GE(t.sound->play("Pemmy:win"), 0);
     }},
    {"RandomPicksDoNotRepeatTheLastIndex",
     [](SoundControllerBase& t) {
         // Fixes the std::rand sequence, so that the random picks below come out the same on each
         // run.
         std::srand(7);
         // With a single file there is no other index to move to, so the rule against repeats has
         // to give way and return the same file.
         for (int i = 0; i < 5; ++i)
             EXPECT_EQ(t.sound->getSoundFilePath("Pemmy:intro", nullptr), "sound/voice_pemmy_intro.mp3");
         std::string last = t.sound->getSoundFilePath("Pemmy:happy", nullptr);
         for (int i = 0; i < 8; ++i) {
             const std::string next = t.sound->getSoundFilePath("Pemmy:happy", nullptr);
             EXPECT_NE(next, last) << "two files alternate";
             last = next;
         }
         // "P008:boy_hit" lists its first file twice: indices never repeat, the audio may.
         int lastIndex = -1;
         std::string lastPath;
         bool sameFileTwice = false;
         for (int i = 0; i < 40; ++i) {
             const std::string path = t.sound->getSoundFilePath("P008:boy_hit", nullptr);
             // After a pick the counter holds the index just chosen. Comparing indices and not
             // paths matters here, because two different indices can name the same file.
             const int index = t.sound->pickCounters["P008:boy_hit"];
             EXPECT_NE(index, lastIndex);
             sameFileTwice = sameFileTwice || path == lastPath;
             lastIndex = index;
             lastPath = path;
         }
         EXPECT_TRUE(sameFileTwice);
         // play() picks through the same counter and plays the picked file.
         ASSERT_GE(t.sound->play("Pemmy:happy"), 0);
         const std::string played = t.record("Pemmy:happy")->effectKey;
         t.sound->play("Pemmy:happy");
         EXPECT_NE(t.record("Pemmy:happy")->effectKey, played);
         // The first pick of a scene is random: over fresh scenes either file comes first.
         std::set<std::string> firsts;
         // unloadAll drops the pick counters, which makes each pass a first pick with no last
         // index to avoid. Without it the two files would simply alternate and the check would
         // prove nothing.
         for (int i = 0; i < 20; ++i) {
             t.sound->unloadAll();
             firsts.insert(t.sound->getSoundFilePath("Pemmy:happy", nullptr));
         }
         EXPECT_EQ(firsts.size(), 2u);
     }},
    {"OrderedPicksStartAgainAfterUnloadAll",
     [](SoundControllerBase& t) {
         // The row is handed in directly, so the key need not be in the sound table; it only names
         // the pick counter. The files are separated by colons.
         SoundTemplate row{"Test:order", "sound/a.mp3:sound/b.mp3:sound/c.mp3", "Order", 0, 0, false, "", 1.0f};
         std::vector<std::string> picks;
         for (int i = 0; i < 4; ++i)
             picks.push_back(t.sound->getSoundFilePath("Test:order", &row));
         EXPECT_EQ(picks, (std::vector<std::string>{"sound/a.mp3", "sound/b.mp3", "sound/c.mp3", "sound/a.mp3"}));
         // The fourth pick wrapped round to a.mp3, so without this call the next one would be
         // b.mp3.
         t.sound->unloadAll();
         EXPECT_EQ(t.sound->getSoundFilePath("Test:order", &row), "sound/a.mp3");
     }},
    {"UnloadAllForgetsRecordsFilesAndCounters",
     [](SoundControllerBase& t) {
         const int id = t.sound->play("P001:sfx_06");
         t.sound->play("Pemmy:happy");
         // Leaves a start pending for 0.2 s, so that unloadAll has a countdown to drop as well as
         // sounding effects.
         t.sound->play("P005:sfx_01");
         EXPECT_EQ(t.registrations("sound/P001_06_shoe.mp3"), 1u);
         t.sound->unloadAll();
         EXPECT_FALSE(sounding(id));
         EXPECT_TRUE(t.sound->conParams.empty());
         EXPECT_TRUE(t.sound->loadedFiles.empty());
         EXPECT_TRUE(t.sound->pickCounters.empty());
         EXPECT_TRUE(XKUtils::s_effectVector.empty());
         t.wait(0.5f);
         EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0) << "the pending delayed start went with its record";
         // The tick stays registered; the next play registers its files again.
         EXPECT_TRUE(
             eng::Director::getInstance()->getScheduler()->isScheduled("ZPAudioControllerT::tick", t.sound.get()));
         // Only 0.5 s of the 2 s window have passed, so a record that had survived would still
         // block this play.
         EXPECT_GE(t.sound->play("P001:sfx_06"), 0) << "its window went with its record";
         EXPECT_EQ(t.registrations("sound/P001_06_shoe.mp3"), 1u);
     }},
    {"PreloadRegistersEachFileOncePerScene",
     [](SoundControllerBase& t) {
         // "P002:sfx_09" and "P002:sfx_10" share a file; "P008:boy_hit" lists one twice.
         t.sound->preloadOne("P002:sfx_09");
         t.sound->preloadOne("P002:sfx_10");
         t.sound->preloadOne("P008:boy_hit");
         t.sound->preloadOne("P008:boy_hit");
         EXPECT_EQ(t.registrations("sound/P002.mp3"), 1u);
         EXPECT_EQ(t.registrations("sound/voice_boy_hit_01.mp3"), 1u);
         // P002.mp3 counts once for its two keys, and the other two are the distinct files of
         // "P008:boy_hit", although that row was preloaded twice.
         EXPECT_EQ(XKUtils::s_effectVector.size(), 3u);
         EXPECT_EQ(t.record("P002:sfx_10")->state, ConParam::Idle);
         // Preloading makes the record but picks no file; "none" stands until a play puts the
         // picked file there.
         EXPECT_EQ(t.record("P002:sfx_10")->effectKey, "none");
     }},
};

class SoundPlayCases : public SoundControllerBase, public ::testing::WithParamInterface<PlayCase> {};

// The only test body of the suite; the parameter brings the steps and gets this fixture to run
// them on.
TEST_P(SoundPlayCases, Plays) { GetParam().run(*this); }

// Names each test after its row, for example
// KeyedSound/SoundPlayCases.Plays/UnknownKeyPlaysNothing, instead of by its index.
INSTANTIATE_TEST_SUITE_P(KeyedSound, SoundPlayCases, ::testing::ValuesIn(kPlayCases),
                         [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

// ---- halted records, music, the group "Common" -------------------------------------------------------
class SoundController : public SoundControllerBase {};

TEST_F(SoundController, HaltedRecordsHoldTheirDelayAndWindow) {
    sound->play("P005:sfx_01");                                                    // waits 0.2 s
    const int looped = sound->play("Common:sfx_02", 0.5f, 0, true, nullptr, 1.0f); // 0.5 s window
    ASSERT_GE(looped, 0);
    wait(0.1f);
    // The scene pauses its keyed sounds.
    for (auto& entry : sound->conParams)
        entry.second.halted = true;
    // The flag holds only the countdowns and this call only the audio, so a pause needs both. With
    // the flag alone the loop would go on sounding; with this call alone the window would close
    // during the pause.
    XKUtils::pauseAllEffect();
    wait(1.0f);
    EXPECT_EQ(record("P005:sfx_01")->effectId, -1) << "the delayed start waits";
    EXPECT_EQ(record("P005:sfx_01")->state, ConParam::Delayed);
    EXPECT_EQ(record("Common:sfx_02")->state, ConParam::Timed) << "the window stays open";
    EXPECT_EQ(AudioEngine::getState(looped), AudioState::Paused);

    // Resumed: both countdowns go on from where they stood.
    for (auto& entry : sound->conParams)
        entry.second.halted = false;
    XKUtils::resumeAllEffect();
    // 0.1 s had passed before the halt, leaving 0.1 s of the delay and 0.4 s of the window. These
    // 0.2 s therefore bring the delayed start but leave the loop running; the next 0.4 s close the
    // window.
    wait(0.2f);
    EXPECT_TRUE(sounding(looped));
    EXPECT_GE(record("P005:sfx_01")->effectId, 0);
    wait(0.4f);
    EXPECT_FALSE(sounding(looped));

    // stop and stopAll clear the flag; a new play of a halted key is not halted.
    for (auto& entry : sound->conParams)
        entry.second.halted = true;
    // Clears the flag of this key only; the other record stays halted for the play that follows.
    sound->stop("P005:sfx_01");
    EXPECT_FALSE(record("P005:sfx_01")->halted);
    EXPECT_TRUE(record("Common:sfx_02")->halted);
    sound->play("Common:sfx_02", 0.3f, 0, true, nullptr, 1.0f);
    EXPECT_FALSE(record("Common:sfx_02")->halted);
    wait(0.5f);
    // Had the flag survived the new play, the 0.3 s window would not have counted down and the
    // state would still be Timed.
    EXPECT_EQ(record("Common:sfx_02")->state, ConParam::Settled);
    record("P005:sfx_01")->halted = true;
    sound->stopAll();
    EXPECT_FALSE(record("P005:sfx_01")->halted);
}

TEST_F(SoundController, BackgroundMusicByKey) {
    // A volume of -1 takes the volume from the key's row; the 0.4 given further down replaces it.
    sound->playBackgroundMusic("BGM:P001", -1);
    const int id = XKUtils::getBackgroundMusicId();
    ASSERT_GE(id, 0);
    EXPECT_EQ(XKUtils::s_currentBGMusic, "sound/BGM_04.mp3");
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 1.0f) << "the row's volume";
    EXPECT_TRUE(AudioEngine::isLoop(id));
    EXPECT_TRUE(sound->conParams.empty()) << "music makes no record";
    sound->playBackgroundMusic("BGM:P031", 0.4f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(XKUtils::getBackgroundMusicId()), 0.4f);
    sound->playBackgroundMusic("BGM:none", -1);
    // An unknown music key changes nothing: BGM_02 is still the track of "BGM:P031".
    EXPECT_EQ(XKUtils::s_currentBGMusic, "sound/BGM_02.mp3");
    // Keyed stops leave the music alone.
    sound->stopAll();
    EXPECT_TRUE(sounding(XKUtils::getBackgroundMusicId()));
}

TEST_F(SoundController, CommonGroupIsPreloadedIntoTheGameWideController) {
    // Common::sound is one static controller for the whole process, and the fixture does not reset
    // it. It is emptied here so that the counts start from zero, and again at the end so that
    // later tests find no records.
    Common::sound.unloadAll();
    Common::loadCommonEffect();
    EXPECT_EQ(Common::sound.conParams.size(), 18u);
    for (auto& entry : Common::sound.conParams) {
        EXPECT_EQ(entry.first.rfind("Common:", 0), 0u) << entry.first;
        EXPECT_EQ(entry.second.state, ConParam::Idle);
    }
    // "Common:popup" and "Common:jelly" share one file.
    EXPECT_EQ(Common::sound.loadedFiles.size(), 17u);
    // The fixture's own controller loads nothing in this test, so the list holds just the files of
    // the common group.
    EXPECT_EQ(XKUtils::s_effectVector.size(), 17u);
    EXPECT_GE(Common::sound.play("Common:button"), 0);
    EXPECT_EQ(Common::sound.play("Common:button"), -1) << "blocks itself while it sounds";
    Common::sound.unloadAll();
}

} // namespace
