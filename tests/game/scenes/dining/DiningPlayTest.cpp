// The whole dining room played as a child plays it: the three steps, the toast, the reward and
// what it stores; the hearts by the playing time; every dish type cut and eaten.
#include "DiningFixture.h"

#include "engine/base/Clock.h"
#include "engine/io/SettingsStore.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/ThoughtBubble.h"
#include "game/scenes/dining_dadroom/HNpcModle.h"
#include "game/scenes/dining_dadroom/HStencilNode.h"
#include "game/shell/GameManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using eng::Rgba8;
using eng::Vec2;

namespace {

std::multiset<int> seatedTypes(P005* room) {
    std::multiset<int> types;
    for (int seat = 0; seat < P005::kSeats; ++seat)
        if (HNpcModle* guest = room->getGuest(seat)) types.insert(guest->getHNpcConfig().type);
    return types;
}

} // namespace

TEST_F(DiningFixture, PlaysTheThreeStepsToTheToastAndTheReward) {
    ASSERT_NE(enterRoom(), nullptr);
    eng::RefPtr<P005> keep(room); // read after the house map has replaced it
    ASSERT_TRUE(untilTrayIn());
    // Four of boy, alien, primitive, wolf and zombie, each once; each tray slot holds its seat's wish.
    const std::multiset<int> first = seatedTypes(room);
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(std::set<int>(first.begin(), first.end()).size(), 4u);
    for (int type : first)
        EXPECT_TRUE(type == 1 || type == 3 || type == 4 || type == 6 || type == 7) << type;
    ASSERT_TRUE(serveAllFoods());
    // Every food was its guest's wish: each guest cheered at its plate.
    EXPECT_EQ(reactions, std::vector<std::string>(P005::kSeats, "aniHappy01"));
    // The meal: the plates' foods shrink bite by bite to nothing.
    ASSERT_TRUE(until([&]() { return room->getFoodType(0)->bites == 3; }, 600));

    ASSERT_TRUE(playUntilCutting()) << "step " << room->getStep();
    ASSERT_TRUE(cutTheDish()) << "dish " << room->getCakeType();
    ASSERT_TRUE(servePieces());
    ASSERT_TRUE(playUntilPouring()) << "step " << room->getStep();
    // The toast's table: exactly boy, primitive, wolf and the heroine.
    EXPECT_EQ(seatedTypes(room), (std::multiset<int>{1, 4, 6, 8}));
    // Every guest holds up its glass, caught from the one that flew in.
    for (int seat = 0; seat < P005::kSeats; ++seat) {
        XKSkeletonAnimation* glass = room->getGlass(seat);
        ASSERT_NE(glass, nullptr) << seat;
        EXPECT_TRUE(glass->isVisible()) << seat;
        EXPECT_LT(std::fabs(roomtest::worldOf(glass).x - roomtest::worldOf(room->getGuest(seat)).x), 120) << seat;
        EXPECT_EQ(room->getGuest(seat)->getAnimationName(0), "aniIdle03") << seat;
        EXPECT_FALSE(sprite(("glass0" + std::to_string(seat + 1)).c_str())->isVisible()) << seat;
    }
    const Vec2 tableAt = room->getSceneJson()->getPosition();
    for (int glass = 0; glass < P005::kSeats; ++glass)
        ASSERT_TRUE(pourGlass(glass)) << "glass " << glass;

    // The toast: the table slides down, the title comes, the guests cheer, and the hearts come 2 s
    // after the cheer began.
    ASSERT_TRUE(until([&]() { return room->getGuest(0)->getAnimationName(0) == "aniCheer"; }, 1200));
    EXPECT_NEAR(room->getSceneJson()->getPosition().y, tableAt.y - 220, 0.5f);
    // The room's wall still fills the top of the screen above the lowered table.
    EXPECT_TRUE(colorNear(pixelAt(Vec2(681, 760)), Rgba8(0x70, 0x38, 0x28, 255), 8)) << pixelAt(Vec2(681, 760));
    XKSkeletonAnimation* title = nullptr;
    for (eng::Node* child : room->getSceneJson()->getChildren())
        if (auto* s = dynamic_cast<XKSkeletonAnimation*>(child);
            s && s->getAnimation("animation") && s->getLocalZOrder() == 10000)
            title = s;
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    int frames = 0;
    ASSERT_TRUE(until([&]() { return ++frames, room->getFinishCount() > 0; }, 1200));
    EXPECT_NEAR(frames, 121, 2);
    EXPECT_EQ(room->getFinishedHearts(), 3);
    for (int seat = 0; seat < P005::kSeats; ++seat) {
        const std::string name = room->getGuest(seat)->getAnimationName(0);
        EXPECT_TRUE(name == "aniCheer" || name == "aniCheer2") << name;
    }
    ASSERT_TRUE(tapRewardOk());
    stepSeconds(1);
    EXPECT_EQ(room->getFinishCount(), 1);
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 3);
    EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("p005_achievment"), 4);
}

TEST_F(DiningFixture, HeartsFollowThePlayingTime) {
    struct Case {
        float seconds;
        int hearts;
    };
    for (const Case& c : {Case{0, 3}, Case{89.9f, 3}, Case{90, 2}, Case{120, 2}, Case{120.1f, 1}, Case{600, 1}})
        EXPECT_EQ(P005::heartsForSeconds(c.seconds), c.hearts) << c.seconds;
    // A quick play takes about 55 s; waiting before the first move makes it slower.
    for (const Case& c : {Case{45, 2}, Case{75, 1}}) {
        ASSERT_TRUE(playToTheEnd(c.seconds)) << c.seconds;
        EXPECT_EQ(room->getFinishedHearts(), c.hearts) << c.seconds;
        room->removeFromParent();
        step(2);
    }
}

TEST_F(DiningFixture, EveryDishIsCutAlongItsLinesAndEatenInThreeBites) {
    // How far each cut moves the pieces apart, by dish and piece.
    const Vec2 apart[3][4] = {{Vec2(0, 10), Vec2(10, 0), Vec2(-10, 0), Vec2(0, -10)},
                              {Vec2(0, 5), Vec2(0, 5), Vec2(0, -5), Vec2(0, -5)},
                              {Vec2(-10, 0), Vec2(0, 0), Vec2(0, 0), Vec2(10, 0)}};
    ASSERT_TRUE(forEachDish([&](int type) {
        Vec2 before[4];
        for (int k = 1; k <= P005::kSeats; ++k)
            before[k - 1] = room->cakePiece(k)->getPosition();
        const int sparklesBefore = roomtest::countBelow<ParticleSystemQuadEx>(room->getSceneJson());
        ASSERT_TRUE(cutTheDish()) << "dish " << type;
        EXPECT_EQ(room->getCutIndex(), 0) << "dish " << type;
        // A cake's last cut sparkles; the ham's does not.
        EXPECT_EQ(roomtest::countBelow<ParticleSystemQuadEx>(room->getSceneJson()) - sparklesBefore, type == 3 ? 0 : 1)
            << "dish " << type;
        for (int k = 1; k <= P005::kSeats; ++k) {
            const Vec2 moved = room->cakePiece(k)->getPosition() - before[k - 1];
            EXPECT_LT(moved.distance(apart[type - 1][k - 1]), 0.01f) << "dish " << type << ", piece " << k;
        }
        ASSERT_TRUE(servePieces()) << "dish " << type;
        ASSERT_EQ(room->getSliceNodes().size(), 4u) << "dish " << type;
        // Each guest's fork shows the dish's piece; its slice shows a bite mark (what the slice
        // stands on) after the first bite, two marks in all, and vanishes with the third bite.
        const std::string forkPiece = "game/p005_dining/foodpiece/food0" + std::to_string(type + 1) + ".png";
        std::set<int> fed;
        std::vector<Rgba8> whole;
        std::vector<bool> bitten(P005::kSeats, false);
        // Inside both upper bite marks, above the picture's label.
        const auto markOf = [](HStencilNode* slice) { return slice->convertToWorldSpace(Vec2(0, 25)); };
        for (const auto& slice : room->getSliceNodes())
            whole.push_back(pixelAt(markOf(slice.get())));
        ASSERT_TRUE(until(
            [&]() {
                for (eng::Node* child : node("npc1")->getChildren()) {
                    auto* piece = dynamic_cast<XKSprite*>(child);
                    if (!piece || !piece->isVisible() ||
                        piece->getSpriteFileName().find("foodpiece") == std::string::npos)
                        continue;
                    EXPECT_EQ(piece->getSpriteFileName(), forkPiece) << "dish " << type;
                    for (int seat = 0; seat < P005::kSeats; ++seat)
                        if (std::fabs(roomtest::worldOf(piece).x - roomtest::worldOf(room->getGuest(seat)).x) < 40)
                            fed.insert(seat);
                }
                for (size_t i = 0; i < room->getSliceNodes().size(); ++i) {
                    HStencilNode* slice = room->getSliceNodes()[i].get();
                    if (bitten[i] || slice->getStencilList().size() < 2) continue;
                    bitten[i] = true;
                    const Vec2 mark = markOf(slice);
                    const Rgba8 now = pixelAt(mark);
                    slice->setVisible(false);
                    const Rgba8 behind = pixelAt(mark);
                    slice->setVisible(true);
                    EXPECT_FALSE(colorNear(whole[i], behind, 20)) << "dish " << type << ", slice " << i;
                    EXPECT_TRUE(colorNear(now, behind, 20)) << "dish " << type << ", slice " << i << ": no bite mark";
                }
                return room->getStep() == 3;
            },
            1200))
            << "dish " << type;
        EXPECT_EQ(fed.size(), 4u) << "dish " << type;
        for (const auto& slice : room->getSliceNodes()) {
            EXPECT_EQ(slice->getStencilList().size(), 3u) << "dish " << type;
            EXPECT_FALSE(slice->isVisible()) << "dish " << type;
        }
    }));
}

// What the child hears: the heroine at the entry, the tray and the second table only once each,
// a guest's own voice when it gets its wish, its eating, and the whole table's cheer.
TEST_F(DiningFixture, TheHeroineAndTheGuestsSpeakAtTheirMoments) {
    ASSERT_NE(enterRoom(), nullptr);
    EXPECT_TRUE(played("P005:pemmy_intro01"));
    forget("P005:pemmy_intro01");
    ASSERT_TRUE(untilTrayIn());
    EXPECT_TRUE(played("P005:pemmy_intro02"));
    std::vector<std::string> names, groups;
    for (int seat = 0; seat < P005::kSeats; ++seat) {
        const int type = room->getGuest(seat)->getHNpcConfig().type;
        names.push_back(HNpcModle::skeletonName(type));
        groups.push_back(HNpcModle::voiceGroup(type));
    }
    ASSERT_TRUE(serveAllFoods());
    for (int seat = 0; seat < P005::kSeats; ++seat) {
        EXPECT_TRUE(played(groups[seat] + ":happy")) << seat;
        EXPECT_FALSE(played("P005:" + names[seat] + "_yeah")) << seat << ": the cheer at a wish is the guest's own";
    }
    ASSERT_TRUE(until([&]() { return room->getFoodType(P005::kSeats - 1)->bites == 3; }, 900));
    for (int seat = 0; seat < P005::kSeats; ++seat)
        EXPECT_TRUE(played("P005:" + names[seat] + "_eat")) << seat;
    ASSERT_TRUE(playUntilCutting());
    for (int seat = 0; seat < P005::kSeats; ++seat)
        EXPECT_TRUE(played("P005:" + names[seat] + "_yeah")) << seat << ": the whole table cheers";
    EXPECT_TRUE(played("P005:pemmy_intro03"));
    EXPECT_FALSE(played("P005:pemmy_intro01")) << "the entry's voice only at the entry";
    ASSERT_TRUE(cutTheDish());
    ASSERT_TRUE(servePieces());
    ASSERT_TRUE(playUntilPouring());
    EXPECT_TRUE(played("P005:sfx_03")) << "the guests catch their glasses";
    EXPECT_TRUE(played("P005:pemmy_intro04"));
    for (int glass = 0; glass < P005::kSeats; ++glass)
        ASSERT_TRUE(pourGlass(glass)) << glass;
    ASSERT_TRUE(until([&]() { return room->getFinishCount() > 0; }, 1200));
    EXPECT_TRUE(played("P005:pemmy_cheers"));
}

// The first meal as the child sees it: the tray goes, the bubbles go, and each plate's food goes
// whole, two bites left, one bite left, gone, while the guest's fork carries a piece to its mouth.
TEST_F(DiningFixture, TheMealEatsEachFoodInThreeBitesFromTheFork) {
    ASSERT_TRUE(enterAndPlayTo(Point::FoodTray));
    ASSERT_TRUE(serveAllFoods());
    XKSprite* tray = sprite("plates");
    // What shows on each plate: the stage (1 to 3) of its food's picture, 0 for nothing.
    std::vector<XKSprite*> plates;
    for (int seat = 0; seat < P005::kSeats; ++seat)
        plates.push_back(sprite(("plate0" + std::to_string(seat + 1)).c_str()));
    const auto stageOn = [&](int seat) {
        const int food = room->getFoodType(seat)->food;
        for (eng::Node* child : plates[seat]->getParent()->getChildren()) {
            auto* s = dynamic_cast<XKSprite*>(child);
            if (!s || !s->isVisible() || roomtest::worldOf(s).distance(roomtest::worldOf(plates[seat])) > 30) continue;
            for (int stage = 1; stage <= 3; ++stage)
                if (s->getSpriteFileName() == P005::foodImage(food, stage)) return stage;
        }
        return 0;
    };
    std::vector<std::vector<int>> stages(P005::kSeats);
    std::set<int> fed;
    int frame = 0, eating[P005::kSeats] = {-1, -1, -1, -1};
    ASSERT_TRUE(until(
        [&]() {
            ++frame;
            for (int seat = 0; seat < P005::kSeats; ++seat) {
                if (eating[seat] < 0 && room->getGuest(seat)->getAnimationName(0) == "aniEat01") eating[seat] = frame;
                const int now = stageOn(seat);
                if (stages[seat].empty() || stages[seat].back() != now) stages[seat].push_back(now);
                for (eng::Node* child : node("npc1")->getChildren())
                    if (auto* piece = dynamic_cast<XKSprite*>(child);
                        piece && piece->isVisible() &&
                        piece->getSpriteFileName().find("foodpiece") != std::string::npos &&
                        std::fabs(roomtest::worldOf(piece).x - roomtest::worldOf(room->getGuest(seat)).x) < 40)
                        fed.insert(seat);
            }
            if (room->getFoodType(0)->bites == 1) {
                for (int seat = 0; seat < P005::kSeats; ++seat)
                    EXPECT_FALSE(room->getGuest(seat)->getThoughtBubble()->isVisible())
                        << "seat " << seat << " still wishes";
            }
            return room->getFoodType(P005::kSeats - 1)->bites == 3 && stageOn(P005::kSeats - 1) == 0;
        },
        900));
    EXPECT_LT(tray->getPosition().distance(tray->getSavedPosition()), 1) << "the tray has left";
    // Each guest's eating voice ends with its meal.
    std::vector<std::string> eatVoices;
    for (int seat = 0; seat < P005::kSeats; ++seat)
        eatVoices.push_back("P005:" + std::string(HNpcModle::skeletonName(room->getGuest(seat)->getHNpcConfig().type)) +
                            "_eat");
    ASSERT_TRUE(until([&]() { return room->getStep() == 2; }, 900));
    for (int seat = 0; seat < P005::kSeats; ++seat)
        EXPECT_FALSE(Common::sound.isPlaying(eatVoices[seat])) << eatVoices[seat];
    for (int seat = 0; seat < P005::kSeats; ++seat) {
        EXPECT_EQ(stages[seat], (std::vector<int>{1, 2, 3, 0})) << "seat " << seat;
        // One after another from the left, 0.2 s apart.
        if (seat > 0) {
            EXPECT_NEAR(eating[seat] - eating[seat - 1], 12, 1) << "seat " << seat;
        }
    }
    EXPECT_EQ(fed.size(), 4u);
}

// Four foods each on another guest's plate: nobody cheers at a drop, the four eat all the same, the
// whole table cheers and the second table comes.
TEST_F(DiningFixture, FourWrongFoodsStillMakeAMeal) {
    ASSERT_TRUE(enterAndPlayTo(Point::FoodTray));
    for (int slot = 1; slot <= P005::kSeats; ++slot) {
        const int plate = slot % P005::kSeats + 1;
        drag(centre(sprite(("food_p" + std::to_string(slot)).c_str())),
             centre(sprite(("plate0" + std::to_string(plate)).c_str())));
        step(20);
        EXPECT_NE(room->getGuest(plate - 1)->getAnimationName(0), "aniHappy01") << "plate " << plate;
    }
    ASSERT_EQ(room->getPlacedCount(), P005::kSeats);
    ASSERT_TRUE(until(
        [&]() {
            for (int seat = 0; seat < P005::kSeats; ++seat)
                if (room->getFoodType(seat)->bites < 3) return false;
            return true;
        },
        900));
    EXPECT_TRUE(until([&]() { return room->getGuest(0)->getAnimationName(0) == "aniHappy01"; }, 300));
    EXPECT_TRUE(until([&]() { return room->getStep() == 2; }, 600));
}
