// One whole visit of the hall from the house map, through real touches on the virtual clock: the
// opening show, the fireplace, the music box and the tree each entered by a tap and played to its
// end, the room rebuilt after each, the finale, the hall's end with the hearts of the puzzle time and
// the amount of the map, the reward taken and read back from the settings store, and no record left.
#include "HallPlays.h"

#include "game/scene_base/P034.h"
#include "game/scenes/lobby_hall/P002.h"
#include "game/shell/AchievementEnum.h"
#include "game/shell/GameManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class HallVisit : public HallPlays {
  protected:
    // Taps a thing of the hall and waits for its sub-game.
    template <class T> T* openFromHall(P002* hall, int type, GameNumber number) {
        tapNode(hall->getThing(type));
        return waitForScene<T>(number);
    }
};

} // namespace

TEST_F(HallVisit, EveryThingPlayedThenTheFinaleEndsTheHallOnce) {
    const int live = hall::RecordHolder::liveRecords();
    std::srand(5);
    P002* hall = enter<P002>(kP002Hall, nullptr);
    ASSERT_NE(hall, nullptr);
    HallData* record = hall->getRecord();
    stepSeconds(4.0f);

    P0021* fire = openFromHall<P0021>(hall, P002::kTouchFire, kP002Fire);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getRecord(), record);
    ASSERT_TRUE(playFireplace(fire));
    hall = waitForScene<P002>(kP002Hall);
    ASSERT_NE(hall, nullptr);
    EXPECT_TRUE(record->fireDone);
    stepSeconds(1.0f);
    EXPECT_TRUE(hall->getThing(P002::kTouchNote)->getChildByName("correct01")->isVisible());

    P0023* box = openFromHall<P0023>(hall, P002::kTouchMusicBox, kP002Music);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(playMusicBox(box));
    hall = waitForScene<P002>(kP002Hall, 60 * 15);
    ASSERT_NE(hall, nullptr);
    EXPECT_TRUE(record->musicBoxDone);
    stepSeconds(1.0f);
    ASSERT_NE(hall->getFireSkeleton(), nullptr); // the fire burns on at half size
    EXPECT_NEAR(hall->getFireSkeleton()->getScaleX(), 0.5f, 0.01f);

    P0022* tree = openFromHall<P0022>(hall, P002::kTouchTree, kP002Tree);
    ASSERT_NE(tree, nullptr);
    const int map = tree->getMapNumber();
    ASSERT_TRUE(playTree(tree));
    hall = waitForScene<P002>(kP002Hall, 60 * 5);
    ASSERT_NE(hall, nullptr);
    ASSERT_TRUE(record->allDone());
    EXPECT_EQ(record->hearts, 3);
    EXPECT_EQ(record->achievementAmount, map == 1 ? 8 : 7);
    EXPECT_EQ(eng::SettingsStore::getInstance()->getInt(P0022::kMapKey), map);

    // The finale: five dancers, the banner, and the popup of the hall's end with the record's values.
    EXPECT_EQ(hall->getGuests().size(), 5u);
    ASSERT_TRUE(waitFor([&] { return findBelow<P034>(hall) != nullptr; }, 60 * 20));
    P034* popup = findBelow<P034>(hall);
    EXPECT_EQ(popup->getHearts(), 3);
    EXPECT_EQ(popup->getAchievementAmount(), record->achievementAmount);
    EXPECT_EQ(popup->getGameNo(), kP002Hall);
    stepSeconds(3.0f);
    EXPECT_EQ(findBelow<P034>(hall), popup); // finishGame ran once: one popup

    const int before = GameManager::getInstance()->getAchievement(kAchieveP002);
    stepSeconds(P034::kOkDelay);
    tapNode(popup->getFinishJson()->getSubButton("ok"));
    ASSERT_NE(waitForScene<PBase>(kP031Main), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getAchievement(kAchieveP002), before + (map == 1 ? 8 : 7));
    clearStage();
    EXPECT_EQ(hall::RecordHolder::liveRecords(), live);
}
