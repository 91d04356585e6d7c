// The guests of a room on a small house-map layout (test/scenes/room_guests.json: room 5 has three
// place nodes, room 6 one): which character each model becomes, where it stands, and the fade-in.
#include "game/scenes/map_cards_title/RoomGuests.h"

#include "framework/core/XKLayerJson.h"
#include "game/scene_base/Pemmy.h"
#include "game/scene_base/Vampire.h"
#include "game/scenes/map_cards_title/HallModel.h"
#include "game/shell/GameManager.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"

#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace {

class RoomGuestsTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        layout = XKLayerJson::create("test/scenes/room_guests.json");
        ASSERT_NE(layout, nullptr);
        scene()->addChild(layout);
    }
    // The character standing on a place node: the newest child of the place node's parent.
    eng::Node* guestAt(const char* key) {
        eng::Node* spot = layout->getSubNode(key);
        if (!spot) return nullptr;
        for (eng::Node* child : spot->getParent()->getChildren()) {
            if (child != spot && child->getPosition() == spot->getPosition()) return child;
        }
        return nullptr;
    }
    XKLayerJson* layout = nullptr;
};

} // namespace

TEST_F(RoomGuestsTest, EachModelBecomesItsCharacterOnItsPlace) {
    layout->getSubNode("npc_052")->setLocalZOrder(7);
    EXPECT_EQ(RoomGuests::place(layout, kRoomDining, {7, 4, 2}, false), 3);

    eng::Node* first = guestAt("npc_051");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<Pemmy*>(first), nullptr); // the heroine, never a HallModel named "pemmy"
    EXPECT_EQ(dynamic_cast<HallModel*>(first), nullptr);

    auto* second = dynamic_cast<HallModel*>(guestAt("npc_052"));
    ASSERT_NE(second, nullptr); // model 4 outside the dad's room is a plain guest
    EXPECT_EQ(second->getTag(), 4);
    EXPECT_EQ(second->getLocalZOrder(), 7);
    EXPECT_EQ(second->getParent(), layout->getSubNode("npc_052")->getParent());

    auto* third = dynamic_cast<HallModel*>(guestAt("npc_053"));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getTag(), 2);
    EXPECT_TRUE(third->isVisible());
}

TEST_F(RoomGuestsTest, ModelFourInTheDadsRoomIsTheDad) {
    EXPECT_EQ(RoomGuests::place(layout, kRoomDad, {4}, false), 1);
    EXPECT_NE(dynamic_cast<Vampire*>(guestAt("npc_061")), nullptr);
}

TEST_F(RoomGuestsTest, MissingPlacesAndUnknownModelsAreSkipped) {
    // Room 6 has one place: the second guest has nowhere to stand; model 9 cannot be made.
    EXPECT_EQ(RoomGuests::place(layout, kRoomDad, {1, 3}, false), 1);
    EXPECT_EQ(RoomGuests::place(layout, kRoomDining, {9}, false), 0);
    EXPECT_EQ(RoomGuests::place(nullptr, kRoomDining, {1}, false), 0);
    if (GameManager::getInstance()->getGameModels().count(kRoomSkiSlope) == 0) {
        EXPECT_EQ(RoomGuests::place(layout, kRoomSkiSlope, false), 0);
    }
}

TEST_F(RoomGuestsTest, FadingInHidesForHalfASecondThenFadesOverHalfASecond) {
    EXPECT_EQ(RoomGuests::place(layout, kRoomDining, {0}, true), 1);
    eng::Node* guest = guestAt("npc_051");
    ASSERT_NE(guest, nullptr);
    EXPECT_FALSE(guest->isVisible());
    stepSeconds(0.45f);
    EXPECT_FALSE(guest->isVisible());
    stepSeconds(0.3f);
    EXPECT_TRUE(guest->isVisible());
    EXPECT_GT(guest->getOpacity(), 0);
    EXPECT_LT(guest->getOpacity(), 255);
    stepSeconds(0.35f);
    EXPECT_EQ(guest->getOpacity(), 255);
}
