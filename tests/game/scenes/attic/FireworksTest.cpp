// The fireworks played through real taps on the virtual clock: the doors and the guest, the lesson
// rocket that freezes the view, thirteen turns, the last rocket's own burst, the end once with the
// hearts by the rockets missed and the amount counting the last burst, the reward popup and the
// settings it leaves.
#include "AtticFixture.h"

#include "engine/scene/ProgressTimer.h"
#include "framework/core/XKLayer.h"
#include "game/scenes/attic_snow_ski/P0071.h"
#include "game/shell/GameManager.h"

#include <set>

using eng::Vec2;
using namespace attictest;

namespace {

// The tap targets that take taps now: the circle shows (or the lesson's hand points at it).
std::vector<XKLayer*> tappable(P0071* game, eng::Node* node) {
    std::vector<XKLayer*> found;
    for (eng::Node* child : node->getChildren()) {
        if (auto* target = dynamic_cast<XKLayer*>(child)) {
            auto* circle = dynamic_cast<XKSprite*>(target->getUserRef());
            const bool lesson = game->getHand() && game->getHand()->isVisible();
            if (circle && target->isEnabled() && target->isVisible() && (circle->isVisible() || lesson) &&
                circle->getOpacity() > 100)
                found.push_back(target);
        }
        for (XKLayer* t : tappable(game, child))
            found.push_back(t);
    }
    return found;
}

class Fireworks : public AtticFixture {
  protected:
    P0071* enterFireworks(int model = 0) {
        GameManager::getInstance()->setCurrentModelNo(model);
        return enter<P0071>(kP007Firework);
    }
    // Taps every rocket in time, leaving the first `leave` rockets after the lesson alone, until the
    // reward popup shows; the frames it took.
    int play(P0071* game, int leave, int limit = 60 * 120) {
        std::set<XKLayer*> leftAlone;
        for (int frame = 0; frame < limit; ++frame) {
            if (popup()) return frame;
            for (XKLayer* target : tappable(game, game->getSceneJson())) {
                if (leftAlone.count(target)) continue;
                if (game->getLaunchedCount() == P0071::kTutorialDone && int(leftAlone.size()) < leave) {
                    leftAlone.insert(target);
                    continue;
                }
                testtouch::down(worldOf(target));
                testtouch::up(worldOf(target));
            }
            step(1);
        }
        return limit;
    }
};

} // namespace

TEST(FireworksRule, HeartsByTheRocketsMissed) {
    const std::pair<int, int> cases[] = {{0, 3}, {2, 3}, {3, 2}, {7, 2}, {8, 1}, {55, 1}};
    for (const auto& [missed, hearts] : cases)
        EXPECT_EQ(P0071::heartsFor(missed), hearts) << missed << " missed";
}

TEST_F(Fireworks, TheTurnTableGivesEachTurnItsRockets) {
    P0071* game = enterFireworks();
    ASSERT_NE(game, nullptr);
    // The table's speeds hold 55 rockets (the 8th turn has five launch points, not six).
    EXPECT_EQ(game->getTotal(), 55);
    EXPECT_EQ(game->getTurns().at(8).size(), 5u);
    ASSERT_EQ(game->getTurns().size(), 13u);
    EXPECT_EQ(game->getTurns().at(9).size(), 7u);
    EXPECT_EQ(game->getTurns().at(2).front().position, 3);
    EXPECT_FLOAT_EQ(game->getTurns().at(2).front().speed, 180);
}

TEST_F(Fireworks, EveryRocketTappedGivesThreeHeartsAndEveryRocket) {
    P0071* game = enterFireworks(2);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->getGuest(), nullptr);
    EXPECT_EQ(game->getGuest()->getAnimationName(0), "aniWalk");
    EXPECT_TRUE(played("P007:pemmy_intro02"));

    // The lesson: the first rocket's circle stays hidden and the view freezes until the tap.
    ASSERT_LE(stepUntil([&] { return game->getHand() && game->getHand()->isVisible(); }, 60 * 15), 60 * 15);
    EXPECT_EQ(game->getCurrentTurn(), 1);
    stepSeconds(3);
    EXPECT_EQ(game->getMissedCount(), 0) << "the lesson cannot be missed";
    const int frames = play(game, 0);
    ASSERT_NE(popup(), nullptr) << "after " << frames << " frames";
    EXPECT_TRUE(played("P007:pemmy_wow"));
    EXPECT_TRUE(played("Effect:finish")) << "the last rocket bursts by itself";
    EXPECT_EQ(game->getMissedCount(), 0);
    EXPECT_EQ(game->getTappedCount(), game->getTotal()) << "the last burst counts";
    EXPECT_FLOAT_EQ(game->getProgress()->getPercentage(), 100);
    EXPECT_EQ(popup()->getHearts(), 3);
    EXPECT_EQ(popup()->getAchievementAmount(), game->getTotal());
    EXPECT_EQ(popup()->getGameNo(), kP007Firework);
    stepSeconds(4);
    EXPECT_EQ(countBelow<P034>(scene()), 1) << "the game ends once";

    eng::Node* ok = popup()->getFinishJson()->getSubNode("ok");
    ASSERT_NE(ok, nullptr);
    const eng::Size s = ok->getContentSize();
    testtouch::tap(ok->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 3);
    EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("p007_achievment", -1), 55);
    EXPECT_TRUE(stepUntilReal(onHouseMap));
}

TEST_F(Fireworks, RocketsLeftAloneCostHearts) {
    for (const auto& [leave, hearts] : {std::pair<int, int>{3, 2}, {8, 1}}) {
        SCOPED_TRACE(std::to_string(leave) + " left alone");
        P0071* game = enterFireworks();
        ASSERT_NE(game, nullptr);
        play(game, leave);
        ASSERT_NE(popup(), nullptr);
        EXPECT_EQ(game->getMissedCount(), leave) << "each untapped rocket counts once";
        EXPECT_EQ(popup()->getHearts(), hearts);
        EXPECT_EQ(popup()->getAchievementAmount(), game->getTotal() - leave);
        scene()->removeAllChildren();
        step(2);
    }
}

TEST_F(Fireworks, AGuestOutsideTheEightIsSkipped) {
    P0071* game = enterFireworks(-1);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getGuest(), nullptr);
    EXPECT_LE(stepUntil([&] { return game->getCurrentTurn() == 1; }, 60 * 8), 60 * 8) << "the pan goes on";
}
