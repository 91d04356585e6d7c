// The walk-in stage and the stage frame: the guest's walk, the hand-over to the dough stage, the
// arguments without a stage.
#include "KitchenFixture.h"

using eng::Vec2;

namespace {
XKSkeletonAnimation* guestIn(XKLayerJson* layout) {
    for (eng::Node* child : layout->getChildren())
        if (auto* skeleton = dynamic_cast<XKSkeletonAnimation*>(child))
            if (child->getLocalZOrder() == 999) return skeleton;
    return nullptr;
}
} // namespace

TEST_F(KitchenFixture, TheGuestWalksToTheTableAndTheDoughStageFollows) {
    P003* walkIn = enterStage(P003::kStageWalkIn);
    ASSERT_NE(walkIn, nullptr);
    EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("gameCount", 0), 1);
    stepSeconds(0.15f);
    XKSkeletonAnimation* guest = guestIn(walkIn->getSceneJson());
    ASSERT_NE(guest, nullptr);
    EXPECT_FLOAT_EQ(guest->getScaleX(), 0.5f);
    EXPECT_EQ(guest->getAnimationName(0), "aniWalk");
    // The demo pack's intro voice is shorter than 2 s: the walk ends at once, at the table's height.
    step(2);
    EXPECT_FLOAT_EQ(guest->getPositionX(), sub("endPoint")->getPositionX());
    EXPECT_FLOAT_EQ(guest->getPositionY(), 126);
    stepSeconds(2.1f);
    EXPECT_EQ(guest->getAnimationName(0), "aniHappy01");
    ASSERT_TRUE(untilStage(P003::kStageDough, 200));
    EXPECT_EQ(kitchen()->getDoughStep(), P003::kStepMixing);
}

TEST_F(KitchenFixture, ArgumentsWithoutAStageBuildOnlyTheBase) {
    for (int arg : {1, 5}) {
        P003* scene = enterStage(arg);
        ASSERT_NE(scene, nullptr) << arg;
        EXPECT_EQ(scene->getSceneJson(), nullptr);
        EXPECT_NE(scene->getBackButton(), nullptr);
        stepSeconds(1);
    }
}

TEST_F(KitchenFixture, GameOkAsksForOneStageChangeWithinHalfASecond) {
    P003* walkIn = enterStage(P003::kStageWalkIn);
    ASSERT_NE(walkIn, nullptr);
    walkIn->stopAllActions();
    walkIn->GameOk();
    walkIn->GameOk();
    ASSERT_TRUE(untilStage(P003::kStageDough, 120));
    P003* dough = kitchen();
    stepSeconds(2);
    EXPECT_EQ(kitchen(), dough); // no second change followed
}
