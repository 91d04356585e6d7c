// Decorating the room on a fresh visit: the icon board, the popup with its first-look slide, paging
// and OK, the done marks and the next button, what the settings store keeps for the later visits,
// and the decorated room read back as pixels.
#include "RoomFixture.h"

#include "framework/widgets/XKScrollLayer.h"
#include "game/scene_base/ZPModalDialogEx.h"
#include "game/scenes/kitchen_room/P004.h"

namespace {

const char* const kIcons[] = {"bedicon", "deskicon", "windowicon", "cabinicon", "flooricon"};
const char* const kKeys[] = {"P004Bed", "P004Desk", "P004Window", "P004Cabin", "P004Bg"};

class RoomDecoration : public RoomFixture {
  protected:
    P004* enterFresh() {
        P004* room = enter<P004>(kP004Pemmyroom, argOf(P004::kVisitFresh));
        if (room) stepSeconds(1.2f); // the icons have popped in
        return room;
    }
    eng::Node* sub(P004* room, const char* name) { return room->getSceneJson()->getSubNode(name); }
    eng::Node* mark(P004* room, const char* icon) { return sub(room, icon)->getChildByName("correct"); }
    // Opens the part's popup from its icon and waits out the first-look slide.
    void openFromIcon(P004* room, const char* icon) { tapAndStep(sub(room, icon), 1.9f); }
    void choose(P004* room, const char* icon, int page) {
        openFromIcon(room, icon);
        for (int p = 0; p < page; ++p)
            tapAndStep(sub(room, "arrowRight"), 0.7f);
        tapAndStep(sub(room, "ok"), 0.7f);
    }
};

} // namespace

TEST_F(RoomDecoration, DecoratingAllFivePartsShowsNextAndNextWalksHerToKnitting) {
    P004* room = enterFresh();
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(played("P004:pemmy_intro01"));
    for (const char* icon : kIcons)
        EXPECT_TRUE(sub(room, icon)->isVisible()) << icon;
    for (const char* icon : kIcons) {
        choose(room, icon, 0);
        EXPECT_TRUE(mark(room, icon)->isVisible()) << icon;
    }
    for (const char* key : kKeys)
        EXPECT_EQ(settings()->getInt(key, -1), 1) << key;
    EXPECT_TRUE(room->getNextButton()->isVisible());
    EXPECT_EQ(room->getDoneChecks() > 0, true);
    EXPECT_TRUE(played("Pemmy:tone"));

    tapAndStep(room->getNextButton(), 0.1f);
    EXPECT_FALSE(room->isEnabled());
    XKSkeletonAnimation* walker = room->getWalker();
    EXPECT_TRUE(walker->isVisible());
    EXPECT_EQ(walker->getAnimationName(0), "aniWalk");
    ASSERT_TRUE(waitFor([&] { return walker->getAnimationName(0) == "aniSitidle"; }, 1200));
    EXPECT_EQ(walker->getPosition(), sub(room, "pemmyInSock")->getPosition());
    EXPECT_TRUE(played("P004:pemmy_intro02"));
    stepSeconds(4.8f);
    EXPECT_TRUE(onStage(kP004Pemmyroom));
    EXPECT_NE(waitForScene<PBase>(kP004Sock), nullptr);
}

TEST_F(RoomDecoration, FirstLookSlidesBackThenOkOnPageTwoStoresThreeAndTheRoomShowsIt) {
    P004* room = enterFresh();
    ASSERT_NE(room, nullptr);
    XKScrollLayer* list = room->getChoiceList();
    tapNode(sub(room, "bedicon"));
    stepSeconds(0.2f);
    EXPECT_EQ(room->getCurrentPart(), "bed");
    EXPECT_FALSE(sub(room, "ok")->isVisible()); // hidden until the slide is over
    EXPECT_EQ(static_cast<int>(list->getCurrentPage()), 3);
    stepSeconds(1.7f);
    EXPECT_TRUE(sub(room, "ok")->isVisible());
    EXPECT_EQ(static_cast<int>(list->getCurrentPage()), 0);
    EXPECT_FALSE(dynamic_cast<XKBase*>(sub(room, "arrowLeft"))->isClickAble()); // greyed on page 0

    tapAndStep(sub(room, "arrowRight"), 0.7f);
    tapAndStep(sub(room, "arrowRight"), 0.7f);
    EXPECT_EQ(static_cast<int>(list->getCurrentPage()), 2);
    tapAndStep(sub(room, "ok"), 0.7f);
    EXPECT_EQ(settings()->getInt("P004Bed", -1), 3);
    EXPECT_EQ(room->getDecoration(P004::kPartBed), 3);
    EXPECT_EQ(room->getSceneJson()->getSubSprite("bed")->getSpriteFileName(), "game/p004_pemmyroom/room/bed/bed03.png");

    // The second opening jumps straight to the page of the current choice.
    tapAndStep(sub(room, "bedicon"), 0.2f);
    EXPECT_TRUE(sub(room, "ok")->isVisible());
    EXPECT_EQ(static_cast<int>(list->getCurrentPage()), 2);
}

TEST_F(RoomDecoration, AnOutsideTapClosesWithoutMarkingAndDeskExtrasFollowTheDesk) {
    P004* room = enterFresh();
    ASSERT_NE(room, nullptr);
    openFromIcon(room, "windowicon");
    testtouch::tap(eng::Vec2(60, 700)); // outside the popup
    stepSeconds(0.6f);
    EXPECT_FALSE(mark(room, "windowicon")->isVisible());
    EXPECT_EQ(settings()->getInt("P004Window", -1), 0);

    const struct {
        int index;
        bool four, two;
    } desks[] = {{4, true, false}, {2, false, true}, {1, false, false}};
    for (const auto& row : desks) {
        room->changeRoom("desk", row.index);
        EXPECT_EQ(sub(room, "desk04ss")->isVisible(), row.four) << row.index;
        EXPECT_EQ(sub(room, "desk02ss")->isVisible(), row.two) << row.index;
    }
    room->changeRoom("sofa", 2); // not a part: nothing changes
    EXPECT_EQ(settings()->getInt("P004Desk", -1), 1);
}

TEST_F(RoomDecoration, TheNextVisitShowsTheStoredChoicesInItsPixels) {
    const int chosen[] = {3, 2, 4, 1, 2};
    for (int i = 0; i < 5; ++i)
        settings()->setInt(kKeys[i], chosen[i]);
    P004* room = enter<P004>(kP004Pemmyroom, argOf(P004::kVisitFromSock));
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->getSceneJson()->getSubSprite("bed")->getSpriteFileName(), "game/p004_pemmyroom/room/bed/bed03.png");
    EXPECT_EQ(room->getSceneJson()->getSubSprite("window")->getSpriteFileName(),
              "game/p004_pemmyroom/room/window/window04.png");
    EXPECT_EQ(room->getSceneJson()->getSubSprite("bg00")->getSpriteFileName(),
              "game/p004_pemmyroom/room/bg/bg02_00.png");
    EXPECT_TRUE(sub(room, "desk02ss")->isVisible());
    stepSeconds(0.2f);
    // Bed 03 is yellow, the floor of design 02 pink, wardrobe 01 green (the demo pack's colours).
    EXPECT_TRUE(colorNear(pixelAt(worldOf(sub(room, "bed"))), eng::Rgba8(0xd0, 0xd0, 0x60, 0xff), 3));
    EXPECT_TRUE(colorNear(pixelAt(eng::Vec2(300, 720)), eng::Rgba8(0xe0, 0xb0, 0xc8, 0xff), 3));
    EXPECT_TRUE(
        colorNear(pixelAt(worldOf(sub(room, "cabin")) + eng::Vec2(0, 100)), eng::Rgba8(0x30, 0x90, 0x60, 0xff), 3));
}

TEST_F(RoomDecoration, TappingFurnitureOpensItsPartAndAClearPixelRefusesAndSpendsTheDebounce) {
    P004* room = enterFresh();
    ASSERT_NE(room, nullptr);
    eng::Node* window = sub(room, "window");
    const eng::Vec2 clear = window->convertToWorldSpace(eng::Vec2(40, 60)); // inside the frame, off its label
    const eng::Vec2 frame = window->convertToWorldSpace(eng::Vec2(100, 190));
    testtouch::tap(clear);
    stepSeconds(0.2f);
    EXPECT_EQ(room->getPopup(), nullptr);
    testtouch::tap(frame); // within 500 ms of the refused tap
    stepSeconds(0.2f);
    EXPECT_EQ(room->getPopup(), nullptr);
    stepSeconds(0.3f);
    testtouch::tap(frame);
    stepSeconds(0.2f);
    ASSERT_NE(room->getPopup(), nullptr);
    EXPECT_EQ(room->getCurrentPart(), "window");
    EXPECT_FALSE(sub(room, "ok")->isVisible()); // its first look slides through the four choices
    stepSeconds(1.7f);
    EXPECT_EQ(static_cast<int>(room->getChoiceList()->getCurrentPage()), 0);
    EXPECT_FALSE(dynamic_cast<XKBase*>(sub(room, "arrowLeft"))->isClickAble());
    tapAndStep(sub(room, "ok"), 0.7f);
    EXPECT_EQ(settings()->getInt("P004Window", -1), 1);
    EXPECT_TRUE(mark(room, "windowicon")->isVisible());
}

TEST_F(RoomDecoration, ASwipeTurnsOnePageWithinTheFourAndPlaysItsSoundEvenAtAnEnd) {
    P004* room = enterFresh();
    ASSERT_NE(room, nullptr);
    openFromIcon(room, "bedicon");
    XKScrollLayer* list = room->getChoiceList();
    const eng::Vec2 mid = centreOf(room->getPreview());
    const struct {
        int from;
        float dx;
        int to;
    } swipes[] = {{0, -120, 1}, {1, -120, 2}, {2, 120, 1}, {3, -120, 3}, {0, 120, 0}};
    for (const auto& row : swipes) {
        SCOPED_TRACE(testing::Message() << row.from << " by " << row.dx);
        list->showPage(row.from, false, false);
        step(2);
        Common::sound.conParams.erase("P004:sfx_01");
        testtouch::drag(mid, mid + eng::Vec2(row.dx, 0), 8);
        stepSeconds(0.6f);
        EXPECT_EQ(static_cast<int>(list->getCurrentPage()), row.to);
        EXPECT_TRUE(played("P004:sfx_01"));
        EXPECT_EQ(dynamic_cast<XKBase*>(sub(room, "arrowLeft"))->isClickAble(), row.to > 0);
        EXPECT_EQ(dynamic_cast<XKBase*>(sub(room, "arrowRight"))->isClickAble(), row.to < 3);
    }
    tapAndStep(sub(room, "ok"), 0.7f);
    EXPECT_EQ(settings()->getInt("P004Bed", -1), 1);
}
