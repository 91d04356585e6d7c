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

TEST_F(KitchenPacking, ThreeBatchesPackedEndTheRoomWithHeartsByTheBakingTime) {
    P003::kitchenElapsedSeconds = 89.9f;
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
            ASSERT_TRUE(stepUntil([tray] { return !tray->isVisible(); }, 300));
            const Vec2 lid = kitchentest::worldOf(sub("cap"), Vec2(20, 20));
            const eng::Rgba8 c = GLFixture::readPixel(int(lid.x), int(lid.y));
            EXPECT_TRUE(colorNear(c, eng::Rgba8(0xf0, 0xc0, 0x20, 0xff), 4)) << c;
            EXPECT_EQ(sub("cap")->getPosition(), sub("box")->getPosition());
        }
    }
    // The last tray stays hidden, no box comes again and the world is no longer stepped.
    ASSERT_TRUE(stepUntil([this] { return !layout()->getSubSprite("ginger_3")->isVisible(); }, 400));
    EXPECT_EQ(packing->getBatchIndex(), 3);
    P034* popup = nullptr;
    ASSERT_TRUE(stepUntil([this, &popup] { return (popup = kitchentest::findBelow<P034>(packing)) != nullptr; }, 400));
    EXPECT_EQ(popup->getHearts(), 3);
    EXPECT_EQ(popup->getAchievementAmount(), 3);
    EXPECT_EQ(popup->getGameNo(), kP003Kitchen);
    const float boxY = sub("box")->getPositionY();
    stepSeconds(2);
    EXPECT_FLOAT_EQ(sub("box")->getPositionY(), boxY);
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
    // Grabbing biscuit 2 now blinks slot 7; it fits there.
    testtouch::down(centreOf(biscuit(2)));
    step(1);
    EXPECT_GT(slot(7)->getNumberOfRunningActions(), 0u);
    testtouch::up(centreOf(biscuit(2)));
    step(1);
    dragBiscuit(biscuit(2), centreOf(slot(7)));
    EXPECT_EQ(biscuit(2)->getTag(), P003::kPackedTag);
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
    packing->onBackClick();
    ASSERT_TRUE(
        stepUntil([] { return kitchentest::houseMap().made > 0 && !kitchentest::findInRunningScene<P003>(); }, 300));
    step(5);
    eng::NotificationCenter::getInstance()->postNotification(Box2dHandlerP003::kDropMessage, nullptr);
    step(1);
}
