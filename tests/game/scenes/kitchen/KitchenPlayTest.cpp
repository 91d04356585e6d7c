// The whole kitchen as a child plays it: from the house map's opening without argument through the
// walk-in, mixing, moulding, baking and packing, to the reward popup and back to the house map,
// with the hearts by the baking time and the settings store read back.
#include "KitchenFixture.h"

#include "game/scene_base/P034.h"

class KitchenPlay : public KitchenFixture {
  protected:
    void playDough() {
        readyToMix();
        holdSwitchUntil([this] { return kitchen()->getMixPercentage() >= 100; });
        ASSERT_TRUE(stepUntil([this] { return kitchen()->getDoughStep() == P003::kStepMoulding; }, 120));
        for (int mould = 1; mould <= 3; ++mould) {
            ASSERT_TRUE(untilBowlReady()) << mould;
            pourMould(67);
        }
    }
    void playOven() {
        untilSwitchBlinks();
        press();
    }
    P034* popup() { return kitchentest::findBelow<P034>(kitchen()); }
};

TEST_F(KitchenPlay, TheWholeKitchenThroughTouchesEndsWithHeartsAndTheRewardPopup) {
    ASSERT_NE(enterStage(P003::kStageWalkIn), nullptr);
    ASSERT_TRUE(untilStage(P003::kStageDough, 600));
    EXPECT_EQ(P003::kitchenStartTime, XKUtils::millisecond()); // taken when the entry has just finished
    playDough();
    ASSERT_TRUE(untilStage(P003::kStageOven, 200));
    playOven();
    ASSERT_TRUE(untilStage(P003::kStagePacking, 900));
    const float baked = P003::kitchenElapsedSeconds;
    EXPECT_GT(baked, 20);
    EXPECT_LT(baked, 90);
    for (int batch = 0; batch < 3; ++batch)
        packBatch();
    ASSERT_TRUE(stepUntil([this] { return popup() != nullptr; }, 600));
    EXPECT_EQ(popup()->getHearts(), 3);
    EXPECT_EQ(popup()->getAchievementAmount(), 3);
    stepSeconds(3.5f);
    eng::Node* ok = popup()->getFinishJson()->getSubNode("ok");
    ASSERT_NE(ok, nullptr);
    testtouch::tap(kitchentest::centreOf(ok));
    ASSERT_TRUE(stepUntil([] { return kitchentest::houseMap().made > 0; }, 300));
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    EXPECT_EQ(store->getInt("p003_achievment", 0), 3);
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 3);
    EXPECT_EQ(store->getInt("gameCount", 0), 1); // the stages reopened with a number are one game
}

TEST_F(KitchenPlay, TheHeartsFollowTheBakingTimeOnTheVirtualClock) {
    const struct {
        int64_t extraSeconds;
        int hearts;
    } cases[] = {{80, 2}, {110, 1}};
    for (const auto& c : cases) {
        ASSERT_NE(enterStage(P003::kStageDough), nullptr);
        const int64_t start = P003::kitchenStartTime;
        eng::clock::advanceUs(c.extraSeconds * 1000000);
        ASSERT_NE(enterStage(P003::kStageOven), nullptr);
        playOven();
        ASSERT_TRUE(untilStage(P003::kStagePacking, 900));
        // From the dough stage's entry to the door opening: the skipped time and the oven's ten seconds.
        EXPECT_GT(P003::kitchenElapsedSeconds, c.extraSeconds + 10);
        EXPECT_LT(P003::kitchenElapsedSeconds, (XKUtils::millisecond() - start) / 1000.0f - 2.9f);
        kitchen()->gameWillOver();
        ASSERT_TRUE(stepUntil([this] { return popup() != nullptr; }, 300));
        EXPECT_EQ(popup()->getHearts(), P003::heartsForBakingTime(P003::kitchenElapsedSeconds));
        EXPECT_EQ(popup()->getHearts(), c.hearts) << P003::kitchenElapsedSeconds << " s";
    }
}
