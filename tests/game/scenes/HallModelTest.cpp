// A guest of the house map on the real engine, headless: its skeletons, the action of each draw,
// the walk's length and direction, and that the endless cycle keeps it near its place.
#include "game/scenes/map_cards_title/HallModel.h"

#include "framework/core/XKSkeletonAnimation.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"

#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class HallModelTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
    }
    HallModel* place(int model, float x = 500, float y = 300) {
        HallModel* character = HallModel::create(model);
        if (!character) return nullptr;
        character->setPosition(x, y);
        scene()->addChild(character);
        return character;
    }
};

} // namespace

TEST_F(HallModelTest, NameTableAndCreation) {
    const char* names[] = {"boy", "dragon", "alien", "primitive", "vampire", "wolf", "zombie", "pemmy"};
    for (int m = 0; m < HallModel::kModelCount; ++m) {
        ASSERT_NE(HallModel::skeletonName(m), nullptr);
        EXPECT_EQ(std::string(HallModel::skeletonName(m)), names[m]);
        HallModel* character = HallModel::create(m);
        ASSERT_NE(character, nullptr) << names[m];
        EXPECT_EQ(character->getTag(), m);
        EXPECT_TRUE(character->getStandSkeleton()->isVisible());
        EXPECT_FALSE(character->getWalkSkeleton()->isVisible());
        EXPECT_EQ(character->getStandSkeleton()->getSlotTextureCount(), 1u);
        EXPECT_EQ(character->getWalkSkeleton()->getSlotTextureCount(), 1u);
    }
    EXPECT_EQ(HallModel::skeletonName(-1), nullptr);
    EXPECT_EQ(HallModel::skeletonName(8), nullptr);
    EXPECT_EQ(HallModel::create(-1), nullptr);
    EXPECT_EQ(HallModel::create(8), nullptr);
}

TEST_F(HallModelTest, EnteringSavesThePlaceAndStartsTheCycle) {
    HallModel* character = place(2, 321, 123);
    ASSERT_NE(character, nullptr);
    EXPECT_FLOAT_EQ(character->getSavedPosition().x, 321);
    EXPECT_FLOAT_EQ(character->getSavedPosition().y, 123);
    bool walking = character->getWalkSkeleton()->isVisible();
    bool standing = !character->getStandSkeleton()->getAnimationName().empty();
    EXPECT_TRUE(walking || standing);
}

TEST_F(HallModelTest, EachDrawPlaysItsAction) {
    struct Case {
        int draw;
        bool walks;
        const char* animation;
    };
    const Case cases[] = {{0, true, "aniWalk"},        {19, true, "aniWalk"},       {20, false, "aniIdle"},
                          {59, false, "aniIdle"},      {60, false, "aniSpecial01"}, {80, false, "aniSpecial01"},
                          {81, false, "aniSpecial02"}, {99, false, "aniSpecial02"}};
    HallModel* character = place(0);
    ASSERT_NE(character, nullptr);
    for (const Case& c : cases) {
        character->playAniForDraw(c.draw);
        EXPECT_EQ(character->getWalkSkeleton()->isVisible(), c.walks) << c.draw;
        EXPECT_EQ(character->getStandSkeleton()->isVisible(), !c.walks) << c.draw;
        XKSkeletonAnimation* playing = c.walks ? character->getWalkSkeleton() : character->getStandSkeleton();
        EXPECT_EQ(playing->getAnimationName(), c.animation) << c.draw;
        EXPECT_EQ(character->getActionByTag(HallModel::kWalkActionTag) != nullptr, c.walks) << c.draw;
    }
}

TEST_F(HallModelTest, WalkLengthAndDirection) {
    // Model 4 outside the dad's room takes short steps; every other model long ones.
    for (int model : {0, 4, 5}) {
        HallModel* character = place(model);
        ASSERT_NE(character, nullptr);
        float minStep = model == 4 ? 5 : 20;
        float maxStep = model == 4 ? 14 : 39;
        for (int trial = 0; trial < 25; ++trial) {
            // On the saved x the character faces left and walks left.
            character->setPosition(character->getSavedPosition());
            character->playAniForDraw(0);
            EXPECT_GT(character->getScaleX(), 0);
            step(61); // an action added between frames takes its first step one frame later
            float dx = character->getPositionX() - character->getSavedPosition().x;
            EXPECT_LE(dx, -minStep + 0.05f) << model;
            EXPECT_GE(dx, -maxStep - 0.05f) << model;

            // Left of the saved x it faces right (mirrored) and walks right.
            character->setPosition(character->getSavedPosition() - eng::Vec2(1, 0));
            character->playAniForDraw(0);
            EXPECT_LT(character->getScaleX(), 0);
            step(61);
            dx = character->getPositionX() - (character->getSavedPosition().x - 1);
            EXPECT_GE(dx, minStep - 0.05f) << model;
            EXPECT_LE(dx, maxStep + 0.05f) << model;
        }
        character->removeFromParent();
    }
}

TEST_F(HallModelTest, TheCycleRunsOnAndStaysNearThePlace) {
    HallModel* character = place(6);
    ASSERT_NE(character, nullptr);
    character->playAniForDraw(20); // idle: 0.6 s, then the completion starts the next action
    step(50);
    XKSkeletonAnimation* stand = character->getStandSkeleton();
    EXPECT_TRUE(character->getWalkSkeleton()->isVisible() || !stand->isSkeletonAniCompleted(0));

    float savedX = character->getSavedPosition().x;
    float farthest = 0;
    int walkFrames = 0;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        step();
        farthest = std::fmax(farthest, std::fabs(character->getPositionX() - savedX));
        if (character->getWalkSkeleton()->isVisible()) ++walkFrames;
        EXPECT_FLOAT_EQ(character->getPositionY(), 300);
    }
    EXPECT_LT(farthest, 39.5f); // may overshoot the place by less than one step
    EXPECT_GT(walkFrames, 0);   // a minute without a single walk would mean the cycle stalled
    EXPECT_LT(walkFrames, 60 * 60);
}

// The guest's picture (the demo pack's blue box over its shadow) stands on its place whichever way
// it faces: walking right mirrors it where it stands, not about the middle of the window.
TEST_F(HallModelTest, EitherFacingItIsDrawnOnItsPlace) {
    const eng::Vec2 at(400, 300);
    HallModel* character = place(3, at.x, at.y);
    ASSERT_NE(character, nullptr);
    const eng::Rgba8 guest(0x60, 0xa0, 0xe0, 0xff);
    for (bool right : {false, true}) {
        SCOPED_TRACE(right ? "facing right" : "facing left");
        character->setPosition(character->getSavedPosition() - eng::Vec2(right ? 1.0f : 0.0f, 0));
        character->playAniForDraw(0);
        ASSERT_EQ(character->getScaleX() < 0, right);
        step(1);
        const eng::Vec2 p = character->getPosition();
        EXPECT_TRUE(colorNear(GLFixture::drawnPixel(character, p + eng::Vec2(0, 50)), guest, 3))
            << GLFixture::drawnPixel(character, p + eng::Vec2(0, 50));
        EXPECT_EQ(GLFixture::drawnPixel(character, p + eng::Vec2(0, 150)).a, 0);
        EXPECT_EQ(GLFixture::drawnPixel(character, p + eng::Vec2(60, 50)).a, 0);
    }
}
