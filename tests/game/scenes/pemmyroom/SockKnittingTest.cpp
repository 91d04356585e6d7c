// Sock knitting played through touches: choosing a sock, the lines and countdown, catching knots
// in time with the needles, what counts as a miss, the bounded line nodes, the sock filling inside
// its clipping, and the way back to the room with the misses stored.
#include "RoomFixture.h"

#include "game/scenes/kitchen_room/P004.h"
#include "game/scenes/kitchen_room/P0041.h"
#include "game/scenes/kitchen_room/RoomText.h"

#include <cmath>
#include <string>
#include <vector>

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
    for (int frame = 0; frame < 60 * 70 && sock->getCaught() < 24; ++frame) {
        knitFrame(sock);
        most = std::max(most, sock->lineNodeCount());
        if (!checkedHalf && sock->getCaught() == 12) {
            checkedHalf = true;
            stepSeconds(2.1f); // the bar has run to 50 %
            EXPECT_NEAR(sock->getProgress()->getPercentage(), 50, 0.5f);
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
    ASSERT_EQ(sock->getCaught(), 24);
    EXPECT_EQ(sock->getMissed(), 0);
    EXPECT_GE(sock->getCombo(), 20);
    EXPECT_LE(most, 4 + 8); // four segments and at most a few knots riding on them
    stepSeconds(2.1f);      // the bar runs to the top in 2 s
    EXPECT_GT(sock->getProgress()->getPercentage(), 99.0f);
    EXPECT_TRUE(played("Pemmy:tone"));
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
    testtouch::tap(tapPoint(sock, P0041::kLeft)); // the hands are busy: ignored
    EXPECT_NE(sock->getHands()->getAnimationName(0), "aniKnittingl");
    ASSERT_TRUE(waitFor([&] { return sock->getHands()->getAnimationName(0) == "aniMissr"; }, 60));
    EXPECT_TRUE(played("P004:sfx_05"));
    EXPECT_EQ(sock->getMissed(), 0);
    // Catch the right line's first knot (its hand blinks as it comes), then let everything pass for
    // 20 s: no hand blinks any more.
    eng::Node* hands[] = {sock->getSceneJson()->getSubNode("handLeft"), sock->getSceneJson()->getSubNode("handRight")};
    bool hinted = false;
    ASSERT_TRUE(waitFor(
        [&] {
            hinted = hinted || hands[P0041::kRight]->isVisible();
            knitFrame(sock);
            return sock->getCaught() == 1;
        },
        600));
    EXPECT_TRUE(hinted);
    EXPECT_TRUE(played("P004:note_01") || played("P004:note_02") || played("P004:note_03") || played("P004:note_04"));
    EXPECT_EQ(sock->getCombo(), 1);
    stepSeconds(1.0f); // a blink under way fades out
    for (int frame = 0; frame < 60 * 19; ++frame) {
        step(1);
        if (hands[0]->isVisible() || hands[1]->isVisible()) {
            ADD_FAILURE() << "a hand hint after the first catch, frame " << frame;
            break;
        }
    }
    EXPECT_GT(sock->getMissed(), 3);
    EXPECT_EQ(sock->getCombo(), 0);
    EXPECT_EQ(sock->getCaught(), 1);
    // Whatever passed is gone from the lists: none lies below the miss line.
    const float missLine = worldOf(sock->getHands()).y + 110;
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

TEST_F(SockKnitting, EachSockSetsItsYarnsKnotsAndNeedlesAfterAThreeTwoOneGo) {
    const int pattern[5][2] = {{4, 1}, {5, 4}, {2, 4}, {3, 5}, {5, 1}}; // right and left colour numbers
    const int needle[6][3] = {{0, 0, 0},      {207, 35, 40},  {245, 227, 28},
                              {15, 230, 255}, {156, 224, 48}, {255, 255, 255}};
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        P0041* sock = enter<P0041>(kP004Sock, nullptr);
        ASSERT_NE(sock, nullptr);
        XKLayerJson* layout = sock->getSceneJson();
        stepSeconds(1.1f);
        XKSprite* board = layout->getSubSprite("board");
        EXPECT_EQ(board->getPosition(), board->getSavedPosition()); // risen
        tapNode(layout->getSubNode(pemmyroom::numbered("sock%02d", n + 1).c_str()));
        stepSeconds(1.0f);
        EXPECT_TRUE(layout->getSubNode("sockShadow")->isVisible()); // the sock has flown to its outline
        const int right = pattern[n][0], left = pattern[n][1];
        const auto yarn = [](int c) { return pemmyroom::numbered("game/p004_pemmyroom/sock/balls/yarn%02d.png", c); };
        const auto knot = [](int c) { return pemmyroom::numbered("game/p004_pemmyroom/sock/knots/knot%02da.png", c); };
        for (const char* line : {"lineleft0", "lineleft1"})
            EXPECT_EQ(layout->getSubSprite(line)->getSpriteFileName(), yarn(left)) << line;
        for (const char* line : {"lineright0", "lineright1"})
            EXPECT_EQ(layout->getSubSprite(line)->getSpriteFileName(), yarn(right)) << line;
        EXPECT_EQ(layout->getSubSprite("knot01")->getSpriteFileName(), knot(left));
        EXPECT_EQ(layout->getSubSprite("knot02")->getSpriteFileName(), knot(right));
        const struct {
            const char* slot;
            int colour;
        } slots[] = {{"xian02", right},
                     {"maoxian-b1", right},
                     {"maoxian-b2", right},
                     {"maoxian-a1", left},
                     {"maoxian-a2", left}};
        for (const auto& row : slots) {
            skel::Slot* slot = sock->getHands()->findSlot(row.slot);
            ASSERT_NE(slot, nullptr) << row.slot;
            EXPECT_NEAR(slot->color.r * 255, needle[row.colour][0], 0.5f) << row.slot;
            EXPECT_NEAR(slot->color.g * 255, needle[row.colour][1], 0.5f) << row.slot;
            EXPECT_NEAR(slot->color.b * 255, needle[row.colour][2], 0.5f) << row.slot;
        }
        if (n == 0) {
            // The countdown shows 3, 2, 1 and go, each once and in that order.
            std::vector<std::string> shown;
            XKSprite* time = layout->getSubSprite("time");
            int afterGo = 0;
            ASSERT_TRUE(waitFor(
                [&] {
                    if (time->isVisible() && (shown.empty() || shown.back() != time->getSpriteFileName()))
                        shown.push_back(time->getSpriteFileName());
                    return sock->isKnitting() && ++afterGo > 30;
                },
                900));
            const std::vector<std::string> expected = {"game/p000_general/3.png", "game/p000_general/2.png",
                                                       "game/p000_general/1.png", "game/p000_general/combo/gohint.png"};
            EXPECT_EQ(shown, expected);
        }
        clearStage();
    }
}

TEST_F(SockKnitting, KnotsComeByTheTableAndRideTheLinesAt120PxASecond) {
    P0041* sock = startKnitting();
    ASSERT_NE(sock, nullptr);
    const int musicAtGo = XKUtils::getBackgroundMusicId();
    // The right line's first knot comes on the first knitting frame; times count from there.
    ASSERT_TRUE(waitFor([&] { return !sock->getKnots(P0041::kRight).empty(); }, 60));
    std::vector<float> spawned[2] = {{}, {0.0f}};
    eng::RefPtr<XKSprite> newest[2] = {nullptr, sock->getKnots(P0041::kRight).back()};
    float travelled = 0;
    int musicAfter5 = -1;
    for (int frame = 1; frame <= 60 * 33; ++frame) {
        XKSprite* front = sock->getKnots(P0041::kRight).empty() ? nullptr : sock->getKnots(P0041::kRight).front().get();
        const float before = front ? worldOf(front).y : 0;
        step(1);
        if (front && !sock->getKnots(P0041::kRight).empty() && sock->getKnots(P0041::kRight).front().get() == front &&
            frame <= 60)
            travelled += before - worldOf(front).y;
        if (frame == 60 * 4) musicAfter5 = XKUtils::getBackgroundMusicId(); // 4.5 s after go
        for (int side : {P0041::kLeft, P0041::kRight}) {
            const auto& knots = sock->getKnots(side);
            if (!knots.empty() && knots.back().get() != newest[side].get()) {
                newest[side] = knots.back();
                spawned[side].push_back(frame / 60.0f);
            }
        }
    }
    // Down the line (5 degrees off the vertical) at 120 px/s.
    EXPECT_NEAR(travelled, 120 * std::cos(5 * float(M_PI) / 180), 3);
    // Eight knots a cycle at the table's times; the next cycle's first knot follows the last one after
    // the cycle's restart (0.76 s early on the left, 2.88 s on the right) and its own time. (The first
    // knitting frame already counts the half second it was scheduled after, so the times are compared
    // as the gaps between knots of a line, from the right's second knot on.)
    const std::vector<float> expected[2] = {{2.56f, 8.32f, 10.8f, 15.0f, 18.56f, 22.12f, 25.68f, 28.68f, 32.0f},
                                            {0.0f, 6.12f, 9.24f, 13.24f, 16.8f, 20.12f, 23.88f, 26.56f, 29.44f}};
    for (int side : {P0041::kLeft, P0041::kRight}) {
        ASSERT_EQ(spawned[side].size(), expected[side].size()) << side;
        for (size_t k = side == P0041::kLeft ? 1 : 2; k < expected[side].size(); ++k)
            EXPECT_NEAR(spawned[side][k] - spawned[side][k - 1], expected[side][k] - expected[side][k - 1], 0.03f)
                << side << " knot " << k << " at " << spawned[side][k];
    }
    // The knitting music starts 5.1 s after go.
    EXPECT_EQ(musicAfter5, musicAtGo);
    EXPECT_NE(XKUtils::getBackgroundMusicId(), musicAtGo);
}
