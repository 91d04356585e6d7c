// The ski run played through real touches on the virtual clock: the slide-in and the countdown, a
// run steered towards the flags with a crash on the way, the finish, the reward popup with the
// hearts of the flags' share and the settings it leaves; and a run left alone, which the road's
// edges bring to the finish line all the same.
#include "SkiFixture.h"

#include "engine/text/Label.h"
#include "game/shell/GameManager.h"

#include <cmath>

using eng::Vec2;
using namespace skitest;

namespace {

constexpr float kFingerY = 300; // anywhere on the screen steers

class SkiRun : public SkiFixture {
  protected:
    // One finger held on the screen, moved to the next flag ahead each frame; lifted when a crash
    // has taken the touch away and put down again the frame after. Until `frames` have run or the
    // finish line.
    void steerToFlags(P009* ski, int frames) {
        for (int i = 0; i < frames && !ski->isFinished(); ++i) {
            if (fingerDown && !ski->isTouching()) {
                testtouch::up(Vec2(fingerX, kFingerY));
                fingerDown = false;
            } else if (!fingerDown) {
                fingerX = worldOf(ski->getBoard()).x;
                testtouch::down(Vec2(fingerX, kFingerY));
                fingerDown = true;
            } else {
                const float x = nextFlagX(ski);
                if (x != fingerX) {
                    fingerX = x;
                    testtouch::move(Vec2(fingerX, kFingerY));
                }
            }
            step(1);
        }
    }
    bool fingerDown = false;
    float fingerX = 0;
};

} // namespace

TEST_F(SkiRun, SlideInAndCountdownLeadToGo) {
    std::srand(3);
    P009* ski = enterSki();
    ASSERT_NE(ski, nullptr);
    ASSERT_TRUE(ski->isPlayable());
    XKSkeletonAnimation* skier = ski->getSkier();
    EXPECT_FALSE(ski->getSceneJson()->isEnabled());
    EXPECT_FALSE(ski->isRunning());
    EXPECT_FLOAT_EQ(skier->getPositionY(), skier->getSavedPosition().y + 300) << "lifted out of view";
    EXPECT_TRUE(played("P009:pemmy_intro01"));

    // The slide-in leaves a trail and ends at the skier's rest; the slide sound stops there.
    const int arrived = stepUntil([&] { return skier->getAnimationName(0) == "ani00"; }, 60 * 4);
    EXPECT_NEAR(arrived, 150, 2) << "0.5 s wait and 2 s slide";
    EXPECT_EQ(skier->getPosition(), skier->getSavedPosition());
    EXPECT_FALSE(ski->getTrail().empty());
    EXPECT_FALSE(Common::sound.isPlaying("P009:sfx_02"));
    // The banners scroll with the road as copies drawn above the skier; the layout's own are hidden.
    for (const char* name : {"start", "finish"}) {
        SCOPED_TRACE(name);
        eng::Node* banner = ski->getSceneJson()->getSubNode(name);
        ASSERT_NE(banner, nullptr);
        EXPECT_FALSE(banner->isVisible());
        int copies = 0;
        for (eng::Node* c : ski->getBackground()->getParent()->getChildren())
            if (c != banner && c->isVisible() && c->getLocalZOrder() == skier->getLocalZOrder() + 1 &&
                worldOf(c).distance(worldOf(banner)) < 1)
                ++copies;
        EXPECT_EQ(copies, 1);
    }
    // The score bar comes down from above the screen.
    stepSeconds(0.6f);
    XKLayer* ui = ski->getSceneJson()->getSubLayer("uiLayer");
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->getPosition(), ui->getSavedPosition());

    // 3, 2, 1, go; the finger steers only from go on.
    std::vector<int> shown;
    const int toGo = stepUntil(
        [&] {
            if (XKSprite* c = ski->getCountdown())
                if (c->isVisible() && (shown.empty() || shown.back() != c->getTag())) shown.push_back(c->getTag());
            return ski->isRunning();
        },
        60 * 8);
    EXPECT_EQ(shown, (std::vector<int>{3, 2, 1}));
    EXPECT_GT(toGo, 150) << "2.5 s pause and three steps";
    EXPECT_TRUE(played("Common:sfx_05"));
    EXPECT_TRUE(played("P009:sfx_01"));
    EXPECT_TRUE(ski->getSceneJson()->isEnabled());
    EXPECT_EQ(skier->getAnimationName(0), "aniGo");

    // Without a touch the hand shows after 3 s, and the reminder voice comes at 5 s.
    stepSeconds(3.1f);
    ASSERT_NE(ski->getHandHint(), nullptr);
    EXPECT_FALSE(played("P009:pemmy_intro02"));
    stepSeconds(2.0f);
    EXPECT_EQ(played("P009:pemmy_intro02"), ski->getFlagsPassed() == 0) << "a flag passed silences it";
}

TEST_F(SkiRun, AFingerBeforeThreeSecondsKeepsTheHandAway) {
    P009* ski = enterSki();
    ASSERT_NE(ski, nullptr);
    untilRunning(ski);
    testtouch::tap(Vec2(600, kFingerY));
    stepSeconds(6);
    EXPECT_EQ(ski->getHandHint(), nullptr);
}

TEST_F(SkiRun, AFingerHeldStillSteersUntilTheBoardReachesIt) {
    std::srand(2);
    P009* ski = enterSki();
    ASSERT_NE(ski, nullptr);
    untilRunning(ski);
    const float x0 = worldOf(ski->getBoard()).x;
    testtouch::down(Vec2(x0, kFingerY));
    testtouch::move(Vec2(x0 + 120, kFingerY));
    step(1);
    EXPECT_TRUE(ski->isSteeringRight());
    EXPECT_GT(ski->getSideSpeed(), 0);
    const int reached = stepUntil([ski] { return !ski->isSteeringRight(); }, 60 * 3);
    EXPECT_LT(reached, 60 * 3);
    EXPECT_GE(worldOf(ski->getBoard()).x, x0 + 120);
    EXPECT_LT(worldOf(ski->getBoard()).x, x0 + 160) << "the steering stopped at the finger";
    EXPECT_LE(stepUntil([ski] { return ski->getSideSpeed() == 0; }, 60), 60) << "and she runs straight again";
    testtouch::up(Vec2(x0 + 120, kFingerY));
    EXPECT_FLOAT_EQ(ski->getSkier()->getPositionY(), ski->getBoard()->getPositionY() - 50) << "she stands below it";

    // Lifting the finger before the board is there ends the steering at once.
    const float x1 = worldOf(ski->getBoard()).x;
    testtouch::down(Vec2(x1, kFingerY));
    testtouch::move(Vec2(x1 + 200, kFingerY));
    step(1);
    ASSERT_TRUE(ski->isSteeringRight());
    testtouch::up(Vec2(x1 + 200, kFingerY));
    EXPECT_FALSE(ski->isSteeringRight());
}

TEST_F(SkiRun, SteeredToTheFlagsWithACrashEndsWithTheHeartsOfTheirShare) {
    std::srand(11);
    P009* ski = enterSki();
    ASSERT_NE(ski, nullptr);
    untilRunning(ski);
    const float cursorAtGo = ski->getCursor()->getPositionY();
    EXPECT_NEAR(cursorAtGo, ski->getSceneJson()->getSubNode("startPoint")->getPositionY(), 1);

    // Steer hard left into the edge: the crash throws her back right, halves her speed and takes
    // the touch away, so that moving the same finger steers no more.
    testtouch::down(Vec2(worldOf(ski->getBoard()).x, kFingerY));
    testtouch::move(Vec2(20, kFingerY));
    float speedBefore = 0;
    const int crashed = stepUntil(
        [&] {
            if (!ski->isTouching()) return true;
            speedBefore = ski->getForwardSpeed();
            return false;
        },
        60 * 5);
    ASSERT_LE(crashed, 60 * 5) << "the left edge is reached";
    const SkiTuning& tuning = ski->getTuning();
    EXPECT_FLOAT_EQ(ski->getSideSpeed(), tuning.maxVelocityX * 0.5f);
    EXPECT_LT(ski->getForwardSpeed(), speedBefore * 0.51f + 10);
    EXPECT_EQ(ski->getSkier()->getPlayingAnimationName(0), "aniCrashleft");
    EXPECT_TRUE(played("P009:sfx_04"));
    EXPECT_TRUE(played("P009:pemmy_cry"));
    testtouch::move(Vec2(1300, kFingerY));
    step(1);
    EXPECT_FALSE(ski->isSteeringRight()) << "the finger must touch again";
    testtouch::up(Vec2(1300, kFingerY));
    step(1);
    // A new finger steers nothing while the crash plays.
    ASSERT_EQ(ski->getSkier()->getPlayingAnimationName(0), "aniCrashleft");
    testtouch::down(Vec2(600, kFingerY));
    testtouch::move(Vec2(900, kFingerY));
    step(1);
    EXPECT_FALSE(ski->isSteeringRight());
    testtouch::up(Vec2(900, kFingerY));
    step(1);

    // Then one finger follows the flags to the finish.
    steerToFlags(ski, 60 * 40);
    ASSERT_TRUE(ski->isFinished());
    if (fingerDown) testtouch::up(Vec2(fingerX, kFingerY));
    const int passed = ski->getFlagsPassed(), total = ski->getFlagTotal();
    EXPECT_GE(passed, 1);
    EXPECT_LE(passed, total);
    EXPECT_EQ(ski->getScoreLabel()->getString(), std::to_string(passed));
    EXPECT_FLOAT_EQ(ski->getTimeScale(), 0.3f);
    EXPECT_NEAR(ski->getCursor()->getPositionY(), ski->getSceneJson()->getSubNode("endPoint")->getPositionY(), 60)
        << "the cursor went down the bar";
    EXPECT_TRUE(played("P009:sfx_07"));

    // The end: the skier slides on in slow motion; no slide sound on her "ski" events any more.
    const float boardY = ski->getBoard()->getPositionY();
    forget("P009:sfx_02");
    stepSeconds(1.9f);
    EXPECT_NEAR(ski->getTimeScale(), 0.3f + 1.9f * 0.1f, 0.01f) << "slow motion wears off";
    EXPECT_LT(ski->getBoard()->getPositionY(), boardY);
    EXPECT_FALSE(played("P009:sfx_02"));
    EXPECT_EQ(popup(), nullptr);
    stepSeconds(0.2f);
    P034* reward = popup();
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->getHearts(), P009::heartsFor(passed, total));
    EXPECT_EQ(reward->getAchievementAmount(), passed);
    EXPECT_EQ(reward->getGameNo(), kP009Ski);
    stepSeconds(1.5f);
    EXPECT_FALSE(ski->isRunning()) << "the step stops 3 s after the end";
    EXPECT_FALSE(played("P009:sfx_02")) << "nor when she skis on after the speed-up";
    EXPECT_EQ(countBelow<P034>(scene()), 1) << "the game ends once";

    // The reward's OK leads to the house map and leaves the hearts and the achievement.
    stepSeconds(3);
    eng::Node* ok = reward->getFinishJson()->getSubNode("ok");
    ASSERT_NE(ok, nullptr);
    const eng::Size s = ok->getContentSize();
    testtouch::tap(ok->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), P009::heartsFor(passed, total)) << "for the map";
    EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("p009_achievment", -1), passed);
    EXPECT_TRUE(stepUntilReal(onHouseMap));
}

TEST_F(SkiRun, WithoutATouchTheEdgesBringHerToTheFinish) {
    for (unsigned seed : {5u, 6u, 7u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::srand(seed);
        P009* ski = enterSki();
        ASSERT_NE(ski, nullptr);
        untilRunning(ski);
        const size_t edgesAtStart = ski->getTrack()->leftEdgeBodies.size();
        const int frames = stepUntil([ski] { return ski->isFinished(); }, 60 * 60);
        EXPECT_LE(frames, 60 * 60);
        EXPECT_TRUE(ski->isEnded());
        EXPECT_GT(ski->getBackground()->getPositionY(), ski->getRoadLength() * 0.8f);
        // What scrolled out at the top is gone: trail marks, the segments' edge bodies; the three
        // backgrounds were put below again.
        const float top = eng::Director::getInstance()->getWinSize().height;
        for (const auto& mark : ski->getTrail())
            EXPECT_LT(worldOf(mark.get()).y, top);
        EXPECT_LT(ski->getTrack()->leftEdgeBodies.size(), edgesAtStart);
        EXPECT_LT(ski->getTrack()->rightEdgeBodies.size(), edgesAtStart);
        for (int n = 1; n <= P009::kBackgroundCount; ++n) {
            eng::Node* bg = ski->getSceneJson()->getSubNode(XKUtils::stringAddInt("bg_", n, 2));
            ASSERT_NE(bg, nullptr);
            EXPECT_LT(worldOf(bg).y, top) << "bg_" << n;
        }
        ski->removeFromParent();
        step(1);
    }
}

TEST_F(SkiRun, HeartsFollowTheShareOfFlagsPassed) {
    struct Case {
        int passed, total, hearts;
    } cases[] = {{4, 5, 3}, {8, 10, 3}, {12, 15, 3}, {5, 5, 3}, {3, 4, 2},
                 {1, 2, 2}, {2, 5, 1},  {0, 6, 1},   {0, 0, 1}, {3, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(P009::heartsFor(c.passed, c.total), c.hearts) << c.passed << " of " << c.total;
}
