// The lamp puzzle's tiles: open sides for every kind and direction, the animated quarter turn (and
// its refusal while turning), random and set directions, and the lit pictures.
#include "game/scenes/lobby_hall/TileSprite.h"

#include "engine/base/Log.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

const std::string kDir = "game/p002_hall/p002_hall_03/";

// Open sides as "URDL" letters, '.' for closed.
std::string sides(const TileSprite* t) {
    // Each side has a fixed place in the string, so a tile open upwards and to the right reads
    // "UR.." and can be compared with a table in one step.
    std::string s = "....";
    if (t->isLinkedUp()) s[0] = 'U';
    if (t->isLinkedRight()) s[1] = 'R';
    if (t->isLinkedDown()) s[2] = 'D';
    if (t->isLinkedLeft()) s[3] = 'L';
    return s;
}

// Tiles load pictures, so the tests need GL. Each tile made here is handed to the scene, which
// keeps it alive for the test.
class LightTileTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
    }
    TileSprite* make(TileType kind) {
        TileSprite* t = TileSprite::create(kind);
        // EXPECT lets the function go on, so a failed creation is recorded and null is returned;
        // callers must check with ASSERT_NE before using the tile.
        EXPECT_NE(t, nullptr) << "kind " << kind;
        if (t) scene()->addChild(t);
        return t;
    }
};

} // namespace

TEST_F(LightTileTest, OpenSidesForEveryKindAndDirection) {
    struct Case {
        TileType kind;
        // Indexed by direction, the number of clockwise quarter turns. A turn moves each open side
        // one place on, with L going round to U: "UR.." becomes ".RD.", then "..DL", then "U..L".
        const char* at[4];
    };
    const Case cases[] = {
        {TileTypeCorner, {"UR..", ".RD.", "..DL", "U..L"}},   {TileTypeThreeWay, {".RDL", "U.DL", "UR.L", "URD."}},
        {TileTypeStraight, {"U.D.", ".R.L", "U.D.", ".R.L"}}, {TileTypeLamp, {"URDL", "URDL", "URDL", "URDL"}},
        {TileTypePower, {"URDL", "URDL", "URDL", "URDL"}},
    };
    for (const Case& c : cases) {
        TileSprite* t = make(c.kind);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getDirection(), 0);
        // Checked before a direction is set, so creation alone must leave the sides matching
        // direction 0.
        EXPECT_EQ(sides(t), c.at[0]) << "new tile of kind " << c.kind;
        EXPECT_EQ(t->isLightUp(), c.kind == TileTypePower) << "only the power tile starts lit";
        for (int d = 0; d < 4; ++d) {
            t->setNormalDirection(d);
            EXPECT_EQ(sides(t), c.at[d]) << "kind " << c.kind << " direction " << d;
            EXPECT_FLOAT_EQ(t->getRotation(), d * 90.f);
        }
        // Directions wrap at four: 5 % 4 = 1.
        t->setNormalDirection(5); // the same picture as direction 1
        EXPECT_EQ(t->getDirection(), 1);
        EXPECT_EQ(sides(t), c.at[1]);
    }
    // Values on both sides of the valid kinds give null instead of a tile without a picture.
    EXPECT_EQ(TileSprite::create(static_cast<TileType>(5)), nullptr);
    EXPECT_EQ(TileSprite::create(static_cast<TileType>(-1)), nullptr);
}

TEST_F(LightTileTest, FourQuarterTurnsComeBackAndATurnInProgressRefusesTheNext) {
    // Lamp and power are left out, since they are open on all sides and a turn would not show in
    // the sides.
    for (TileType kind : {TileTypeCorner, TileTypeThreeWay, TileTypeStraight}) {
        TileSprite* t = make(kind);
        ASSERT_NE(t, nullptr);
        const std::string start = sides(t);
        for (int turn = 1; turn <= 4; ++turn) {
            const float before = t->getRotation();
            t->changeToNextDirection();
            // Direction and sides change at once; the picture starts a quarter behind and turns.
            EXPECT_EQ(t->getDirection(), turn % 4);
            // Compared modulo 360, because the last turn restarts below zero: before is 270 and
            // the new rotation is -90, and both come to 270.
            EXPECT_NEAR(std::fmod(t->getRotation() + 360.f, 360.f), std::fmod(before + 360.f, 360.f), 1e-3);

            const std::string now = sides(t);
            const float rotation = t->getRotation();
            t->changeToNextDirection(); // still turning: ignored
            EXPECT_EQ(t->getDirection(), turn % 4);
            EXPECT_EQ(sides(t), now);
            EXPECT_FLOAT_EQ(t->getRotation(), rotation);

            // Longer than one turn takes, so the action has ended and the next pass is not
            // refused.
            stepSeconds(0.15f);
            EXPECT_EQ(t->getNumberOfRunningActions(), 0u);
            EXPECT_NEAR(t->getRotation(), (turn % 4) * 90.f, 1e-3) << "kind " << kind << " turn " << turn;
        }
        EXPECT_EQ(sides(t), start);
        EXPECT_EQ(t->getDirection(), 0);
    }
}

// Direction 3 is followed by 0. Turning from 270 to 0 would spin three quarters backwards, so the
// picture restarts at -90, which looks the same, and turns on to 0.
TEST_F(LightTileTest, TheTurnFrom270ToZeroShowsAsOneClockwiseQuarter) {
    TileSprite* t = make(TileTypeCorner);
    ASSERT_NE(t, nullptr);
    t->setNormalDirection(3);
    t->changeToNextDirection();
    EXPECT_FLOAT_EQ(t->getRotation(), -90.f);
    // Three frames are shorter than the turn, so the tile is caught between its two ends.
    step(3); // part way: between -90 and 0
    EXPECT_GT(t->getRotation(), -90.f);
    EXPECT_LT(t->getRotation(), 0.f);
    stepSeconds(0.15f);
    EXPECT_NEAR(t->getRotation(), 0.f, 1e-3);
    EXPECT_EQ(sides(t), "UR..");
}

TEST_F(LightTileTest, RandomDirectionsMatchThePictureAndTheSides) {
    // A fixed seed makes draws from std::rand repeatable. With even odds, 40 draws would miss one
    // of the four directions about once in 25000 runs.
    std::srand(7);
    TileSprite* t = make(TileTypeThreeWay);
    ASSERT_NE(t, nullptr);
    bool seen[4] = {};
    const char* expected[4] = {".RDL", "U.DL", "UR.L", "URD."};
    for (int i = 0; i < 40; ++i) {
        t->changeToRandomDirection();
        const int d = t->getDirection();
        ASSERT_GE(d, 0);
        ASSERT_LT(d, 4);
        seen[d] = true;
        // The rotation is exact right after the call, so a random direction is set at once and not
        // turned to.
        EXPECT_FLOAT_EQ(t->getRotation(), d * 90.f);
        EXPECT_EQ(sides(t), expected[d]);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

TEST_F(LightTileTest, LitPicturesSwapOnceAndBack) {
    struct Case {
        TileType kind;
        std::string unlit, lit;
    };
    // The three line pictures gain "_light" before the extension, the lamp has a pair of names of
    // its own, and the power tile shows one picture in both states.
    const Case cases[] = {
        {TileTypeCorner, kDir + "line03.png", kDir + "line03_light.png"},
        {TileTypeThreeWay, kDir + "line02.png", kDir + "line02_light.png"},
        {TileTypeStraight, kDir + "line01.png", kDir + "line01_light.png"},
        {TileTypeLamp, kDir + "lightOff.png", kDir + "lighton.png"},
        {TileTypePower, kDir + "power.png", kDir + "power.png"},
    };
    for (const Case& c : cases) {
        TileSprite* t = make(c.kind);
        ASSERT_NE(t, nullptr);
        // The power tile starts lit, so for that one case this call does change the state, while
        // its picture stays the same.
        t->setLightUp(false); // unlit on unlit keeps the picture
        EXPECT_EQ(t->getSpriteFileName(), c.unlit);
        EXPECT_FALSE(t->isLightUp());
        t->setLightUp(true);
        t->setLightUp(true); // never a doubled suffix
        EXPECT_EQ(t->getSpriteFileName(), c.lit);
        EXPECT_TRUE(t->isLightUp());
        // A file name alone could point to a missing picture; the texture shows that the lit one
        // was loaded.
        EXPECT_NE(t->getTexture(), nullptr);
        t->setLightUp(false);
        EXPECT_EQ(t->getSpriteFileName(), c.unlit);
        EXPECT_FALSE(t->isLightUp());
    }
}
