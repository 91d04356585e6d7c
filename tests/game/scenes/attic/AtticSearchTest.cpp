// The torch search played through real touches on the virtual clock: the light dragged over each
// asked-for item and rested there, five finds, the box and the hand-over to the fireworks; the
// light's hole in the darkness read back; the timing rules of a find.
#include "AtticFixture.h"

#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "game/scenes/attic_snow_ski/P007.h"
#include "game/shell/Loading.h"

#include <cmath>
#include <set>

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
    // Each item stands on a place of its own.
    std::set<int> places;
    for (const auto& item : attic->getItemsLeft()) {
        int place = 0;
        for (int p = 1; p <= P007::kPlaceCount; ++p) {
            eng::Node* node = attic->getSceneJson()->getSubNode("pos_" + std::to_string(p));
            if (node && worldOf(node).distance(worldOf(item.get())) < 0.5f) place = p;
        }
        EXPECT_GT(place, 0) << "item " << item->getTag() << " on a place";
        places.insert(place);
    }
    EXPECT_EQ(places.size(), 5u);
    // The board comes down, rolls and stops on the item asked for.
    XKSprite* board = attic->getSceneJson()->getSubSprite("board");
    ASSERT_NE(board, nullptr);
    stepSeconds(1.5f);
    EXPECT_TRUE(board->isVisible());
    EXPECT_LE(stepUntil([&] { return attic->getBoardItem()->getNumberOfRunningActions() == 0; }, 60 * 8), 60 * 8);
    EXPECT_EQ(board->getPosition(), board->getSavedPosition());
    EXPECT_EQ(attic->getBoardItem()->getSpriteFileName(), P007::itemFile(attic->getCurrentId()));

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

// A layout that lacks places: the items without one are left out of the search, the board asks
// for the items that are there, in their order, and the last find still opens the box.
TEST_F(AtticSearch, PlacesMissingFromTheLayoutLeaveTheirItemsOut) {
    std::string layout = eng::FileUtils::getInstance()->getStringFromFile(P007::kLayoutFile);
    for (int n = 1; n <= 6; ++n) { // of ten places, five are drawn: at least one of them is gone
        const std::string name = "\"pos_" + std::to_string(n) + "\"";
        const size_t at = layout.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        layout.replace(at, name.size(), "\"gone_" + std::to_string(n) + "\"");
    }
    overrideAssets({{P007::kLayoutFile, layout}});
    P007* attic = enterAttic();
    ASSERT_NE(attic, nullptr);
    const size_t count = attic->getItemsLeft().size();
    ASSERT_LT(count, size_t(P007::kFindCount));
    ASSERT_EQ(attic->getIdsLeft().size(), count) << "one id per item placed";
    for (size_t k = 0; k < count; ++k)
        EXPECT_EQ(attic->getItemsLeft()[k]->getTag(), attic->getIdsLeft()[k]);

    touchLight(attic);
    for (size_t find = 1; find <= count; ++find) {
        SCOPED_TRACE("find " + std::to_string(find));
        ASSERT_LE(stepUntil([&] { return attic->getCurrentTarget() != nullptr; }, 60 * 3), 60 * 3);
        ASSERT_EQ(attic->getCurrentTarget()->getTag(), attic->getCurrentId()) << "the board asks for what lights up";
        ASSERT_TRUE(findCurrent(attic));
        stepSeconds(1.5f);
    }
    EXPECT_TRUE(attic->getIdsLeft().empty());
    EXPECT_FALSE(attic->getLight()->isEnabled());
    testtouch::up(finger);
    stepSeconds(1.0f);
    EXPECT_TRUE(attic->getSceneJson()->getSubNode("boxLayer")->isVisible());
    EXPECT_LE(stepUntil([] { return runningGame(kP007Firework) != nullptr; }, 60 * 8), 60 * 8);
}

// Each animal reacts by its kind when the light rests on it for more than 0.1 s; a scared rat
// leaves, runs to its exit and a new one comes in from the other side.
TEST_F(AtticSearch, AnimalsReactToTheLightRestingOnThem) {
    P007* attic = enterAttic();
    ASSERT_NE(attic, nullptr);
    stepSeconds(7.5f);
    touchLight(attic);
    auto animal = [attic](int tag) -> XKSkeletonAnimation* {
        for (const auto& a : attic->getAnimals())
            if (a->getTag() == tag) return a.get();
        return nullptr;
    };
    ASSERT_LE(
        stepUntil([&] { return animal(P007::kRat) && animal(P007::kRat)->getUserTag() == P007::kReady; }, 60 * 10),
        60 * 10)
        << "the rat reaches its stand";
    const std::string firstExit = animal(P007::kRat)->getUserString();
    struct Case {
        int tag;
        const char* sound; // "" when the reaction is silent
        const char* animation;
    } cases[] = {{P007::kCat, "P007:sfx_02", "aniScare"},
                 {P007::kSpider, "", "aniScare"},
                 {P007::kToby, "P007:sfx_10", "aniTeahappy"},
                 {P007::kRat, "P007:sfx_01", "aniScare"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation + std::string(" of ") + std::to_string(c.tag));
        eng::RefPtr<XKSkeletonAnimation> a(animal(c.tag));
        ASSERT_NE(a.get(), nullptr);
        ASSERT_EQ(a->getUserTag(), P007::kReady);
        bringLightTo(worldOf(a.get()));
        if (*c.sound) forget(c.sound);
        step(3);
        EXPECT_NE(a->getAnimationName(0), c.animation) << "not before 0.1 s of rest";
        step(6);
        EXPECT_EQ(a->getAnimationName(0), c.animation);
        if (*c.sound) {
            EXPECT_TRUE(played(c.sound));
        }
        if (c.tag == P007::kRat) {
            EXPECT_EQ(animal(P007::kRat), nullptr) << "a scared rat leaves the animals";
        } else {
            EXPECT_EQ(a->getUserTag(), P007::kBusy);
        }
        if (c.tag == P007::kCat) {
            // Busy, it does not react again to the light coming back; then it is ready again.
            bringLightTo(worldOf(a.get()) + Vec2(150, 0), 4);
            bringLightTo(worldOf(a.get()), 4);
            forget(c.sound);
            step(10);
            EXPECT_FALSE(played(c.sound)) << "no second reaction while busy";
            EXPECT_LE(stepUntil([&] { return a->getUserTag() == P007::kReady; }, 60 * 10), 60 * 10)
                << "ready again after its sleep";
            EXPECT_EQ(a->getAnimationName(0), "aniIdle");
        }
    }
    const std::string otherExit = firstExit == "rat_end1" ? "rat_end2" : "rat_end1";
    EXPECT_LE(stepUntil([&] { return animal(P007::kRat) != nullptr; }, 60 * 10), 60 * 10) << "a new rat comes";
    ASSERT_NE(animal(P007::kRat), nullptr);
    EXPECT_EQ(animal(P007::kRat)->getUserString(), otherExit);
    testtouch::up(finger);
}

// After 8 s of dragging far from the item, an arrow on the light's rim points at it; it goes when
// the light comes within 100 points.
TEST_F(AtticSearch, TheArrowPointsAtTheItemAfterEightSecondsFarFromIt) {
    P007* attic = enterAttic();
    ASSERT_NE(attic, nullptr);
    stepSeconds(7.5f);
    ASSERT_LE(stepUntil([&] { return attic->getCurrentTarget() != nullptr; }, 60 * 3), 60 * 3);
    touchLight(attic);
    const Vec2 target = worldOf(attic->getCurrentTarget());
    bringLightTo(Vec2(target.x > 681 ? 250.0f : 1100.0f, target.y > 384 ? 200.0f : 560.0f));
    wiggle(60 * 7);
    EXPECT_TRUE(attic->getArrow() == nullptr || !attic->getArrow()->isVisible()) << "not before 8 s";
    wiggle(60 * 1 + 30);
    XKSprite* arrow = attic->getArrow();
    ASSERT_NE(arrow, nullptr);
    ASSERT_TRUE(arrow->isVisible());
    XKSprite* light = attic->getLight();
    const Vec2 l = worldOf(light), dir = target - l;
    const float theta = std::atan2(dir.y, dir.x);
    const Vec2 rim = l + Vec2(std::cos(theta), std::sin(theta)) * (light->getContentSize().width / 2);
    EXPECT_LT(worldOf(arrow).distance(rim), 2.0f) << "on the rim of the light";
    float turned = std::fmod(arrow->getRotation() - (180 - theta * 57.29578f) + 720.0f, 360.0f);
    EXPECT_LT(std::min(turned, 360 - turned), 1.0f) << "pointing at the item";
    bringLightTo(target + Vec2(60, 0), 6);
    wiggle(2);
    EXPECT_FALSE(arrow->isVisible()) << "gone within 100 points";
    testtouch::up(finger);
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
