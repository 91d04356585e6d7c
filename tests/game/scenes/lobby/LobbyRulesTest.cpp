// Each step's own rules, on the lobby as the registry makes it: shoes that miss or go to a pair
// of another kind, socks on no drawer and on a drawer of another pair, the cleaner's cone, check
// area and sound, the mat swap, the hints' idle time, and the matching table.
#include "LobbyFixture.h"

#include "engine/actions/Actions.h"
#include "engine/particles/ParticleSystem.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "framework/widgets/XKScrollLayer.h"
#include "game/scene_base/TipArrowSprite.h"
#include "game/shell/Common.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

using Lobby = LobbyFixture;

TEST_F(Lobby, ShoesMissingEveryFootprintFlyBackAndAPairOfAnotherKindCountsWrong) {
    ASSERT_NE(enterLobby(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return lobby->getWorld()->GetBodyCount() > 6; }, 3));

    // Outside the box, on no footprint: back to where it lay, nothing counted, simulated again.
    XKSprite* a = takeableShoe(lobby);
    ASSERT_NE(a, nullptr);
    const eng::Vec2 rest = a->getSavedPosition();
    bool took = false;
    dragShoe(lobby, a, eng::Vec2(900, 420), &took);
    ASSERT_TRUE(took);
    EXPECT_EQ(lobby->getWrongCount(), 0);
    EXPECT_LT(a->getPosition().distance(rest), 8.0f) << a->getPosition().x << "," << a->getPosition().y;
    EXPECT_EQ(a->getUserTag(), 1);
    EXPECT_TRUE(P001::bodyOf(a)->IsEnabled());
    EXPECT_EQ(lobby->getMouseJoint(), nullptr);

    // On its own footprint: accepted, lying straight, body at rest there.
    const std::string pair = a->getName().substr(4, 1);
    dragShoe(lobby, a, worldOf(node(("footprint_" + a->getName().substr(4)).c_str())), &took);
    ASSERT_TRUE(took);
    EXPECT_EQ(a->getUserTag(), 2);
    EXPECT_FALSE(P001::bodyOf(a)->IsEnabled());
    EXPECT_NEAR(a->getRotation(), 0, 0.5f);

    // A shoe of another pair on the free footprint beside it: wrong, back to the box.
    XKSprite* b = takeableShoe(lobby, "shoe" + pair);
    ASSERT_NE(b, nullptr);
    const std::string freeSide = a->getName().back() == '1' ? "2" : "1";
    const eng::Vec2 bRest = b->getSavedPosition();
    dragShoe(lobby, b, worldOf(node(("footprint_" + pair + "_" + freeSide).c_str())), &took);
    ASSERT_TRUE(took);
    EXPECT_EQ(lobby->getWrongCount(), 1);
    EXPECT_EQ(b->getUserTag(), 1);
    // Back where it lay (the shoes it comes back among may nudge it a little).
    EXPECT_LT(b->getPosition().distance(bRest), 8.0f);

    // A shoe taken off its footprint and dropped on another one outside the box goes home uncounted.
    const std::string emptyPair = std::to_string((pair[0] - '0') % 4 + 1);
    dragShoe(lobby, a, worldOf(node(("footprint_" + emptyPair + "_1").c_str())), &took);
    EXPECT_EQ(lobby->getWrongCount(), 1);
    EXPECT_EQ(a->getUserTag(), 2);
    EXPECT_TRUE(worldOf(a).distance(worldOf(node(("footprint_" + a->getName().substr(4)).c_str()))) < 1.0f);

    // Taken off its footprint and dropped inside the box: free again, and its footprint empty.
    dragShoe(lobby, a, eng::Vec2(300, 200), &took);
    EXPECT_EQ(a->getUserTag(), 1);
    EXPECT_TRUE(P001::bodyOf(a)->IsEnabled());
    for (const auto& record : lobby->getMatchList())
        if (record.place == footprintOf(lobby, a)) {
            EXPECT_EQ(record.goods, nullptr);
            EXPECT_EQ(record.type, 1);
        }
}

// A particle system that the layout shows at that world point.
bool particleAt(P001* lobby, const eng::Vec2& world) {
    for (eng::Node* child : lobby->getSceneJson()->getChildren())
        if (dynamic_cast<eng::ParticleSystem*>(child) && LobbyFixture::worldOf(child).distance(world) < 1.0f)
            return true;
    return false;
}

TEST_F(Lobby, AFirstShoeTakesItsOwnSideOfAnyEmptyPairAndItsTwinGoesOnlyBesideIt) {
    ASSERT_NE(enterLobby(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return lobby->getWorld()->GetBodyCount() > 6; }, 3));
    // A shoe on top whose twin lies uncovered once it has gone.
    auto covered = [&](XKSprite* shoe, XKSprite* ignoring) {
        bool above = false;
        for (const auto& o : lobby->getShoes()) {
            above = above || o.get() == shoe;
            if (above && o.get() != shoe && o.get() != ignoring &&
                o->getContentRectInWorld().containsPoint(worldOf(shoe)))
                return true;
        }
        return false;
    };
    XKSprite *a = nullptr, *twin = nullptr;
    for (const auto& s : lobby->getShoes()) {
        std::string other = s->getName();
        other.back() = other.back() == '1' ? '2' : '1';
        XKSprite* t = shoeNamed(lobby, other);
        if (!a && !covered(s.get(), nullptr) && !covered(t, s.get())) a = s.get(), twin = t;
    }
    ASSERT_NE(a, nullptr);
    const int pair = a->getName()[4] - '0';
    const char side = a->getName().back(), otherSide = side == '1' ? '2' : '1';
    const int q = pair % 4 + 1, r = q % 4 + 1; // two other pairs of footprints
    auto print = [&](int p, char s) { return node(("footprint_" + std::to_string(p) + "_" + s).c_str()); };

    // The first shoe of its pair dropped on the other side of an empty pair: its own side there.
    bool took = false;
    dragShoe(lobby, a, worldOf(print(q, otherSide)), &took);
    ASSERT_TRUE(took);
    EXPECT_EQ(a->getUserTag(), 2);
    EXPECT_LT(worldOf(a).distance(worldOf(print(q, side))), 1.0f);

    // Its twin dropped on an empty pair away from it: wrong, and back to where it lay.
    const eng::Vec2 rest = twin->getSavedPosition();
    dragShoe(lobby, twin, worldOf(print(r, '1')), &took);
    ASSERT_TRUE(took);
    EXPECT_EQ(lobby->getWrongCount(), 1);
    EXPECT_EQ(twin->getUserTag(), 1);
    EXPECT_LT(twin->getPosition().distance(rest), 8.0f);

    // Dropped on the first shoe itself: the free footprint beside it, and the pair's sparkle.
    dragShoe(lobby, twin, worldOf(a), &took);
    ASSERT_TRUE(took);
    EXPECT_EQ(twin->getUserTag(), 2);
    EXPECT_LT(worldOf(twin).distance(worldOf(print(q, otherSide))), 1.0f);
    EXPECT_EQ(lobby->getWrongCount(), 1);
    EXPECT_TRUE(particleAt(lobby, (worldOf(print(q, '1')) + worldOf(print(q, '2'))) * 0.5f));
}

// Once the step is over every shoe lies still on its own footprint, without a body or a touch.
void expectShoesAtRest(P001* lobby, const std::vector<eng::RefPtr<XKSprite>>& shoes) {
    EXPECT_EQ(lobby->getCurStep(), P001::kStepSocks);
    EXPECT_EQ(lobby->getSocks().size(), 8u) << "the socks step was entered more than once";
    for (const auto& shoe : shoes) {
        EXPECT_FALSE(shoe->isEnabled()) << shoe->getName();
        EXPECT_EQ(P001::bodyOf(shoe.get()), nullptr) << shoe->getName();
        EXPECT_LT(LobbyFixture::worldOf(shoe.get())
                      .distance(LobbyFixture::worldOf(LobbyFixture::footprintOf(lobby, shoe.get()))),
                  1.0f)
            << shoe->getName();
    }
}

TEST_F(Lobby, AShoeHeldAsTheLastFootprintFillsGoesBackThereBeforeTheStepEnds) {
    ASSERT_NE(enterLobby(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return lobby->getWorld()->GetBodyCount() > 6; }, 3));
    ASSERT_NO_FATAL_FAILURE(placeShoes(lobby, 7));
    const std::vector<eng::RefPtr<XKSprite>> shoes = lobby->getShoes();
    XKSprite* last = takeableShoe(lobby);
    ASSERT_NE(last, nullptr);
    XKSprite* again = shoes.front().get() == last ? shoes.back().get() : shoes.front().get();

    // The last shoe is let go on its footprint; during its flight the child picks one up again.
    const eng::Vec2 from = worldOf(last);
    testtouch::down(from);
    step(1);
    moveAndLift(from, worldOf(footprintOf(lobby, last)), 12, 30);
    testtouch::down(worldOf(again));
    step(1);
    ASSERT_EQ(lobby->getHeldShoe(), again);
    stepSeconds(0.5f);
    EXPECT_EQ(last->getUserTag(), 2);
    EXPECT_EQ(lobby->getCurStep(), P001::kStepShoes) << "the step ended under the child's finger";

    // Held long enough for the socks to have fallen, then let go beside the box: home it goes.
    moveAndLift(worldOf(again), eng::Vec2(1000, 420), 12, 150);
    stepSeconds(0.5f);
    ASSERT_NO_FATAL_FAILURE(expectShoesAtRest(lobby, shoes));
    ASSERT_TRUE(stepUntil([&] { return lobby->getSocks().front()->isEnabled(); }, 4));
    EXPECT_EQ(lobby->getCurTipStep(), P001::kTipSock);
    stepSeconds(3.1f);
    EXPECT_GT(lobby->getTipArrow()->getNumberOfRunningActions(), 0u) << "the socks step shows its hint";
}

// Two shoes on their way at once when the last footprint fills: the step ends once, after both.
class LobbyTwoFlights : public LobbyFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(LobbyTwoFlights, TheStepEndsOnceBothShoesHaveLanded) {
    const bool secondReturnsHome = GetParam();
    ASSERT_NE(enterLobby(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return lobby->getWorld()->GetBodyCount() > 6; }, 3));
    ASSERT_NO_FATAL_FAILURE(placeShoes(lobby, secondReturnsHome ? 7 : 6));
    const std::vector<eng::RefPtr<XKSprite>> shoes = lobby->getShoes();
    XKSprite* first = takeableShoe(lobby);
    ASSERT_NE(first, nullptr);
    const eng::Vec2 from = worldOf(first);
    testtouch::down(from);
    step(1);
    moveAndLift(from, worldOf(footprintOf(lobby, first)), 12, 30);

    XKSprite* second = nullptr;
    for (const auto& s : shoes)
        if (s.get() != first && !second && (s->getUserTag() == 2) == secondReturnsHome) second = s.get();
    ASSERT_NE(second, nullptr);
    const eng::Vec2 at = worldOf(second);
    testtouch::down(at);
    step(1);
    ASSERT_EQ(lobby->getHeldShoe(), second);
    eng::Vec2 to = at + eng::Vec2(0, 30); // off its footprint, outside the box: it flies back
    if (!secondReturnsHome) {
        // A quick finger: the shoe reaches its footprint within the first one's flight.
        to = worldOf(footprintOf(lobby, second));
        lobby->updateBodyTransiform(P001::bodyOf(second), to, 0);
    }
    testtouch::move(to);
    step(1);
    testtouch::up(to);
    step(1);
    EXPECT_FALSE(second->isEnabled()) << "on its way";
    stepSeconds(1.0f);
    expectShoesAtRest(lobby, shoes);
}

INSTANTIATE_TEST_SUITE_P(SecondShoe, LobbyTwoFlights, ::testing::Values(false, true), [](const auto& info) {
    return info.param ? std::string("ReturningToItsFootprint") : std::string("AcceptedOnItsFootprint");
});

TEST_F(Lobby, ADraggedShoeLeavesTheWallsOutOfItsMaskAndGetsThemBackWhenDropped) {
    ASSERT_NE(enterLobby(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return lobby->getWorld()->GetBodyCount() > 6; }, 3));
    XKSprite* shoe = takeableShoe(lobby);
    ASSERT_NE(shoe, nullptr);
    b2Body* body = P001::bodyOf(shoe);
    auto firstVertex = [body] {
        return static_cast<b2PolygonShape*>(body->GetFixtureList()->GetShape())->m_vertices[0];
    };
    const b2Vec2 vertex = firstVertex();
    testtouch::down(worldOf(shoe));
    step(1);
    ASSERT_NE(lobby->getMouseJoint(), nullptr);
    EXPECT_EQ(body->GetFixtureList()->GetFilterData().maskBits, 0x0006);
    EXPECT_EQ(body->GetFixtureList()->GetFilterData().categoryBits, 0x0004);
    EXPECT_FLOAT_EQ(shoe->getScale(), 1.1f);
    EXPECT_NEAR(firstVertex().x, 1.1f * vertex.x, 1e-4f) << "the held shoe's shape grows with its picture";
    // Pulled straight through the left wall, then dropped back inside the box.
    const eng::Vec2 from = worldOf(shoe);
    const eng::Vec2 beyond(20, from.y);
    for (int i = 1; i <= 10; ++i) {
        testtouch::move(from + (beyond - from) * (i / 10.0f));
        step(1);
    }
    step(40);
    EXPECT_LT(worldOf(shoe).x, 50.0f) << "the wall stopped a dragged shoe";
    testtouch::move(eng::Vec2(300, 200));
    step(40);
    testtouch::up(eng::Vec2(300, 200));
    step(1);
    EXPECT_EQ(body->GetFixtureList()->GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(body->GetFixtureList()->GetFilterData().groupIndex, 1);
    EXPECT_NEAR(firstVertex().x, vertex.x, 1e-4f);
    EXPECT_NEAR(firstVertex().y, vertex.y, 1e-4f);
    EXPECT_TRUE(lobby->getShoesRect().containsPoint(worldOf(shoe)));
    EXPECT_EQ(lobby->getWrongCount(), 0);
}

TEST_F(Lobby, ADropInEndedDuringTheLastBounceStillLandsThePieceOnItsSpot) {
    // The end is timed from the random wait drawn when the drop is built; the wait is drawn again
    // when it starts, so now and then a piece is still falling or bouncing when the end comes.
    ASSERT_NE(enterLobby(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return lobby->getWorld()->GetBodyCount() > 6; }, 3));
    int late = 0;
    for (int attempt = 0; attempt < 400 && late < 3; ++attempt) {
        eng::RefPtr<XKSprite> piece(XKSprite::create("game/p001_lobby/rubbish/rubbish1.png", true));
        piece->setPosition(400, 300);
        piece->saveCurrentProperties();
        piece->setPosition(400, 300 + 768);
        lobby->getSceneJson()->addChild(piece.get(), P001::kGoodsZ);
        bool ended = false, stillDropping = false;
        eng::Vec2 landed;
        lobby->dropGoods(
            {piece},
            [&] {
                ended = true;
                landed = piece->getPosition();
                stillDropping = piece->getActionByTag(P001::kDropActionTag) != nullptr;
            },
            0);
        bool runningLate = false;
        for (int i = 0; i < 200 && !ended; ++i) {
            auto* drop = dynamic_cast<eng::ActionInterval*>(piece->getActionByTag(P001::kDropActionTag));
            runningLate = drop && drop->getElapsed() < drop->getDuration() - 0.05f;
            step(1);
        }
        ASSERT_TRUE(ended);
        piece->removeFromParent();
        if (!runningLate) continue;
        ++late;
        EXPECT_FALSE(stillDropping);
        const eng::Vec2 d = landed - eng::Vec2(400, 300);
        EXPECT_TRUE(d.x >= 0 && d.x <= 9 && d.y >= 0 && d.y <= 19)
            << "landed " << d.x << "," << d.y << " from its spot";
    }
    EXPECT_GT(late, 0) << "no drop-in ended early; the case was not exercised";
}

TEST_F(Lobby, SocksOnNoDrawerReturnAtOnceAndOnAnotherPairsDrawerCountWrong) {
    ASSERT_NE(enterLobby(), nullptr);
    ASSERT_NO_FATAL_FAILURE(playShoes());
    // While they fall the socks take no touch.
    step(20);
    XKSprite* first = lobby->getSocks().front().get();
    EXPECT_FALSE(first->isEnabled());
    ASSERT_TRUE(stepUntil([&] { return first->isEnabled(); }, 4));
    stepSeconds(0.4f);
    EXPECT_EQ(Common::sound.conParams.count("P001:sfx_01"), 1u) << "the drawers slid open without a sound";

    auto dropSock = [&](XKSprite* sock, const eng::Vec2& to) {
        const eng::Vec2 from = worldOf(sock);
        testtouch::down(from);
        step(1);
        moveAndLift(from, to, 10, 0);
    };
    XKSprite* a = nullptr;
    for (const auto& s : lobby->getSocks())
        if (!a) a = s.get();
    const eng::Vec2 aRest = a->getSavedPosition();
    dropSock(a, eng::Vec2(1000, 380)); // bare floor
    stepSeconds(0.5f);
    EXPECT_EQ(lobby->getWrongCount(), 0);
    EXPECT_TRUE(a->getPosition().distance(aRest) < 1.0f);
    EXPECT_TRUE(a->isEnabled());

    // Into drawer 1 (its own side), then a sock of another pair onto the free place beside it.
    eng::Node* ownPlace = node(("drawer_1_" + a->getName().substr(6)).c_str());
    dropSock(a, worldOf(ownPlace));
    step(27); // its turn towards the drawer, the pause, then half its way onto the place
    EXPECT_EQ(a->getParent(), ownPlace->getParent()) << "it goes into the drawer, moving with it";
    EXPECT_LT(worldOf(a).distance(worldOf(ownPlace)), 100.0f) << "on its way onto its place";
    stepSeconds(0.4f);
    EXPECT_FALSE(a->isVisible()) << "a copy lies in the drawer instead";
    XKSprite* b = nullptr;
    for (const auto& s : lobby->getSocks())
        if (!b && s->getTag() != a->getTag() && s->isVisible()) b = s.get();
    ASSERT_NE(b, nullptr);
    const eng::Vec2 bRest = b->getSavedPosition();
    dropSock(b, worldOf(node(a->getName().back() == '1' ? "drawer_1_2" : "drawer_1_1")));
    step(20);
    EXPECT_EQ(lobby->getWrongCount(), 1);
    EXPECT_NE(b->getPosition().distance(bRest), 0.0f) << "it wobbles first, then returns";
    stepSeconds(2.0f);
    EXPECT_TRUE(b->getPosition().distance(bRest) < 1.0f);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(b->getLocalZOrder(), P001::kGoodsZ);

    // The twin dropped on the first sock's own place lies down beside it; the full drawer shuts.
    std::string twinName = a->getName();
    twinName.back() = twinName.back() == '1' ? '2' : '1';
    XKSprite* twin = nullptr;
    for (const auto& s : lobby->getSocks())
        if (s->getName() == twinName) twin = s.get();
    ASSERT_NE(twin, nullptr);
    eng::Node* box = node("drawer_1");
    const eng::Vec2 open = box->getPosition();
    dropSock(twin, worldOf(node(("drawer_1_" + a->getName().substr(6)).c_str())));
    stepSeconds(0.7f);
    EXPECT_EQ(lobby->getWrongCount(), 1);
    // What the drawer shows: a copy of each sock on its place.
    for (const char* place : {"drawer_1_1", "drawer_1_2"}) {
        int copies = 0;
        for (eng::Node* child : box->getChildren())
            if (child->isVisible() && child->getName() != place &&
                child->getPosition().distance(node(place)->getPosition()) < 1.0f)
                ++copies;
        EXPECT_EQ(copies, 1) << place;
    }
    stepSeconds(1.2f);
    EXPECT_LT(box->getPosition().distance(dynamic_cast<XKBase*>(box)->getSavedPosition()), 0.5f) << "still open";
    EXPECT_GT(box->getPosition().distance(open), 10.0f);
}

TEST_F(LobbyCleaner, SucksOnlyWhileHeldInsideTheConeAndOnlyUnderItsCheckArea) {
    eng::Node* head = node("cleaner");
    eng::Node* arm = head->getParent();
    // Twelve pieces, no number more than twice.
    std::map<std::string, int> names;
    for (const auto& piece : lobby->getRubbish())
        EXPECT_LE(++names[piece->getName()], 2) << piece->getName();
    EXPECT_EQ(lobby->getRubbish().size(), 12u);
    // A piece far from the check area stays where it is whatever the head does.
    XKSprite* far = lobby->getRubbish().back().get();
    far->setPosition(lobby->getSceneJson()->convertToNodeSpace(eng::Vec2(60, 700)));

    // The arm turned out of the cone: the grab is held but nothing starts.
    arm->setRotation(50);
    testtouch::down(centreOf(node("touchLayer")));
    step(30);
    EXPECT_FALSE(lobby->isScheduled("absorbRubbishSchedule"));
    EXPECT_FALSE(Common::sound.isPlaying("P001:sfx_02"));
    EXPECT_EQ(visibleRubbish(), 12);
    testtouch::up(centreOf(node("touchLayer")));
    step(1);

    // Inside the cone: suction and the vacuum sound while held.
    arm->setRotation(0);
    step(1);
    const eng::Vec2 grab = centreOf(node("touchLayer"));
    testtouch::down(grab);
    step(1);
    EXPECT_TRUE(lobby->isScheduled("absorbRubbishSchedule"));
    EXPECT_TRUE(Common::sound.isPlaying("P001:sfx_02"));
    const eng::Vec2 finger = sweepCleaner(grab, [&] { return visibleRubbish() == 1; });
    ASSERT_TRUE(stepUntil([&] { return visibleRubbish() == 1; }, 2));
    step(30);
    EXPECT_TRUE(far->isVisible());
    EXPECT_EQ(far->getTag(), 1);
    EXPECT_EQ(lobby->getCurStep(), P001::kStepRubbish) << "one piece is left";

    // Leaving the cone more than 100 px from the head ends the touch: suction and sound stop.
    testtouch::move(eng::Vec2(60, finger.y));
    step(3);
    EXPECT_FALSE(lobby->isScheduled("absorbRubbishSchedule"));
    EXPECT_FALSE(Common::sound.isPlaying("P001:sfx_02"));
    EXPECT_TRUE(node("touchLayer")->isVisible());
    testtouch::up(eng::Vec2(60, worldOf(head).y));
    step(1);
}

TEST_F(LobbyCleaner, TheVacuumSoundStopsWhenTheFingerLifts) {
    const eng::Vec2 grab = centreOf(node("touchLayer"));
    eng::Node* hand01 = node("hand01");
    testtouch::down(grab);
    step(2);
    ASSERT_TRUE(Common::sound.isPlaying("P001:sfx_02"));
    // Held: the head shakes and blows; the hands that brought it in let go.
    EXPECT_EQ(lobby->getSceneJson()->getSubSkeleton("cleanerAni")->getPlayingAnimationName(0), "aniShake");
    EXPECT_TRUE(dynamic_cast<eng::ParticleSystem*>(node("cleaner")->getChildByName("particle"))->isActive());
    EXPECT_FALSE(node("hand02")->isVisible());
    stepSeconds(0.6f);
    EXPECT_LT(hand01->getPosition().distance(dynamic_cast<XKBase*>(hand01)->getSavedPosition()), 0.5f);
    testtouch::up(grab);
    step(1);
    EXPECT_FALSE(Common::sound.isPlaying("P001:sfx_02"));
    EXPECT_FALSE(lobby->isScheduled("absorbRubbishSchedule"));
    EXPECT_EQ(lobby->getSceneJson()->getSubSkeleton("cleanerAni")->getPlayingAnimationName(0), "");
    EXPECT_FALSE(dynamic_cast<eng::ParticleSystem*>(node("cleaner")->getChildByName("particle"))->isActive());
}

// Every start of the keyed sound, frame by frame: each start that gets through its blockers is a
// new effect.
class SoundStarts {
  public:
    explicit SoundStarts(const char* key) : m_key(key) { m_last = id(); }
    int count() {
        const int now = id();
        if (now != m_last && now != -1) ++m_count;
        m_last = now;
        return m_count;
    }

  private:
    int id() const {
        auto it = Common::sound.conParams.find(m_key);
        return it == Common::sound.conParams.end() ? -1 : it->second.effectId;
    }
    std::string m_key;
    int m_last = -1;
    int m_count = 0;
};

TEST_F(LobbyCleaner, ASweepSucksEachPieceAsTheHeadReachesItAndEachOneIsHeard) {
    // Parked away from the floor until the head waits at the row's left end.
    auto park = [&](XKSprite* piece, const eng::Vec2& world) {
        piece->setPosition(lobby->getSceneJson()->convertToNodeSpace(world));
    };
    for (const auto& piece : lobby->getRubbish())
        park(piece.get(), eng::Vec2(60, 700));
    eng::Vec2 finger = centreOf(node("touchLayer"));
    testtouch::down(finger);
    step(1);
    const eng::Vec2 start(380, 200), end(990, 200);
    for (int i = 1; i <= 40; ++i) {
        testtouch::move(finger + (start - finger) * (i / 40.0f));
        step(1);
    }
    finger = start;
    // A row along the sweep, 45 px apart, the first just beyond the check area: at 1.2 px a frame
    // the head reaches one about every half second.
    for (size_t i = 0; i < lobby->getRubbish().size(); ++i)
        park(lobby->getRubbish()[i].get(), eng::Vec2(560 + 45.0f * i, 200));
    step(1);
    for (const auto& piece : lobby->getRubbish())
        EXPECT_EQ(piece->getActionByTag(P001::kWiggleActionTag), nullptr) << "the check area reaches far off";
    SoundStarts sucks("P001:sfx_03");
    XKSkeletonAnimation* pipe = lobby->getSceneJson()->getSubSkeleton("pipeAni");
    std::vector<int> heardAt; // visible pieces left at each start
    int pipeSucks = 0;
    while (finger.x < end.x && visibleRubbish() > 0) {
        finger.x += 1.2f;
        testtouch::move(finger);
        step(1);
        if (sucks.count() > static_cast<int>(heardAt.size())) {
            heardAt.push_back(visibleRubbish());
            pipeSucks += pipe->getPlayingAnimationName(0) == "aniSuck" ? 1 : 0;
        }
    }
    EXPECT_EQ(visibleRubbish(), 0);
    // One suck heard for each piece, half a second apart, and the pipe gulps.
    EXPECT_EQ(heardAt, (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(pipeSucks, 12);

    // The clean floor lets the head go, though the finger stays down; the arm fades out.
    eng::Node* head = node("cleaner");
    const eng::Vec2 left = worldOf(head);
    testtouch::move(finger + eng::Vec2(-60, 0));
    step(2);
    EXPECT_LT(worldOf(head).distance(left), 0.5f);
    stepSeconds(1.1f);
    EXPECT_EQ(head->getParent()->getOpacity(), 0);
    testtouch::up(finger);
    step(1);
}

TEST_F(LobbyCleaner, SuctionStepsGrowByHalfEveryFrameIntoTheMouthAndStartOverOutsideTheArea) {
    for (const auto& piece : lobby->getRubbish())
        piece->setPosition(lobby->getSceneJson()->convertToNodeSpace(eng::Vec2(60, 700)));
    const eng::Vec2 grab = centreOf(node("touchLayer"));
    testtouch::down(grab);
    step(10);
    const eng::Vec2 mouth = worldOf(node("absortLayer"));
    XKSprite* piece = lobby->getRubbish().front().get();
    piece->setPosition(lobby->getSceneJson()->convertToNodeSpace(mouth + eng::Vec2(-100, 0)));

    // How many frames it lies still (wiggling), then the lengths of up to `most` steps it makes
    // towards the mouth, until it vanishes.
    struct Suction {
        int still = 0;
        std::vector<float> lengths;
    };
    auto suck = [&](int most) {
        Suction s;
        eng::Vec2 at = worldOf(piece);
        for (int frame = 0; frame < 120 && piece->isVisible() && int(s.lengths.size()) < most; ++frame) {
            step(1);
            const eng::Vec2 now = worldOf(piece);
            if (now.distance(at) > 1e-3f)
                s.lengths.push_back(now.distance(at));
            else if (s.lengths.empty())
                ++s.still;
            at = now;
        }
        return s;
    };
    // Steps of 1.5, 2.25, 3.375 ... px after a wiggle of 0.31 s.
    auto expectSucked = [](const Suction& s, size_t count) {
        EXPECT_GE(s.still, 18) << "no wiggle first";
        ASSERT_EQ(s.lengths.size(), count);
        float expected = 1;
        for (float length : s.lengths) {
            expected *= 1.5f;
            EXPECT_NEAR(length, expected, 1e-3f * expected);
        }
    };
    expectSucked(suck(4), 4);

    // Let go: it rests where it is. Taken again it wiggles and starts over; then the head moves
    // on and leaves it outside the area: it rests again; back inside it wiggles and starts over.
    testtouch::up(grab);
    step(1);
    EXPECT_EQ(piece->getTag(), 1);
    EXPECT_FLOAT_EQ(piece->getUserTag(), 1);
    const eng::Vec2 resting = worldOf(piece);
    step(5);
    EXPECT_LT(worldOf(piece).distance(resting), 1e-3f);
    testtouch::down(grab);
    expectSucked(suck(2), 2);
    testtouch::move(grab + eng::Vec2(60, 0));
    step(2);
    EXPECT_EQ(piece->getTag(), 1);
    EXPECT_FLOAT_EQ(piece->getUserTag(), 1);
    // Back in, 105 px from the mouth: its ninth step would carry it past the mouth's middle.
    testtouch::move(grab + eng::Vec2(105 - mouth.distance(worldOf(piece)), 0));
    expectSucked(suck(100), 9);
    EXPECT_FALSE(piece->isVisible()) << "swallowed";
    testtouch::up(grab);
    step(1);
}

TEST_F(Lobby, HintsComeAfterThreeIdleSecondsAndStopOnATouch) {
    ASSERT_NE(enterLobby(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return lobby->getIsTips(); }, 3));
    XKSprite* hand = lobby->getTipHand();
    stepSeconds(2.8f);
    EXPECT_FALSE(hand->isVisible());
    stepSeconds(0.5f);
    EXPECT_GT(hand->getNumberOfRunningActions(), 0u);
    stepSeconds(0.1f);
    EXPECT_TRUE(hand->isVisible());

    // A touch on a shoe stops the hand and the idle time; holding still shows nothing new until
    // the twin lies on a footprint.
    XKSprite* shoe = takeableShoe(lobby);
    ASSERT_NE(shoe, nullptr);
    testtouch::down(worldOf(shoe));
    step(1);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(lobby->getCurTipStep(), P001::kTipHeldShoe);
    stepSeconds(3.2f);
    EXPECT_EQ(shoe->getUserObject(), nullptr) << "its twin lies on no footprint";
    testtouch::up(worldOf(shoe));
    step(1);
    EXPECT_EQ(lobby->getCurTipStep(), P001::kTipShoePair);
    EXPECT_LT(lobby->getUnHandleTime(), 0.02f) << "reset at the release";
}

TEST_F(Lobby, AHeldShoeShowsItsGhostBesideItsPlacedTwinUntilLetGo) {
    ASSERT_NE(enterLobby(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return lobby->getWorld()->GetBodyCount() > 6; }, 3));
    XKSprite* a = takeableShoe(lobby);
    bool took = false;
    dragShoe(lobby, a, worldOf(node(("footprint_" + a->getName().substr(4)).c_str())), &took);
    ASSERT_EQ(a->getUserTag(), 2);
    std::string twinName = a->getName();
    twinName.back() = twinName.back() == '1' ? '2' : '1';
    XKSprite* twin = shoeNamed(lobby, twinName);
    ASSERT_NE(twin, nullptr);
    testtouch::down(worldOf(twin));
    step(1);
    if (lobby->getHeldShoe() != twin) GTEST_SKIP() << "another shoe lies over the twin";
    stepSeconds(3.1f);
    eng::RefPtr<eng::Node> ghost(dynamic_cast<eng::Node*>(twin->getUserObject())); // read after its removal
    ASSERT_NE(ghost, nullptr);
    std::string free = "footprint_" + twinName.substr(4);
    EXPECT_LT(worldOf(ghost.get()).distance(worldOf(node(free.c_str()))), 1.0f);
    testtouch::up(worldOf(twin));
    step(1);
    EXPECT_EQ(twin->getUserObject(), nullptr);
    EXPECT_EQ(ghost->getParent(), nullptr);
}

TEST_F(Lobby, ALaidMatReplacesTheOldOneWhoseIconComesBackFreed) {
    ASSERT_NE(enterLobby(), nullptr);
    ASSERT_NO_FATAL_FAILURE(playShoes());
    ASSERT_NO_FATAL_FAILURE(playSocks());
    ASSERT_NO_FATAL_FAILURE(playCleaner());
    stepSeconds(0.7f);
    eng::Node* first = node("matIcon1");
    eng::Node* second = node("matIcon3");
    testtouch::tap(worldOf(first));
    stepSeconds(0.8f);
    ASSERT_EQ(lobby->getCurrentMatIcon(), first);
    eng::RefPtr<eng::Node> mat(dynamic_cast<eng::Node*>(first->getUserObject()));
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->getUserObject(), first);
    EXPECT_LT(worldOf(mat.get()).distance(worldOf(node("shoePadRect"))), 1.0f);
    EXPECT_TRUE(lobby->getNextButton()->isVisible());
    EXPECT_EQ(lobby->getCurTipStep(), P001::kTipNext);

    // A finger down on the icon, pulled 12 px to the left a frame; answers where the finger is.
    auto pullOut = [&](eng::Node* icon, int moves) {
        const eng::Vec2 from = worldOf(icon);
        testtouch::down(from);
        step(1);
        for (int i = 1; i <= moves; ++i) {
            testtouch::move(from + eng::Vec2(-12.0f * i, 0));
            step(1);
        }
        return from + eng::Vec2(-12.0f * moves, 0);
    };

    // Pulled out to the left and dropped beside the pad: back into the list, the pad keeps its mat.
    const eng::Vec2 at = worldOf(second);
    const eng::Vec2 pulledOut = pullOut(second, 8);
    EXPECT_TRUE(matListPaused());
    EXPECT_FALSE(second->isVisible());
    testtouch::up(pulledOut);
    step(1);
    // While it flies back the list is still held: another icon takes no tap.
    testtouch::tap(worldOf(node("matIcon4")));
    stepSeconds(0.5f);
    EXPECT_TRUE(node("matIcon4")->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->getUserObject(), nullptr);
    EXPECT_FALSE(matListPaused());
    EXPECT_EQ(lobby->getCurrentMatIcon(), first);

    // Pulled out and dropped on the pad: it replaces the first mat, whose icon comes back unlinked.
    testtouch::down(at);
    step(1);
    const eng::Vec2 pad = worldOf(node("shoePadRect"));
    // The pull to the left picks it up; the icon snaps to the finger in 0.1 s, then follows it.
    const eng::Vec2 pulled = at + eng::Vec2(-24, 0);
    testtouch::move(at + eng::Vec2(-12, 0));
    step(1);
    testtouch::move(pulled);
    step(8);
    for (int i = 1; i <= 10; ++i) {
        testtouch::move(pulled + (pad - pulled) * (i / 10.0f));
        step(1);
    }
    step(6);
    EXPECT_TRUE(matListPaused());
    EXPECT_TRUE(
        lobby->getSceneJson()->getSubLayer("shoePadRect")->getContentRectInWorld().containsPoint(worldOf(second)));
    testtouch::up(pad);
    stepSeconds(1.2f);
    EXPECT_EQ(lobby->getCurrentMatIcon(), second);
    EXPECT_EQ(mat->getParent(), nullptr);
    EXPECT_EQ(mat->getUserObject(), nullptr);
    EXPECT_EQ(first->getUserObject(), nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->getOpacity(), 255);
    EXPECT_FALSE(second->isVisible());

    // A tap lays a mat too; while it lands, the other icons take no tap.
    eng::Node* third = node("matIcon2");
    eng::Node* fourth = node("matIcon4");
    eng::RefPtr<eng::Node> secondMat(dynamic_cast<eng::Node*>(second->getUserObject()));
    testtouch::tap(worldOf(third));
    step(1);
    EXPECT_EQ(secondMat->getParent(), nullptr) << "the old mat goes at once";
    testtouch::tap(worldOf(fourth));
    stepSeconds(0.3f);
    EXPECT_TRUE(fourth->isVisible()) << "tapped while a mat was landing";
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->getOpacity(), 255) << "its icon fades back in";
    stepSeconds(0.8f);
    EXPECT_EQ(lobby->getCurrentMatIcon(), third);

    // A drag along the list scrolls it and picks nothing up.
    const eng::Vec2 one = worldOf(first);
    testtouch::down(one);
    step(1);
    for (int i = 1; i <= 6; ++i) {
        testtouch::move(one + eng::Vec2(-2.0f * i, -12.0f * i));
        step(1);
    }
    EXPECT_FALSE(matListPaused());
    EXPECT_TRUE(first->isVisible());
    testtouch::up(one + eng::Vec2(-12, -72));
    stepSeconds(1.0f);
    EXPECT_EQ(lobby->getCurrentMatIcon(), third);
}

TEST(LobbyRules, HeartsFollowTheWrongDrops) {
    for (const auto& [wrong, hearts] :
         std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 2}, {5, 2}, {6, 1}, {40, 1}})
        EXPECT_EQ(P001::heartsForWrongDrops(wrong), hearts) << wrong;
}

TEST_F(Lobby, TheMatchingTableAndAFullListNeverHangTheHints) {
    ASSERT_NE(enterLobby(), nullptr);
    for (const auto& [n, kind] : std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {4, 5}, {9, 10}, {10, 1}, {-3, 1}})
        EXPECT_EQ(lobby->getGoodsType(n), kind) << n;
    std::vector<P001::goodsMacthing> none;
    EXPECT_TRUE(lobby->checkIsAllRelease(none));
    P001::goodsMacthing lone;
    lone.place = node("footprint_1_1");
    lone.type = 3;
    EXPECT_TRUE(lobby->checkIsRelease(none, lone)) << "a place without a partner record completes alone";
    lone.type = 1;
    EXPECT_FALSE(lobby->checkIsRelease(none, lone));

    // Every footprint taken while a shoe is still in flight: the hint finds no place and says so.
    auto& list = lobby->getMatchList();
    ASSERT_EQ(list.size(), 8u);
    for (auto& r : list)
        r.type = 2;
    EXPECT_EQ(lobby->randomTipGoods(list).place, nullptr);
    EXPECT_TRUE(lobby->tipsShoeOrSock(lobby->getShoes()).empty());
    XKSprite* unplaced = lobby->randomTipGoods(list, lobby->getShoes());
    ASSERT_NE(unplaced, nullptr);
    EXPECT_NE(unplaced->getTag(), 2) << "kind 2 lies on a place";
}

} // namespace

namespace {

TEST_F(Lobby, ASecondFingerOnAnotherShoeLeavesTheFirstShoesJointAlone) {
    ASSERT_NE(enterLobby(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return lobby->getWorld()->GetBodyCount() > 6; }, 3));
    XKSprite* a = takeableShoe(lobby);
    ASSERT_NE(a, nullptr);
    XKSprite* b = nullptr;
    for (const auto& s : lobby->getShoes())
        if (s.get() != a && !b && !s->getContentRectInWorld().intersectsRect(a->getContentRectInWorld())) b = s.get();
    ASSERT_NE(b, nullptr);
    auto vertex = [](XKSprite* s) {
        return static_cast<b2PolygonShape*>(P001::bodyOf(s)->GetFixtureList()->GetShape())->m_vertices[0];
    };
    const b2Vec2 bVertex = vertex(b);
    testtouch::down(worldOf(a), 1);
    step(1);
    b2MouseJoint* joint = lobby->getMouseJoint();
    ASSERT_NE(joint, nullptr);
    testtouch::down(worldOf(b), 2);
    step(1);
    testtouch::up(worldOf(b), 2);
    step(1);
    // Whether or not the second finger took its shoe, the first keeps its joint and b its size.
    EXPECT_EQ(lobby->getMouseJoint(), joint);
    EXPECT_EQ(joint->GetBodyB(), P001::bodyOf(a));
    EXPECT_NEAR(vertex(b).x, bVertex.x, 1e-4f);
    testtouch::up(worldOf(a), 1);
    step(1);
    EXPECT_EQ(lobby->getMouseJoint(), nullptr);
}

} // namespace
