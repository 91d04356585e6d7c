// The torch search played through real touches on the virtual clock: the light dragged over each
// asked-for item and rested there, five finds, the box and the hand-over to the fireworks; the
// light's hole in the darkness read back; the timing rules of a find.
#include "AtticFixture.h"

#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "game/scenes/attic_snow_ski/P007.h"
#include "game/shell/Loading.h"

using eng::Vec2;
using namespace attictest;

namespace {

constexpr float kFingerBelowLight = 50;

class AtticSearch : public AtticFixture {
  protected:
    P007* enterAttic() { return enter<P007>(kP007Attic); }

    // The finger put on the light where it starts (the window centre) and held.
    void touchLight(P007* attic) {
        finger = worldOf(attic->getLight());
        testtouch::down(finger);
        step(10); // the light's 0.1 s hop to above the finger
    }
    // The finger moved in small steps so that the light (50 above it) comes to `world`.
    void bringLightTo(const Vec2& world, int steps = 12) {
        const Vec2 to = world - Vec2(0, kFingerBelowLight);
        const Vec2 from = finger;
        for (int i = 1; i <= steps; ++i) {
            finger = from + (to - from) * (float(i) / steps);
            testtouch::move(finger);
            step(1);
        }
    }
    // Small moves on the spot: drag steps with the light resting where it is.
    void wiggle(int frames) {
        for (int i = 0; i < frames; ++i) {
            testtouch::move(finger + Vec2(i % 2 ? 0.5f : 0, 0));
            step(1);
        }
    }
    // The light held over the current target until it is found; false when it never is.
    bool findCurrent(P007* attic) {
        const size_t left = attic->getItemsLeft().size();
        if (!attic->getCurrentTarget()) return false;
        bringLightTo(worldOf(attic->getCurrentTarget()));
        for (int i = 0; i < 60 * 6 && attic->getItemsLeft().size() == left; ++i)
            wiggle(1);
        return attic->getItemsLeft().size() == left - 1;
    }
    Vec2 finger;
};

} // namespace

TEST_F(AtticSearch, FiveFindsOpenTheBoxAndLeadToTheFireworks) {
    P007* attic = enterAttic();
    ASSERT_NE(attic, nullptr);
    EXPECT_EQ(attic->getIdsLeft().size(), 5u);
    EXPECT_EQ(attic->getLight()->getOpacity(), 0) << "dark at first";
    std::vector<int> ids = attic->getIdsLeft();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "five distinct items";
    EXPECT_TRUE(played("P007:pemmy_intro01"));

    touchLight(attic);
    for (int find = 1; find <= P007::kFindCount; ++find) {
        SCOPED_TRACE("find " + std::to_string(find));
        // Between finds there is no target; the next comes with the board's next roll.
        ASSERT_LE(stepUntil([&] { return attic->getCurrentTarget() != nullptr; }, 60 * 3), 60 * 3);
        const int asked = attic->getCurrentId();
        ASSERT_EQ(attic->getCurrentTarget()->getTag(), asked);
        forget("Pemmy:tone");
        ASSERT_TRUE(findCurrent(attic));
        EXPECT_TRUE(played("P007:sfx_03"));
        stepSeconds(1.5f); // the item's flight to the board
        EXPECT_EQ(played("Pemmy:tone"), find == 2 || find == 4) << "after the 2nd and the 4th find";
    }
    EXPECT_FALSE(attic->getLight()->isEnabled()) << "no more touches after the fifth find";
    testtouch::up(finger);
    eng::Node* box = attic->getSceneJson()->getSubNode("boxLayer");
    stepSeconds(1.0f);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(popup(), nullptr) << "the torch search gives no reward";
    const int toFireworks = stepUntil([] { return runningGame(kP007Firework) != nullptr; }, 60 * 8);
    EXPECT_LE(toFireworks, 60 * 8);
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(AtticSearch, AFindNeedsTheLightToRestOverHalfASecond) {
    P007* attic = enterAttic();
    ASSERT_NE(attic, nullptr);
    stepSeconds(7.5f); // board in, roll, torch on
    touchLight(attic);
    XKSprite* target = attic->getCurrentTarget();
    ASSERT_NE(target, nullptr);
    bringLightTo(worldOf(target));
    wiggle(2);
    ASSERT_TRUE(attic->isLightOnTarget());
    stepSeconds(0.3f);
    // Away before 500 ms: the count starts again when the light comes back.
    bringLightTo(worldOf(target) + Vec2(200, 0), 4);
    EXPECT_FALSE(attic->isLightOnTarget());
    bringLightTo(worldOf(target), 4);
    wiggle(1);
    stepSeconds(0.4f);
    EXPECT_EQ(attic->getItemsLeft().size(), 5u) << "0.4 s since it came back";
    // Lifting the finger does not cancel the pending find.
    testtouch::up(finger);
    stepSeconds(0.2f);
    EXPECT_EQ(attic->getItemsLeft().size(), 4u);
}

TEST_F(AtticSearch, TheLightCutsAHoleInTheDarkness) {
    drawFrames();
    P007* attic = enterAttic();
    ASSERT_NE(attic, nullptr);
    stepSeconds(7.5f);
    step(2);
    eng::RenderTexture* darkness = attic->getDarkness();
    ASSERT_NE(darkness, nullptr);
    eng::RefPtr<eng::Image> image(darkness->newImage(false));
    ASSERT_NE(image.get(), nullptr);
    auto alphaAt = [&](const Vec2& world) {
        // The texture is centred on its node, one pixel a design point.
        const Vec2 origin =
            worldOf(darkness) - Vec2(darkness->getPixelsWide() / 2.0f, darkness->getPixelsHigh() / 2.0f);
        const Vec2 p = world - origin;
        const int x = int(p.x), y = int(p.y);
        return image->getData()[(size_t(y) * image->getWidth() + x) * 4 + 3];
    };
    const Vec2 lightAt = worldOf(attic->getLight());
    EXPECT_LT(alphaAt(lightAt), 16) << "the cone is clear";
    EXPECT_GT(alphaAt(Vec2(60, 60)), 200) << "the rest is dark";
}
