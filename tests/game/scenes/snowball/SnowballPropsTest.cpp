// The pieces of the snowball match, each played on its own: a hit on a character, the characters'
// snowballs and their splashes, wiping a splash with a finger, the water gun taking the splashes
// off the screen, and the gift boxes: opened by a tap, opened just before they would go, and gone
// unopened 6 s after landing.
#include "SnowballFixture.h"

#include "engine/particles/ParticleSystem.h"
#include "engine/text/Label.h"
#include "game/scenes/attic_snow_ski/MfCanvus.h"
#include "support/GLFixture.h"

using eng::Vec2;
using namespace snowtest;

namespace {

const eng::Rgba8 kSplash(0xf8, 0xfc, 0xff, 255);
const eng::Rgba8 kYard(0xbc, 0xd8, 0xf0, 255);
const Vec2 kSplashAt(500, 400);

class SnowballProps : public SnowballFixture {
  protected:
    void hideSnowfall(P008* yard) {
        for (eng::Node* child : yard->getChildren())
            if (dynamic_cast<eng::ParticleSystem*>(child)) child->setVisible(false);
    }
    // The yard at "go" with no characters and no snowfall, drawn, and a splash at kSplashAt.
    void yardWithASplash(P008*& yard) {
        yard = enterYard();
        ASSERT_NE(yard, nullptr);
        ASSERT_TRUE(playToGo(yard));
        newWave(yard, 0, 0);
        hideSnowfall(yard);
        drawFrames();
        yard->createEserrerSplash(kSplashAt);
    }
    eng::Rgba8 frameAt(const Vec2& p) {
        step(1);
        return GLFixture::readPixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Waves of one character from cover 2 at 5 hits until a gift box lands in its place (the spot
    // is drawn: half the draws give no box).
    XKSkeletonAnimation* dropBox(P008* yard) {
        yard->setHitsForTest(5);
        for (int attempt = 0; attempt < 40 && !yard->getGiftBox(); ++attempt) {
            newWave(yard, 1, 0);
            if (yard->getWave()[0].spot != 2) continue;
            stepUntil([yard] { return yard->getWave().empty() || yard->getWave()[0].state != P008::kNpcWaiting; }, 90);
        }
        XKSkeletonAnimation* box = yard->getGiftBox();
        if (box) stepSeconds(0.3f); // the drop
        return box;
    }
    // The yard entered and played to go, with a gift box landed in it; null when a step fails.
    P008* enterWithABox(XKSkeletonAnimation*& box) {
        P008* yard = enterYard();
        if (!yard || !playToGo(yard)) return nullptr;
        box = dropBox(yard);
        return box ? yard : nullptr;
    }
    void tapBox(XKSkeletonAnimation* box) { testtouch::tap(worldOf(box) + Vec2(0, 40)); }
    // The gift has been handed out: the ball came back big, or the gun is up.
    static bool giftHandedOut(P008* yard, int id) {
        if (id == P008::kGiftBigBall) return yard->getPlayerBall()->getBall()->getSavedScaleX() > 0.5f;
        return yard->isGunMode();
    }
};

} // namespace

TEST_F(SnowballProps, AHitCharacterPlaysItsHitAndCountsOnce) {
    P008* yard = enterYard();
    ASSERT_NE(yard, nullptr);
    ASSERT_TRUE(playToGo(yard));
    ASSERT_EQ(yard->getWave().size(), 1u);
    // The throw below is aimed by the ball's average pace, which can bring it down beside a
    // character at the far left place: the wave is drawn again until its place is another.
    for (int draw = 0; draw < 20 && yard->getWave()[0].spot == 1; ++draw)
        newWave(yard, 1, 0.0f);
    ASSERT_NE(yard->getWave()[0].spot, 1);
    ASSERT_LE(stepUntil([yard] { return yard->getWave()[0].state == P008::kNpcReady; }, 60 * 2), 60 * 2)
        << "the first wave's character comes out at once";
    ASSERT_TRUE(untilBallReady(yard));
    XKSkeletonAnimation* npc = yard->getWave()[0].character.get();
    const char* voice = npc->getTag() == 1   ? "P008:boy_hit"
                        : npc->getTag() == 4 ? "P008:primitive_hit"
                                             : "P008:wolf_hit";
    forget(voice); // the practice character may have said it already
    throwAt(yard, bodyCentre(npc).x);
    ASSERT_LE(stepUntil([yard] { return yard->getHits() == 1; }, 90), 90);
    // The ball stops at the character and comes back from below at once.
    step(2);
    EXPECT_LT(worldOf(yard->getPlayerBall()->getBall()).y, 300) << "back at the bottom, not flying on";
    const P008::npcHitStatus& hit = yard->getWave()[0];
    EXPECT_EQ(hit.state, P008::kNpcHit);
    EXPECT_TRUE(hit.counted);
    EXPECT_EQ(npc->getAnimationName(0), "aniHit1");
    EXPECT_EQ(yard->getSceneJson()->getSubLabel("text_target")->getString(), "1");
    EXPECT_TRUE(played(voice));

    // Its hit ends, it walks back without throwing, and the next wave (two characters) starts.
    ASSERT_LE(stepUntil([yard] { return yard->getWave().size() == 2; }, 60 * 4), 60 * 4);
    EXPECT_EQ(yard->getHits(), 1) << "counted once";
    EXPECT_TRUE(yard->getFlyingBalls().empty()) << "hit before its throw";
}

// Each character's throw sends every ball of the wave again: the first ball, landed already, flies
// once more hidden onto its own target, so the second ball's landing brings a second splash where
// the first one landed, each with its sound.
TEST_F(SnowballProps, ALaterThrowSplashesTheEarlierBallAgainWhereItLanded) {
    P008* yard = enterYard();
    ASSERT_NE(yard, nullptr);
    ASSERT_TRUE(playToGo(yard));
    // Two characters 1.5 s apart: the second throws after the first ball has landed.
    newWave(yard, 2, 1.5f);
    ASSERT_LE(stepUntil(
                  [yard] {
                      const auto& balls = yard->getFlyingBalls();
                      return balls.size() == 1 && !balls[0].ball->isVisible();
                  },
                  60 * 10),
              60 * 10);
    ASSERT_EQ(yard->getSplashes().size(), 1u);
    ASSERT_LE(stepUntil([yard] { return yard->getFlyingBalls().size() == 2; }, 60 * 10), 60 * 10);
    forget("P008:sfx_04");
    const int frames = stepUntil([yard] { return !yard->getFlyingBalls()[1].ball->isVisible(); }, 60 * 2);
    ASSERT_LE(frames, 60 * 2);
    step(1);
    EXPECT_TRUE(played("P008:sfx_04"));
    auto splashesAt = [yard](const Vec2& p) {
        int n = 0;
        for (const auto& splash : yard->getSplashes())
            n += splash.canvas->getPosition().distance(p) < 1;
        return n;
    };
    const auto& balls = yard->getFlyingBalls();
    EXPECT_EQ(splashesAt(balls[0].target), 2) << "the first ball's place splashed twice";
    EXPECT_EQ(splashesAt(balls[1].target), 1);
    EXPECT_EQ(yard->getSplashes().size(), 3u);
}

TEST_F(SnowballProps, AFingerWipesASplashAway) {
    P008* yard = nullptr;
    ASSERT_NO_FATAL_FAILURE(yardWithASplash(yard));
    EXPECT_TRUE(played("P008:pemmy_intro02")) << "the first splash after the first throw";
    EXPECT_TRUE(colorNear(frameAt(kSplashAt), kSplash, 8)) << frameAt(kSplashAt);

    testtouch::drag(kSplashAt - Vec2(80, 0), kSplashAt + Vec2(80, 0), 16);
    EXPECT_TRUE(colorNear(frameAt(kSplashAt), kYard, 8)) << "wiped " << frameAt(kSplashAt);
    EXPECT_TRUE(colorNear(frameAt(kSplashAt + Vec2(0, 80)), kSplash, 8)) << "kept away from the finger";
    EXPECT_EQ(yard->getHandArrow()->getTag(), P008::kHandWipedTag);

    // 5 s after it came it fades and leaves the list.
    stepSeconds(5.5f);
    EXPECT_TRUE(yard->getSplashes().empty());
    EXPECT_TRUE(colorNear(frameAt(kSplashAt + Vec2(0, 80)), kYard, 8));
}

TEST_F(SnowballProps, TheWaterGunTakesTheSplashesOffTheScreen) {
    P008* yard = nullptr;
    ASSERT_NO_FATAL_FAILURE(yardWithASplash(yard));
    ASSERT_TRUE(colorNear(frameAt(kSplashAt), kSplash, 8));
    yard->gunUp();
    EXPECT_TRUE(played("P008:pemmy_jet"));
    stepSeconds(0.8f);
    EXPECT_TRUE(yard->isGunMode());
    EXPECT_FALSE(yard->getPlayerBall()->getBall()->isVisible()) << "the gun stands in for the ball";
    EXPECT_TRUE(colorNear(frameAt(kSplashAt), kYard, 8)) << frameAt(kSplashAt);

    // The gun goes 4 s after the next character starts to come out, and the ball comes back.
    newWave(yard, 1, 0);
    stepSeconds(1.2f + 4.0f + 0.6f);
    EXPECT_FALSE(yard->isGunMode());
    EXPECT_TRUE(untilBallReady(yard));
}

// The water gun is nowhere to be seen through the practice throw and the countdown; it shows once a
// gift has brought it up.
TEST_F(SnowballProps, TheWaterGunShowsOnlyOnceAGiftBringsItUp) {
    const eng::Rgba8 kGun(0x30, 0xa0, 0xe0, 255);
    P008* yard = enterYard();
    ASSERT_NE(yard, nullptr);
    hideSnowfall(yard);
    drawFrames();
    XKSprite* gun = yard->getSceneJson()->getSubSprite("gun");
    ASSERT_NE(gun, nullptr);
    const Vec2 at = worldOf(gun) + Vec2(0, 100); // above the bottom of the screen, on the gun's picture
    EXPECT_FALSE(colorNear(frameAt(at), kGun, 12)) << "at the start " << frameAt(at);
    ASSERT_TRUE(playToGo(yard));
    newWave(yard, 0, 0);
    EXPECT_FALSE(colorNear(frameAt(at), kGun, 12)) << "at go " << frameAt(at);
    yard->gunUp();
    stepSeconds(0.8f);
    const Vec2 up = worldOf(gun) + Vec2(0, 100);
    EXPECT_TRUE(colorNear(frameAt(up), kGun, 12)) << "up " << frameAt(up);
}

// The gun aimed at a character that is out and held there: its spray scores one hit, the character
// plays its hit, and the spray goes on soaking it without another point.
TEST_F(SnowballProps, TheWaterGunsSprayScoresAHit) {
    P008* yard = enterYard();
    ASSERT_NE(yard, nullptr);
    ASSERT_TRUE(playToGo(yard));
    newWave(yard, 0, 0);
    yard->setHitsForTest(0);
    yard->gunUp();
    stepSeconds(0.8f);
    ASSERT_TRUE(yard->isGunMode());
    newWave(yard, 1, 0);
    ASSERT_LE(stepUntil([yard] { return yard->getWave()[0].state == P008::kNpcReady; }, 60 * 3), 60 * 3);
    XKSkeletonAnimation* npc = yard->getWave()[0].character.get();
    // The spray first runs into the empty sky for a second, so it is full when it reaches the character.
    const Vec2 aim = worldOf(yard->getSceneJson()->getSubSprite("aimmer_1"));
    testtouch::down(aim);
    const Vec2 sky(bodyCentre(npc).x > 681 ? 300.0f : 1060.0f, 700.0f);
    for (int i = 1; i <= 60; ++i) {
        testtouch::move(aim + (sky - aim) * std::min(1.0f, i / 8.0f) + Vec2(0, i % 2 ? 0.5f : 0));
        step(1);
    }
    const Vec2 from = aim + (sky - aim), to = bodyCentre(npc);
    for (int i = 1; i <= 4; ++i) {
        testtouch::move(from + (to - from) * (i / 4.0f));
        step(1);
    }
    // Held still: the spray's contact adds up frame by frame; a few frames are not a hit yet.
    step(5);
    EXPECT_EQ(yard->getHits(), 0);
    ASSERT_LE(stepUntil([yard] { return yard->getHits() == 1; }, 60 * 2), 60 * 2) << "the spray scores";
    EXPECT_EQ(yard->getWave()[0].state, P008::kNpcHit);
    EXPECT_EQ(npc->getAnimationName(0), "aniHit1");
    stepSeconds(1.0f);
    EXPECT_EQ(yard->getHits(), 1) << "one point for one character";
    // Aimed far to a side, the gun turns no further than its limits.
    XKSprite* gun = yard->getSceneJson()->getSubSprite("gun");
    for (const float x : {-2000.0f, 4000.0f}) {
        const Vec2 side(x, to.y);
        for (int i = 1; i <= 6; ++i) {
            testtouch::move(to + (side - to) * (i / 6.0f));
            step(1);
        }
        EXPECT_LE(gun->getRotation(), 60.0f);
        EXPECT_GE(gun->getRotation(), -48.0f);
        testtouch::move(to);
        step(1);
    }
    testtouch::up(to);
}

TEST_F(SnowballProps, ATappedGiftBoxHandsOutItsGift) {
    XKSkeletonAnimation* box = nullptr;
    P008* yard = enterWithABox(box);
    ASSERT_NE(yard, nullptr) << "no yard, no go or no box";
    EXPECT_EQ(yard->getGiftSpot(), 1);
    EXPECT_EQ(yard->getWave()[0].state, P008::kNpcHeldBack) << "the character behind the box stays hidden";
    EXPECT_FLOAT_EQ(worldOf(box).x, worldOf(yard->getSceneJson()->getSubNode("pos1")).x);
    const int id = static_cast<int>(box->getUserTag());
    ASSERT_TRUE(id == P008::kGiftBigBall || id == P008::kGiftWaterGun);

    ASSERT_TRUE(untilBallReady(yard));
    tapBox(box);
    EXPECT_EQ(box->getAnimationName(0), "aniSmog");
    EXPECT_EQ(yard->getGiftKind(), id == P008::kGiftBigBall ? 1 : 2);
    ASSERT_LE(stepUntil([&] { return giftHandedOut(yard, id); }, 60 * 2), 60 * 2);
    EXPECT_FALSE(box->isVisible());
    if (id == P008::kGiftBigBall) {
        EXPECT_TRUE(played("P008:pemmy_bigball"));
    }
}

TEST_F(SnowballProps, ASnowballOpensAGiftBox) {
    XKSkeletonAnimation* box = nullptr;
    P008* yard = enterWithABox(box);
    ASSERT_NE(yard, nullptr) << "no yard, no go or no box";
    const int id = static_cast<int>(box->getUserTag());
    ASSERT_TRUE(untilBallReady(yard));
    forget("Effect:smog");
    throwAt(yard, worldOf(box).x);
    ASSERT_LE(stepUntil([box] { return box->getAnimationName(0) == "aniSmog"; }, 90), 90) << "the ball hit the box";
    EXPECT_TRUE(played("Effect:smog"));
    ASSERT_LE(stepUntil([&] { return giftHandedOut(yard, id); }, 60 * 2), 60 * 2);
}

// The lamp plays its hit and the ball flies on; the car flashes its lights three times and the ball
// comes back. Neither scores.
TEST_F(SnowballProps, TheLampAndTheCarReactToASnowball) {
    P008* yard = enterYard();
    ASSERT_NE(yard, nullptr);
    ASSERT_TRUE(playToGo(yard));
    newWave(yard, 0, 0);
    XKSkeletonAnimation* lamp = yard->getSceneJson()->getSubSkeleton("trigger_04");
    XKSprite* car = yard->getSceneJson()->getSubSprite("block3");
    XKSprite* lights = yard->getSceneJson()->getSubSprite("block_03B");
    ASSERT_TRUE(lamp && car && lights);

    ASSERT_TRUE(untilBallReady(yard));
    forget("P008:sfx_04");
    throwAt(yard, worldOf(lamp).x);
    EXPECT_LE(stepUntil([lamp] { return lamp->getAnimationName(0) == "aniHit"; }, 90), 90) << "the lamp was hit";
    EXPECT_TRUE(played("P008:sfx_04"));

    ASSERT_TRUE(untilBallReady(yard));
    forget("P008:sfx_06");
    throwAt(yard, worldOf(car).x);
    ASSERT_LE(stepUntil([] { return played("P008:sfx_06"); }, 90), 90) << "the car was hit";
    step(2);
    EXPECT_LT(worldOf(yard->getPlayerBall()->getBall()).y, 300) << "the car stops the ball";
    int flashes = 0;
    bool was = lights->isVisible();
    for (int i = 0; i < 90; ++i) {
        step(1);
        flashes += lights->isVisible() && !was;
        was = lights->isVisible();
    }
    EXPECT_EQ(flashes, 3);
    EXPECT_FALSE(lights->isVisible());
    EXPECT_EQ(yard->getHits(), 0);
    EXPECT_TRUE(untilBallReady(yard)) << "the ball comes back from the car";
}

TEST_F(SnowballProps, ABoxTappedJustBeforeItGoesStillHandsOutItsGift) {
    XKSkeletonAnimation* box = nullptr;
    P008* yard = enterWithABox(box);
    ASSERT_NE(yard, nullptr) << "no yard, no go or no box";
    const int id = static_cast<int>(box->getUserTag());
    stepSeconds(5.8f);
    ASSERT_EQ(yard->getGiftBox(), box) << "still there before 6 s";
    tapBox(box);
    ASSERT_LE(stepUntil([&] { return giftHandedOut(yard, id); }, 60 * 2), 60 * 2)
        << "the box did not expire while it opened";
    step(2);
    EXPECT_EQ(yard->getGiftBox(), nullptr) << "and it goes once its gift is out";
}

TEST_F(SnowballProps, AnUnopenedBoxGoesSixSecondsAfterLanding) {
    XKSkeletonAnimation* box = nullptr;
    P008* yard = enterWithABox(box);
    ASSERT_NE(yard, nullptr) << "no yard, no go or no box";
    stepSeconds(5.6f);
    EXPECT_EQ(yard->getGiftBox(), box);
    stepSeconds(0.6f);
    EXPECT_EQ(yard->getGiftBox(), nullptr);
    EXPECT_EQ(yard->getGiftsShown(), 1);
}
