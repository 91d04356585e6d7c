// The dad's room tidied as a child tidies it: the drop-in, every sundry to its place, the rubbish
// into the bin, the hearts by the play time, the dad's walk on to the packing; the wrong drops.
#include "DadRoomFixture.h"

#include "audio/AudioEngine.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "game/scene_base/TipArrowSprite.h"
#include "game/scenes/dining_dadroom/P0062.h"
#include "game/shell/Common.h"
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
    EXPECT_TRUE(played("P006:pemmy_intro01"));
    EXPECT_TRUE(played("P006:sfx_14"));
    // Each thing landed a little beside where it lies, never more than 9 by 19 points off.
    for (const auto* items : {&room->getSundries(), &room->getRubbish()})
        for (const auto& item : *items) {
            const Vec2 off = item->getPosition() - item->getSavedPosition();
            EXPECT_TRUE(off.x >= 0 && off.x < 10 && off.y >= 0 && off.y < 20) << off.x << " " << off.y;
        }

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
    // Every thing sits on its place in its piece of furniture, at its place's depth; the drawer's
    // went in while it stood open and moved with it as it closed.
    eng::Node* fixed = node("fixedSundries");
    const Vec2 drawerTravel = fixed->getChildByName("closeDrawerPoint")->getPosition() -
                              fixed->getChildByName("openDrawerPoint")->getPosition();
    for (const auto& item : room->getSundries()) {
        XKSprite* copy = room->getCopyOf(item.get());
        const std::string kind = P006::kindOf(item->getName());
        const bool drawer = kind == "sock" || kind == "belt";
        const bool stand = kind == "cap" || kind == "topA" || kind == "topB";
        EXPECT_EQ(copy->getParent(), drawer ? drawerDown : stand ? node("standBox") : fixed) << item->getName();
        const Vec2 place = worldOf(room->getMoveToPointLayer(item.get())) + (drawer ? drawerTravel : Vec2());
        EXPECT_LT(worldOf(copy).distance(place), 1) << item->getName();
        const int number = std::stoi(item->getName().substr(item->getName().find('_') + 1));
        const int depth = number == 2 || number == 5 || number == 9 ? 155 : number == 10 ? 160 : 150;
        EXPECT_EQ(copy->getLocalZOrder(), depth) << item->getName();
    }
    // The thrown rubbish fell 65 points into the bin and out of sight; the lid shuts again.
    for (const auto& piece : room->getRubbish()) {
        XKSprite* copy = room->getCopyOf(piece.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getParent(), node("trashBack"));
        EXPECT_FALSE(copy->isVisible());
        EXPECT_LT(worldOf(copy).distance(worldOf(node("trash")) - Vec2(0, 65)), 1);
    }
    ASSERT_TRUE(until([&]() { return node("trashUp")->getNumberOfRunningActions() == 0; }, 60));
    EXPECT_NEAR(node("trashUp")->getRotation(), 0, 0.5f);

    // The walk up to the desk (4 s), a pause, the happy voice, half a second: then the packing.
    XKSkeletonAnimation* dad = room->getWalkingDad();
    ASSERT_NE(dad, nullptr);
    EXPECT_EQ(dad->getAnimationName(0), "aniWalk");
    const int footsteps = Common::sound.conParams["Common:footsteps"].effectId;
    EXPECT_EQ(eng::audio::AudioEngine::getState(footsteps), eng::audio::AudioState::Playing);
    const eng::Vec2 desk = node("vampirePos_1")->getPosition();
    ASSERT_TRUE(until([&]() { return dad->getPosition().distance(desk) < 1; }, 60 * 5));
    // He arrives at his desk size, stands still and is quiet.
    step(2);
    EXPECT_NEAR(dad->getScaleX(), -1.12f, 1e-3f);
    EXPECT_NEAR(dad->getScaleY(), 1.12f, 1e-3f);
    EXPECT_EQ(dad->getAnimationName(0), "aniIdle01");
    EXPECT_NE(eng::audio::AudioEngine::getState(footsteps), eng::audio::AudioState::Playing);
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
            // It lies tilted as its start place is.
            if (eng::Node* start = places->getChildByName(kind + "0" + std::to_string(place))) {
                EXPECT_FLOAT_EQ(item->getSavedRotation(), start->getRotationSkewX()) << item->getName();
            }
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
    // The rubbish drawn again and again: four places and pictures each time, every one of the
    // seven places and five pictures over the draws.
    std::set<int> everyPlace;
    std::set<std::string> everyPicture;
    for (int draw = 0; draw < 30; ++draw) {
        room->initRubbish();
        const auto& pieces = room->getRubbish();
        ASSERT_GE(pieces.size(), 4u);
        std::set<int> these;
        std::set<std::string> pictures;
        for (size_t i = pieces.size() - 4; i < pieces.size(); ++i) {
            these.insert(startPlace(places, "rubbish", pieces[i]->getSavedPosition()));
            pictures.insert(pieces[i]->getSpriteFileName());
        }
        EXPECT_EQ(these.size(), 4u);
        EXPECT_EQ(these.count(0), 0u);
        EXPECT_EQ(pictures.size(), 4u);
        everyPlace.insert(these.begin(), these.end());
        everyPicture.insert(pictures.begin(), pictures.end());
    }
    EXPECT_EQ(everyPlace.size(), 7u);
    EXPECT_EQ(everyPicture.size(), 5u);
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
    forget("P006:sfx_03");
    dragItemTo(book, worldOf(node("pos_7")), 2, 1);
    step(30);
    EXPECT_TRUE(played("P006:sfx_03"));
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
    int frames = 3;
    for (int i = 0; i < 30 && sock->getOpacity() != 0; ++i, ++frames) {
        testtouch::move(place - room->getOffsetPoint(sock) + Vec2(i % 2, 0));
        testtouch::stepFrame();
    }
    EXPECT_EQ(sock->getOpacity(), 0);
    // Taken once the drawer had opened, 0.3 s after the finger went down.
    EXPECT_GE(frames, 18);
    testtouch::up(place);
    testtouch::stepFrame();
    // A piece of rubbish let go beside the bin flies back and the lid closes.
    XKSprite* piece = room->getRubbish()[0].get();
    forget("P006:sfx_03");
    forget("P006:sfx_04");
    dragItemTo(piece, centre(node("trash")) + Vec2(0, 250), 2, 1);
    step(30);
    EXPECT_TRUE(played("P006:sfx_04"));
    EXPECT_FALSE(played("P006:sfx_03"));
    EXPECT_EQ(piece->getOpacity(), 255);
    EXPECT_LT(piece->getPosition().distance(piece->getSavedPosition()), 0.5f);
    eng::Node* lid = node("trashUp");
    EXPECT_NEAR(lid->getRotation(), 0, 0.5f);
    // So does one let go just under the bin.
    dragItemTo(piece, centre(node("trash")) - Vec2(0, 110), 2, 1);
    step(30);
    EXPECT_EQ(piece->getOpacity(), 255);
    EXPECT_LT(piece->getPosition().distance(piece->getSavedPosition()), 0.5f);
    // Thrown in, a piece falls into the bin; a drag begun on another while it falls keeps the lid
    // open, and that one's fly-back closes it.
    XKSprite* thrown = room->getRubbish()[1].get();
    XKSprite* next = room->getRubbish()[2].get();
    forget("P006:sfx_05");
    dragItemTo(thrown, centre(node("trash")), 0, 2);
    ASSERT_EQ(thrown->getOpacity(), 0);
    step(24);
    testtouch::down(centre(next));
    testtouch::stepFrame(30);
    EXPECT_TRUE(played("P006:sfx_05"));
    EXPECT_NEAR(lid->getRotation(), 70, 0.5f);
    testtouch::up(centre(next));
    step(30);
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
    // With one thing left, every hint goes to it and makes it pulse.
    XKSprite* last = room->getRubbish().back().get();
    ASSERT_TRUE(tidyUpAllBut({last}));
    for (int hint = 0; hint < 4; ++hint) {
        ASSERT_TRUE(until([&]() { return last->getScale() > last->getSavedScale() * 1.02f; }, 200)) << hint;
        EXPECT_EQ(room->getLastHinted(), last);
        step(60);
    }
}

TEST_F(DadRoomFixture, TheLastTwoThingsStillOnTheirWayStartTheWalkOnce) {
    ASSERT_NE(enterRoom(), nullptr);
    ASSERT_TRUE(untilDropped());
    XKSprite* art = sundryOf("art");
    XKSprite* piece = room->getRubbish().back().get();
    ASSERT_NE(art, nullptr);
    // On the way, a top put away has a sound of its own.
    for (const auto& item : room->getSundries()) {
        if (item.get() == art) continue;
        forget("P006:sfx_01");
        ASSERT_TRUE(putAway(item.get())) << item->getName();
        EXPECT_EQ(played("P006:sfx_01"), item->getName().rfind("top", 0) == 0) << item->getName();
    }
    for (const auto& other : room->getRubbish())
        if (other.get() != piece) {
            ASSERT_TRUE(putAway(other.get()));
        }
    forget("Pemmy:tone");
    // The picture is still on its way to the wall when the last piece is thrown: both end steps
    // find the room tidy.
    dragItemTo(art, worldOf(room->getMoveToPointLayer(art)), 2, 2);
    ASSERT_EQ(art->getOpacity(), 0);
    dragItemTo(piece, centre(node("trash")), 2, 2);
    ASSERT_EQ(piece->getOpacity(), 0);
    EXPECT_FALSE(room->isDadMovedIn());
    step(60);
    EXPECT_TRUE(room->isDadMovedIn());
    EXPECT_TRUE(played("Pemmy:tone"));
    EXPECT_EQ(room->getWalkingDad()->getNumberOfRunningActions(), 1);
}

TEST_F(DadRoomFixture, APickedThingLiftsOffTheFingerAndShowsWhereItGoes) {
    ASSERT_NE(enterRoom(), nullptr);
    ASSERT_TRUE(untilDropped());
    struct Case {
        const char* kind;
        Vec2 offset;
        const char* arrowAt; // where the arrow points, or the circle's place
        Vec2 arrowShift;
        float arrowTurn;
    };
    const Case cases[] = {
        {"topA", {-20, -50}, "standBox", {30, 210}, -60},
        {"cap", {-30, 30}, "standBox", {30, 210}, -60},
        {"sock", {-30, 30}, "closeDrawerPoint", {10, 110}, -90},
        {"rubbish", {-30, 30}, "trash", {0, -5}, -90},
        {"book", {-30, 30}, "circle_pos2", {}, 0},
        {"pot", {-30, 30}, "circle_pos3", {}, 0},
        {"art", {-30, 30}, "circle_pos1", {}, 0},
    };
    // Up by the ceiling, away from every place.
    const Vec2 finger(680, 690);
    TipArrowSprite* arrow = room->getTipArrow();
    XKSprite* circle = room->getHintCircle();
    ASSERT_TRUE(arrow && circle);
    for (const Case& c : cases) {
        const std::string kind = c.kind;
        const bool rubbish = kind == "rubbish";
        XKSprite* item = rubbish ? room->getRubbish()[0].get() : sundryOf(c.kind);
        ASSERT_NE(item, nullptr) << kind;
        testtouch::down(centre(item));
        testtouch::stepFrame(12);
        testtouch::move(finger);
        testtouch::stepFrame(2);
        XKSprite* copy = room->getCopyOf(item);
        ASSERT_NE(copy, nullptr) << kind;
        EXPECT_LT(worldOf(copy).distance(finger + c.offset), 1) << kind;
        EXPECT_NEAR(copy->getScale(), item->getSavedScale() * 1.3f, 1e-3f) << kind;
        if (!rubbish) {
            EXPECT_FLOAT_EQ(copy->getRotation(), 0) << kind;
        }
        const bool byCircle = kind == "book" || kind == "pot" || kind == "art";
        if (byCircle) {
            EXPECT_EQ(circle->getOpacity(), 255) << kind;
            EXPECT_LT(worldOf(circle).distance(worldOf(node(c.arrowAt))), 1) << kind;
        } else {
            for (int i = 0; i < 3 * 60 + 10; ++i) {
                testtouch::move(finger + Vec2(i % 2, 0));
                testtouch::stepFrame();
            }
            EXPECT_TRUE(arrow->isVisible()) << kind;
            const Vec2 rest = arrow->getParent()->convertToWorldSpace(arrow->getSavedPosition());
            EXPECT_LT(rest.distance(worldOf(node(c.arrowAt)) + c.arrowShift), 1) << kind;
            EXPECT_FLOAT_EQ(arrow->getSavedRotation(), c.arrowTurn) << kind;
            if (rubbish) {
                EXPECT_NEAR(node("trashUp")->getRotation(), 70, 0.5f);
            }
        }
        testtouch::up(finger);
        step(30);
        EXPECT_LT(item->getPosition().distance(item->getSavedPosition()), 0.5f) << kind;
        EXPECT_EQ(circle->getOpacity(), 0) << kind;
        EXPECT_FALSE(arrow->isVisible()) << kind;
    }
}
