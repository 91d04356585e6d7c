// The dad's room entered again from the chain: back from the packing (the room as it was left, the
// dad walks on to the dress-up), back from the dress-up (the outfit shown, the game finished with
// the record's hearts); a walk whose voice cannot play; how long the record lives.
#include "DadRoomFixture.h"

#include "audio/AudioEngine.h"
#include "engine/io/SettingsStore.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "game/scene_base/Vampire.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/tables/SoundTemplate.h"

#include <gtest/gtest.h>

#include <string>

using eng::Vec2;

namespace {

// A sound row that cannot play while the object lives: its file is one the pack does not hold.
class MutedRow {
  public:
    explicit MutedRow(const char* key) : row(ConfigDataTemplate<SoundTemplate>::getRow(key)) {
        if (row) {
            files = row->files;
            row->files = "sound/not_in_the_pack.mp3";
        }
    }
    ~MutedRow() {
        if (row) row->files = files;
    }
    SoundTemplate* row;
    std::string files;
};

eng::RefPtr<DadRoomData> recordWith(int hearts, bool packDone, bool changeDone) {
    eng::RefPtr<DadRoomData> record(DadRoomData::create());
    record->hearts = hearts;
    record->packDone = packDone;
    record->changeDone = changeDone;
    return record;
}

} // namespace

TEST_F(DadRoomFixture, BackFromPackingTheRoomIsTidyAndTheDadWalksToTheDressUp) {
    auto record = recordWith(2, true, false);
    ASSERT_NE(enterRoom(record.get()), nullptr);
    eng::RefPtr<P006> keep(room); // read after it has left
    eng::Node* fixed = node("fixedSundries");
    const Vec2 drawerTravel = fixed->getChildByName("closeDrawerPoint")->getPosition() -
                              fixed->getChildByName("openDrawerPoint")->getPosition();
    // Before any frame: every sundry in its place (drawer things inside the closed drawer), the
    // rubbish in the bin, the tidy desk, the dad at his desk.
    for (const auto& item : room->getSundries()) {
        eng::Node* place = room->getMoveToPointLayer(item.get());
        EXPECT_EQ(item->getParent(), room->getItemToNode(item.get())) << item->getName();
        const std::string kind = P006::kindOf(item->getName());
        if (kind != "sock" && kind != "belt") {
            EXPECT_LT(worldOf(item.get()).distance(worldOf(place)), 1) << item->getName();
        } else {
            // Put in while the drawer stood open, and moved with it as it closed.
            EXPECT_LT(worldOf(item.get()).distance(worldOf(place) + drawerTravel), 1) << item->getName();
        }
        EXPECT_FALSE(item->isEnabled());
    }
    eng::Node* back = node("trashBack");
    for (const auto& piece : room->getRubbish())
        EXPECT_EQ(piece->getParent(), back);
    EXPECT_LT(node("drawerBox")->getPosition().distance(node("closeDrawerPoint")->getPosition()), 1);
    auto* desk = dynamic_cast<XKSprite*>(node("desk"));
    ASSERT_NE(desk, nullptr);
    EXPECT_NE(desk->getSpriteFileName().find("desk02.png"), std::string::npos);
    XKSkeletonAnimation* dad = room->getWalkingDad();
    ASSERT_NE(dad, nullptr);
    EXPECT_LT(dad->getPosition().distance(node("vampirePos_1")->getPosition()), 1);
    EXPECT_FLOAT_EQ(dad->getScaleX(), -1.12f);
    EXPECT_FLOAT_EQ(dad->getScaleY(), 1.12f);

    step(2);
    EXPECT_EQ(dad->getAnimationName(0), "aniHappy01");
    EXPECT_GE(particlesIn(fixed), 1);
    const unsigned held = record->getReferenceCount();
    EXPECT_LT(dad->getPosition().distance(node("vampirePos_1")->getPosition()), 1);
    // Happy at his desk for 0.8 s, then off to the dress-up spot.
    stepSeconds(0.7f);
    EXPECT_LT(dad->getPosition().distance(node("vampirePos_1")->getPosition()), 1);
    stepSeconds(0.2f);
    EXPECT_EQ(dad->getAnimationName(0), "aniWalk");
    ASSERT_TRUE(until([&]() { return record->getReferenceCount() > held; }, 60 * 10));
    EXPECT_LT(dad->getPosition().distance(node("vampirePos_2")->getPosition()), 1);
    // He stands there at his dress-up size, still and quiet.
    EXPECT_FLOAT_EQ(dad->getScaleX(), -1.28f);
    EXPECT_FLOAT_EQ(dad->getScaleY(), 1.28f);
    EXPECT_EQ(dad->getAnimationName(0), "aniIdle01");
    EXPECT_NE(eng::audio::AudioEngine::getState(Common::sound.conParams["Common:footsteps"].effectId),
              eng::audio::AudioState::Playing);
    // No tidy-up ran: nothing dropped, no play time.
    EXPECT_EQ(room->getPlayTime(), 0);
    EXPECT_EQ(room->getLastHinted(), nullptr);
    // The dress-up was made with the room's record.
    room = nullptr;
    ASSERT_TRUE(untilLeftFor(kP006Change, 60 * 2));
}

TEST_F(DadRoomFixture, BackFromTheDressUpTheOutfitShowsAndTheGameEndsOnce) {
    Vampire::create(true, false); // a clean outfit store
    eng::SettingsStore::getInstance()->setInt("vampire_select_hat", 2);
    eng::SettingsStore::getInstance()->setInt("vampire_select_cloth", 1);
    auto record = recordWith(2, true, true);
    ASSERT_NE(enterRoom(record.get()), nullptr);
    eng::RefPtr<P006> keep(room); // read after it has left
    ASSERT_NE(room->getDressedDad(), nullptr);
    ASSERT_NE(room->getPlainDad(), nullptr);
    EXPECT_FALSE(room->getWalkingDad()->isVisible());
    EXPECT_FALSE(room->getDressedDad()->isVisible());
    EXPECT_TRUE(room->getPlainDad()->isVisible());
    // The plain dad was built with a cleared outfit; the store keeps the chosen one.
    EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("vampire_select_hat"), 2);
    EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("vampire_select_cloth"), 1);

    stepSeconds(0.6f);
    EXPECT_TRUE(room->getDressedDad()->isVisible());
    EXPECT_FALSE(room->getPlainDad()->isVisible());
    EXPECT_EQ(room->getDressedDad()->getItemSelect("hat"), 2);
    // He cheers in his new outfit among sparkles.
    EXPECT_EQ(room->getDressedDad()->getSkeleton()->getAnimationName(0), "aniHappy");
    EXPECT_GE(particlesIn(room), 2);
    EXPECT_EQ(room->getFinishCount(), 0);
    // The game ends 3 s after the room came back.
    stepSeconds(2.3f);
    EXPECT_EQ(room->getFinishCount(), 0);
    stepSeconds(0.2f);
    EXPECT_EQ(room->getFinishCount(), 1);
    EXPECT_EQ(room->getFinishedHearts(), 2);
    ASSERT_TRUE(tapRewardOk());
    stepSeconds(1);
    EXPECT_EQ(room->getFinishCount(), 1);
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 2);
    EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("p006_achievment"), P006::kAchievementAmount);
}

TEST_F(DadRoomFixture, RewardHeartsStayBetweenOneAndThree) {
    for (int hearts : {0, -4, 7}) {
        auto record = recordWith(hearts, false, true);
        ASSERT_NE(enterRoom(record.get()), nullptr);
        stepSeconds(3.2f);
        ASSERT_EQ(room->getFinishCount(), 1) << hearts;
        EXPECT_EQ(room->getFinishedHearts(), hearts < 1 ? 1 : 3) << hearts;
        room->removeFromParent();
        step(2);
    }
}

// The walk to the dress-up waits for the heroine's voice.
TEST_F(DadRoomFixture, AWalkToTheDressUpWhoseVoiceCannotPlayStillLeadsOn) {
    MutedRow muted("P006:pemmy_intro02");
    auto record = recordWith(3, true, false);
    ASSERT_NE(enterRoom(record.get()), nullptr);
    // 0.8 s, the 0.8 s walk, 0.5 s, the voice that cannot start, 0.5 s.
    ASSERT_TRUE(untilLeftFor(kP006Change, 60 * 5));
}

// The walk to the packing waits for the dad's laugh.
TEST_F(DadRoomFixture, AWalkToThePackingWhoseVoiceCannotPlayStillLeadsOn) {
    MutedRow muted("Vampire:happy");
    ASSERT_NE(enterRoom(), nullptr);
    ASSERT_TRUE(untilDropped());
    ASSERT_TRUE(tidyUp());
    // The 4 s walk, 0.5 s, the laugh that cannot start, 0.5 s.
    ASSERT_TRUE(untilLeftFor(kP006Packaging, 60 * 6));
}

TEST_F(DadRoomFixture, TheRecordLivesAsLongAsAChainSceneHoldsIt) {
    eng::RefPtr<DadRoomData> record(DadRoomData::create());
    step(1);
    const unsigned alone = record->getReferenceCount();
    ASSERT_NE(enterRoom(record.get()), nullptr);
    EXPECT_EQ(record->getReferenceCount(), alone + 1);
    room->removeFromParent();
    room = nullptr;
    step(2);
    EXPECT_EQ(record->getReferenceCount(), alone);
}
