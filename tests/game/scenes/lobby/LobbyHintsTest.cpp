// What an idle child is shown, step by step: the hand from a shoe to its footprint, the pulsing
// sock with the arrow at its drawer, the cleaner with the nearest rubbish, the hand from the mat
// panel to the pad and the pulsing next button; and how a touch starts the idle count over.
#include "LobbyFixture.h"

#include "framework/core/XKLayerJson.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/TipArrowSprite.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Lobby = LobbyFixture;

bool pulsing(eng::Node* node) { return node->getActionByTag(InteractiveAnimation::kTagTipPulse) != nullptr; }

// Where the hint hand starts and where its move ends, in the layout's space.
struct HandPath {
    eng::Vec2 from, middle, to;
};

class LobbyHand : public LobbyFixture {
  protected:
    // The next run of the hand: waits for it to show, reads its start, its middle and where it ends
    // its move; false when it never shows or does not move at an even pace.
    bool nextHandPath(HandPath* path) {
        XKSprite* hand = lobby->getTipHand();
        if (!stepUntil([&] { return !hand->isVisible(); }, 5) || !stepUntil([&] { return hand->isVisible(); }, 5))
            return false;
        path->from = hand->getPosition();
        step(42); // fade in 0.2 s, then half of its 1 s move
        path->middle = hand->getPosition();
        step(30);
        path->to = hand->getPosition();
        return path->middle.distance((path->from + path->to) * 0.5f) < 0.05f * path->from.distance(path->to) + 2;
    }
    eng::Vec2 inLayout(eng::Node* node) const { return lobby->getSceneJson()->convertToNodeSpace(worldOf(node)); }
    XKSprite* shoeAt(const eng::Vec2& layoutPoint) const {
        for (const auto& shoe : lobby->getShoes())
            if (inLayout(shoe.get()).distance(layoutPoint) < 1.0f) return shoe.get();
        return nullptr;
    }
    eng::Node* footprintAt(const eng::Vec2& layoutPoint) const {
        for (eng::Node* print : node("footprint")->getChildren())
            if (inLayout(print).distance(layoutPoint) < 1.0f) return print;
        return nullptr;
    }
};

TEST_F(LobbyHand, TheShoeHandGoesFromAShoeToAFootprintOfItsSideOrToTheOneBesideItsPlacedTwin) {
    ASSERT_NE(enterLobby(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return lobby->getIsTips() && lobby->getWorld()->GetBodyCount() > 6; }, 3));
    HandPath path;
    ASSERT_TRUE(nextHandPath(&path));
    XKSprite* shoe = shoeAt(path.from);
    eng::Node* print = footprintAt(path.to);
    ASSERT_NE(shoe, nullptr) << "the hand starts on no shoe";
    ASSERT_NE(print, nullptr) << "the hand ends on no footprint";
    EXPECT_EQ(shoe->getName().back(), print->getName().back()) << shoe->getName() << " to " << print->getName();

    // With one shoe on its footprint, a hint shows either its twin going beside it, or a shoe of
    // another pair going to a footprint of its own side of an empty pair.
    XKSprite* placed = takeableShoe(lobby);
    ASSERT_NE(placed, nullptr);
    bool took = false;
    dragShoe(lobby, placed, worldOf(footprintOf(lobby, placed)), &took);
    ASSERT_EQ(placed->getUserTag(), 2);
    std::string twinName = placed->getName();
    twinName.back() = twinName.back() == '1' ? '2' : '1';
    bool sawTwin = false;
    for (int hint = 0; hint < 30 && !sawTwin; ++hint) {
        ASSERT_TRUE(nextHandPath(&path));
        shoe = shoeAt(path.from);
        print = footprintAt(path.to);
        ASSERT_NE(shoe, nullptr);
        ASSERT_NE(print, nullptr);
        if (shoe->getName() == twinName) {
            sawTwin = true;
            EXPECT_EQ(print, node(("footprint_" + twinName.substr(4)).c_str()));
            continue;
        }
        EXPECT_NE(shoe->getTag(), placed->getTag()) << "a shoe of the placed pair goes only beside its twin";
        EXPECT_EQ(shoe->getName().back(), print->getName().back());
        EXPECT_NE(print->getName().substr(0, 11), footprintOf(lobby, placed)->getName().substr(0, 11));
    }
    EXPECT_TRUE(sawTwin) << "thirty hints never showed the placed shoe's twin";
}

TEST_F(Lobby, TheSockHintPulsesOneSockWithTheArrowBesideItsDrawerAndATouchStartsTheCountOver) {
    ASSERT_NE(enterLobby(), nullptr);
    ASSERT_NO_FATAL_FAILURE(playShoes());
    ASSERT_TRUE(stepUntil([&] { return lobby->getCurTipStep() == P001::kTipSock && lobby->getIsTips(); }, 4));
    stepSeconds(3.1f);
    TipArrowSprite* arrow = lobby->getTipArrow();
    // 20 px left of drawers 3 and 4, 20 px right of drawers 1 and 2, 50 px above the drawer.
    int matches = 0;
    for (int n = 1; n <= 4; ++n) {
        eng::Node* box = node(("drawer_" + std::to_string(n)).c_str());
        const eng::Vec2 b = worldOf(box) + eng::Vec2(n >= 3 ? -20.0f : 20.0f, 50.0f);
        if (arrow->getSavedPosition().distance(lobby->getSceneJson()->convertToNodeSpace(b)) < 0.5f) ++matches;
    }
    EXPECT_EQ(matches, 1);
    EXPECT_GT(arrow->getNumberOfRunningActions(), 0u);
    auto pulsingSocks = [&] {
        int n = 0;
        for (const auto& sock : lobby->getSocks())
            n += pulsing(sock.get()) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(pulsingSocks(), 1);

    // Two idle seconds, then a sock picked up and let go on the floor: the next hint comes three
    // seconds after that touch.
    stepSeconds(2.0f);
    XKSprite* sock = lobby->getSocks().front().get();
    testtouch::down(worldOf(sock));
    step(1);
    testtouch::up(worldOf(sock));
    step(1);
    stepSeconds(2.8f);
    EXPECT_EQ(pulsingSocks(), 0) << "the idle count went on through the touch";
    stepSeconds(0.3f);
    EXPECT_EQ(pulsingSocks(), 1) << "no hint three seconds after the touch";

    // A held sock grows by 0.15; once one goes into a drawer the arrow's hint stops.
    ASSERT_GT(arrow->getNumberOfRunningActions(), 0u);
    const eng::Vec2 at = worldOf(sock);
    testtouch::down(at);
    step(8);
    EXPECT_NEAR(sock->getScale(), sock->getSavedScale() * 1.15f, 1e-3f);
    const eng::Vec2 place = worldOf(node(("drawer_1_" + sock->getName().substr(6)).c_str()));
    for (int i = 1; i <= 10; ++i) {
        testtouch::move(at + (place - at) * (i / 10.0f));
        step(1);
    }
    testtouch::up(place);
    step(1);
    EXPECT_EQ(arrow->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(arrow->getOpacity(), 0);
}

TEST_F(LobbyCleaner, TheCleanerHintPulsesItWithTheNearestPieceStillOnTheFloorWithin1000Px) {
    eng::Node* head = node("cleaner");
    ASSERT_TRUE(stepUntil([&] { return lobby->getIsTips() && lobby->getCurTipStep() == P001::kTipCleaner; }, 1));
    auto nearest = [&]() -> XKSprite* {
        XKSprite* best = nullptr;
        for (const auto& piece : lobby->getRubbish())
            if (piece->isVisible() &&
                (!best || worldOf(piece.get()).distance(worldOf(head)) < worldOf(best).distance(worldOf(head))))
                best = piece.get();
        return best;
    };
    auto pulsingPieces = [&] {
        std::vector<XKSprite*> found;
        for (const auto& piece : lobby->getRubbish())
            if (pulsing(piece.get())) found.push_back(piece.get());
        return found;
    };
    // The nearest piece; once it has gone, the nearest of those left.
    for (int round = 0; round < 2; ++round) {
        XKSprite* expected = nearest();
        ASSERT_TRUE(stepUntil([&] { return pulsing(head); }, 3.2f));
        EXPECT_EQ(pulsingPieces(), std::vector<XKSprite*>{expected}) << "round " << round;
        expected->setVisible(false);
        stepSeconds(1.0f);
    }
    // Every piece left 1000 px or more away: nothing pulses.
    for (const auto& piece : lobby->getRubbish())
        if (piece->isVisible())
            piece->setPosition(lobby->getSceneJson()->convertToNodeSpace(worldOf(head) + eng::Vec2(-1000, 0)));
    bool pulsed = false;
    for (int frame = 0; frame < 200; ++frame) {
        step(1);
        pulsed = pulsed || pulsing(head) || !pulsingPieces().empty();
    }
    EXPECT_FALSE(pulsed);
}

TEST_F(LobbyHand, TheMatHandGoesFromThePanelToThePadAndOnceAMatLiesTheNextButtonPulses) {
    ASSERT_NE(enterLobby(), nullptr);
    ASSERT_NO_FATAL_FAILURE(playShoes());
    ASSERT_NO_FATAL_FAILURE(playSocks());
    ASSERT_NO_FATAL_FAILURE(playCleaner());
    ASSERT_TRUE(stepUntil([&] { return lobby->getIsTips() && lobby->getCurTipStep() == P001::kTipMat; }, 2));
    HandPath path;
    ASSERT_TRUE(nextHandPath(&path));
    eng::Node* panel = node("shoePadIcon");
    const eng::Size size = panel->getContentSize();
    EXPECT_LT(path.from.distance(panel->getPosition() + eng::Vec2(size.width / 2, size.height / 2)), 1.0f);
    EXPECT_LT(path.to.distance(node("shoePadRect")->getPosition()), 1.0f);
    EXPECT_FALSE(pulsing(lobby->getNextButton()));
    // The panel it starts from stands 5 px inside the right edge.
    EXPECT_NEAR(worldOf(panel).x + size.width, 1363 - 5, 0.5f);

    testtouch::tap(worldOf(node("matIcon1")));
    stepSeconds(1.5f);
    ASSERT_EQ(lobby->getCurTipStep(), P001::kTipNext);
    ASSERT_TRUE(stepUntil([&] { return pulsing(lobby->getNextButton()); }, 3.2f));
    EXPECT_FALSE(lobby->getTipHand()->isVisible());
}

} // namespace
