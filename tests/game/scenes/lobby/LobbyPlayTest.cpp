// The whole lobby played through real touches on the virtual clock, to the reward popup: the
// hearts follow the wrong drops, the achievement amount is 12, and the game ends once.
#include "LobbyFixture.h"

#include "engine/io/SettingsStore.h"
#include "framework/core/XKLayerJson.h"
#include "game/scene_base/P034.h"
#include "game/shell/Common.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class LobbyPlay : public LobbyFixture, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(LobbyPlay, FourStepsToTheRewardPopup) {
    const auto [wrongDrops, hearts] = GetParam();
    // The house map has lit the lobby, the first of its light-up steps.
    eng::SettingsStore::getInstance()->setInt("lightUp", 1);
    ASSERT_NE(enterLobby(), nullptr);
    // What the child hears in each step: every key has started since the step before.
    auto heard = [](std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            EXPECT_EQ(Common::sound.conParams.count(key), 1u) << key;
            Common::sound.conParams.erase(key);
        }
    };
    ASSERT_NO_FATAL_FAILURE(playShoes(wrongDrops));
    EXPECT_EQ(lobby->getWrongCount(), wrongDrops);
    heard({"P001:pemmy_intro01", "P001:sfx_05", "P001:sfx_06", "P001:sfx_07", "Pemmy:tone"});
    ASSERT_NO_FATAL_FAILURE(playSocks());
    heard({"P001:sfx_01", "P001:sfx_08", "Pemmy:tone"});
    ASSERT_NO_FATAL_FAILURE(playCleaner());
    heard({"P001:sfx_02", "P001:sfx_03", "Pemmy:tone"});
    ASSERT_NO_FATAL_FAILURE(playMatAndNext());
    heard({"Common:sfx_03", "P001:sfx_04"});
    EXPECT_EQ(lobby->getCurTipStep(), P001::kTipNone);
    EXPECT_GT(worldOf(node("shoePadIcon")).x, 1363) << "the mat panel has slid out beyond the right edge";
    stepSeconds(2.2f); // the popup opens 2 s after the end
    ASSERT_EQ(popupCount(), 1);
    EXPECT_EQ(popup()->getHearts(), hearts);
    EXPECT_EQ(popup()->getAchievementAmount(), 12);
    EXPECT_EQ(popup()->getGameNo(), kP001Lobby);
    stepSeconds(3.0f);
    EXPECT_EQ(popupCount(), 1);

    // Its OK counts the game and arms the house map's next light-up step, which the map then takes.
    testtouch::tap(worldOf(popup()->getFinishJson()->getSubNode("ok")));
    EXPECT_TRUE(eng::SettingsStore::getInstance()->getBool("lightUpNext", false));
    EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("p001_achievment", 0), 12);
    // The loading screen's workers run on the wall clock: each frame leaves them a moment.
    bool advanced = false;
    for (int i = 0; i < 600 && !advanced; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        step(1);
        advanced = eng::SettingsStore::getInstance()->getInt("lightUp", -1) == 2;
    }
    EXPECT_TRUE(advanced);
}

INSTANTIATE_TEST_SUITE_P(WrongDrops, LobbyPlay,
                         ::testing::Values(std::make_pair(0, 3), std::make_pair(2, 2), std::make_pair(6, 1)));

} // namespace
