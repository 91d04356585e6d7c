// The packing stage through real touches: biscuits dragged with the mouse joint into the slots of
// three trays, the wrong drops, the look-alikes, one joint at a time, the boxes and the end of the
// room with its hearts and the reward popup.
#include "KitchenFixture.h"

#include "game/scene_base/P034.h"
#include "game/scenes/kitchen_room/BodyInfo.h"
#include "game/scenes/kitchen_room/Box2dHandlerP003.h"
#include "game/scenes/kitchen_room/SameUserObject.h"

#include <cmath>

using eng::Vec2;
using kitchentest::centreOf;

class KitchenPacking : public KitchenFixture {
  protected:
    void SetUp() override {
        KitchenFixture::SetUp();
        if (IsSkipped()) return;
        packing = enterStage(P003::kStagePacking);
        ASSERT_NE(packing, nullptr);
    }
    P003* packing = nullptr;
};

// One batch's timeline from the entry: the tray in at 0.5 s, the slots hidden until the box and the
// lid are in (1.0 s) with the voice, the biscuits at their resting places, the first hint at 3.5 s.
TEST_F(KitchenPacking, TheTrayTheBoxTheSlotsAndTheBiscuitsComeInOnTheirTimeline) {
    stepSeconds(0.6f);
    EXPECT_EQ(sub("ginger_1")->getPosition(), sub("ginger_pos")->getPosition());
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(slot(i)->getOpacity(), 0) << i;
    EXPECT_EQ(Common::sound.conParams.count("P003:pemmy_intro02"), 0u);
    stepSeconds(0.6f);
    auto* box = static_cast<XKSprite*>(sub("box"));
    auto* cap = static_cast<XKSprite*>(sub("cap"));
    EXPECT_EQ(box->getPosition(), Vec2(box->getSavedPosition().x, 200));
    EXPECT_EQ(cap->getPosition(), Vec2(cap->getSavedPosition().x, 190));
    EXPECT_EQ(Common::sound.conParams.count("P003:pemmy_intro02"), 1u);
    EXPECT_GT(slot(1)->getOpacity(), 0);
    stepSeconds(0.4f);
    ASSERT_EQ(world()->getDynamicBodyBodyList().size(), 8u);
    EXPECT_EQ(Common::sound.conParams.count("Common:movein01"), 1u);
    EXPECT_EQ(P003::kitchenPackingMoveInFlag, 2);
    // Each slot shows its biscuit's outline: a round one leaves its corners to the tray, a square one
    // covers them.
    const eng::Rgba8 trayColour = pixelAt(kitchentest::worldOf(sub("ginger_1"), Vec2(10, 10)));
    const eng::Rgba8 roundCorner = pixelAt(kitchentest::worldOf(slot(1), Vec2(6, 6)));
    const eng::Rgba8 squareCorner = pixelAt(kitchentest::worldOf(slot(3), Vec2(6, 6)));
    EXPECT_TRUE(colorNear(roundCorner, trayColour, 3)) << roundCorner << " on " << trayColour;
    EXPECT_FALSE(colorNear(squareCorner, trayColour, 40)) << squareCorner;
    for (int i = 1; i <= 8; ++i) {
        eng::Node* place = sub(("ginger1_pos" + std::to_string(i)).c_str());
        const Vec2 rest = place->getParent()->convertToWorldSpace(place->getPosition());
        EXPECT_LT(biscuit(i)->getParent()->convertToWorldSpace(biscuit(i)->getPosition()).distance(rest), 1) << i;
    }
    // The first hint pulse: 3 s after the biscuits left the tray.
    XKSprite* lit = world()->getHighlightedSprite();
    ASSERT_NE(lit, nullptr);
    stepSeconds(1.75f); // to 3.4 s (the pixels above took three frames)
    EXPECT_FLOAT_EQ(lit->getScaleX(), lit->getSavedScaleX());
    stepSeconds(0.25f);
    EXPECT_GT(lit->getScaleX(), lit->getSavedScaleX());
}

TEST_F(KitchenPacking, ThreeBatchesPackedEndTheRoomWithHeartsByTheBakingTime) {
    P003::kitchenElapsedSeconds = 89.9f;
    auto* box = static_cast<XKSprite*>(sub("box"));
    for (int batch = 0; batch < 3; ++batch) {
        ASSERT_EQ(packing->getBatchIndex(), batch);
        XKSprite* tray = layout()->getSubSprite("ginger_" + std::to_string(batch + 1));
        packBatch();
        EXPECT_EQ(packing->getBatchIndex(), batch + 1);
        for (eng::Node* child : tray->getChildren())
            if (child->getName().rfind("ginger", 0) == 0 && child->getName().find("gingers") != 0) {
                EXPECT_EQ(child->getTag(), P003::kPackedTag);
            }
        if (batch == 0) {
            // The tray shrinks into the box and the lid closes over it: the packed box read back.
            ASSERT_TRUE(stepUntil([tray] { return tray->getNumberOfRunningActions() == 0; }, 300));
            EXPECT_FLOAT_EQ(tray->getScaleX(), 0.3f);
            EXPECT_EQ(tray->getPosition(),
                      tray->getParent()->convertToNodeSpace(
                          sub("box_2")->getParent()->convertToWorldSpace(sub("box_2")->getPosition())));
            ASSERT_TRUE(stepUntil([tray] { return !tray->isVisible(); }, 300));
            const Vec2 lid = kitchentest::worldOf(sub("cap"), Vec2(20, 20));
            const eng::Rgba8 c = pixelAt(lid);
            EXPECT_TRUE(colorNear(c, eng::Rgba8(0xf0, 0xc0, 0x20, 0xff), 4)) << c;
            EXPECT_EQ(sub("cap")->getPosition(), sub("box")->getPosition());
            // The box leaves with the lid on it.
            ASSERT_TRUE(stepUntil([box] { return box->getPositionY() < 190; }, 200));
            EXPECT_EQ(sub("cap")->getPosition(), box->getPosition());
        }
    }
    // The last box closes, the finish plays and the popup opens 2 s after the room's end: about
    // 8.2 s after the last biscuit settled (a frame or so before packBatch returned).
    int frames = 0;
    P034* popup = nullptr;
    ASSERT_TRUE(stepUntil(
        [this, &popup, &frames] {
            ++frames;
            return (popup = kitchentest::findBelow<P034>(packing)) != nullptr;
        },
        700));
    EXPECT_NEAR(frames / 60.0f, 8.15f, 0.2f);
    // The last tray stays hidden, no box comes again and the world is no longer stepped.
    EXPECT_FALSE(layout()->getSubSprite("ginger_3")->isVisible());
    EXPECT_EQ(packing->getBatchIndex(), 3);
    EXPECT_EQ(popup->getHearts(), 3);
    EXPECT_EQ(popup->getAchievementAmount(), 3);
    EXPECT_EQ(popup->getGameNo(), kP003Kitchen);
    const float boxY = sub("box")->getPositionY();
    stepSeconds(2);
    EXPECT_FLOAT_EQ(sub("box")->getPositionY(), boxY);
}

// A drop whose rectangle only reaches the outer quarter of the slot stays out; one that reaches the
// middle half snaps in and sits exactly in the slot, inside the tray.
TEST_F(KitchenPacking, OnlyADropOverTheMiddleHalfOfASlotSnapsIn) {
    untilBatchReady();
    XKSprite* one = biscuit(1);
    const float half = one->getContentSize().height * 1.1f / 2; // grown while held
    const float reach = half + slot(1)->getContentSize().height / 4;
    dragBiscuit(one, centreOf(slot(1)) + Vec2(0, reach + 12));
    EXPECT_EQ(one->getTag(), 1);
    dragBiscuit(one, centreOf(slot(1)) + Vec2(0, reach - 12));
    ASSERT_EQ(one->getTag(), P003::kPackedTag);
    stepSeconds(0.35f);
    EXPECT_EQ(one->getParent(), sub("ginger_1"));
    EXPECT_LT(one->getPosition().distance(slot(1)->getPosition()), 0.01f);
    EXPECT_FLOAT_EQ(one->getScaleX(), one->getSavedScaleX());
}

// A packed biscuit's number leaves the hint's bag: with one biscuit left, every hint pulses it.
TEST_F(KitchenPacking, TheHintPulsesOnlyBiscuitsStillToBePacked) {
    untilBatchReady();
    for (int i = 1; i <= 7; ++i) {
        dragBiscuit(biscuit(i), centreOf(slot(i)));
        ASSERT_EQ(biscuit(i)->getTag(), P003::kPackedTag) << i;
    }
    stepSeconds(0.35f);
    for (int cycle = 0; cycle < 3; ++cycle) {
        stepSeconds(5.6f);
        EXPECT_EQ(world()->getHighlightedSprite(), biscuit(8)) << cycle;
    }
}

TEST_F(KitchenPacking, WrongDropsLeaveTheBiscuitABodyWhereItLies) {
    untilBatchReady();
    XKSprite* three = biscuit(3);
    // Over slot 4: another shape, refused.
    dragBiscuit(three, centreOf(slot(4)));
    EXPECT_EQ(three->getTag(), 3);
    EXPECT_NE(three->getUserData(), nullptr); // still a body
    EXPECT_EQ(slot(4)->getTag(), 4);
    EXPECT_EQ(three->getParent(), sub("goods"));
    // The hint starts again: its next pulse 3 s later.
    XKSprite* lit = world()->getHighlightedSprite();
    ASSERT_NE(lit, nullptr);
    EXPECT_NE(lit->getActionByTag(Box2dHandlerP003::kHintActionTag), nullptr);
    stepSeconds(2.9f);
    EXPECT_FLOAT_EQ(lit->getScaleX(), lit->getSavedScaleX());
    stepSeconds(0.2f);
    EXPECT_GT(lit->getScaleX(), lit->getSavedScaleX());
    // The wall holds the biscuits above the bottom band of the table.
    dragBiscuit(three, Vec2(720, 60));
    EXPECT_GT(centreOf(three).y, 120 + three->getContentSize().height / 2 - 4);
    // Nowhere near a slot: it stays where it was let go, and a drag takes it again.
    const Vec2 empty(720, 650);
    dragBiscuit(three, empty);
    stepSeconds(0.5f);
    EXPECT_LT(centreOf(three).distance(empty), 12) << centreOf(three).x << "," << centreOf(three).y;
    EXPECT_EQ(three->getTag(), 3);
    dragBiscuit(three, centreOf(slot(3)));
    EXPECT_EQ(three->getTag(), P003::kPackedTag);
}

TEST_F(KitchenPacking, ALookAlikeFillsTheTwinSlotAndItsTwinBlinksTheOther) {
    untilBatchReady();
    // Biscuit 7 of the first batch fits slot 2.
    dragBiscuit(biscuit(7), centreOf(slot(2)));
    EXPECT_EQ(biscuit(7)->getTag(), P003::kPackedTag);
    EXPECT_EQ(slot(2)->getTag(), P003::kPackedTag);
    stepSeconds(0.4f);
    // Its twin over the filled slot stays out.
    dragBiscuit(biscuit(2), centreOf(slot(2)));
    EXPECT_EQ(biscuit(2)->getTag(), 2);
    // Grabbing biscuit 2 now blinks slot 7; it fits there.
    testtouch::down(centreOf(biscuit(2)));
    step(1);
    EXPECT_GT(slot(7)->getNumberOfRunningActions(), 0u);
    testtouch::up(centreOf(biscuit(2)));
    step(1);
    dragBiscuit(biscuit(2), centreOf(slot(7)));
    EXPECT_EQ(biscuit(2)->getTag(), P003::kPackedTag);
}

// In the third batch 2 and 7 share a shape, and so do 5 and 8: each fits the other's slot.
TEST_F(KitchenPacking, TheThirdBatchsLookAlikesFillEachOthersSlots) {
    packBatch();
    ASSERT_TRUE(
        stepUntil([this] { return packing->getBatchIndex() == 1 && world()->getDynamicBodyBodyList().empty(); }, 600));
    packBatch();
    ASSERT_TRUE(
        stepUntil([this] { return packing->getBatchIndex() == 2 && world()->getDynamicBodyBodyList().empty(); }, 600));
    untilBatchReady();
    const int pairs[][2] = {{8, 5}, {5, 8}, {7, 2}, {2, 7}};
    for (const auto& pair : pairs) {
        dragBiscuit(biscuit(pair[0]), centreOf(slot(pair[1])));
        EXPECT_EQ(biscuit(pair[0])->getTag(), P003::kPackedTag) << pair[0] << " into " << pair[1];
        stepSeconds(0.35f);
    }
}

TEST_F(KitchenPacking, ASnappedBiscuitsBodyLeavesItsRecordEmpty) {
    untilBatchReady();
    const auto& records = world()->getDynamicBodyBodyList();
    const size_t before = records.size();
    dragBiscuit(biscuit(1), centreOf(slot(1)));
    ASSERT_EQ(biscuit(1)->getTag(), P003::kPackedTag);
    EXPECT_EQ(records.size(), before); // tags stay numbered by list size
    int empty = 0;
    for (BodyInfo* info : records)
        empty += info->body == nullptr;
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(world()->getB2dWorld()->GetBodyCount(), static_cast<int>(before)); // the wall and the others
    for (BodyInfo* info : records)
        if (!info->body) {
            EXPECT_EQ(world()->getdynamicBodyByTag(info->tag), nullptr);
        }
}

TEST_F(KitchenPacking, ASecondFingerWhileOneBiscuitIsHeldMakesNoSecondJoint) {
    untilBatchReady();
    testtouch::down(centreOf(biscuit(1)), 1);
    step(1);
    ASSERT_NE(world()->getMouseJoint(), nullptr);
    b2Body* held = world()->getMouseJoint()->GetBodyB();
    testtouch::down(centreOf(biscuit(5)), 2);
    step(1);
    testtouch::move(centreOf(biscuit(5)) + Vec2(40, 0), 2);
    step(2);
    EXPECT_EQ(world()->getB2dWorld()->GetJointCount(), 1);
    EXPECT_EQ(world()->getMouseJoint()->GetBodyB(), held);
    testtouch::up(centreOf(biscuit(5)), 2);
    testtouch::up(centreOf(biscuit(1)), 1);
    step(1);
    EXPECT_EQ(world()->getB2dWorld()->GetJointCount(), 0);
}

TEST_F(KitchenPacking, LeavingTheStageEndsTheDropObserver) {
    untilBatchReady();
    eng::NotificationCenter* centre = eng::NotificationCenter::getInstance();
    eng::RefCounted* observer = packing; // compared only, never used once the scene has gone
    ASSERT_TRUE(centre->hasObserver(observer, Box2dHandlerP003::kDropMessage));
    packing->onBackClick();
    ASSERT_TRUE(
        stepUntil([] { return kitchentest::houseMap().made > 0 && !kitchentest::findInRunningScene<P003>(); }, 300));
    EXPECT_FALSE(centre->hasObserver(observer, Box2dHandlerP003::kDropMessage));
    step(5);
    centre->postNotification(Box2dHandlerP003::kDropMessage, nullptr); // reaches nobody
    step(1);
}
