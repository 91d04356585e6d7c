// The dining guests: made by type with their hand clones, their bubbles by side, and what a
// missing skeleton or bubble side does (nothing but a log line).
#include "DiningFixture.h"

#include "engine/base/Clock.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayer.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "framework/core/XKSprite.h"
#include "game/scene_base/ThoughtBubble.h"
#include "game/scenes/dining_dadroom/HNpcModle.h"
#include "game/shell/PLoader.h"

#include "skeleton/Animation.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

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

// A guest whose skeleton cannot be read leaves its seat empty; every guest after it still lifts its
// own piece on the fork, not its neighbour's.
TEST_F(DiningFixture, AnEmptySeatLeavesEveryOtherGuestItsOwnHandPiece) {
    // Only wolf and zombie can be made, so at least two of the four seats stay empty.
    overrideAssets({{"game/skeleton/p005/boy.json", "not a skeleton"},
                    {"game/skeleton/p005/alien.json", "not a skeleton"},
                    {"game/skeleton/p005/primitive.json", "not a skeleton"}});
    XKSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    // The seats are drawn at random: enter until an empty seat comes before a seated guest.
    const auto afterAnEmptySeat = [&]() {
        for (int seat = 1; seat < P005::kSeats; ++seat)
            if (room->getGuest(seat) && !room->getGuest(seat - 1)) return true;
        return false;
    };
    for (int visit = 0; visit < 40 && !(room && afterAnEmptySeat()); ++visit) {
        if (room) {
            room->removeFromParent();
            step(2);
            eng::clock::advanceMs(1100);
        }
        ASSERT_NE(enterRoom(), nullptr);
    }
    ASSERT_TRUE(afterAnEmptySeat());
    step(40); // the guests have sat down

    std::vector<XKSprite*> pieces;
    for (eng::Node* child : node("npc1")->getChildren())
        if (auto* piece = dynamic_cast<XKSprite*>(child);
            piece && piece->getSpriteFileName() == "game/p005_dining/foodpiece/food01.png")
            pieces.push_back(piece);
    for (int seat = 0; seat < P005::kSeats; ++seat) {
        HNpcModle* guest = room->getGuest(seat);
        if (!guest) continue;
        // The bite reaches the mouth 0.3 s into the eating motion: the fork shows a piece.
        guest->playAnimationEat(0, 0);
        std::vector<XKSprite*> shown;
        ASSERT_TRUE(until(
            [&]() {
                shown.clear();
                for (XKSprite* piece : pieces)
                    if (piece->isVisible()) shown.push_back(piece);
                return !shown.empty();
            },
            40))
            << "seat " << seat << " eats with an empty fork";
        ASSERT_EQ(shown.size(), 1u) << seat;
        EXPECT_NEAR(roomtest::worldOf(shown[0]).x, roomtest::worldOf(guest).x, 40) << "seat " << seat;
        guest->playAnimationIdleOne(true, 0);
        for (XKSprite* piece : pieces)
            piece->setVisible(false);
    }
}

// Once the fourth plate stands, each guest's bubble appears 0.3 to 0.6 s later, on the side towards
// the middle of the table, and grows to its idle in a quarter of a second; the tray sets off 2.2 s
// after the plate.
TEST_F(DiningFixture, TheBubblesComeUpSoonAfterThePlatesAndTheTrayAfterThem) {
    ASSERT_NE(enterRoom(), nullptr);
    XKSprite* plate = sprite("plate04");
    const eng::Vec2 place = node("platepos4")->getPosition();
    ASSERT_TRUE(until(
        [&]() { return plate->getNumberOfRunningActions() == 0 && plate->getPosition().distance(place) < 0.5f; }));
    XKSprite* tray = sprite("plates");
    int shown[P005::kSeats] = {-1, -1, -1, -1}, idle[P005::kSeats] = {-1, -1, -1, -1}, trayOff = -1;
    for (int frame = 1; frame <= 150; ++frame) {
        step(1);
        for (int seat = 0; seat < P005::kSeats; ++seat) {
            ThoughtBubble* bubble = room->getGuest(seat)->getThoughtBubble();
            if (!bubble) continue;
            if (shown[seat] < 0 && bubble->isVisible()) shown[seat] = frame;
            if (idle[seat] < 0 && bubble->getThoughtSkeleton()->getAnimationName(0) == "aniIdle") idle[seat] = frame;
        }
        if (trayOff < 0 && tray->getNumberOfRunningActions() > 0) trayOff = frame;
    }
    for (int seat = 0; seat < P005::kSeats; ++seat) {
        // A frame or two more for the frames in which the plate's move and the delays end.
        EXPECT_GE(shown[seat], 18) << seat;
        EXPECT_LE(shown[seat], 39) << seat;
        EXPECT_NEAR(idle[seat] - shown[seat], 15, 1) << seat;
        HNpcModle* guest = room->getGuest(seat);
        const float side =
            roomtest::centreOf(guest->getThoughtBubble()->getThoughtIcon()).x - roomtest::worldOf(guest).x;
        EXPECT_GT(seat < 2 ? side : -side, 0) << "seat " << seat << ": the bubble faces the middle of the table";
    }
    EXPECT_NEAR(trayOff, 133, 2);
}

// Each table of guests sits at its seats with its hands on the table's edge (the cloth's top, 430),
// and the front layer holds the hands of that table only.
TEST_F(DiningFixture, EveryTableSitsAtItsSeatsWithItsHandsOnTheTable) {
    const auto seated = [&](const char* when) {
        std::set<eng::Node*> hands;
        for (int seat = 0; seat < P005::kSeats; ++seat) {
            HNpcModle* guest = room->getGuest(seat);
            ASSERT_NE(guest, nullptr) << when << ", seat " << seat;
            EXPECT_NEAR(roomtest::worldOf(guest).x,
                        roomtest::worldOf(node(("npcpos" + std::to_string(seat + 1)).c_str())).x, 1)
                << when << ", seat " << seat;
            XKSkeletonAnimation* hand = guest->getCloneSkeletonAnm();
            EXPECT_TRUE(hand->isVisible()) << when << ", seat " << seat;
            const eng::Rect box = hand->getContentRectInWorld();
            EXPECT_GE(box.getMinY(), 415) << when << ", " << HNpcModle::skeletonName(guest->getHNpcConfig().type);
            EXPECT_LE(box.getMinY(), 490) << when << ", " << HNpcModle::skeletonName(guest->getHNpcConfig().type);
            hands.insert(hand);
        }
        for (eng::Node* child : node("npc1")->getChildren())
            if (dynamic_cast<XKSkeletonAnimation*>(child) && !hands.count(child)) {
                bool glass = false;
                for (int i = 0; i < P005::kSeats; ++i)
                    glass = glass || room->getGlass(i) == child;
                EXPECT_TRUE(glass) << when << ": a hand of an earlier table is left";
            }
    };
    ASSERT_NE(enterRoom(), nullptr);
    XKLayer* guests = dynamic_cast<XKLayer*>(node("npc"));
    ASSERT_NE(guests, nullptr);
    step(2);
    ASSERT_TRUE(until([&]() { return guests->getNumberOfRunningActions() == 0; }));
    seated("first table");
    ASSERT_TRUE(untilTrayIn());
    ASSERT_TRUE(serveAllFoods());
    ASSERT_TRUE(playUntilCutting());
    seated("second table");
    ASSERT_TRUE(cutTheDish());
    ASSERT_TRUE(servePieces());
    ASSERT_TRUE(playUntilPouring());
    seated("the toast's table");
}
