// The whole dining room played as a child plays it: the three steps, the toast, the reward and
// what it stores; the hearts by the playing time; every dish type cut and eaten.
#include "DiningFixture.h"

#include "engine/base/Clock.h"
#include "engine/io/SettingsStore.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "game/scenes/dining_dadroom/HNpcModle.h"
#include "game/scenes/dining_dadroom/HStencilNode.h"
#include "game/shell/GameManager.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::multiset<int> seatedTypes(P005* room) {
    std::multiset<int> types;
    for (int seat = 0; seat < P005::kSeats; ++seat)
        if (HNpcModle* guest = room->getGuest(seat)) types.insert(guest->getHNpcConfig().type);
    return types;
}

} // namespace

TEST_F(DiningFixture, PlaysTheThreeStepsToTheToastAndTheReward) {
    ASSERT_NE(enterRoom(), nullptr);
    eng::RefPtr<P005> keep(room); // read after the house map has replaced it
    ASSERT_TRUE(untilTrayIn());
    // Four of boy, alien, primitive, wolf and zombie, each once; each tray slot holds its seat's wish.
    const std::multiset<int> first = seatedTypes(room);
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(std::set<int>(first.begin(), first.end()).size(), 4u);
    for (int type : first)
        EXPECT_TRUE(type == 1 || type == 3 || type == 4 || type == 6 || type == 7) << type;
    ASSERT_TRUE(serveAllFoods());
    // Every food was its guest's wish: each guest cheered at its plate.
    EXPECT_EQ(reactions, std::vector<std::string>(P005::kSeats, "aniHappy01"));
    // The meal: the plates' foods shrink bite by bite to nothing.
    ASSERT_TRUE(until([&]() { return room->getFoodType(0)->bites == 3; }, 600));

    ASSERT_TRUE(playUntilCutting()) << "step " << room->getStep();
    ASSERT_TRUE(cutTheDish()) << "dish " << room->getCakeType();
    ASSERT_TRUE(servePieces());
    ASSERT_TRUE(playUntilPouring()) << "step " << room->getStep();
    // The toast's table: exactly boy, primitive, wolf and the heroine.
    EXPECT_EQ(seatedTypes(room), (std::multiset<int>{1, 4, 6, 8}));
    for (int glass = 0; glass < P005::kSeats; ++glass)
        ASSERT_TRUE(pourGlass(glass)) << "glass " << glass;

    ASSERT_TRUE(until([&]() { return room->getFinishCount() > 0; }, 1200));
    EXPECT_EQ(room->getFinishedHearts(), 3);
    for (int seat = 0; seat < P005::kSeats; ++seat) {
        const std::string name = room->getGuest(seat)->getAnimationName(0);
        EXPECT_TRUE(name == "aniCheer" || name == "aniCheer2") << name;
    }
    ASSERT_TRUE(tapRewardOk());
    stepSeconds(1);
    EXPECT_EQ(room->getFinishCount(), 1);
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 3);
    EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("p005_achievment"), P005::kAchievementAmount);
}

TEST_F(DiningFixture, HeartsFollowThePlayingTime) {
    struct Case {
        float seconds;
        int hearts;
    };
    for (const Case& c : {Case{0, 3}, Case{89.9f, 3}, Case{90, 2}, Case{120, 2}, Case{120.1f, 1}, Case{600, 1}})
        EXPECT_EQ(P005::heartsForSeconds(c.seconds), c.hearts) << c.seconds;
    // A quick play takes about 55 s; waiting before the first move makes it slower.
    for (const Case& c : {Case{45, 2}, Case{75, 1}}) {
        ASSERT_TRUE(playToTheEnd(c.seconds)) << c.seconds;
        EXPECT_EQ(room->getFinishedHearts(), c.hearts) << c.seconds;
        room->removeFromParent();
        step(2);
    }
}

TEST_F(DiningFixture, EveryDishIsCutAlongItsLinesAndEatenInThreeBites) {
    std::set<int> cut;
    for (int visit = 0; visit < 20 && cut.size() < 3; ++visit) {
        if (room) {
            room->removeFromParent();
            step(2);
            eng::clock::advanceUs(int64_t(visit + 1) * 7919 * 1000);
        }
        ASSERT_NE(enterRoom(), nullptr);
        ASSERT_TRUE(untilTrayIn());
        ASSERT_TRUE(serveAllFoods());
        ASSERT_TRUE(playUntilCutting());
        const int type = room->getCakeType();
        if (cut.count(type)) continue;
        cut.insert(type);
        ASSERT_TRUE(cutTheDish()) << "dish " << type;
        EXPECT_EQ(room->getCutIndex(), 0) << "dish " << type;
        ASSERT_TRUE(servePieces()) << "dish " << type;
        ASSERT_EQ(room->getSliceNodes().size(), 4u) << "dish " << type;
        // Each slice gets two bite marks and vanishes with the third bite.
        ASSERT_TRUE(until([&]() { return room->getStep() == 3; }, 1200)) << "dish " << type;
        for (const auto& slice : room->getSliceNodes()) {
            EXPECT_EQ(slice->getStencilList().size(), 3u) << "dish " << type;
            EXPECT_FALSE(slice->isVisible()) << "dish " << type;
        }
    }
    EXPECT_EQ(cut, (std::set<int>{1, 2, 3}));
}
