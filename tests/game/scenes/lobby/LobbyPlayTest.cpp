// The whole lobby played through real touches on the virtual clock, to the reward popup: the
// hearts follow the wrong drops, the achievement amount is 12, and the game ends once.
#include "LobbyFixture.h"

#include "game/scene_base/P034.h"

#include <gtest/gtest.h>

namespace {

class LobbyPlay : public LobbyFixture, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(LobbyPlay, FourStepsToTheRewardPopup) {
    const auto [wrongDrops, hearts] = GetParam();
    ASSERT_NE(enterLobby(), nullptr);
    ASSERT_NO_FATAL_FAILURE(playShoes(wrongDrops));
    EXPECT_EQ(lobby->getWrongCount(), wrongDrops);
    ASSERT_NO_FATAL_FAILURE(playSocks());
    ASSERT_NO_FATAL_FAILURE(playCleaner());
    ASSERT_NO_FATAL_FAILURE(playMatAndNext());
    EXPECT_EQ(lobby->getCurTipStep(), P001::kTipNone);
    stepSeconds(2.2f); // the popup opens 2 s after the end
    ASSERT_EQ(popupCount(), 1);
    EXPECT_EQ(popup()->getHearts(), hearts);
    EXPECT_EQ(popup()->getAchievementAmount(), 12);
    EXPECT_EQ(popup()->getGameNo(), kP001Lobby);
    stepSeconds(3.0f);
    EXPECT_EQ(popupCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(WrongDrops, LobbyPlay,
                         ::testing::Values(std::make_pair(0, 3), std::make_pair(2, 2), std::make_pair(6, 1)));

} // namespace
