// The dad's room tidied as a child tidies it: the drop-in, every sundry to its place, the rubbish
// into the bin, the hearts by the play time, the dad's walk on to the packing; the wrong drops.
#include "DadRoomFixture.h"

#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "game/scenes/dining_dadroom/P0062.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using eng::Vec2;

namespace {

// The number of the start place of that kind the point lies on (0 when none or several).
int startPlace(eng::Node* places, const std::string& kind, const Vec2& at) {
    int found = 0;
    for (int n = 1; n <= 9; ++n) {
        eng::Node* start = places->getChildByName(kind + "0" + std::to_string(n));
        if (start && start->getPosition().distance(at) < 0.5f) found = found ? -1 : n;
    }
    return found < 0 ? 0 : found;
}

} // namespace

TEST_F(DadRoomFixture, TidiedRoomSendsTheDadToThePackingWithTheRecord) {
    ASSERT_NE(enterRoom(), nullptr);
    DadRoomData* record = room->getRoomData();
    ASSERT_NE(record, nullptr);
    // Nothing takes a touch while it drops in.
    for (const auto& item : room->getSundries())
        EXPECT_FALSE(item->isEnabled()) << item->getName();
    ASSERT_EQ(room->getSundries().size(), 9u);
    ASSERT_EQ(room->getRubbish().size(), 4u);
    ASSERT_TRUE(untilDropped());
    EXPECT_LT(room->getPlayTime(), 0.2f);

    ASSERT_TRUE(tidyUp());
    EXPECT_TRUE(room->isDadMovedIn());
    EXPECT_EQ(record->hearts, 3) << room->getPlayTime();
    // The drawer closed again with the belt and socks inside it; a put-away book shows its tidy picture.
    eng::Node* drawerDown = node("drawer_down");
    ASSERT_NE(drawerDown, nullptr);
    ASSERT_TRUE(until([&]() { return node("drawerBox")->getNumberOfRunningActions() == 0; }));
    EXPECT_LT(node("drawerBox")->getPosition().distance(node("closeDrawerPoint")->getPosition()), 1);
    int inDrawer = 0;
    for (eng::Node* child : drawerDown->getChildren()) {
        const std::string name = child->getName();
        inDrawer += name.rfind("sock", 0) == 0 || name.rfind("belt", 0) == 0;
    }
    EXPECT_EQ(inDrawer, 3);
    for (const auto& item : room->getSundries()) {
        XKSprite* copy = room->getCopyOf(item.get());
        ASSERT_NE(copy, nullptr) << item->getName();
        const std::string kind = P006::kindOf(item->getName());
        const bool swapped = P006::isReplaceFixtrue(item->getName());
        EXPECT_EQ(copy->getSpriteFileName().find(kind + (swapped ? "02.png" : "01.png")) != std::string::npos, true)
            << copy->getSpriteFileName();
    }

    // The walk up to the desk (4 s), a pause, the happy voice, half a second: then the packing.
    XKSkeletonAnimation* dad = room->getWalkingDad();
    ASSERT_NE(dad, nullptr);
    EXPECT_EQ(dad->getAnimationName(0), "aniWalk");
    const eng::Vec2 desk = node("vampirePos_1")->getPosition();
    ASSERT_TRUE(until([&]() { return dad->getPosition().distance(desk) < 1; }, 60 * 5));
    // The room goes with the change of scene; the packing has its record.
    room = nullptr;
    ASSERT_TRUE(untilLeftFor(kP006Packaging, 60 * 6));
    ASSERT_NE(running<P0062>(), nullptr);
    EXPECT_EQ(running<P0062>()->getRoomData(), record);
}

TEST_F(DadRoomFixture, HeartsFollowTheTidyUpTime) {
    struct Case {
        float seconds;
        int hearts;
    };
    for (const Case& c : {Case{0, 3}, Case{30.0f, 3}, Case{30.1f, 2}, Case{50.0f, 2}, Case{50.1f, 1}, Case{300, 1}})
        EXPECT_EQ(P006::heartsForSeconds(c.seconds), c.hearts) << c.seconds;
    // Time before the drop has ended does not count; idling afterwards does.
    ASSERT_NE(enterRoom(), nullptr);
    ASSERT_TRUE(untilDropped());
    stepSeconds(25);
    ASSERT_TRUE(tidyUp());
    const float played = room->getPlayTime();
    EXPECT_GT(played, 30);
    EXPECT_EQ(room->getRoomData()->hearts, 2) << played;
    // Nothing counts once the room is tidy.
    stepSeconds(1);
    EXPECT_EQ(room->getPlayTime(), played);
}

TEST_F(DadRoomFixture, StartPlacesAreDrawnAsTheRoomSays) {
    std::set<std::string> rubbishPictures;
    for (int visit = 0; visit < 6; ++visit) {
        if (room) {
            room->removeFromParent();
            step(2);
        }
        ASSERT_NE(enterRoom(), nullptr);
        ASSERT_TRUE(untilDropped());
        eng::Node* places = node("randompos");
        std::set<std::string> rubbishPlaces;
        std::set<int> sockPlaces;
        for (const auto& item : room->getSundries()) {
            const std::string kind = P006::kindOf(item->getName());
            const Vec2 at = item->getSavedPosition();
            if (kind == "topA" || kind == "topB") continue;
            const int place = startPlace(places, kind, at);
            EXPECT_GE(place, 1) << item->getName();
            EXPECT_LE(place, kind == "sock" ? 3 : 2) << item->getName();
            if (kind == "sock") sockPlaces.insert(place);
        }
        EXPECT_EQ(sockPlaces.size(), 2u);
        for (const auto& piece : room->getRubbish()) {
            rubbishPictures.insert(piece->getSpriteFileName());
            for (int n = 1; n <= 7; ++n) {
                eng::Node* start = places->getChildByName("rubbish0" + std::to_string(n));
                if (start->getPosition().distance(piece->getSavedPosition()) < 0.5f)
                    rubbishPlaces.insert(start->getName());
            }
        }
        EXPECT_EQ(rubbishPlaces.size(), 4u);
    }
    EXPECT_GE(rubbishPictures.size(), 5u);

    // Drawn again and again: every kind reaches each of its places, and a sock never lands where
    // the sock before it did.
    eng::Node* places = node("randompos");
    for (const auto& item : room->getSundries()) {
        const std::string kind = P006::kindOf(item->getName());
        if (kind == "topA" || kind == "topB") continue;
        std::set<int> reached;
        int memory = 0;
        for (int draw = 0; draw < 40; ++draw) {
            const int before = memory;
            room->initSundriesPosition(item.get(), memory);
            const int place = startPlace(places, kind, item->getPosition());
            reached.insert(place);
            if (kind == "sock") {
                EXPECT_NE(place, before) << draw;
                EXPECT_EQ(place, memory) << draw;
            }
        }
        const std::set<int> all = kind == "sock" ? std::set<int>{1, 2, 3} : std::set<int>{1, 2};
        EXPECT_EQ(reached, all) << kind;
    }
}

TEST_F(DadRoomFixture, WrongDropsFlyBack) {
    ASSERT_NE(enterRoom(), nullptr);
    ASSERT_TRUE(untilDropped());
    XKSprite* book = nullptr;
    XKSprite* sock = nullptr;
    for (const auto& item : room->getSundries()) {
        if (P006::kindOf(item->getName()) == "book") book = item.get();
        if (P006::kindOf(item->getName()) == "sock" && !sock) sock = item.get();
    }
    ASSERT_TRUE(book && sock);
    // The book dropped straight on the cap's place flies back to where it lay, takes touches again.
    const Vec2 rest = book->getSavedPosition();
    dragItemTo(book, worldOf(node("pos_7")), 2, 1);
    step(30);
    EXPECT_EQ(book->getOpacity(), 255);
    EXPECT_TRUE(book->isVisible());
    EXPECT_TRUE(book->isEnabled());
    EXPECT_LT(book->getPosition().distance(rest), 0.5f);
    EXPECT_EQ(room->getCopyOf(book), nullptr);
    // A sock over its place before the drawer has opened is not taken; held there, it is.
    const Vec2 place = worldOf(room->getMoveToPointLayer(sock));
    testtouch::down(centre(sock));
    testtouch::stepFrame(2);
    testtouch::move(place - room->getOffsetPoint(sock));
    testtouch::stepFrame();
    EXPECT_EQ(sock->getOpacity(), 255);
    EXPECT_FALSE(room->isDrawerOpen());
    for (int i = 0; i < 30 && sock->getOpacity() != 0; ++i) {
        testtouch::move(place - room->getOffsetPoint(sock) + Vec2(i % 2, 0));
        testtouch::stepFrame();
    }
    EXPECT_EQ(sock->getOpacity(), 0);
    testtouch::up(place);
    testtouch::stepFrame();
    // A piece of rubbish let go beside the bin flies back and the lid closes.
    XKSprite* piece = room->getRubbish()[0].get();
    dragItemTo(piece, centre(node("trash")) + Vec2(0, 250), 2, 1);
    step(30);
    EXPECT_EQ(piece->getOpacity(), 255);
    EXPECT_LT(piece->getPosition().distance(piece->getSavedPosition()), 0.5f);
    eng::Node* lid = node("trashUp");
    EXPECT_NEAR(lid->getRotation(), 0, 0.5f);
}

TEST_F(DadRoomFixture, SwappedPicturesCutOnlyTheFileName) {
    struct Case {
        const char* path;
        const char* kind;
        bool swapped;
        const char* want;
    };
    const Case cases[] = {
        {"game/room/sundries/book01.png", "book", true, "game/room/sundries/book02.png"},
        {"game/room/sundries/book02.png", "book", false, "game/room/sundries/book01.png"},
        // Folders holding a kind word stay whole.
        {"game/capbook/sockbelt/cap01.png", "cap", true, "game/capbook/sockbelt/cap02.png"},
        {"book/book01.png", "book", true, "book/book02.png"},
        {"sock01.png", "sock", true, "sock02.png"},
        // A file name without the kind word is left alone.
        {"game/book/other.png", "book", true, "game/book/other.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P006::swappedPicture(c.path, c.kind, c.swapped), c.want) << c.path;
}

TEST_F(DadRoomFixture, IdleHintsPulseAFreeThingEveryThreeSecondsButNotWhileOneIsHeld) {
    ASSERT_NE(enterRoom(), nullptr);
    ASSERT_TRUE(untilDropped());
    stepSeconds(2.8f);
    EXPECT_EQ(room->getLastHinted(), nullptr);
    stepSeconds(0.4f);
    XKSprite* hinted = room->getLastHinted();
    ASSERT_NE(hinted, nullptr);
    EXPECT_TRUE(hinted->isEnabled());
    // A finger holding a thing stops the count; nothing is hinted however long it stays.
    XKSprite* held = room->getRubbish()[0].get();
    const Vec2 at = centre(held);
    testtouch::down(at);
    testtouch::stepFrame();
    const XKSprite* before = room->getLastHinted();
    for (int i = 0; i < 5 * 60; ++i) {
        testtouch::move(at + Vec2(0, i % 2 ? 20.0f : 22.0f));
        testtouch::stepFrame();
    }
    EXPECT_EQ(room->getLastHinted(), before);
    testtouch::up(at);
    testtouch::stepFrame();
}
