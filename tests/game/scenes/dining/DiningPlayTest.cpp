// The whole dining room played as a child plays it, and the wrong moves the room refuses.
#include "DiningFixture.h"

#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "game/scenes/dining_dadroom/HNpcModle.h"

#include <gtest/gtest.h>

TEST_F(DiningFixture, PlaysTheThreeStepsToTheToast) {
    ASSERT_NE(enterRoom(), nullptr);
    ASSERT_TRUE(untilTrayIn());
    ASSERT_TRUE(serveAllFoods());
    ASSERT_TRUE(playUntilCutting()) << "step " << room->getStep();
    ASSERT_TRUE(cutTheDish()) << "dish " << room->getCakeType();
    ASSERT_TRUE(servePieces());
    ASSERT_TRUE(playUntilPouring()) << "step " << room->getStep();
    for (int glass = 0; glass < P005::kSeats; ++glass) ASSERT_TRUE(pourGlass(glass)) << "glass " << glass;
    ASSERT_TRUE(until([&]() { return room->getFinishCount() > 0; }, 1200));
    EXPECT_EQ(room->getFinishedHearts(), 3);
}
