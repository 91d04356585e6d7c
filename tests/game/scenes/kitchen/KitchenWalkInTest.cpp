// The walk-in stage and the stage frame: the guest's walk, the hand-over to the dough stage, the
// arguments without a stage.
#include "KitchenFixture.h"

#include "engine/io/FileUtils.h"
#include "skeleton/SkeletonData.h"
#include "support/AssetOverrides.h"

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

// A 4 s intro voice: the guest walks from the right edge in 2 s at one height, the footsteps stop
// as it arrives, it stands 2 s, is happy 2 s with its sound, and the dough stage is asked for
// 0.5 s later.
TEST_F(KitchenFixture, WithALongerVoiceTheGuestWalksTheVoiceLessTwoSecondsAndTheFootstepsStopOnArrival) {
    const std::string voice =
        eng::FileUtils::getInstance()->getStringFromFile("sound/voice_pemmy_P002_intro07.mp3"); // 4 s
    ASSERT_FALSE(voice.empty());
    testenv::AssetOverrides assets;
    assets.put({{"sound/voice_pemmy_P003_intro01.mp3", voice}});
    P003* walkIn = enterStage(P003::kStageWalkIn);
    ASSERT_NE(walkIn, nullptr);
    stepSeconds(0.1f);
    XKSkeletonAnimation* guest = nullptr;
    ASSERT_TRUE(stepUntil([&] { return (guest = guestIn(walkIn->getSceneJson())) != nullptr; }, 3));
    EXPECT_EQ(guest->skeletonData().hash, "demo-p003-alien02"); // nobody chosen: the alien
    EXPECT_FLOAT_EQ(guest->getPositionX(), 1513.93f);
    const float endX = sub("endPoint")->getPositionX();
    int frames = 0;
    while (guest->getPositionX() > endX) {
        EXPECT_FLOAT_EQ(guest->getPositionY(), 126);
        EXPECT_TRUE(Common::sound.isPlaying("Common:footsteps")) << frames;
        step(1);
        ASSERT_LT(++frames, 200);
    }
    EXPECT_NEAR(frames / 60.0f, 2.0f, 2.0f / 60);
    EXPECT_FALSE(Common::sound.isPlaying("Common:footsteps"));
    EXPECT_EQ(guest->getAnimationName(0), "aniIdle01");
    stepSeconds(1.9f);
    EXPECT_NE(guest->getAnimationName(0), "aniHappy01");
    stepSeconds(0.2f);
    EXPECT_EQ(guest->getAnimationName(0), "aniHappy01");
    EXPECT_EQ(Common::sound.conParams.count("Alien:happy"), 1u);
    // 4.5 s after the arrival the stage change is asked for; it fades in 0.8 s.
    stepSeconds(2.3f);
    EXPECT_EQ(kitchen(), walkIn);
    ASSERT_TRUE(untilStage(P003::kStageDough, 120));
}

// A dough layout without the mixer head's picture: the stage logs, shows its layout and starts
// nothing (no arrow, no touch play), instead of stopping the app.
TEST_F(KitchenFixture, ADoughLayoutWithoutTheMixerHeadStartsNothing) {
    std::string layoutText = eng::FileUtils::getInstance()->getStringFromFile(P003::kLayoutDough);
    const size_t at = layoutText.find("\"blenderHead\"");
    ASSERT_NE(at, std::string::npos);
    layoutText.replace(at, 13, "\"blenderTop\"");
    testenv::AssetOverrides assets;
    assets.put({{P003::kLayoutDough, layoutText}});
    P003* dough = enterStage(P003::kStageDough);
    ASSERT_NE(dough, nullptr);
    ASSERT_NE(dough->getSceneJson(), nullptr);
    EXPECT_EQ(dough->getSceneJson()->getSubNode("blenderHead"), nullptr);
    EXPECT_EQ(dough->getArrow(), nullptr);
    const eng::Vec2 head = kitchentest::centreOf(sub("blenderTop"));
    dragSteps(head, head + Vec2(-10, 10), 3);
    stepSeconds(2);
    EXPECT_FLOAT_EQ(sub("headLayer")->getRotation(), 0);
    EXPECT_EQ(sub("plate")->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(kitchen(), dough);
    dough->onBackClick(); // the way out still works
    ASSERT_TRUE(stepUntil([] { return kitchentest::houseMap().made > 0; }, 300));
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
