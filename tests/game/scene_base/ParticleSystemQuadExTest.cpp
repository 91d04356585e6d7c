// The sounding particle system: which files sound, and the sound is on its own once it started.
#include "game/scene_base/ParticleSystemQuadEx.h"

#include "SceneBaseFixture.h"
#include "audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using eng::audio::AudioEngine;
using Requests = std::vector<std::string>;

namespace {

class SoundingParticles : public SceneBaseFixture {};

TEST_F(SoundingParticles, AFileSoundsTheRowNamedAfterItsBaseName) {
    const struct {
        const char* file;
        const char* key; // null: silent
    } cases[] = {
        {"particles/change01.plist", "Effect:change01"},
        {"particles/correct01.plist", "Effect:correct01"},
        {"particles/correct02.plist", "Effect:correct02"},
        {"particles/correct03.plist", "Effect:correct03"},
        {"particles/correct2.plist", "Effect:correct2"},
        {"particles/correct5.plist", "Effect:correct5"},
        {"particles/finish.plist", "Effect:finish"},
        {"particles/heart1.plist", "Effect:heart1"},
        {"particles/itemtail.plist", "Effect:itemtail"},
        {"particles/vary01.plist", "Effect:vary01"},
        {"particles/vary02.plist", "Effect:vary02"},
        {"particles/vary03.plist", "Effect:vary03"},
        {"a/b.c/vary03.plist", "Effect:vary03"}, // only the part after the last "/" counts
        {"particles/cheer1.plist", nullptr},     // no row
        {"particles/correct04.plist", nullptr},
        {"heart1.plist", nullptr},     // no folder: silent, although the row exists
        {"particles/heart1", nullptr}, // no extension
        {"particles/.plist", nullptr}, // "Effect:" alone is no row
    };
    for (const auto& c : cases) {
        Common::sound.unloadAll();
        ParticleSystemQuadEx::playSoundEffect(c.file);
        EXPECT_EQ(soundKeys(), c.key ? Requests{c.key} : Requests{}) << c.file;
        EXPECT_EQ(Common::sound.isPlaying(c.key ? c.key : ""), c.key != nullptr) << c.file;
    }
}

TEST_F(SoundingParticles, MadeFromAFileItPlaysAndRemovingItDoesNotStopTheSound) {
    if (!hasGL()) GTEST_SKIP() << "no GL";
    AudioEngine::stopAll();
    const int before = AudioEngine::getPlayingAudioCount();
    ParticleSystemQuadEx* system = ParticleSystemQuadEx::create(writeParticleFile("particles/change01.plist"));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(soundKeys(), Requests{"Effect:change01"});
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), before + 1);
    EXPECT_TRUE(system->isActive());
    // Emits as the engine's systems do, wherever the caller puts it.
    scene()->addChild(system);
    step(6);
    EXPECT_GT(system->getParticleCount(), 0);
    system->removeFromParent();
    step(2);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), before + 1);
    EXPECT_TRUE(Common::sound.isPlaying("Effect:change01"));
}

TEST_F(SoundingParticles, AFileWithoutARowIsSilentAndABadFileGivesNullAndNoSound) {
    if (!hasGL()) GTEST_SKIP() << "no GL";
    EXPECT_NE(ParticleSystemQuadEx::create(writeParticleFile("particles/cheer1.plist")), nullptr);
    EXPECT_TRUE(soundKeys().empty());
    // A file that cannot be read, one that is not a particle definition.
    EXPECT_EQ(ParticleSystemQuadEx::create("particles/change01_missing/change01.plist"), nullptr);
    const std::string broken = testenv::sandbox() + "broken/change01.plist";
    writeParticleFile("broken/x.plist");
    eng::FileUtils::writeStringToFile("<plist><dict><key>maxParticles</key>", broken);
    EXPECT_EQ(ParticleSystemQuadEx::create(broken), nullptr);
    EXPECT_TRUE(soundKeys().empty());
}

} // namespace
