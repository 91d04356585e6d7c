// A tuning file that cannot drive a run builds no road: the scene stays an empty frame and goes back
// to the house map as soon as it is on stage, so that no zero speed, empty tree grid or road of no
// length ever reaches the step. A layout without the nodes the step moves does the same.
#include "SkiFixture.h"

#include <cmath>

using namespace skitest;

namespace {

class SkiTuningFile : public SkiFixture {};

} // namespace

TEST_F(SkiTuningFile, EveryKeyOfTheDemoTuningCanDriveARun) {
    SkiTuning tuning;
    ASSERT_TRUE(tuning.readFile());
    EXPECT_EQ(tuning.invalidKey(), "");
    SkiTuning zero;
    EXPECT_EQ(zero.invalidKey(), "maxVelocityX") << "the first key in file order";
}

TEST_F(SkiTuningFile, AMissingOrBadValueOrNodeLeavesForTheHouseMap) {
    const std::string demoLayout = eng::FileUtils::getInstance()->getStringFromFile(P009::kLayoutFile);
    std::string noBoard = demoLayout;
    noBoard.replace(noBoard.find("\"board\""), 7, "\"plank\"");
    struct Case {
        const char* what;
        std::string file, content;
    } cases[] = {
        {"no dictionary", SkiTuning::kFile, "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
        {"maxVelocityY missing", SkiTuning::kFile, tuningWith("maxVelocityY", "")},
        {"maxVelocityX zero", SkiTuning::kFile, tuningWith("maxVelocityX", "0")},
        {"accelY negative", SkiTuning::kFile, tuningWith("accelY", "-300")},
        {"treeHeight zero", SkiTuning::kFile, tuningWith("treeHeight", "0")},
        {"lineRoadHeight negative", SkiTuning::kFile, tuningWith("lineRoadHeight", "-768")},
        {"roadCount 3", SkiTuning::kFile, tuningWith("roadCount", "3")},
        {"maxVelocityY infinite", SkiTuning::kFile, tuningWith("maxVelocityY", "inf")},
        {"lineX1 missing", SkiTuning::kFile, tuningWith("lineX1", "")},
        {"a layout without the board", P009::kLayoutFile, noBoard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        overrideAssets({{c.file, c.content}});
        eng::Director::getInstance()->replaceScene(eng::Scene::create()); // off the map of the case before
        step(2);
        ASSERT_FALSE(onHouseMap());
        P009* ski = enterSki();
        ASSERT_NE(ski, nullptr);
        eng::RefPtr<P009> keep(ski); // read after it has left for the house map
        EXPECT_FALSE(ski->isPlayable());
        EXPECT_EQ(ski->getWorld(), nullptr);
        EXPECT_EQ(ski->getTrack(), nullptr);
        EXPECT_NE(ski->getBackButton(), nullptr) << "the frame is whole";
        step(1);
        EXPECT_FALSE(ski->isRunning());
        // The loading screen's road (its fades, the map's preload); the scene is gone after this.
        EXPECT_TRUE(stepUntilReal(onHouseMap));
        restoreAssets();
    }
}

// Offsets and factors where 0 or a negative value faults nothing: the run is built and goes on.
TEST_F(SkiTuningFile, OffsetsAndFactorsOfZeroOrLessStillDriveARun) {
    const std::pair<const char*, const char*> cases[] = {
        {"lineX1", "0"},          {"leftY1", "0"},        {"lineY3", "0"},           {"rightX2", "-40"},
        {"curveRoadOffset", "0"}, {"maxScaleRatio", "0"}, {"minJumpVelocityY", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.second);
        overrideAssets({{SkiTuning::kFile, tuningWith(c.first, c.second)}});
        SkiTuning tuning;
        ASSERT_TRUE(tuning.readFile());
        EXPECT_EQ(tuning.invalidKey(), "");
        eng::Director::getInstance()->replaceScene(eng::Scene::create());
        step(2);
        P009* ski = enterSki();
        ASSERT_NE(ski, nullptr);
        EXPECT_TRUE(ski->isPlayable());
        EXPECT_NE(ski->getTrack(), nullptr);
        restoreAssets();
    }
}

TEST_F(SkiTuningFile, AValidTuningBuildsTheRunWithFiniteMeasures) {
    P009* ski = enterSki();
    ASSERT_NE(ski, nullptr);
    ASSERT_TRUE(ski->isPlayable());
    ASSERT_NE(ski->getTrack(), nullptr);
    EXPECT_GT(ski->getRoadLength(), 0);
    untilRunning(ski);
    stepSeconds(2);
    EXPECT_TRUE(std::isfinite(ski->getCursor()->getPositionY()));
    EXPECT_TRUE(std::isfinite(ski->getBoard()->getRotation()));
    EXPECT_FALSE(onHouseMap());
}
