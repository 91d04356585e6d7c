// The hall's visit record: how it is taken or made from a scene argument, what the sub-game
// finishes write, the tree game's hearts and the note's ticks.
#include "game/scenes/lobby_hall/HallData.h"

#include <gtest/gtest.h>

TEST(HallDataTest, FreshRecordsFromTheHouseMapAreIndependent) {
    HallData* first = HallData::fromSceneArgument(nullptr, true);
    first->finishFire();
    first->lastTouchType = HallData::kTouchFire;
    HallData::release(first);
    EXPECT_EQ(first, nullptr);

    HallData* second = HallData::fromSceneArgument(nullptr, true);
    EXPECT_EQ(second->hearts, 1);
    EXPECT_EQ(second->achievementAmount, 0);
    EXPECT_TRUE(second->introPending);
    EXPECT_FALSE(second->fireDone || second->musicBoxDone || second->treeDone || second->cameBack);
    EXPECT_EQ(second->lastTouchType, HallData::kTouchNone);
    EXPECT_EQ(second->potIndex, 0);
    EXPECT_EQ(second->topIndex, 0);
    for (int hook = 1; hook <= HallData::kHookCount; ++hook)
        EXPECT_EQ(second->getDeco(hook), 0);
    EXPECT_TRUE(second->fireTickPending && second->musicBoxTickPending && second->treeTickPending);
    HallData::release(second);
    HallData::release(second); // a second release of the cleared pointer is harmless
}

TEST(HallDataTest, ASubGameTakesTheHallsRecordOrMakesOneWithoutTheOpeningShow) {
    HallData* hall = HallData::fromSceneArgument(nullptr, true);
    EXPECT_EQ(HallData::fromSceneArgument(hall, false), hall);
    EXPECT_TRUE(hall->introPending); // taking a record changes nothing in it

    HallData* own = HallData::fromSceneArgument(nullptr, false);
    EXPECT_FALSE(own->introPending);
    HallData::release(own);
    HallData::release(hall);
}

TEST(HallDataTest, FinishingTwiceKeepsDoneAndAClearedTickStaysCleared) {
    HallData record;
    EXPECT_FALSE(record.clearTick(HallData::kTouchFire)); // not done yet: the tick stays pending
    EXPECT_TRUE(record.fireTickPending);

    record.finishFire();
    EXPECT_TRUE(record.fireDone && record.cameBack);
    EXPECT_TRUE(record.clearTick(HallData::kTouchFire));
    EXPECT_FALSE(record.clearTick(HallData::kTouchFire));

    record.cameBack = false;
    record.finishFire();
    EXPECT_TRUE(record.fireDone && record.cameBack);
    EXPECT_FALSE(record.isTickPending(HallData::kTouchFire));
    EXPECT_EQ(record.hearts, 1); // only the tree game changes the hearts
    EXPECT_FALSE(record.allDone());

    EXPECT_FALSE(record.clearTick(HallData::kTouchNone));
    EXPECT_FALSE(record.clearTick(4));
}

TEST(HallDataTest, TreeHeartsFollowThePuzzleTime) {
    struct Case {
        float seconds;
        int hearts;
    };
    for (Case c : {Case{0, 3}, Case{15, 3}, Case{15.01f, 2}, Case{30, 2}, Case{30.5f, 1}, Case{600, 1}}) {
        EXPECT_EQ(HallData::heartsForPuzzleTime(c.seconds), c.hearts) << c.seconds;
    }
    HallData record;
    record.finishMusicBox();
    record.finishFire();
    record.finishTree(20);
    EXPECT_EQ(record.hearts, 2);
    EXPECT_TRUE(record.allDone());
}

TEST(HallDataTest, DecorationsGoOnHooksOneToEightOnly) {
    HallData record;
    EXPECT_FALSE(record.setDeco(0, 5));
    EXPECT_FALSE(record.setDeco(9, 5));
    EXPECT_EQ(record.getDeco(9), 0);
    record.potIndex = 2;
    record.topIndex = 3;
    for (int hook = 1; hook <= 7; ++hook)
        EXPECT_TRUE(record.setDeco(hook, hook + 10));
    EXPECT_FALSE(record.isDecorationComplete());
    EXPECT_TRUE(record.setDeco(8, 18));
    EXPECT_TRUE(record.isDecorationComplete());
    record.topIndex = 0; // no top yet
    EXPECT_FALSE(record.isDecorationComplete());
    record.topIndex = 3;
    EXPECT_EQ(record.decoIndex[0], 11);
    EXPECT_EQ(record.decoIndex[7], 18);
    // A tree game left by its back button keeps what it wrote, without the done flag.
    EXPECT_FALSE(record.treeDone || record.cameBack);
}
