// The wardrobe: the wheel's sectors and snapping, touches only on its opaque pixels, dressing by tap,
// by dragging a piece onto her and by chance, and the way back to the room's reveal.
#include "RoomFixture.h"

#include "framework/services/ZPSnapshotLayer.h"
#include "game/scene_base/Pemmy.h"
#include "game/scenes/kitchen_room/P004.h"
#include "game/scenes/kitchen_room/P0042.h"
#include "game/shell/GameManager.h"

#include <cmath>
#include <cstdlib>

namespace {

class Wardrobe : public RoomFixture {
  protected:
    P0042* enterWardrobe() {
        P0042* wardrobe = enter<P0042>(kP004Cloth, nullptr);
        if (wardrobe) stepSeconds(0.9f); // the panel has slid in, the wheel takes touches
        return wardrobe;
    }
    XKSprite* piece(P0042* w, int n) { return w->getSceneJson()->getSubSprite(XKUtils::stringAddInt("item", n, 2)); }
    eng::Node* doneMark(P0042* w, int n) {
        return w->getSceneJson()->getSubNode(XKUtils::stringAddInt("correct", n, 2));
    }
    eng::Vec2 wheelCentre(P0042* w) { return centreOf(w->getWheel()); }
    // A finger on the wheel's rim from the top, swept clockwise by `degrees` in `moves` steps; the
    // wheel's rotation just before the finger lifts goes to `held`.
    void turnWheel(P0042* w, float degrees, int moves = 12, float* held = nullptr) {
        const eng::Vec2 c = wheelCentre(w);
        const float r = 130;
        auto at = [&](float d) {
            const float a = (90 - d) * float(M_PI) / 180;
            return c + eng::Vec2(r * std::cos(a), r * std::sin(a));
        };
        testtouch::down(at(0));
        step(1);
        for (int i = 1; i <= moves; ++i) {
            testtouch::move(at(degrees * i / moves));
            step(1);
        }
        if (held) *held = w->getWheel()->getRotation();
        testtouch::up(at(degrees));
        step(1);
    }
    eng::Vec2 onHer(P0042* w) {
        const eng::Rect her = w->getHeroine()->getSkeleton()->getContentRectInWorld();
        return eng::Vec2(her.getMidX(), her.getMidY());
    }
    // Piece n dragged up out of the list (so a copy comes out), then on to `to` over `moves` frames,
    // and let go there unless told to hold it.
    void dragPiece(P0042* w, int n, const eng::Vec2& to, int moves = 12, bool letGo = true) {
        const eng::Vec2 from = centreOf(piece(w, n));
        testtouch::down(from);
        step(1);
        for (int i = 1; i <= moves; ++i) {
            testtouch::move(from + (to - from) * (float(i) / moves) + eng::Vec2(0, i <= 2 ? 20.0f * i : 0));
            step(1);
        }
        if (!letGo) return;
        testtouch::up(to);
        step(1);
    }
};

} // namespace

TEST_F(Wardrobe, TheWheelsSectorsAndSnapping) {
    const struct {
        float degrees;
        int type;
    } types[] = {{0, 2},   {-45, 1}, {719.6f, -1}, {44.6f, 3}, {44.4f, -1}, {90, 4},
                 {135, 1}, {180, 2}, {225, 3},     {270, 4},   {315, 1}};
    for (const auto& row : types)
        EXPECT_EQ(P0042::getClothTypeByDegree(row.degrees), row.type) << row.degrees;
    const struct {
        float rotation;
        int snapped;
    } snaps[] = {{22.5f, 0}, {22.6f, 45}, {337.5f, 315}, {337.6f, 0}, {360, 0}, {-10, 0}, {100, 90}, {200, 180}};
    for (const auto& row : snaps)
        EXPECT_EQ(P0042::snapDegree(row.rotation), row.snapped) << row.rotation;
}

TEST_F(Wardrobe, OnlyOpaquePixelsInsideTheWheelPictureTakeATouch) {
    P0042* w = enterWardrobe();
    ASSERT_NE(w, nullptr);
    XKSprite* wheel = w->getWheel();
    const eng::Size size = wheel->getContentSize();
    auto world = [&](float x, float y) { return wheel->convertToWorldSpace(eng::Vec2(x, y)); };
    EXPECT_TRUE(w->isWheelPixelOpaque(world(size.width / 2, size.height / 2)));
    EXPECT_FALSE(w->isWheelPixelOpaque(world(3, 3)));                        // a clear corner of the circle
    EXPECT_FALSE(w->isWheelPixelOpaque(world(size.width / 2, 0)));           // the row below the picture
    EXPECT_FALSE(w->isWheelPixelOpaque(world(size.width, size.height / 2))); // one column past its end
    EXPECT_FALSE(w->isWheelPixelOpaque(world(-40, size.height / 2)));
    const float before = wheel->getRotation();
    testtouch::drag(world(4, 4), world(4, 60), 10); // a drag from the clear corner turns nothing
    step(2);
    EXPECT_FLOAT_EQ(wheel->getRotation(), before);
}

TEST_F(Wardrobe, DressedByTapWheelAndDragThenNextRevealsTheOutfitInTheRoom) {
    settings()->setInt("pemmy_select_hat", 7);
    settings()->setInt("P002MissedCount", 7);
    P0042* w = enterWardrobe();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->getHeroine(), nullptr);
    EXPECT_EQ(settings()->getInt("pemmy_select_hat", -1), 0); // entering undresses her
    EXPECT_EQ(w->getCurrentType(), P0042::kTypeHead);
    EXPECT_FALSE(w->getNextButton()->isVisible());
    XKBase* panel = XKBase::convertToXKBase(w->getSceneJson()->getSubNode("frameLeft"));
    EXPECT_EQ(w->getSceneJson()->getSubNode("frameLeft")->getPosition(), panel->getSavedPosition()); // slid in

    tapAndStep(piece(w, 1), 0.6f);
    EXPECT_EQ(settings()->getInt("pemmy_select_head", -1), 1);
    EXPECT_TRUE(doneMark(w, 1)->isVisible());
    EXPECT_TRUE(w->getNextButton()->isVisible());

    // A sweep of 60 degrees turns the wheel 48: it snaps to 45, the cloth slot.
    float held = 0;
    turnWheel(w, 60, 12, &held);
    EXPECT_NEAR(held, 48, 1);
    stepSeconds(0.9f);
    EXPECT_NEAR(w->getWheel()->getRotation(), 45, 0.5f);
    EXPECT_EQ(w->getCurrentType(), P0042::kTypeCloth);
    EXPECT_EQ(piece(w, 2)->getSpriteFileName(), "game/p004_pemmyroom/cloth/cloth/icon/cloth02.png");
    tapAndStep(piece(w, 2), 0.6f);
    EXPECT_EQ(settings()->getInt("pemmy_select_cloth", -1), 2);

    // Piece 3 dragged up out of the list onto her replaces piece 2.
    dragPiece(w, 3, onHer(w), 12, false);
    ASSERT_NE(w->getDragCopy(), nullptr);
    testtouch::up(onHer(w));
    stepSeconds(0.6f);
    EXPECT_EQ(settings()->getInt("pemmy_select_cloth", -1), 3);
    EXPECT_EQ(w->getDragCopy(), nullptr);

    tapAndStep(w->getNextButton(), 0.1f);
    P004* room = waitForScene<P004>(kP004Pemmyroom);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->getVisit(), P004::kVisitFromCloth);
    stepSeconds(1.0f);
    EXPECT_EQ(settings()->getInt("pemmy_select_head", -1), 1);
    EXPECT_EQ(settings()->getInt("pemmy_select_cloth", -1), 3);
    EXPECT_EQ(room->getDressed()->getItemSelect("cloth"), 3);
    ASSERT_TRUE(waitFor([&] { return !popups().empty(); }, 600));
    EXPECT_EQ(popups()[0]->getHearts(), 1); // seven misses
}

TEST_F(Wardrobe, TappingTheWornPieceTakesItOffAndARandomOutfitDressesEverySlot) {
    P0042* w = enterWardrobe();
    ASSERT_NE(w, nullptr);
    tapAndStep(piece(w, 4), 0.6f);
    EXPECT_TRUE(doneMark(w, 4)->isVisible());
    tapAndStep(piece(w, 4), 0.6f);
    EXPECT_EQ(settings()->getInt("pemmy_select_head", -1), 0);
    EXPECT_FALSE(doneMark(w, 4)->isVisible());

    // A second piece tapped within half a second is ignored.
    tapAndStep(piece(w, 2), 0.2f);
    tapAndStep(piece(w, 3), 0.6f);
    EXPECT_EQ(settings()->getInt("pemmy_select_head", -1), 2);
    tapAndStep(piece(w, 2), 0.6f);
    EXPECT_EQ(settings()->getInt("pemmy_select_head", -1), 0);

    std::srand(7);
    XKButton* random = dynamic_cast<XKButton*>(w->getTopUILayer()->getChildByName("random"));
    ASSERT_NE(random, nullptr);
    tapAndStep(random, 0.3f);
    // Read back: she wore nothing, so every slot now holds the piece drawn for it, 1 to 9.
    int before[4] = {};
    const char* const slots[] = {"hat", "head", "cloth", "item"};
    for (int i = 0; i < 4; ++i) {
        const int worn = settings()->getInt(std::string("pemmy_select_") + slots[i], -1);
        EXPECT_GE(worn, 1) << slots[i];
        EXPECT_LE(worn, P0042::kItemCount) << slots[i];
        EXPECT_EQ(w->getHeroine()->getItemSelect(slots[i]), worn) << slots[i];
        before[i] = worn;
    }
    EXPECT_GT(GameManager::getInstance()->lastRandomDressTime, 0);
    // The list marks the head piece she now wears.
    EXPECT_TRUE(doneMark(w, before[1])->isVisible());
    // Again and again: each slot takes another piece, or comes off when the draw repeats the worn one.
    for (int press = 1; press <= 20; ++press) {
        stepSeconds(0.3f);
        tapAndStep(random, 0.3f);
        for (int i = 0; i < 4; ++i) {
            const int worn = settings()->getInt(std::string("pemmy_select_") + slots[i], -1);
            EXPECT_NE(worn, before[i]) << slots[i] << " press " << press;
            EXPECT_GE(worn, before[i] == 0 ? 1 : 0) << slots[i] << " press " << press;
            EXPECT_LE(worn, P0042::kItemCount) << slots[i] << " press " << press;
            before[i] = worn;
        }
    }
}

TEST_F(Wardrobe, SheStandsWholeOnHerSpotAboveTheListAndShowsTheClothSheWears) {
    P0042* w = enterWardrobe();
    ASSERT_NE(w, nullptr);
    const eng::Vec2 spot = worldOf(w->getSceneJson()->getSubNode("pemmy"));
    XKSprite* panel = w->getSceneJson()->getSubSprite("panel");
    const float panelTop = centreOf(panel).y + panel->getContentSize().height / 2;
    eng::Rect her;
    EXPECT_GT(drawnBy(w->getHeroine(), &her), 10000);
    EXPECT_NEAR(her.getMidX(), spot.x, 25) << text(her);
    EXPECT_NEAR(her.getMinY(), spot.y, 40) << text(her);
    EXPECT_GT(her.getMinY(), panelTop) << text(her); // her feet are not under the list
    // Undressed she wears the "00" cloth; the random outfit's cloth is drawn in its place.
    EXPECT_GT(drawnFrame("undressed").count(her, clothColour(0), 6), 100);
    tapAndStep(w->getTopUILayer()->getChildByName("random"), 0.6f);
    const int cloth = settings()->getInt("pemmy_select_cloth", -1);
    ASSERT_GE(cloth, 1);
    ASSERT_LE(cloth, P0042::kItemCount);
    drawnBy(w->getHeroine(), &her);
    const Frame dressed = drawnFrame("dressed");
    EXPECT_GT(dressed.count(her, clothColour(cloth), 6), 100) << cloth;
    EXPECT_EQ(dressed.count(her, clothColour(0), 6), 0);
}

TEST_F(Wardrobe, ADragStartedWhileTheLastCopyLeavesCarriesItsOwnPiece) {
    for (bool firstOnHer : {true, false}) {
        SCOPED_TRACE(firstOnHer);
        P0042* w = enterWardrobe();
        ASSERT_NE(w, nullptr);
        dragPiece(w, 3, firstOnHer ? onHer(w) : eng::Vec2(750, 450));
        // As soon as the list takes touches again (0.1 s), while that copy still fades on her or flies
        // home: a slow drag of piece 5 onto her.
        stepSeconds(0.12f);
        dragPiece(w, 5, onHer(w), 30, false);
        ASSERT_NE(w->getDragCopy(), nullptr);
        testtouch::up(onHer(w));
        stepSeconds(0.6f);
        EXPECT_EQ(settings()->getInt("pemmy_select_head", -1), 5);
        EXPECT_EQ(w->getDragCopy(), nullptr);
        clearStage();
    }
}

TEST_F(Wardrobe, AWornPieceASidewaysDragAndASecondFingerDressNothingAndCopiesGoAway) {
    P0042* w = enterWardrobe();
    ASSERT_NE(w, nullptr);
    auto copies = [&] {
        int n = 0;
        for (eng::Node* child : w->getChildren())
            if (child->getLocalZOrder() == P0042::kDragZ) ++n;
        return n;
    };
    tapAndStep(piece(w, 1), 0.6f);
    ASSERT_EQ(settings()->getInt("pemmy_select_head", -1), 1);
    // The piece she wears, dragged onto her, goes back: she keeps it.
    dragPiece(w, 1, onHer(w));
    stepSeconds(0.5f);
    EXPECT_EQ(settings()->getInt("pemmy_select_head", -1), 1);
    EXPECT_EQ(copies(), 0);
    // A piece dropped away from her flies home and vanishes.
    dragPiece(w, 2, eng::Vec2(750, 450));
    stepSeconds(0.5f);
    EXPECT_EQ(settings()->getInt("pemmy_select_head", -1), 1);
    EXPECT_EQ(copies(), 0);
    // A drag that goes sideways first never makes a copy, even when it rises later.
    const eng::Vec2 from = centreOf(piece(w, 3));
    testtouch::down(from);
    step(1);
    for (int i = 1; i <= 4; ++i) {
        testtouch::move(from + eng::Vec2(-16.0f * i, 0));
        step(1);
    }
    for (int i = 1; i <= 8; ++i) {
        testtouch::move(from + eng::Vec2(-64, 0) + (onHer(w) - from - eng::Vec2(-64, 0)) * (i / 8.0f));
        step(1);
    }
    EXPECT_EQ(w->getDragCopy(), nullptr);
    testtouch::up(onHer(w));
    stepSeconds(0.6f);
    EXPECT_EQ(settings()->getInt("pemmy_select_head", -1), 1);
    // While one finger holds a copy out, another finger's tap on a piece is refused.
    dragPiece(w, 4, eng::Vec2(750, 450), 12, false);
    ASSERT_NE(w->getDragCopy(), nullptr);
    testtouch::down(centreOf(piece(w, 6)), 2);
    step(1);
    testtouch::up(centreOf(piece(w, 6)), 2);
    stepSeconds(0.6f);
    EXPECT_EQ(settings()->getInt("pemmy_select_head", -1), 1);
    testtouch::up(eng::Vec2(750, 450));
    stepSeconds(0.6f);
    EXPECT_EQ(copies(), 0);
}

TEST_F(Wardrobe, ThePhotoLeavesOutTheWheelThePanelAndTheButtons) {
    P0042* w = enterWardrobe();
    ASSERT_NE(w, nullptr);
    tapNode(w->getTopUILayer()->getChildByName("camera"));
    step(2);
    ASSERT_TRUE(w->getSnapshotLayer()->isVisible());
    for (const char* name : {"frameLeft", "frameRight", "indicator"})
        EXPECT_FALSE(w->getSceneJson()->getSubNode(name)->isVisible()) << name;
    EXPECT_FALSE(w->getTopUILayer()->isVisible());
    stepSeconds(1.5f);
    tapNode(w->getSnapshotLayer()->getCloseButton());
    javaside::untilTheAdHasClosed();
    stepSeconds(0.6f);
    for (const char* name : {"frameLeft", "frameRight", "indicator"})
        EXPECT_TRUE(w->getSceneJson()->getSubNode(name)->isVisible()) << name;
    EXPECT_TRUE(w->getTopUILayer()->isVisible());
}
