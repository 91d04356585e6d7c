// A frame of the run read back at chosen pixels: the snowy road and its bank, a flag standing on
// the road and the skier on her board. The falling snow and the cable cars, which drift over
// anything, are taken away for the picture.
#include "SkiFixture.h"

#include "engine/particles/ParticleSystem.h"
#include "game/scenes/attic_snow_ski/TerrainSprite.h"

using eng::Rgba8;
using eng::Vec2;
using namespace skitest;

namespace {

const Rgba8 kSnow(0xe8, 0xf0, 0xff, 0xff), kBank(0x60, 0x80, 0xc0, 0xff), kFlag(0xe0, 0x20, 0x20, 0xff),
    kSkier(0xf0, 0x60, 0xa0, 0xff);

class SkiPicture : public SkiFixture {};

// A flag not passed whose skeleton shows in the middle band of the screen.
XKSprite* flagInView(P009* ski) {
    for (XKSprite* flag : ski->getTrack()->flagSprites) {
        auto* skeleton = static_cast<eng::Node*>(flag->getUserRef());
        const float y = worldOf(flag).y;
        if (flag->getTag() == 1 && skeleton && skeleton->isVisible() && y > 200 && y < 600) return flag;
    }
    return nullptr;
}

Rgba8 pixel(const Vec2& p) { return GLFixture::readPixel(static_cast<int>(p.x), static_cast<int>(p.y)); }

} // namespace

TEST_F(SkiPicture, TheSlopeShowsRoadBankFlagAndSkier) {
    std::srand(4);
    P009* ski = enterSki();
    ASSERT_NE(ski, nullptr);
    untilRunning(ski);
    ASSERT_LE(stepUntil([ski] { return flagInView(ski) && !ski->isJumping() && !ski->isLanding(); }, 60 * 20), 60 * 20);
    XKSprite* flag = flagInView(ski);
    for (eng::Node* child : ski->getSceneJson()->getChildren())
        if (dynamic_cast<eng::ParticleSystem*>(child)) child->setVisible(false);
    for (XKSkeletonAnimation* car : ski->getTrack()->cableCars)
        car->setVisible(false);
    drawFrames(); // this frame only: the run itself needs no pictures
    step(1);

    // The first road strip on screen: a point of its left edge in the middle band.
    const float bgY = ski->getBackground()->getPositionY();
    Vec2 edge(-1, -1);
    for (TerrainSprite* strip : ski->getTrack()->terrainStrips) {
        if (!strip->isVisible()) continue;
        for (size_t i = 0; i < strip->getVertices().size(); i += 2) {
            const Vec2 v = strip->getVertices()[i];
            if (v.y + bgY > 150 && v.y + bgY < 650) {
                edge = Vec2(v.x + strip->getPositionX(), v.y + bgY);
                break;
            }
        }
        break; // the road strip comes first of each segment's three
    }
    ASSERT_GT(edge.x, 0) << "a road edge in view";
    EXPECT_TRUE(colorNear(pixel(edge + Vec2(60, 0)), kSnow, 12)) << "road " << pixel(edge + Vec2(60, 0));
    EXPECT_TRUE(colorNear(pixel(edge + Vec2(-40, 0)), kBank, 12)) << "bank " << pixel(edge + Vec2(-40, 0));

    const Vec2 atFlag = worldOf(flag) + Vec2(-10, -20);
    EXPECT_TRUE(colorNear(pixel(atFlag), kFlag, 12)) << "flag " << pixel(atFlag);
    const Vec2 atSkier = worldOf(ski->getSkier()) + Vec2(-20, 15);
    EXPECT_TRUE(colorNear(pixel(atSkier), kSkier, 12)) << "skier " << pixel(atSkier);
}
