// The room hub: its three visits, the road into the two sub-games and back, the hearts from the
// knitting misses, what must hold when a child leaves early, and the room around her: candles, stars,
// the cat, the camera and what the reveal shows.
#include "RoomFixture.h"

#include "framework/services/ZPSnapshotLayer.h"
#include "game/scene_base/Pemmy.h"
#include "game/scenes/kitchen_room/P004.h"
#include "game/scenes/kitchen_room/RoomText.h"

namespace {

// The order matches the parameters of storeOutfit and the expected values in the last test;
// changing it here means changing it there too.
const char* const kOutfitKeys[] = {"pemmy_select_head", "pemmy_select_cloth", "pemmy_select_item", "pemmy_select_hat"};

class RoomHub : public RoomFixture {
  protected:
    P004* enterRoom(int visit) { return enter<P004>(kP004Pemmyroom, argOf(visit)); }
    eng::Node* sub(P004* room, const char* name) { return room->getSceneJson()->getSubNode(name); }
    // Call it before entering the room: the visit from the wardrobe takes the outfit out of the
    // store on entry.
    void storeOutfit(int head, int cloth, int item, int hat) {
        const int values[] = {head, cloth, item, hat};
        for (int i = 0; i < 4; ++i)
            settings()->setInt(kOutfitKeys[i], values[i]);
    }
};

} // namespace

TEST_F(RoomHub, HeartsFollowTheMissesAndStoredIndexesStayInRange) {
    // The rows sit on both sides of each step: up to 2 misses give 3 hearts, 3 to 6 give 2, and
    // from 7 on it stays at 1, even for 40.
    const int table[][2] = {{0, 3}, {2, 3}, {3, 2}, {6, 2}, {7, 1}, {40, 1}};
    for (const auto& row : table)
        EXPECT_EQ(P004::heartsForMisses(row[0]), row[1]) << row[0] << " misses";
    // An index outside 0 to 4 falls back to the default picture 0 and is not clamped to the
    // nearest one: 5 gives 0, not 4.
    for (int stored : {-1, 5, 99})
        EXPECT_EQ(P004::pictureIndex(stored), 0) << stored;
    for (int stored = 0; stored <= 4; ++stored)
        EXPECT_EQ(P004::pictureIndex(stored), stored);
}

TEST_F(RoomHub, AFreshVisitResetsTheRoomAndACorruptStoreShowsDefaults) {
    settings()->setInt("P004Bed", 3);
    P004* fresh = enterRoom(P004::kVisitFresh);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getDecoration(P004::kPartBed), 0);
    EXPECT_EQ(settings()->getInt("P004Bed", -1), 0);
    // The first room leaves the stage before the second is entered, so the later checks meet one
    // room only.
    stage()->removeChild(fresh);
    step(2);

    // One value above the range and one below it; both must come back as 0, and the desk must show
    // desk00.
    settings()->setInt("P004Desk", 77);
    settings()->setInt("P004Bg", -4);
    P004* back = enterRoom(P004::kVisitFromSock);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getDecoration(P004::kPartDesk), 0);
    EXPECT_EQ(back->getDecoration(P004::kPartFloor), 0);
    EXPECT_EQ(back->getSceneJson()->getSubSprite("desk")->getSpriteFileName(),
              "game/p004_pemmyroom/room/desk/desk00.png");
}

TEST_F(RoomHub, BackFromKnittingStandsUpWalksToTheWardrobeAndOpensIt) {
    P004* room = enterRoom(P004::kVisitFromSock);
    ASSERT_NE(room, nullptr);
    XKSkeletonAnimation* walker = room->getWalker();
    ASSERT_NE(walker, nullptr);
    EXPECT_LT(walker->getScaleX(), 0);
    EXPECT_EQ(walker->getPosition(), sub(room, "pemmyInSock")->getPosition());
    EXPECT_TRUE(played("P004:sfx_10"));
    stepSeconds(0.5f);
    EXPECT_EQ(walker->getAnimationName(0), "aniSitidle");
    // The sparkle over the desk's picture.
    const int desk = settings()->getInt("P004Desk", 0);
    EXPECT_GT(particlesNear(worldOf(sub(room, pemmyroom::numbered("desk%02ds", desk).c_str())), 2), 0);
    stepSeconds(0.6f);
    EXPECT_EQ(walker->getAnimationName(0), "aniSit2");
    ASSERT_TRUE(waitFor([&] { return walker->getAnimationName(0) == "aniWalk"; }, 120));
    EXPECT_TRUE(Common::sound.isPlaying("Common:footsteps"));
    // Through points 3 and 4 to the wardrobe corner at 150 px/s.
    const eng::Vec2 p3 = sub(room, "pemmyWalkPoint3")->getPosition();
    const eng::Vec2 p4 = sub(room, "pemmyWalkPoint4")->getPosition();
    const eng::Vec2 end = sub(room, "pemmyInCabin")->getPosition();
    const eng::Vec2 start = sub(room, "pemmyInSock")->getPosition();
    followWalk(walker, {start, p3, p4}, end);
    stepSeconds(p4.distance(end) / 150.0f - 0.1f);
    EXPECT_EQ(walker->getAnimationName(0), "aniWalk");
    stepSeconds(0.2f);
    EXPECT_EQ(walker->getAnimationName(0), "aniIdle");
    EXPECT_EQ(walker->getPosition(), end);
    EXPECT_FALSE(Common::sound.isPlaying("Common:footsteps"));
    EXPECT_TRUE(played("P004:pemmy_intro03"));
    stepSeconds(4.8f);
    EXPECT_TRUE(onStage(kP004Pemmyroom));
    EXPECT_NE(waitForScene<PBase>(kP004Cloth), nullptr);
}

TEST_F(RoomHub, LeavingWithinTheStandUpDelayTakesItsDelaysAlong) {
    P004* room = enterRoom(P004::kVisitFromSock);
    ASSERT_NE(room, nullptr);
    // At 0.3 s the stand-up delay is still pending. It has to go with the room, or it would fire
    // on a freed object during the 2 s that follow.
    stepSeconds(0.3f);
    // The back key's road, without the fade: the room leaves the stage and is freed.
    stage()->removeChild(room);
    stepSeconds(2.0f); // the heroine's delay and the candles' would have fired by now
    EXPECT_EQ(running<P004>(), nullptr);
}

TEST_F(RoomHub, TheRevealPutsTheOutfitBackAndEndsWithHeartsByTheMisses) {
    storeOutfit(2, 3, 4, 5);
    settings()->setInt("P002MissedCount", 4);
    P004* room = enterRoom(P004::kVisitFromCloth);
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->getDressed(), nullptr);
    // Entering clears the stored slots, so she is first shown without the outfit; the room holds
    // it until the reveal writes it back.
    for (const char* key : kOutfitKeys)
        EXPECT_EQ(settings()->getInt(key, -1), 0) << key;
    stepSeconds(0.55f);
    EXPECT_TRUE(room->isRevealDone());
    EXPECT_EQ(settings()->getInt("pemmy_select_hat", -1), 5);
    EXPECT_EQ(room->getDressed()->getItemSelect("cloth"), 3);
    ASSERT_TRUE(waitFor([&] { return !popups().empty(); }, 600));
    ASSERT_EQ(popups().size(), 1u);
    // Four misses fall in the band from 3 to 6, which gives 2 hearts.
    EXPECT_EQ(popups()[0]->getHearts(), 2);
    EXPECT_EQ(popups()[0]->getAchievementAmount(), 1);
    // Three more seconds must not open a second popup.
    stepSeconds(3);
    EXPECT_EQ(popups().size(), 1u);
}

TEST_F(RoomHub, LeavingBeforeTheRevealKeepsTheWardrobesOutfit) {
    storeOutfit(1, 2, 3, 4);
    P004* room = enterRoom(P004::kVisitFromCloth);
    ASSERT_NE(room, nullptr);
    // At 0.2 s the slots are cleared and the reveal has not run, so the outfit is absent from the
    // store. Removing the room now has to write it back, or the choices made in the wardrobe would
    // be lost.
    stepSeconds(0.2f);
    EXPECT_EQ(settings()->getInt("pemmy_select_item", -1), 0);
    EXPECT_FALSE(room->isRevealDone());
    // The back road's end: the room leaves the stage before its reveal has run.
    stage()->removeChild(room);
    step(2);
    const int expected[] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(settings()->getInt(kOutfitKeys[i], -1), expected[i]) << kOutfitKeys[i];
}

TEST_F(RoomHub, TheLaterVisitsShowNoDecorationPopup) {
    for (int visit : {P004::kVisitFromSock, P004::kVisitFromCloth}) {
        SCOPED_TRACE(visit);
        P004* room = enterRoom(visit);
        ASSERT_NE(room, nullptr);
        stepSeconds(0.8f);
        eng::Node* content = sub(room, "iconshow");
        // Its board, OK and arrows, and the rest of its list spilling to the right: none is drawn.
        eng::Rect box;
        EXPECT_FALSE(content->isVisible());
        const Frame now = drawnFrame(visit == P004::kVisitFromSock ? "knitted" : "dressed");
        content->setVisible(false);
        EXPECT_EQ(now.differences(drawnFrame(), wholeScreen(), &box), 0) << text(box);
        // The same look finds the panel when it is there.
        content->setVisible(true);
        EXPECT_GT(now.differences(drawnFrame(), wholeScreen()), 100000);
        content->setVisible(false);
        clearStage();
    }
}

TEST_F(RoomHub, TheRevealShowsHerDressedWhereHerPlaceholderStands) {
    storeOutfit(1, 3, 0, 0);
    P004* room = enterRoom(P004::kVisitFromCloth);
    ASSERT_NE(room, nullptr);
    stepSeconds(0.2f);
    const eng::Vec2 spot = worldOf(sub(room, "pemmyInCabin2"));
    const eng::Rgba8 cloth3 = clothColour(3);
    EXPECT_EQ(drawnFrame().count(wholeScreen(), cloth3, 6), 0); // nothing worn before the reveal
    stepSeconds(0.6f);
    ASSERT_TRUE(room->isRevealDone());
    // She is drawn standing on the placeholder (half size): her feet on it, centred above it.
    eng::Rect her;
    EXPECT_GT(drawnBy(room->getDressed(), &her), 3000);
    EXPECT_NEAR(her.getMidX(), spot.x, 20) << text(her);
    EXPECT_NEAR(her.getMinY(), spot.y, 25) << text(her);
    EXPECT_GT(her.size.height, 120);
    EXPECT_LT(her.size.width, 200);
    // Dressed in cloth 3, inside that figure.
    eng::Rect body;
    const Frame revealed = drawnFrame("revealed");
    EXPECT_GT(revealed.count(wholeScreen(), cloth3, 6, &body), 200);
    EXPECT_TRUE(her.containsPoint(eng::Vec2(body.getMidX(), body.getMidY()))) << text(body);
}

TEST_F(RoomHub, CandlesBurnStarsKeepTwinklingAndTheCatCheersAfterThreeIdlesInTen) {
    P004* room = enterRoom(P004::kVisitFresh);
    ASSERT_NE(room, nullptr);
    XKSkeletonAnimation* cat = room->getSceneJson()->getSubSkeleton("cat");
    int idles = 0, cheers = 0;
    auto next = cat->completeListener;
    cat->completeListener = [&, next](int track, int loop) {
        if (track == 0) ++(cat->getAnimationName(0) == "aniIdle" ? idles : cheers);
        next(track, loop);
    };
    stepSeconds(0.7f);
    for (const char* candle : {"candle01", "candle02", "candle03"})
        EXPECT_EQ(room->getSceneJson()->getSubSkeleton(candle)->getAnimationName(0), "animation") << candle;
    // Long after the first twinkles have ended, stars still twinkle, one or two every 1.6 s.
    stepSeconds(3.0f);
    int twinkled = 0;
    for (int frame = 0; frame < 100; ++frame) {
        for (int n = 1; n <= 6; ++n)
            if (room->getSceneJson()
                    ->getSubSprite(pemmyroom::numbered("star%02d", n).c_str())
                    ->getNumberOfRunningActions())
                ++twinkled;
        step(1);
    }
    EXPECT_GT(twinkled, 0);
    // After an idle the cat cheers three times in ten (and purrs), else idles again.
    stepSeconds(90);
    EXPECT_GT(idles, 40);
    EXPECT_GT(cheers, idles * 0.15) << cheers << " cheers after " << idles << " idles";
    EXPECT_LT(cheers, idles * 0.45) << cheers << " cheers after " << idles << " idles";
    EXPECT_TRUE(played("P004:sfx_11"));
}

TEST_F(RoomHub, TheCameraBelowBackTakesAPictureWithoutTheBoardAndButtons) {
    P004* room = enterRoom(P004::kVisitFresh);
    ASSERT_NE(room, nullptr);
    stepSeconds(1.2f);
    auto* camera = dynamic_cast<XKButton*>(room->getTopUILayer()->getChildByTag(PBase::kTagCamera));
    ASSERT_NE(camera, nullptr);
    XKButton* back = room->getBackButton();
    EXPECT_NEAR(camera->getPositionX(), back->getPositionX() + 2, 0.5f);
    EXPECT_NEAR(camera->getPositionY(),
                back->getPositionY() - (back->getContentSize().height + camera->getContentSize().height * 0.25f), 0.5f);
    eng::Node* board = sub(room, "icon");
    tapNode(camera);
    step(2);
    ASSERT_TRUE(room->getSnapshotLayer()->isVisible());
    EXPECT_FALSE(board->isVisible());
    EXPECT_FALSE(room->getTopUILayer()->isVisible());
    stepSeconds(1.5f);
    tapNode(room->getSnapshotLayer()->getCloseButton());
    javaside::untilTheAdHasClosed();
    stepSeconds(0.6f);
    EXPECT_FALSE(room->getSnapshotLayer()->isVisible());
    EXPECT_TRUE(board->isVisible());
    EXPECT_TRUE(room->getTopUILayer()->isVisible());
}
