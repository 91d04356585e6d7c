// The fireworks played through real taps on the virtual clock: the doors and the guest, the lesson
// rocket that freezes the view, thirteen turns, the last rocket's own burst, the end once with the
// hearts by the rockets missed and the amount counting the last burst, the reward popup and the
// settings it leaves.
#include "AtticFixture.h"

#include "engine/scene/ProgressTimer.h"
#include "framework/core/XKLayer.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "game/scenes/attic_snow_ski/P0071.h"
#include "game/shell/GameManager.h"
#include "support/GLFixture.h"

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
    // The view stands still until the tap: the lesson's circle does not move.
    eng::Node* lesson =
        tappable(game, game->getSceneJson()).empty() ? nullptr : tappable(game, game->getSceneJson())[0];
    ASSERT_NE(lesson, nullptr);
    const Vec2 heldAt = worldOf(lesson);
    stepSeconds(3);
    EXPECT_LT(worldOf(lesson).distance(heldAt), 0.5f) << "frozen";
    EXPECT_EQ(game->getMissedCount(), 0) << "the lesson cannot be missed";
    eng::Node* bar = game->getSceneJson()->getSubNode("ui_bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible()) << "the progress bar waits for the first burst";
    const int frames = play(game, 0);
    ASSERT_NE(popup(), nullptr) << "after " << frames << " frames";
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(played("P007:sfx_06")) << "the bursts";
    EXPECT_TRUE(game->getSceneJson()->getSubNode("merrySk")->isVisible()) << "the closing banner";
    EXPECT_TRUE(played("P007:pemmy_wow"));
    EXPECT_TRUE(played("Effect:finish")) << "the last rocket bursts by itself";
    EXPECT_TRUE(played("Pemmy:tone")) << "the praise of a turn with every rocket tapped";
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

// The closing banner shows its whole greeting: the writing sits in the middle of the banner, with
// the banner's colour on both sides of it.
TEST_F(Fireworks, TheClosingBannerShowsItsWholeGreeting) {
    XKSkeletonAnimation* merry = XKSkeletonAnimation::createWithFile("game/skeleton/p007/merry", 1);
    ASSERT_NE(merry, nullptr);
    const Vec2 at(681.5f, 300);
    merry->setPosition(at);
    scene()->addChild(merry);
    drawFrames();
    step(1);
    const eng::Rect box = merry->getBoundingBox();
    const int y = int(box.getMidY());
    const eng::Rgba8 banner(0xe0, 0x30, 0x40, 0xff);
    int first = -1, last = -1;
    for (int x = int(box.getMinX()) + 2; x < int(box.getMaxX()) - 2; ++x) {
        if (colorNear(GLFixture::readPixel(x, y), banner, 40)) continue;
        if (first < 0) first = x;
        last = x;
    }
    ASSERT_GE(first, 0) << "writing on the banner";
    EXPECT_GT(first, box.getMinX() + 10) << "banner colour left of the writing";
    EXPECT_LT(last, box.getMaxX() - 10) << "banner colour right of the writing";
    EXPECT_NEAR((first + last) / 2.0f, at.x, 20) << "the writing is centred on the banner";
}

// Every rocket after the lesson left alone: no turn earns the praise, and only the lesson's and the
// last rocket's bursts count.
TEST_F(Fireworks, NoPraiseForTurnsWithRocketsMissed) {
    P0071* game = enterFireworks();
    ASSERT_NE(game, nullptr);
    forget("Pemmy:tone");
    // Only the lesson's circle, which the hand points at, is tapped.
    for (int frame = 0; frame < 60 * 120 && !popup(); ++frame) {
        if (game->getHand() && game->getHand()->isVisible())
            for (XKLayer* target : tappable(game, game->getSceneJson())) {
                testtouch::down(worldOf(target));
                testtouch::up(worldOf(target));
            }
        step(1);
    }
    ASSERT_NE(popup(), nullptr);
    EXPECT_FALSE(played("Pemmy:tone"));
    EXPECT_EQ(game->getTappedCount(), 2);
    EXPECT_EQ(popup()->getHearts(), 1);
}

TEST_F(Fireworks, AGuestOutsideTheEightIsSkipped) {
    P0071* game = enterFireworks(-1);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getGuest(), nullptr);
    EXPECT_LE(stepUntil([&] { return game->getCurrentTurn() == 1; }, 60 * 8), 60 * 8) << "the pan goes on";
}
