// Bezier path files of the demo pack (assets/demo/test/bezier): the node records, the sampled
// polylines, the action lists with and without closing, and files that cannot be used.
#include "engine/actions/InstantActions.h"
#include "engine/actions/MoveActions.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "framework/services/XKUtilsBezier.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

using eng::BezierConfig;
using eng::Vec2;

namespace {

const char* const kPath = "test/bezier/path.plist";

// The fixture's pool: position, in-handle, out-handle.
const BezierConfig kPool[4] = {
    {{0, 0}, {-10, 0}, {10, 20}},
    {{100, 0}, {80, -10}, {120, 10}},
    {{200, 50}, {190, 40}, {210, 60}},
    {{300, 0}, {290, 10}, {310, -10}},
};

Vec2 bezier(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t) {
    return {eng::bezierAt(p0.x, p1.x, p2.x, p3.x, t), eng::bezierAt(p0.y, p1.y, p2.y, p3.y, t)};
}

void expectNear(const Vec2& a, const Vec2& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
}

void expectRecord(const BezierConfig& got, const BezierConfig& want, const std::string& what) {
    expectNear(got.endPosition, want.endPosition, what + " position");
    expectNear(got.controlPoint1, want.controlPoint1, what + " in-handle");
    expectNear(got.controlPoint2, want.controlPoint2, what + " out-handle");
}

// Where a move puts the node halfway, started from `from`.
Vec2 halfway(eng::FiniteTimeAction* action, const Vec2& from) {
    eng::Node* node = eng::Node::create();
    node->setPosition(from);
    action->startWithTarget(node);
    action->update(0.5f);
    return node->getPosition();
}

class BezierPath : public AppFixture {};

} // namespace

TEST_F(BezierPath, CurvesAreReadAsNodeRecords) {
    const auto curves = XKUtils::preReadBezierPlist(kPath);
    ASSERT_EQ(curves.size(), 5u);
    const std::vector<std::vector<int>> positions = {{0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2, 3, 0}, {2}, {}};
    for (size_t c = 0; c < curves.size(); ++c) {
        ASSERT_EQ(curves[c].size(), positions[c].size()) << "curve " << c;
        for (size_t i = 0; i < curves[c].size(); ++i)
            expectRecord(curves[c][i], kPool[positions[c][i]], "curve " + std::to_string(c));
    }
}

TEST_F(BezierPath, SegmentSamplesAreEvenInTheParameter) {
    // B(t) = (100 t, 0): with 2 samples the estimate covers only t = 0 .. 1/2, so 50 units.
    const Vec2 p0(0, 0), p1(100.0f / 3, 0), p2(200.0f / 3, 0), p3(100, 0);
    struct Case {
        int spacing, samples;
        std::vector<float> xs;
    };
    const Case cases[] = {
        {10, 2, {0, 20, 40, 60, 80}},
        {10, 1, {0, 20, 40, 60, 80}}, // fewer than 2 samples count as 2
        {25, 2, {0, 50}},
        {60, 2, {}}, // spacing beyond the estimate
        {50, 2, {0}},
    };
    for (const Case& c : cases) {
        std::vector<Vec2> out{{-1, -1}}; // appended to, never cleared
        XKUtils::getPointVector(out, p0, p1, p2, p3, c.spacing, c.samples);
        ASSERT_EQ(out.size(), c.xs.size() + 1) << "spacing " << c.spacing;
        for (size_t i = 0; i < c.xs.size(); ++i)
            expectNear(out[i + 1], Vec2(c.xs[i], 0), "sample");
    }
    // Spacing 0 or less counts as 1: one point per unit of the 50-unit estimate.
    for (int spacing : {0, -5}) {
        std::vector<Vec2> out;
        XKUtils::getPointVector(out, p0, p1, p2, p3, spacing, 2);
        EXPECT_EQ(out.size(), 50u);
    }
}

TEST_F(BezierPath, SegmentsOfDamagedFilesGiveNoPoints) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Infinite, undefined and absurdly long (a file asking for gigabytes of points).
    for (const Vec2& far : {Vec2(inf, 0), Vec2(nan, 0), Vec2(3e9f, 3e9f)}) {
        std::vector<Vec2> out;
        XKUtils::getPointVector(out, Vec2(0, 0), Vec2(0, 0), far, far, 1, 2);
        EXPECT_TRUE(out.empty()) << far.x;
    }
}

TEST_F(BezierPath, PolylinesRunFromTheFirstNodeExactlyToTheLast) {
    const auto lines = XKUtils::readBezierPonitsFromPlist(kPath, 10, 16);
    ASSERT_EQ(lines.size(), 5u);
    // Curve 0, 1, 2: two segments from each node's out-handle to the next one's in-handle.
    std::vector<Vec2> expected;
    XKUtils::getPointVector(expected, kPool[0].endPosition, kPool[0].controlPoint2, kPool[1].controlPoint1,
                            kPool[1].endPosition, 10, 16);
    const size_t firstSegment = expected.size();
    XKUtils::getPointVector(expected, kPool[1].endPosition, kPool[1].controlPoint2, kPool[2].controlPoint1,
                            kPool[2].endPosition, 10, 16);
    expected.push_back(kPool[2].endPosition);
    ASSERT_EQ(lines[0].size(), expected.size());
    EXPECT_GT(firstSegment, 5u);
    EXPECT_EQ(lines[0].front(), kPool[0].endPosition);
    EXPECT_EQ(lines[0].back(), kPool[2].endPosition);
    EXPECT_EQ(lines[0][firstSegment], kPool[1].endPosition);
    for (size_t i = 0; i < expected.size(); ++i)
        expectNear(lines[0][i], expected[i], "point " + std::to_string(i));
    // A curve of fewer than two nodes has no polyline.
    EXPECT_TRUE(lines[3].empty());
    EXPECT_TRUE(lines[4].empty());
}

TEST_F(BezierPath, ActionsPlaceThenMoveSegmentBySegment) {
    eng::LogCapture log;
    const auto open = XKUtils::readBezierActionPlist(kPath, 0.5f, false);
    ASSERT_EQ(open.size(), 5u);
    // 0, 1, 2: a placement at point 0, then moves to 1 and 2, each 0.5 s.
    ASSERT_EQ(open[0].size(), 3u);
    auto* place = dynamic_cast<eng::Place*>(open[0].at(0));
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->getPlacePosition(), kPool[0].endPosition);
    for (size_t i = 1; i < 3; ++i) {
        ASSERT_NE(dynamic_cast<eng::BezierTo*>(open[0].at(i)), nullptr);
        EXPECT_FLOAT_EQ(open[0].at(i)->getDuration(), 0.5f);
        const BezierConfig& from = kPool[i - 1];
        const BezierConfig& to = kPool[i];
        expectNear(halfway(open[0].at(i), from.endPosition),
                   bezier(from.endPosition, from.controlPoint2, to.controlPoint1, to.endPosition, 0.5f), "move");
    }
    EXPECT_EQ(open[1].size(), 4u);
    // Without closing, a move to position 0 has no point before it: that curve is left empty.
    EXPECT_TRUE(open[2].empty());
    EXPECT_TRUE(log.contains("readBezierActionPlist: test/bezier/path.plist: a move to position 0", "XKUtils"));
    // One position: the placement alone; no positions: nothing.
    ASSERT_EQ(open[3].size(), 1u);
    EXPECT_EQ(dynamic_cast<eng::Place*>(open[3].at(0))->getPlacePosition(), kPool[2].endPosition);
    EXPECT_TRUE(open[4].empty());

    // Closing: the last move returns to point 0 with the pool's last out-handle and point 0's in-handle.
    const auto closed = XKUtils::readBezierActionPlist(kPath, 1.0f, true);
    ASSERT_EQ(closed.size(), 5u);
    const Vec2 back3 =
        bezier(kPool[3].endPosition, kPool[3].controlPoint2, kPool[0].controlPoint1, kPool[0].endPosition, 0.5f);
    ASSERT_EQ(closed[2].size(), 5u); // 0, 1, 2, 3, 0: the loop closes from point 3
    expectNear(halfway(closed[2].at(4), kPool[3].endPosition), back3, "closing move from 3");
    expectNear(halfway(closed[2].at(3), kPool[2].endPosition),
               bezier(kPool[2].endPosition, kPool[2].controlPoint2, kPool[3].controlPoint1, kPool[3].endPosition, 0.5f),
               "move to 3");
    ASSERT_EQ(closed[1].size(), 4u); // 0, 1, 2, 3: its entry 3 becomes the move from 2 back to 0
    expectNear(halfway(closed[1].at(3), kPool[2].endPosition),
               bezier(kPool[2].endPosition, kPool[3].controlPoint2, kPool[0].controlPoint1, kPool[0].endPosition, 0.5f),
               "closing move from 2");
    EXPECT_EQ(closed[3].size(), 1u); // nothing to close on one position
}

TEST_F(BezierPath, FilesThatCannotBeUsedGiveNothing) {
    struct Case {
        const char* file;
        const char* logged;
    };
    const Case cases[] = {
        {"test/bezier/missing.plist", "missing or not a property list"},
        {"test/bezier/truncated.plist", "missing or not a property list"},
        {"test/bezier/no_curves.plist", "needs the arrays"},
        {"test/bezier/bad_point.plist", "is not position|in-handle|out-handle"},
    };
    for (const Case& c : cases) {
        eng::LogCapture log;
        EXPECT_TRUE(XKUtils::preReadBezierPlist(c.file).empty()) << c.file;
        EXPECT_TRUE(XKUtils::readBezierPonitsFromPlist(c.file, 10, 8).empty()) << c.file;
        EXPECT_TRUE(XKUtils::readBezierActionPlist(c.file, 1.0f, true).empty()) << c.file;
        EXPECT_TRUE(log.contains(c.logged, "XKUtils")) << c.file;
    }

    // Positions outside the pool empty their own curve only.
    eng::LogCapture log;
    const char* const file = "test/bezier/out_of_pool.plist";
    const auto curves = XKUtils::preReadBezierPlist(file);
    ASSERT_EQ(curves.size(), 4u);
    EXPECT_EQ(curves[0].size(), 2u);
    EXPECT_TRUE(curves[1].empty());
    EXPECT_TRUE(curves[2].empty());
    EXPECT_EQ(curves[3].size(), 1u);
    EXPECT_TRUE(log.contains("curve position 7 outside the 2 points", "XKUtils"));
    const auto actions = XKUtils::readBezierActionPlist(file, 1.0f, false);
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[0].size(), 2u);
    EXPECT_TRUE(actions[1].empty());
    EXPECT_TRUE(actions[2].empty());
    EXPECT_EQ(actions[3].size(), 1u);
    const auto lines = XKUtils::readBezierPonitsFromPlist(file, 10, 4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].back(), Vec2(100, 0));
}
