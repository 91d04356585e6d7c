// The dining guests: made by type with their hand clones, their bubbles by side, and what a
// missing skeleton or bubble side does (nothing but a log line).
#include "DiningFixture.h"

#include "engine/scene/Scene.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "game/scene_base/ThoughtBubble.h"
#include "game/scenes/dining_dadroom/HNpcModle.h"
#include "game/shell/PLoader.h"

#include "skeleton/Animation.h"

#include <gtest/gtest.h>

// Exercises the dining guests straight through their class and then through the room's loader,
// without playing the game. The first three tests make a guest from its type number and, where it
// has to animate or carry a bubble, put body and hand clone into the scene as two separate nodes.
// The last test runs the loader's background selector, waits on the shared skeleton cache, and
// only then enters the room.
TEST_F(DiningFixture, GuestsAreMadeByTypeWithAHandCloneThatFollowsThem) {
    for (int type = 1; type <= HNpcModle::kTypeCount; ++type) {
        HNpcModle* guest = HNpcModle::createWithID(type);
        ASSERT_NE(guest, nullptr) << type;
        EXPECT_EQ(guest->getHNpcConfig().type, type);
        ASSERT_NE(guest->getCloneSkeletonAnm(), nullptr);
        EXPECT_EQ(guest->getCloneSkeletonAnm()->getFollowingNode(), guest);
    }
    EXPECT_STREQ(HNpcModle::skeletonName(6), "wolf");
    EXPECT_STREQ(HNpcModle::voiceGroup(8), "Pemmy");
    // Zero, a negative number and the first number past the last type all yield no guest, while
    // the name lookup still gives an empty string that can be compared.
    for (int type : {0, -1, 9}) {
        EXPECT_EQ(HNpcModle::createWithID(type), nullptr) << type;
        EXPECT_STREQ(HNpcModle::skeletonName(type), "");
    }
    EXPECT_EQ(HNpcModle::createWithFile("game/skeleton/p005/nobody"), nullptr);
}

TEST_F(DiningFixture, AGuestWithoutABubbleSideGetsNoBubbleAndStillAnimates) {
    HNpcModle* guest = HNpcModle::createWithID(1);
    ASSERT_NE(guest, nullptr);
    scene()->addChild(guest);
    scene()->addChild(guest->getCloneSkeletonAnm());
    // The bubble hangs under the hand clone, not under the body.
    ASSERT_TRUE(guest->loadThoughtBubble(false));
    EXPECT_EQ(guest->getThoughtBubble()->getParent(), guest->getCloneSkeletonAnm());

    // A type the bubble layout has no place for: no bubble, and every bubble call is a no-op.
    HNpcModle* stranger = HNpcModle::createWithID(2);
    ASSERT_NE(stranger, nullptr);
    // The guest is built as type 2 first, because the factory refuses unknown types; only its
    // config then becomes 42.
    stranger->setHNpcConfig({42, false, 0});
    EXPECT_FALSE(stranger->loadThoughtBubble(true));
    EXPECT_EQ(stranger->getThoughtBubble(), nullptr);
    stranger->setThoughBublleContent("game/p005_dining/food/cakeA_01.png", 1);
    stranger->ThoughtShow();
    stranger->ThoughtHide();
    // The food is recorded even without a bubble: it was 0 in the config above and is 1 after the
    // content call.
    EXPECT_EQ(stranger->getHNpcConfig().food, 1);
}

TEST_F(DiningFixture, GuestAnimationsPlayOnBodyAndHand) {
    HNpcModle* guest = HNpcModle::createWithID(4);
    ASSERT_NE(guest, nullptr);
    XKSkeletonAnimation* hand = guest->getCloneSkeletonAnm();
    scene()->addChild(guest);
    scene()->addChild(hand);
    hand->setVisible(false);
    // With false passed to both idle calls, the hand gets no animation and stays hidden.
    guest->playAnimationIdleOne(false, 0);
    guest->playAnimationIdle(false);
    EXPECT_EQ(guest->getAnimationName(0), "aniIdle02");
    EXPECT_EQ(hand->getAnimationName(0), "");
    EXPECT_FALSE(hand->isVisible());

    guest->playAnimationHappy(0, 1);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->getAnimationName(0), "aniHappy01Hand");
    // Just past the cheer's own length, body and hand must both have fallen back to their idle.
    stepSeconds(guest->getAnimation("aniHappy01")->duration() + 0.1f);
    EXPECT_EQ(guest->getPlayingAnimationName(0), "aniIdle01");
    EXPECT_EQ(hand->getPlayingAnimationName(0), "aniIdle01Hand");

    guest->playAnimationEat(0.4f, 0);
    // Twelve frames fall short of the 0.4 s delay, so the idle still plays; 26 in all pass it.
    step(12);
    EXPECT_EQ(guest->getPlayingAnimationName(0), "aniIdle01");
    step(14);
    EXPECT_EQ(guest->getPlayingAnimationName(0), "aniEat01");
    EXPECT_EQ(hand->getPlayingAnimationName(0), "aniEat01Hand");
}

TEST_F(DiningFixture, IsRegisteredAndPreloadsItsEightGuestsInTheBackground) {
    PLoader* loader = PLoader::getLoader(kP005Dining);
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(loader->getAsyncLoadSceneSelector(), nullptr);
    XKSkeletonDataCache* cache = XKSkeletonDataCache::getInstance();
    // Skeletons left unused by earlier tests would make the null check below fail.
    cache->removeUnusedSkeletonData();
    loader->getAsyncLoadSceneSelector()();
    const auto cached = [cache](int type) {
        return cache->getSkeletonData(std::string(HNpcModle::kSkeletonFolder) + HNpcModle::skeletonName(type) +
                                      ".json");
    };
    EXPECT_EQ(cached(1), nullptr) << "made at once, not in the background";
    EXPECT_TRUE(until(
        [&]() {
            // One type still absent keeps the wait going.
            for (int type = 1; type <= HNpcModle::kTypeCount; ++type)
                if (!cached(type)) return false;
            return true;
        },
        60));
    ASSERT_NE(enterRoom(), nullptr);
    EXPECT_EQ(room->getGameNumber(), kP005Dining);
    EXPECT_EQ(room->getGameName(), "P005Dining");
}
