// Decorating the room on a fresh visit: the icon board, the popup with its first-look slide, paging
// and OK, the done marks and the next button, what the settings store keeps for the later visits,
// and the decorated room read back as pixels.
#include "RoomFixture.h"

#include "framework/widgets/XKScrollLayer.h"
#include "game/scene_base/ZPModalDialogEx.h"
#include "game/scenes/kitchen_room/P004.h"
#include "game/scenes/kitchen_room/RoomText.h"

#include <cmath>

namespace {

// Both tables follow one part order, bed, desk, window, cabin, floor, so entry i of each belongs
// to the same part; the floor keeps its choice under P004Bg.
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
    // The puff skeleton that marks a changed piece of furniture.
    XKSkeletonAnimation* puffOf(P004* room) {
        for (eng::Node* child : room->getSceneJson()->getChildren())
            if (child->getLocalZOrder() == P004::kPuffZ)
                if (auto* puff = dynamic_cast<XKSkeletonAnimation*>(child)) return puff;
        return nullptr;
    }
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
        EXPECT_FALSE(room->getNextButton()->isVisible()) << "before " << icon; // all five are needed
        choose(room, icon, 0);
        EXPECT_TRUE(mark(room, icon)->isVisible()) << icon;
    }
    for (const char* key : kKeys)
        EXPECT_EQ(settings()->getInt(key, -1), 1) << key;
    EXPECT_TRUE(room->getNextButton()->isVisible());
    EXPECT_EQ(room->getDoneChecks() > 0, true);
    EXPECT_TRUE(played("Pemmy:tone"));
    // A popup hides next again; OK on a part already marked brings it back, without the tone.
    Common::sound.conParams.erase("Pemmy:tone");
    tapAndStep(sub(room, "bedicon"), 0.6f);
    EXPECT_FALSE(room->getNextButton()->isVisible());
    tapAndStep(sub(room, "ok"), 0.7f);
    EXPECT_TRUE(room->getNextButton()->isVisible());
    EXPECT_FALSE(played("Pemmy:tone"));

    const float iconY = sub(room, "icon")->getPositionY();
    tapNode(room->getNextButton());
    XKSkeletonAnimation* walker = room->getWalker();
    // In through the door and by points 1, 2 and 3 at 150 px/s.
    std::vector<eng::Vec2> legs;
    for (const char* place : {"pemmyOutDoor", "pemmyWalkPoint1", "pemmyWalkPoint2", "pemmyWalkPoint3"})
        legs.push_back(sub(room, place)->getPosition());
    followWalk(walker, legs, sub(room, "pemmyInSock")->getPosition());
    EXPECT_FALSE(room->isEnabled());
    EXPECT_TRUE(walker->isVisible());
    EXPECT_EQ(walker->getAnimationName(0), "aniWalk");
    EXPECT_NEAR(sub(room, "icon")->getPositionY(), iconY - 300, 1); // the board has gone down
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
    // The bed's pictures stand 65 px right of their places, over the corner drawn as the popup opened
    // (not the preview's own blank picture).
    for (int n = 1; n <= 4; ++n) {
        XKSprite* item = room->getSceneJson()->getSubSprite(pemmyroom::numbered("cabinshow%02d", n).c_str());
        EXPECT_EQ(item->getPosition(), item->getSavedPosition() + eng::Vec2(65, 0)) << n;
    }
    const eng::Vec2 inPreview = centreOf(room->getPreview()) + eng::Vec2(-120, -90);
    const eng::Rgba8 drawn = drawnFrame("bed popup").at(int(inPreview.x), int(inPreview.y));
    EXPECT_FALSE(colorNear(drawn, eng::Rgba8(0xff, 0xff, 0xff, 0xff), 40)) << drawn;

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
    stepSeconds(0.8f);
    EXPECT_FALSE(room->getPopup()->isShowing());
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

    // A piece of furniture puffs where it stands (the bed from its left edge), with its sound; the
    // floor sparkles below the middle instead.
    Common::sound.conParams.erase("P004:sfx_02");
    room->changeRoom("bed", 2);
    XKSkeletonAnimation* puff = puffOf(room);
    ASSERT_NE(puff, nullptr);
    EXPECT_TRUE(puff->isVisible());
    EXPECT_EQ(puff->getAnimationName(0), "animation");
    XKSprite* bed = room->getSceneJson()->getSubSprite("bed");
    EXPECT_LT(worldOf(puff).distance(worldOf(bed) - eng::Vec2(bed->getContentSize().width / 2, 0)), 1);
    EXPECT_TRUE(played("P004:sfx_02"));
    room->changeRoom("floor", 3);
    EXPECT_GT(particlesNear(eng::Vec2(GLFixture::kWidth / 2.0f, GLFixture::kHeight / 4.0f), 2), 0);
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
    // Desk 2's own lamp stands on it; the furniture no longer opens anything.
    const eng::Rgba8 lamp = pixelAt(worldOf(sub(room, "desk02s")) + eng::Vec2(0, 20));
    EXPECT_TRUE(colorNear(lamp, eng::Rgba8(0xff, 0xff, 0x80, 0xff), 3)) << lamp;
    tapAndStep(sub(room, "bed"), 0.6f);
    EXPECT_EQ(room->getCurrentPart(), "");
    EXPECT_EQ(room->getPopup(), nullptr);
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
    for (int n = 1; n <= 4; ++n) {
        XKSprite* item = room->getSceneJson()->getSubSprite(pemmyroom::numbered("cabinshow%02d", n).c_str());
        EXPECT_EQ(item->getPosition(), item->getSavedPosition() + eng::Vec2(0, 42)) << n;
    }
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
    // A drag that rises first is no swipe: the list follows the finger and settles on a page.
    testtouch::down(mid);
    step(1);
    testtouch::move(mid + eng::Vec2(-4, 60));
    step(1);
    for (int i = 1; i <= 8; ++i) {
        testtouch::move(mid + eng::Vec2(-4 - 25.0f * i, 60));
        step(1);
    }
    testtouch::up(mid + eng::Vec2(-204, 60));
    stepSeconds(0.8f);
    const float settled = list->getCurrentPage();
    EXPECT_FLOAT_EQ(settled, std::round(settled));
    list->showPage(0, false, false);
    step(2);
    tapAndStep(sub(room, "ok"), 0.7f);
    EXPECT_EQ(settings()->getInt("P004Bed", -1), 1);
}

TEST_F(RoomDecoration, EachPartsPopupShowsItsOwnCornerOfTheRoom) {
    P004* room = enterFresh();
    ASSERT_NE(room, nullptr);
    // The demo pack's colours of the four default pictures.
    const struct {
        const char* icon;
        eng::Rgba8 colour;
    } parts[] = {{"bedicon", {0xd0, 0x60, 0x60, 0xff}},
                 {"deskicon", {0xa0, 0x70, 0x40, 0xff}},
                 {"windowicon", {0x80, 0xc0, 0xff, 0xff}},
                 {"cabinicon", {0x90, 0x60, 0x30, 0xff}}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.icon);
        openFromIcon(room, part.icon);
        const eng::Vec2 mid = centreOf(room->getPreview());
        const eng::Rect preview(mid.x - 170, mid.y - 126, 340, 252);
        EXPECT_GT(drawnFrame(part.icon).count(preview, part.colour, 6), 1000);
        testtouch::tap(eng::Vec2(60, 700)); // outside the popup
        stepSeconds(0.8f);
    }
}
