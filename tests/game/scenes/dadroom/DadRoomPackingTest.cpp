// Packing presents as a child packs them: a gift into the box, four swipes on the flaps, a paper
// and a ribbon from the bar with Next after each, four times; then back to the room with the
// record. The guest order and the gifts' pictures are read back from the scene.
#include "DadRoomFixture.h"

#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/widgets/XKButton.h"
#include "game/scenes/dining_dadroom/P0062.h"
#include "game/shell/Loading.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

TEST_F(DadRoomFixture, FourPresentsPackedSetTheRecordAndLeadBackToTheRoom) {
    eng::RefPtr<DadRoomData> record(DadRoomData::create());
    record->hearts = 2;
    P0062* packing = enterPacking(record.get());
    ASSERT_NE(packing, nullptr);
    EXPECT_EQ(packing->getGameNumber(), kP006Dadroom);
    std::vector<int> guests = packing->getGuestOrder();
    std::sort(guests.begin(), guests.end());
    EXPECT_EQ(guests, (std::vector<int>{0, 1, 2, 3, 5, 6, 7}));
    ASSERT_EQ(packing->getGifts().size(), 7u);
    auto* paper1 = packing->getSceneJson()->getSubSprite("paper1");
    ASSERT_NE(paper1, nullptr);

    for (int present = 0; present < P0062::kPresents; ++present) {
        const int own = ownGift(packing);
        ASSERT_GE(own, 0) << packing->getGiftNameByConfig();
        ASSERT_TRUE(packPresent(packing, own, present % 4, (present + 1) % 4)) << present;
        if (present < P0062::kPresents - 1) {
            EXPECT_EQ(packing->getGameStep(), P0062::kStepGift);
        }
    }
    EXPECT_EQ(packing->getGameStep(), P0062::kStepFinished);
    EXPECT_FALSE(record->packDone);
    stepSeconds(0.6f);
    EXPECT_TRUE(record->packDone);
    ASSERT_TRUE(untilLeftFor(kP006Dadroom, 60 * 4));
    EXPECT_EQ(running<P006>()->getRoomData(), record.get());
}

TEST_F(DadRoomFixture, EachEntryOfThePackingShufflesTheGuestsAnew) {
    std::set<std::vector<int>> orders;
    for (int entry = 0; entry < 3; ++entry) {
        eng::RefPtr<DadRoomData> record(DadRoomData::create());
        P0062* packing = enterPacking(record.get());
        ASSERT_NE(packing, nullptr);
        orders.insert(packing->getGuestOrder());
        packing->removeFromParent();
        step(2);
    }
    EXPECT_GT(orders.size(), 1u);
}

namespace {

class PackingFixture : public DadRoomFixture {
  protected:
    void SetUp() override {
        DadRoomFixture::SetUp();
        record = DadRoomData::create();
        packing = enterPacking(record.get());
        ASSERT_NE(packing, nullptr);
        boxDownChildren = part("boxDown")->getChildrenCount();
    }
    eng::Node* part(const char* name) const { return packing->getSceneJson()->getSubNode(name); }
    XKSprite* icon(int index) const {
        return dynamic_cast<XKSprite*>(part("clamp")->getChildren().at(index)->getChildByName("icon"));
    }
    // A gift dragged into the box and the box in the middle, ready for the first flap.
    bool toTheLid(int gift) {
        if (!untilGiftsReady(packing)) return false;
        dragFinger(centre(packing->getGifts()[gift].get()), centre(part("contactBox")));
        return until(
            [&]() {
                return packing->getBoxStep() == P0062::kFlap1 && XKBase::convertToXKBase(part("boxLayer"))->isEnabled();
            },
            300);
    }
    bool toThePapers(int gift) {
        return toTheLid(gift) && closeLid(packing) &&
               until([&]() { return packing->getOrnamentStep() == P0062::kOrnamentPaper; }, 300);
    }
    // Frames until a gift has gone into the box, watching for a sparkle over the lid meanwhile.
    bool packedWithSparkle(int gift) {
        dragFinger(centre(packing->getGifts()[gift].get()), centre(part("contactBox")));
        bool sparkle = false;
        for (int i = 0; i < 90; ++i, step(1))
            sparkle = sparkle || particlesIn(packing->getLidSkeleton()->getParent()) > 0;
        return sparkle;
    }
    eng::RefPtr<DadRoomData> record;
    P0062* packing = nullptr;
    size_t boxDownChildren = 0;
};

std::string lastPart(const std::string& path) { return path.substr(path.rfind('/') + 1); }

} // namespace

TEST_F(PackingFixture, SwipesCloseOnlyTheNextFlapAtItsOwnAngle) {
    constexpr float kPi = 3.14159265358979f;
    struct Case {
        P0062::boxStep step;
        float angle;
        bool fits;
    };
    const Case cases[] = {
        {P0062::kFlap1, -kPi / 6, true},     {P0062::kFlap1, -kPi / 3, false}, {P0062::kFlap1, 0, false},
        {P0062::kFlap4, 5 * kPi / 6, true},  {P0062::kFlap4, kPi / 2, false},  {P0062::kFlap4, -5 * kPi / 6, false},
        {P0062::kFlap3, -2 * kPi / 3, true}, {P0062::kFlap3, -kPi / 2, false}, {P0062::kFlap3, kPi, false},
        {P0062::kFlap2, kPi / 4, true},      {P0062::kFlap2, kPi / 2, false},  {P0062::kFlap2, -kPi / 3, false},
        {P0062::kFlapNone, 0.1f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P0062::swipeFits(c.step, c.angle), c.fits) << c.step << " " << c.angle;

    ASSERT_TRUE(toTheLid(0));
    const eng::Vec2 middle = centre(part("boxLayer"));
    // The right way but too short, the way of a later flap, the opposite way: nothing turns.
    swipe(middle, -30, 60);
    swipe(middle, 45);
    swipe(middle, 150);
    step(30);
    EXPECT_EQ(packing->getBoxStep(), P0062::kFlap1);
    EXPECT_EQ(packing->getLidSkeleton()->getAnimationName(1), "");
    // At its angle the first flap closes, and the box waits for the flap to end before the next.
    swipe(middle, -30);
    EXPECT_EQ(packing->getBoxStep(), P0062::kFlap4);
    EXPECT_EQ(packing->getLidSkeleton()->getAnimationName(1), "aniClose1");
    EXPECT_EQ(packing->getBoxSkeleton()->getAnimationName(1), "aniClose1");
    EXPECT_FALSE(XKBase::convertToXKBase(part("boxLayer"))->isEnabled());
}

TEST_F(PackingFixture, AWrongGiftIsPackedButTheGuestStaysWaiting) {
    ASSERT_TRUE(untilGiftsReady(packing));
    const int own = ownGift(packing);
    ASSERT_GE(own, 0);
    auto* guest = packing->getSceneJson()->getSubSprite("paper1");
    EXPECT_NE(lastPart(guest->getSpriteFileName()).find("_a.png"), std::string::npos);
    // Packed with its sound, without the tone or a sparkle.
    forget("Pemmy:tone");
    forget("P006:sfx_07");
    EXPECT_FALSE(packedWithSparkle(own == 0 ? 1 : 0));
    EXPECT_FALSE(played("Pemmy:tone"));
    EXPECT_TRUE(played("P006:sfx_07"));
    ASSERT_TRUE(until([&]() { return packing->getBoxStep() == P0062::kFlap1; }, 300));
    EXPECT_NE(lastPart(guest->getSpriteFileName()).find("_a.png"), std::string::npos) << guest->getSpriteFileName();
    // Every gift waits above the screen for the next box, the packed one too.
    for (const auto& gift : packing->getGifts()) {
        EXPECT_TRUE(gift->isVisible());
        EXPECT_GT(worldOf(gift.get()).y, kDesignHeight);
    }
}

TEST_F(PackingFixture, TheGuestsOwnGiftMakesTheGuestHappy) {
    ASSERT_TRUE(untilGiftsReady(packing));
    const std::string name = lastPart(packing->getSceneJson()->getSubSprite("paper1")->getSpriteFileName());
    forget("Pemmy:tone");
    EXPECT_TRUE(packedWithSparkle(ownGift(packing)));
    EXPECT_TRUE(played("Pemmy:tone"));
    ASSERT_TRUE(until([&]() { return packing->getBoxStep() == P0062::kFlap1; }, 300));
    const std::string happy = lastPart(packing->getSceneJson()->getSubSprite("paper1")->getSpriteFileName());
    EXPECT_EQ(happy, name.substr(0, name.size() - 6) + "_b.png");
}

TEST_F(PackingFixture, GiftsLetGoOutsideTheBoxFlyHome) {
    ASSERT_TRUE(untilGiftsReady(packing));
    XKSprite* gift = packing->getGifts()[2].get();
    const eng::Vec2 home = gift->getSavedPosition();
    // Picked up, it jumps to sit a little up and left of the finger.
    const eng::Vec2 picked = centre(gift);
    testtouch::down(picked);
    testtouch::stepFrame(8);
    EXPECT_LT(worldOf(gift).distance(picked + eng::Vec2(-40, 40)), 1);
    for (int i = 1; i <= 10; ++i) {
        testtouch::move(picked + (eng::Vec2(1250, 600) - picked) * (i / 10.0f));
        testtouch::stepFrame();
    }
    testtouch::up(eng::Vec2(1250, 600));
    testtouch::stepFrame();
    EXPECT_FALSE(gift->isEnabled());
    stepSeconds(0.4f);
    EXPECT_LT(gift->getPosition().distance(home), 0.5f);
    EXPECT_TRUE(gift->isVisible());
    EXPECT_TRUE(gift->isEnabled());
    EXPECT_EQ(gift->getUserRef(), nullptr);
    // Lifted inside the box without a move step there: a wobble, then home.
    const eng::Vec2 inside = centre(part("contactBox"));
    const eng::Vec2 start = centre(gift);
    testtouch::down(start);
    testtouch::stepFrame(2);
    for (int i = 1; i <= 8; ++i) {
        testtouch::move(start + (eng::Vec2(1250, 600) - start) * (i / 8.0f));
        testtouch::stepFrame();
    }
    testtouch::up(inside);
    testtouch::stepFrame();
    EXPECT_EQ(packing->getGameStep(), P0062::kStepGift);
    float widest = 0;
    for (int i = 0; i < 20; ++i, step(1))
        widest = std::max(widest, std::fabs(gift->getRotation() - gift->getSavedRotation()));
    EXPECT_GT(widest, 5);
    EXPECT_GT(gift->getPosition().distance(home), 100);
    ASSERT_TRUE(until([&]() { return gift->isEnabled() && gift->isVisible(); }, 300));
    EXPECT_LT(gift->getPosition().distance(home), 0.5f);
    EXPECT_EQ(packing->getGameStep(), P0062::kStepGift);
}

TEST_F(PackingFixture, ASecondPaperReplacesTheFirstAndAStrayIconFliesHome) {
    ASSERT_TRUE(toThePapers(0));
    // The closed lid took the packed gift out of sight.
    EXPECT_EQ(part("boxDown")->getChildrenCount(), boxDownChildren);
    const auto unwrapped = [&]() { return part("boxLayer")->getChildrenCount() - particlesIn(part("boxLayer")); };
    const size_t bare = unwrapped();
    ASSERT_TRUE(wrapWith(packing, 0));
    XKSprite* first = icon(0);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(packing->getLidSkeleton()->getSlotOpacity("paper"), 255);
    ASSERT_TRUE(until([&]() { return packing->getNextButton()->isVisible(); }, 60));
    ASSERT_TRUE(wrapWith(packing, 2));
    step(30);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isEnabled());
    EXPECT_EQ(first->getOpacity(), 255);
    EXPECT_EQ(packing->getLidSkeleton()->getSlotOpacity("paper"), 0);
    int papers = 0;
    for (eng::Node* child : part("boxLayer")->getChildren())
        papers += child->getName() == "ornamentPaper";
    EXPECT_EQ(papers, 1);
    // An icon picked up grows; let go beside the box it is its own size at once and goes back to
    // its hook.
    XKSprite* stray = icon(1);
    const eng::Vec2 hook = centre(stray);
    testtouch::down(hook);
    testtouch::stepFrame(2);
    EXPECT_NEAR(stray->getScale(), stray->getSavedScale() * 1.1f, 1e-4f);
    for (int i = 1; i <= 10; ++i) {
        testtouch::move(hook + (eng::Vec2(100, 100) - hook) * (i / 10.0f));
        testtouch::stepFrame();
    }
    testtouch::up(eng::Vec2(100, 100));
    testtouch::stepFrame();
    EXPECT_FLOAT_EQ(stray->getScale(), stray->getSavedScale());
    stepSeconds(0.4f);
    EXPECT_TRUE(stray->isVisible());
    EXPECT_TRUE(stray->isEnabled());
    EXPECT_FLOAT_EQ(stray->getScale(), stray->getSavedScale());
    EXPECT_LT(stray->getPosition().distance(stray->getSavedPosition()), 0.5f);
    EXPECT_EQ(stray->getUserRef(), nullptr);
    EXPECT_EQ(packing->getAppliedIcon(), icon(2));
    // On the next box the guest picture is back on the lid and the last wrapping is gone.
    ASSERT_TRUE(tapNext(packing));
    ASSERT_TRUE(until([&]() { return packing->getOrnamentStep() == P0062::kOrnamentRibbon; }, 300));
    ASSERT_TRUE(wrapWith(packing, 0));
    ASSERT_TRUE(tapNext(packing));
    ASSERT_TRUE(untilGiftsReady(packing));
    EXPECT_EQ(packing->getLidSkeleton()->getSlotOpacity("paper"), 255);
    EXPECT_EQ(unwrapped(), bare);
}

TEST_F(PackingFixture, TheBackKeyLeavesForTheMapAndDropsTheRecord) {
    step(1);
    const unsigned held = record->getReferenceCount();
    ASSERT_TRUE(toTheLid(0));
    testtouch::backKey();
    stepSeconds(Loading::kFadeSeconds * 2 + 1);
    EXPECT_EQ(running<P0062>(), nullptr);
    EXPECT_EQ(record->getReferenceCount(), held - 1);
    EXPECT_FALSE(record->packDone);
}

TEST_F(PackingFixture, TheHandHintsTheGiftAfterThreeIdleSecondsAndTheFlapAtOnce) {
    XKSprite* hand = packing->getHand();
    ASSERT_NE(hand, nullptr);
    // The idle count starts when the gifts take touches, 0.7 s after the drop began (which is not
    // when the last one has landed: the drop's random waits run up to 0.9 s).
    EXPECT_FALSE(packing->getGifts()[0]->isEnabled());
    const int frames = stepUntil([&]() { return packing->getTipStep() == P0062::kTipGift; }, 120);
    EXPECT_NEAR(frames / 60.0f, 0.7f, 0.05f);
    EXPECT_TRUE(packing->getGifts()[0]->isEnabled());
    stepSeconds(2.9f);
    EXPECT_FALSE(hand->isVisible());
    stepSeconds(0.2f);
    EXPECT_TRUE(hand->isVisible());
    // 0.2 s of fading in and 1 s on the way from the fixed point to above the box, where it
    // fades out for 0.2 s.
    const eng::Vec2 aboveBox = worldOf(part("boxLayer")) + eng::Vec2(0, 80);
    stepSeconds(1.2f);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_LT(worldOf(hand).distance(aboveBox), 1);
    // The box in the middle: the first flap's swipe is shown on the next frame.
    ASSERT_TRUE(toTheLid(0));
    step(2);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_LT(worldOf(hand).distance(worldOf(part("point01"))), 30);
    // Once the first flap has closed, the second's swipe shows at once, from its own start.
    const eng::Vec2 middle = centre(part("boxLayer"));
    swipe(middle, -30);
    ASSERT_EQ(packing->getBoxStep(), P0062::kFlap4);
    ASSERT_TRUE(until([&]() { return XKBase::convertToXKBase(part("boxLayer"))->isEnabled(); }, 120));
    step(2);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_LT(worldOf(hand).distance(worldOf(part("point02"))), 30);
}
