// The snowball yard played through real touches on the virtual clock: the opening and the practice
// throw, the countdown, a 90 s match of throws at the characters that are out, the reward popup
// with the hearts of the hits and the settings it leaves; the match timer's display and its end;
// the hearts rule.
#include "SnowballFixture.h"

#include "engine/text/Label.h"
#include "game/shell/GameManager.h"

using eng::Vec2;
using namespace snowtest;

namespace {

class SnowballMatch : public SnowballFixture {
  protected:
    static std::string display(P008* yard) {
        XKLayerJson* layout = yard->getSceneJson();
        auto digit = [layout](int n) {
            return layout->getSubLabel(XKUtils::stringAddInt("text_timer", n, 1))->getString();
        };
        return digit(4) + digit(3) + "." + digit(2) + digit(1);
    }
    // A character out and ready to be hit, or null.
    static XKSkeletonAnimation* target(P008* yard) {
        for (const P008::npcHitStatus& r : yard->getWave())
            if ((r.state == P008::kNpcReady || r.state == P008::kNpcThrown) && !r.counted) return r.character.get();
        return nullptr;
    }
};

} // namespace

TEST_F(SnowballMatch, PracticeCountdownAndAMatchOfThrowsEndWithTheHeartsOfTheHits) {
    P008* yard = enterYard();
    ASSERT_NE(yard, nullptr);
    ASSERT_NE(yard->getSceneJson(), nullptr);
    EXPECT_EQ(display(yard), "90.00");
    EXPECT_EQ(yard->getCharacters().size(), 3u);
    EXPECT_EQ(yard->getSceneJson()->getSubLabel("text_target")->getString(), "0");
    const std::vector<int>& tones = yard->getToneMilestones();
    ASSERT_EQ(tones.size(), 10u);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_GE(tones[k - 1], 4 * k);
        EXPECT_LE(tones[k - 1], 4 * k + 2);
    }

    // The ball rises and the practice character steps out; the practice throw hits it.
    ASSERT_TRUE(untilBallReady(yard));
    EXPECT_TRUE(played("P008:pemmy_intro01"));
    XKSkeletonAnimation* practice = yard->getPracticeNpc();
    ASSERT_NE(practice, nullptr);
    EXPECT_EQ(static_cast<int>(practice->getUserTag()), 2);
    stepUntil([practice] { return practice->getAnimationName(0) == "aniPrepare"; }, 60);
    EXPECT_TRUE(yard->isPracticePhase());
    throwAt(yard, bodyCentre(practice).x);
    const int flew = stepUntil([yard] { return !yard->isPracticePhase(); }, 120);
    EXPECT_LE(flew, 120);
    EXPECT_TRUE(played("P008:sfx_03")) << "the practice throw hits";
    EXPECT_EQ(practice->getAnimationName(0), "aniHit1");
    EXPECT_EQ(yard->getHits(), 0) << "the practice does not count";

    // 3, 2, 1, go.
    std::vector<int> shown;
    const int toGo = stepUntil(
        [&] {
            if (XKSprite* c = yard->getCountdownSprite())
                if (c->isVisible() && c->getOpacity() > 0 && (shown.empty() || shown.back() != c->getTag()))
                    shown.push_back(c->getTag());
            return yard->isPlaying();
        },
        60 * 10);
    ASSERT_LE(toGo, 60 * 10);
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(played("Common:sfx_05"));
    EXPECT_TRUE(played("P008:pemmy_intro03"));
    ASSERT_EQ(yard->getWave().size(), 1u) << "no hits yet: one character";

    // Throw at every character that is out, whenever the ball is back.
    int throws = 0;
    for (int frame = 0; frame < 60 * 95 && !yard->isTimeUp(); ++frame) {
        XKSkeletonAnimation* npc = target(yard);
        if (npc && ballReady(yard) && !yard->isGunMode()) {
            throwAt(yard, bodyCentre(npc).x);
            ++throws;
        }
        step(1);
    }
    ASSERT_TRUE(yard->isTimeUp());
    EXPECT_NEAR(yard->getElapsed(), 90.0f, 0.05f);
    EXPECT_EQ(display(yard), "00.00");
    const int hits = yard->getHits();
    EXPECT_GE(throws, 10);
    EXPECT_GE(hits, 5) << "of " << throws << " throws";
    EXPECT_EQ(yard->getSceneJson()->getSubLabel("text_target")->getString(), std::to_string(hits));
    EXPECT_TRUE(yard->getWave().empty());

    // After the end the ball cannot be thrown and the scene takes no touch.
    EXPECT_FALSE(yard->getSceneJson()->isEnabled());
    forget("P008:sfx_02");
    testtouch::drag(Vec2(600, 87), Vec2(600, 300), 4);
    EXPECT_FALSE(played("P008:sfx_02"));

    // 2.1 s after time up the game finishes, once, with the hearts of the hits; the reward
    // popup follows.
    stepSeconds(1.9f);
    EXPECT_FALSE(yard->isFinishCalled());
    stepSeconds(0.3f);
    EXPECT_TRUE(yard->isFinishCalled());
    stepSeconds(2.2f);
    P034* reward = popup();
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->getHearts(), P008::heartsFor(hits));
    EXPECT_EQ(reward->getAchievementAmount(), hits);
    EXPECT_EQ(reward->getGameNo(), kP008Snowfight);
    stepSeconds(3);
    EXPECT_EQ(countBelow<P034>(scene()), 1) << "the game ends once";

    eng::Node* ok = reward->getFinishJson()->getSubNode("ok");
    ASSERT_NE(ok, nullptr);
    const eng::Size s = ok->getContentSize();
    testtouch::tap(ok->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
    stepSeconds(3);
    EXPECT_TRUE(onHouseMap());
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), P008::heartsFor(hits));
    EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("p008_achievment", -1), hits);
}

TEST_F(SnowballMatch, APracticeMissSendsThePracticeCharacterBackOnceAndTheCountdownStillComes) {
    P008* yard = enterYard();
    ASSERT_NE(yard, nullptr);
    ASSERT_TRUE(untilBallReady(yard));
    XKSkeletonAnimation* practice = yard->getPracticeNpc();
    stepUntil([practice] { return practice->getAnimationName(0) == "aniPrepare"; }, 60);
    const float outX = practice->getPositionX();
    throwAt(yard, 1000); // far from the practice character
    EXPECT_LE(stepUntil([yard] { return yard->isPlaying(); }, 60 * 10), 60 * 10);
    EXPECT_FALSE(played("P008:sfx_03"));
    EXPECT_FLOAT_EQ(practice->getPositionX(), outX + 220) << "back behind its cover, once";
    EXPECT_EQ(yard->getHits(), 0);
}

TEST_F(SnowballMatch, TheTimerCountsDownDigitByDigitAndAFrameWithoutTimeEndsNothing) {
    // The timer driven by hand on a yard whose frame has not started yet.
    P008* yard = enterYard();
    ASSERT_NE(yard, nullptr);
    yard->updateCountTime(0);
    EXPECT_FALSE(yard->isTimeUp()) << "a frame that adds nothing is skipped";
    EXPECT_EQ(display(yard), "90.00");
    struct Case {
        float add;
        const char* shows;
    } cases[] = {{0.5f, "89.49"}, {9.5f, "79.99"}, {79.5f, "00.49"}};
    for (const Case& c : cases) {
        yard->updateCountTime(c.add);
        EXPECT_EQ(display(yard), c.shows) << "after " << yard->getElapsed() << " s";
        EXPECT_FALSE(yard->isTimeUp());
    }
    yard->updateCountTime(0.5f);
    EXPECT_TRUE(yard->isTimeUp());
    EXPECT_EQ(display(yard), "00.00");
    yard->updateCountTime(0.5f);
    stepSeconds(4.5f);
    EXPECT_EQ(countBelow<P034>(scene()), 1) << "the end runs once";
}

TEST_F(SnowballMatch, HeartsFollowTheHits) {
    struct Case {
        int hits, hearts;
    } cases[] = {{45, 3}, {31, 3}, {30, 2}, {16, 2}, {15, 1}, {1, 1}, {0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(P008::heartsFor(c.hits), c.hearts) << c.hits << " hits";
}
