// Sock knitting played through touches: choosing a sock, the lines and countdown, catching knots
// in time with the needles, what counts as a miss, the bounded line nodes, the sock filling inside
// its clipping, and the way back to the room with the misses stored.
#include "RoomFixture.h"

#include "game/scenes/kitchen_room/P004.h"
#include "game/scenes/kitchen_room/P0041.h"

namespace {

class SockKnitting : public RoomFixture {
  protected:
    P0041* startKnitting() {
        P0041* sock = enter<P0041>(kP004Sock, nullptr);
        if (!sock) return nullptr;
        stepSeconds(1.1f);
        tapNode(sock->getSceneJson()->getSubNode("sock01"));
        if (!waitFor([&] { return sock->isKnitting(); }, 900)) return nullptr;
        return sock;
    }
    eng::Vec2 tapPoint(P0041* sock, int side) {
        const eng::Vec2 hands = worldOf(sock->getHands());
        return eng::Vec2(hands.x + (side == P0041::kLeft ? -250.0f : 250.0f), 500);
    }
    // The oldest knot of the side lies in the band its needle reaches.
    bool knotInBand(P0041* sock, int side) {
        float lo = 0, hi = 0, x = 0;
        if (sock->getKnots(side).empty() || !sock->needleBand(side, &lo, &hi, &x)) return false;
        const float y = worldOf(sock->getKnots(side).front().get()).y;
        return y > lo + 8 && y < hi - 8;
    }
    bool handsIdle(P0041* sock) { return sock->getHands()->getAnimationName(0) == "aniIdle"; }
    // Each frame: a tap for the side whose knot is in reach, while the hands are idle.
    void knitFrame(P0041* sock) {
        for (int side : {P0041::kLeft, P0041::kRight})
            if (handsIdle(sock) && knotInBand(sock, side)) {
                testtouch::tap(tapPoint(sock, side));
                break;
            }
        step(1);
    }
};

} // namespace

TEST_F(SockKnitting, TappingInTimeKnitsTheSockWithoutMissesAndReturnsToTheRoom) {
    P0041* sock = startKnitting();
    ASSERT_NE(sock, nullptr);
    EXPECT_EQ(sock->getChosenSock(), 0);
    int most = 0;
    bool checkedHalf = false;
    for (int frame = 0; frame < 60 * 70 && sock->getCaught() < P0041::kKnotsToCatch; ++frame) {
        knitFrame(sock);
        most = std::max(most, sock->lineNodeCount());
        if (!checkedHalf && sock->getCaught() == 12) {
            checkedHalf = true;
            stepSeconds(2.1f); // the bar has run to 50 %
            XKSprite* bar = static_cast<XKSprite*>(sock->getSceneJson()->getSubNode("sockShadow"));
            const eng::Vec2 centre = worldOf(bar);
            const float h = bar->getContentSize().height;
            // Sock 1 is red where it is knitted, the greyed outline shows above the fill.
            const eng::Rgba8 low = pixelAt(centre + eng::Vec2(-50, -h / 4));
            const eng::Rgba8 high = pixelAt(centre + eng::Vec2(-50, h / 4));
            EXPECT_TRUE(colorNear(low, eng::Rgba8(0xe0, 0x40, 0x40, 0xff), 6)) << low;
            EXPECT_FALSE(colorNear(high, eng::Rgba8(0xe0, 0x40, 0x40, 0xff), 40)) << high;
        }
    }
    ASSERT_EQ(sock->getCaught(), P0041::kKnotsToCatch);
    EXPECT_EQ(sock->getMissed(), 0);
    EXPECT_GE(sock->getCombo(), 20);
    EXPECT_LE(most, 4 + 8); // four segments and at most a few knots riding on them
    stepSeconds(2.1f);      // the bar runs to the top in 2 s
    EXPECT_GT(sock->getProgress()->getPercentage(), 99.0f);
    stepSeconds(1.0f);
    EXPECT_EQ(settings()->getInt("P002MissedCount", -1), 0);
    P004* room = waitForScene<P004>(kP004Pemmyroom);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->getVisit(), P004::kVisitFromSock);
}

TEST_F(SockKnitting, OnlyAKnotPassingTheNeedlesUncaughtIsAMissAndItBreaksTheCombo) {
    P0041* sock = startKnitting();
    ASSERT_NE(sock, nullptr);
    // An empty tap plays the miss reaction but counts nothing.
    testtouch::tap(tapPoint(sock, P0041::kRight));
    step(2);
    EXPECT_EQ(sock->getHands()->getAnimationName(0), "aniKnittingr");
    ASSERT_TRUE(waitFor([&] { return sock->getHands()->getAnimationName(0) == "aniMissr"; }, 60));
    EXPECT_TRUE(played("P004:sfx_05"));
    EXPECT_EQ(sock->getMissed(), 0);
    // Catch the right line's first knot, then let everything pass for 20 s.
    ASSERT_TRUE(waitFor(
        [&] {
            knitFrame(sock);
            return sock->getCaught() == 1;
        },
        600));
    EXPECT_EQ(sock->getCombo(), 1);
    stepSeconds(20);
    EXPECT_GT(sock->getMissed(), 3);
    EXPECT_EQ(sock->getCombo(), 0);
    EXPECT_EQ(sock->getCaught(), 1);
    // Whatever passed is gone from the lists: none lies below the miss line.
    const float missLine = worldOf(sock->getHands()).y + P0041::kMissLineAboveHands;
    for (int side : {P0041::kLeft, P0041::kRight})
        for (const auto& knot : sock->getKnots(side))
            EXPECT_GE(worldOf(knot.get()).y, missLine);
}

TEST_F(SockKnitting, ASecondSockTappedWhileTheBoardLeavesIsTheOneKnitted) {
    P0041* sock = enter<P0041>(kP004Sock, nullptr);
    ASSERT_NE(sock, nullptr);
    stepSeconds(1.1f);
    eng::Node* third = sock->getSceneJson()->getSubNode("sock03");
    tapNode(sock->getSceneJson()->getSubNode("sock01"));
    stepSeconds(0.1f);
    tapNode(third); // the board is on its way down
    EXPECT_EQ(sock->getChosenSock(), third->getTag());
    ASSERT_TRUE(waitFor([&] { return sock->isKnitting(); }, 900));
    EXPECT_EQ(sock->getChosenSock(), third->getTag());
    // Its colours: yarn 4 on the left, knots of colour 2 on the right (the first sock's are 1 and 4).
    EXPECT_EQ(sock->getSceneJson()->getSubSprite("lineleft0")->getSpriteFileName(),
              "game/p004_pemmyroom/sock/balls/yarn04.png");
    EXPECT_EQ(sock->getSceneJson()->getSubSprite("knot02")->getSpriteFileName(),
              "game/p004_pemmyroom/sock/knots/knot02a.png");
}
