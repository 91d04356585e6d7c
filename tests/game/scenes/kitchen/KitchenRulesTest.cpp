// The kitchen's rules that need no scene: the walk's length, the hearts by baking time, the
// countdown's number and the fan's turns.
#include "game/scenes/kitchen_room/P003.h"

#include <gtest/gtest.h>

// A voice length of zero or below, or one past ten seconds, gives a fixed walk of 6: 10 still
// yields 8, while 10.1 yields 6. Between those, short voices stop at zero, so 0.3 gives 0.
TEST(KitchenRules, TheWalkIsTheVoiceLessTwoSecondsNeverBelowZero) {
    const struct {
        float voice, walk;
    } cases[] = {{3, 1}, {10, 8}, {2.5f, 0.5f}, {2, 0}, {0.3f, 0}, {0, 6}, {-1, 6}, {10.1f, 6}, {30, 6}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(P003::walkSeconds(c.voice), c.walk) << "voice " << c.voice;
}

// Both limits belong to the two-heart band: 90 already loses the third heart, 120 still keeps the
// second and 120.1 does not.
TEST(KitchenRules, HeartsByBakingTime) {
    const struct {
        float seconds;
        int hearts;
    } cases[] = {{0, 3}, {89.9f, 3}, {90, 2}, {100, 2}, {120, 2}, {120.1f, 1}, {600, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(P003::heartsForBakingTime(c.seconds), c.hearts) << c.seconds << " s";
}

// Elapsed time before the start (-3) holds at 5, and anything from 5 seconds on holds at 0.
TEST(KitchenRules, TheCountdownShowsFiveDownToZeroAndNothingOutside) {
    const int64_t elapsed[] = {-3, 0, 1, 4, 5, 6, 40};
    const int shown[] = {5, 5, 4, 1, 0, 0, 0};
    for (size_t i = 0; i < sizeof(elapsed) / sizeof(elapsed[0]); ++i)
        EXPECT_EQ(P003::countdownShown(elapsed[i]), shown[i]) << elapsed[i] << " s";
}

TEST(KitchenRules, TheFanSpeedsUpWhileBakingAndSlowsWithTheGlow) {
    EXPECT_EQ(P003::fanStepBaking(0), 4);
    EXPECT_EQ(P003::fanStepBaking(1), 7);
    EXPECT_EQ(P003::fanStepBaking(2), 10);
    EXPECT_EQ(P003::fanStepBaking(3), 12);
    EXPECT_EQ(P003::fanStepBaking(9), 12);
    // Each limit falls to the slower band: a glow of 201 turns by 10, exactly 200 by 7.
    const struct {
        float glow, step;
    } cooling[] = {{255, 10}, {201, 10}, {200, 7}, {151, 7}, {150, 4}, {101, 4},
                   {100, 2},  {51, 2},   {50, 1},  {1, 1},   {0, 0}};
    for (const auto& c : cooling)
        EXPECT_EQ(P003::fanStepCooling(c.glow), c.step) << "glow " << c.glow;
}
