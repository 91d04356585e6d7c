// The whole dad's room chain as a child plays it, scene after scene through the scene changes:
// the tidy-up, the dad's walk to the packing, four presents, back, the walk to the dress-up, a piece
// of every slot, back, the outfit shown and the game finished once; the settings read back.
#include "DadRoomFixture.h"

#include "engine/io/SettingsStore.h"
#include "framework/core/XKLayerJson.h"
#include "game/scene_base/Vampire.h"
#include "game/scenes/dining_dadroom/P0061.h"
#include "game/scenes/dining_dadroom/P0062.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <string>

TEST_F(DadRoomFixture, TheWholeChainFromTheMessToTheReward) {
    ASSERT_NE(enterRoom(), nullptr);
    eng::RefPtr<DadRoomData> record(room->getRoomData());
    ASSERT_TRUE(untilDropped());
    ASSERT_TRUE(tidyUp());
    EXPECT_EQ(record->hearts, 3) << room->getPlayTime();
    ASSERT_TRUE(untilLeftFor(kP006Packaging, 60 * 12));

    P0062* packing = running<P0062>();
    ASSERT_EQ(packing->getRoomData(), record.get());
    for (int present = 0; present < P0062::kPresents; ++present) {
        ASSERT_TRUE(untilGiftsReady(packing));
        // Every guest's own gift but the second guest's, who gets the last gift of the row.
        const int own = ownGift(packing);
        ASSERT_GE(own, 0);
        const int gift = present == 1 ? (own + 1) % 7 : own;
        ASSERT_TRUE(packPresent(packing, gift, present, 3 - present)) << present;
    }
    ASSERT_TRUE(untilLeftFor(kP006Dadroom, 60 * 4));
    room = running<P006>();
    EXPECT_TRUE(record->packDone);
    EXPECT_EQ(room->getRoomData(), record.get());
    ASSERT_TRUE(untilLeftFor(kP006Change, 60 * 6));

    P0061* dressUp = running<P0061>();
    ASSERT_EQ(dressUp->getRoomData(), record.get());
    const char* const slots[] = {"hat", "head", "cloth", "item"};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) testtouch::tap(centre(dressUp->getSceneJson()->getSubNode(std::string(slots[i]) + "icon")));
        ASSERT_TRUE(untilShelfOpen(dressUp, slots[i])) << slots[i];
        testtouch::tap(
            centre(dressUp->getSceneJson()->getSubNode(std::string(slots[i]) + "0" + std::to_string(i + 2))));
        step(30);
        EXPECT_EQ(eng::SettingsStore::getInstance()->getInt(std::string("vampire_select_") + slots[i]), i + 2);
    }
    ASSERT_TRUE(tapNext(dressUp));
    ASSERT_TRUE(untilLeftFor(kP006Dadroom, 60 * 5));
    room = running<P006>();
    EXPECT_TRUE(record->changeDone);

    // The reveal shows the outfit of the dress-up; the game ends once, with the tidy-up's hearts.
    stepSeconds(1);
    ASSERT_NE(room->getDressedDad(), nullptr);
    EXPECT_TRUE(room->getDressedDad()->isVisible());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(room->getDressedDad()->getItemSelect(slots[i]), i + 2) << slots[i];
    EXPECT_EQ(room->getFinishCount(), 0);
    stepSeconds(2.5f);
    EXPECT_EQ(room->getFinishCount(), 1);
    EXPECT_EQ(room->getFinishedHearts(), 3);
    stepSeconds(2);
    EXPECT_EQ(room->getFinishCount(), 1);
    ASSERT_TRUE(tapRewardOk());
    room = nullptr; // the room goes with the change to the house map
    stepSeconds(Loading::kFadeSeconds * 2 + 1);
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 3);
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    EXPECT_EQ(store->getInt("p006_achievment"), P006::kAchievementAmount);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(store->getInt(std::string("vampire_select_") + slots[i]), i + 2);
    // Only this test holds the record now: the chain has let it go.
    EXPECT_EQ(running<P006>(), nullptr);
    EXPECT_EQ(record->getReferenceCount(), 1u);
}
