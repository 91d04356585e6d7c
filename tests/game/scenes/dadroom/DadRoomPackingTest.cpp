// Packing presents as a child packs them: a gift into the box, four swipes on the flaps, a paper
// and a ribbon from the bar with Next after each, four times; then back to the room with the
// record. The guest order and the gifts' pictures are read back from the scene.
#include "DadRoomFixture.h"

#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "game/scenes/dining_dadroom/P0062.h"
#include "game/shell/Loading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST_F(DadRoomFixture, FourPresentsPackedSetTheRecordAndLeadBackToTheRoom) {
    eng::RefPtr<DadRoomData> record(DadRoomData::create());
    record->hearts = 2;
    P0062* packing = enterPacking(record.get());
    ASSERT_NE(packing, nullptr);
    EXPECT_EQ(packing->getGameNumber(), kP006Dadroom);
    std::vector<int> guests = packing->getGuestOrder();
    std::sort(guests.begin(), guests.end());
    EXPECT_EQ(guests, (std::vector<int>{0, 1, 2, 3, 5, 6, 7}));
    ASSERT_EQ(packing->getGifts().size(), 7u);
    auto* paper1 = packing->getSceneJson()->getSubSprite("paper1");
    ASSERT_NE(paper1, nullptr);

    for (int present = 0; present < P0062::kPresents; ++present) {
        const int own = ownGift(packing);
        ASSERT_GE(own, 0) << packing->getGiftNameByConfig();
        ASSERT_TRUE(packPresent(packing, own, present % 4, (present + 1) % 4)) << present;
        if (present < P0062::kPresents - 1) {
            EXPECT_EQ(packing->getGameStep(), P0062::kStepGift);
        }
    }
    EXPECT_EQ(packing->getGameStep(), P0062::kStepFinished);
    EXPECT_FALSE(record->packDone);
    stepSeconds(0.6f);
    EXPECT_TRUE(record->packDone);
    ASSERT_TRUE(untilLeftFor(kP006Dadroom, 60 * 4));
    EXPECT_EQ(running<P006>()->getRoomData(), record.get());
}
