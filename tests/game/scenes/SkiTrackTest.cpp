// The ski road generator: the kinds of segments, their points, the items, scenery and bodies built
// on them, and what the road shows and drops while it scrolls. Generated for several seeds.
#include "game/scenes/attic_snow_ski/SkiTrack.h"
#include "engine/base/Log.h"
#include "framework/core/XKLayer.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/widgets/Box2DAdapter.h"
#include "game/scenes/attic_snow_ski/TerrainSprite.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

using eng::Vec2;
using Kinds = std::vector<SkiTrack::PathType>;

namespace {

// Sets up a physics world and a small stage, then runs the generator against it. Segment lists
// come from the C random generator, so seeding it again with the same number reproduces a road,
// and the tests use that to compare a finished road with its path. Each call of the make helper
// replaces the track under test, which ends the use of any earlier reference.
class SkiTrackTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        ASSERT_TRUE(tuning.readFile());
        world = std::make_unique<b2World>(b2Vec2(0, 0));
        background = eng::Node::create();
        scene()->addChild(background);
        tracks = eng::Node::create();
        background->addChild(tracks);
        layout = XKLayer::create();
        scene()->addChild(layout);
        start = XKSprite::create("game/p009_ski/track/slope4.png"); // 160 x 60, scaled to 480 x 180
        start->setScale(3);
        start->setPosition(150, 300); // over the left trees of the first straight
        background->addChild(start);
        finish = XKSprite::create("game/p009_ski/track/slope4.png");
        background->addChild(finish);
    }
    void TearDown() override {
        // The track goes first because it holds pointers to bodies that belong to the world, and
        // the world frees them.
        track.reset();
        world.reset();
        AppFixture::TearDown();
    }
    // Reads the stage members at the time of the call, so a test that replaces a node has to do so
    // before making the next road. The reference returned stays valid until the next call or until
    // the track is reset.
    SkiTrack& make(const SkiTuning& t) {
        track = std::make_unique<SkiTrack>();
        SkiTrack::Stage stage;
        stage.world = world.get();
        stage.background = background;
        stage.tracks = tracks;
        stage.layout = layout;
        stage.start = start;
        stage.finish = finish;
        track->setUp(t, stage);
        return *track;
    }
    // The road of each seed 1 to 6 built whole (roadCount 8: seven segments), checked, and taken
    // down again so that the next seed starts from the same stage.
    void eachRoad(const std::function<void(unsigned, const SkiTrack::SegmentList&, SkiTrack&)>& check) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            // The path is made before the road and with the same seed. The two agree only because
            // createRoad draws its path from the random sequence first; anything drawn ahead of it
            // there would make this list describe another road.
            const SkiTrack::SegmentList list = pathFor(seed, tuning);
            SkiTrack& road = make(tuning);
            std::srand(seed);
            road.createRoad();
            ASSERT_EQ(list.size(), 7u);
            check(seed, list, road);
            // A failed ASSERT inside the callback leaves only the callback, so the loop has to
            // look for it and stop by itself.
            if (HasFatalFailure()) return;
            track.reset(); // the trees still held go with the road
            background->removeAllChildren();
            // The old tracks node was a child of the background and went with the other children,
            // so the next road needs a new one.
            tracks = eng::Node::create();
            background->addChild(tracks);
            background->addChild(start);
            background->addChild(finish);
            for (b2Body* b = world->GetBodyList(); b;) {
                // The next body is fetched first, since destroying a body frees it along with its
                // link.
                b2Body* next = b->GetNext();
                world->DestroyBody(b);
                b = next;
            }
        }
    }
    // The segments a seed gives, made apart from the track under test.
    SkiTrack::SegmentList pathFor(unsigned seed, const SkiTuning& t) {
        SkiTrack other;
        // An empty stage is enough here: making the path touches neither world nor nodes.
        other.setUp(t, SkiTrack::Stage());
        std::srand(seed);
        return other.createPath();
    }

    SkiTuning tuning;
    std::unique_ptr<b2World> world;
    std::unique_ptr<SkiTrack> track;
    eng::Node* background = nullptr;
    eng::Node* tracks = nullptr;
    XKLayer* layout = nullptr;
    XKSprite* start = nullptr;
    XKSprite* finish = nullptr;
};

} // namespace

TEST_F(SkiTrackTest, KindsOpenAndCloseWithStraightsAndCurvesComeInOppositePairs) {
    const int counts[] = {2, 4, 5, 6, 7, 8, 12, 30};
    for (int count : counts) {
        SkiTuning t = tuning;
        t.roadCount = float(count);
        SkiTrack& road = make(t);
        for (unsigned seed = 1; seed <= 25; ++seed) {
            std::srand(seed);
            const Kinds kinds = road.createPathKinds();
            // A road has one segment fewer than roadCount but at least six: counts 2 to 7 all give
            // 6, 8 gives 7 and 30 gives 29.
            ASSERT_EQ(kinds.size(), size_t(std::max(6, count - 1))) << count << " seed " << seed;
            EXPECT_EQ(kinds[0], SkiTrack::kStraight);
            EXPECT_EQ(kinds[1], SkiTrack::kStraight);
            EXPECT_EQ(kinds[kinds.size() - 1], SkiTrack::kStraight);
            EXPECT_EQ(kinds[kinds.size() - 2], SkiTrack::kStraight);
            // With seven kinds the three in the middle may be a curve, a straight and the opposite
            // curve. The first curve sets this, the straight is passed over, and the second has to
            // differ and sets it back to -1. A value left at the end means a curve without its
            // partner, and the road would end shifted sideways.
            int open = -1; // the curve waiting for its opposite
            for (SkiTrack::PathType k : kinds) {
                if (k == SkiTrack::kStraight) continue;
                if (open < 0) {
                    open = k;
                } else {
                    EXPECT_NE(k, open) << count << " seed " << seed;
                    open = -1;
                }
            }
            EXPECT_EQ(open, -1) << count << " seed " << seed;
        }
    }
}

TEST_F(SkiTrackTest, SegmentsJoinRunDownAndEndWhereTheRoadBegan) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SkiTrack& road = make(tuning);
        std::srand(seed);
        const SkiTrack::SegmentList list = road.createPath();
        Vec2 at(tuning.roadLeftX(), 768);
        float height = 0;
        for (const SkiTrack::Segment& seg : list) {
            ASSERT_GE(seg.size(), 2u);
            // The comparison is exact: each segment repeats the last point of the one before, so
            // edges and strips meet without a gap.
            EXPECT_EQ(seg.front(), at);
            const float dy = seg.front().y - seg.back().y, dx = seg.back().x - seg.front().x;
            // The list carries no kinds, so a straight is recognised by its two points and the
            // lack of any sideways shift.
            if (seg.size() == 2 && dx == 0) {
                EXPECT_FLOAT_EQ(dy, tuning.lineRoadHeight);
            } else {
                EXPECT_FLOAT_EQ(dy, tuning.curveRoadHeight);
                EXPECT_FLOAT_EQ(std::fabs(dx), tuning.curveRoadOffset);
                for (size_t i = 1; i < seg.size(); ++i) {
                    // Points have to keep going down, with a small tolerance for rounding, and
                    // neighbours stay closer than twice the nominal spacing of 15.
                    EXPECT_LT(seg[i].y, seg[i - 1].y + 1e-3f);
                    EXPECT_LT(std::hypot(seg[i].x - seg[i - 1].x, seg[i].y - seg[i - 1].y), 2 * 15.0f);
                }
            }
            height += dy;
            at = seg.back();
        }
        // Every curve shifts the road by the same offset, and its partner shifts it back, so the
        // sum is zero.
        EXPECT_FLOAT_EQ(at.x, tuning.roadLeftX());
        EXPECT_FLOAT_EQ(road.roadLength, height);
    }
}

TEST_F(SkiTrackTest, BezierSamplingBounds) {
    struct Case {
        float step;
        int samples;
        float length; // the S curve's height
        // Zero leaves the exact count unchecked; the range further down applies instead.
        size_t points;
    };
    // A straight-down "curve" of height 300: the estimate over t = 0, 1/n, ... (n-1)/n.
    const Case cases[] = {
        {15, 4, 300, 0},
        {0, 4, 300, 0},
        {15, 0, 300, 0},
        {15, 4, 0, 1},
    };
    // For length 300 and step 15 the range is more than 10 and at most 21 points; step 0 counts as
    // 1 and gives more than 150 and at most 301. The end point is always present, even with no
    // samples, and a curve of no length is that point alone.
    for (const Case& c : cases) {
        SkiTrack::Segment points;
        const Vec2 p0(0, 0), p3(0, -c.length);
        SkiTrack::getPointVector(points, p0, Vec2(0, -c.length / 2), Vec2(0, -c.length / 2), p3, c.step, c.samples);
        ASSERT_FALSE(points.empty());
        EXPECT_EQ(points.back(), p3);
        if (c.points) {
            EXPECT_EQ(points.size(), c.points);
        }
        if (c.length > 0) {
            EXPECT_EQ(points.front(), p0);
            // A step below 1 counts as 1: about one point per point of length.
            const float step = std::max(c.step, 1.0f);
            EXPECT_GT(points.size(), size_t(c.length / step / 2));
            EXPECT_LE(points.size(), size_t(c.length / step) + 1);
        }
    }
}

TEST_F(SkiTrackTest, ARoadBuildsItsEdgeBodiesAndStrips) {
    eachRoad([&](unsigned, const SkiTrack::SegmentList& list, SkiTrack& road) {
        const size_t n = list.size();
        // The road no longer keeps its segments once it is built, so the checks rely on the list
        // made separately.
        EXPECT_TRUE(road.segments.empty());
        EXPECT_EQ(road.leftEdgeBodies.size(), n);
        EXPECT_EQ(road.rightEdgeBodies.size(), n);
        // Each segment adds three strips in the order road, left bank, right bank, which makes
        // index 2 the first right bank. They start hidden.
        ASSERT_EQ(road.terrainStrips.size(), 3 * n);
        for (TerrainSprite* strip : road.terrainStrips) {
            EXPECT_FALSE(strip->isVisible());
            EXPECT_EQ(strip->getParent(), tracks);
        }
        EXPECT_EQ(road.terrainStrips[2]->getPositionX(), tuning.roadWidth + 64);
        // One edge per pair of points; the right edge is the left one moved by the road's width.
        EXPECT_EQ(road.leftEdgeBodies[2]->GetFixtureList() != nullptr, true);
        int edges = 0;
        // The first segment is a straight of two points, hence one edge. World units are 32 points
        // each, and the vertices hold the full position rather than an offset from the body.
        for (b2Fixture* f = road.rightEdgeBodies[0]->GetFixtureList(); f; f = f->GetNext()) {
            auto* e = static_cast<b2EdgeShape*>(f->GetShape());
            EXPECT_NEAR(e->m_vertex1.x * 32, tuning.roadLeftX() + tuning.roadWidth, 1e-2);
            ++edges;
        }
        EXPECT_EQ(edges, 1);
        // A finished road counts one segment less than createPath alone does: seven segments give
        // 768 * 6 = 4608.
        EXPECT_FLOAT_EQ(road.roadLength, 768.0f * (n - 1)); // the fixture's heights are all 768
    });
}

TEST_F(SkiTrackTest, TheFinishLineEndsTheSecondToLastSegment) {
    eachRoad([&](unsigned, const SkiTrack::SegmentList& list, SkiTrack& road) {
        // The last segment lies beyond the finish, so there is still road to see below the line.
        // The picture is centred on the road, while the sensor line spans it from edge to edge.
        const Vec2 end = list[list.size() - 2].back();
        EXPECT_EQ(finish->getPosition(), Vec2(end.x + tuning.roadWidth / 2, end.y));
        ASSERT_NE(road.finishBody, nullptr);
        auto* line = static_cast<b2EdgeShape*>(road.finishBody->GetFixtureList()->GetShape());
        EXPECT_NEAR(line->m_vertex1.y * 32, end.y, 1e-2);
        EXPECT_NEAR((line->m_vertex2.x - line->m_vertex1.x) * 32, tuning.roadWidth, 1e-2);
    });
}

TEST_F(SkiTrackTest, ItemsStandBelowTheFirstScreenAndAboveTheLastSegments) {
    eachRoad([&](unsigned, const SkiTrack::SegmentList& list, SkiTrack& road) {
        // Items end with the third segment from the last. With seven segments of 768 starting at y
        // 768, that is 768 - 5 * 768 = -3072, so items lie between 0 and -3072.
        const float lowest = list[list.size() - 3].back().y;
        EXPECT_EQ(road.flagTotal, int(road.flagSprites.size()));
        EXPECT_GT(road.flagTotal, 0);
        EXPECT_EQ(road.flagBodies.size(), road.flagSprites.size());
        EXPECT_EQ(road.padBodies.size() + road.rampBodies.size(), road.padSprites.size() + road.rampSprites.size());
        for (const std::vector<XKSprite*>* items : {&road.flagSprites, &road.padSprites, &road.rampSprites})
            for (XKSprite* item : *items) {
                EXPECT_EQ(item->getTag(), 1);
                EXPECT_LE(item->getPositionY(), 0);
                EXPECT_GE(item->getPositionY(), lowest - 1e-3f);
                EXPECT_EQ(item->getParent(), background);
                EXPECT_EQ(item->getLocalZOrder(), 500);
                // Sprite and body point at each other, so whichever is removed first has to clear
                // the other's pointer.
                auto* body = static_cast<b2Body*>(item->getUserData());
                ASSERT_NE(body, nullptr);
                EXPECT_EQ(b2compat::userData<eng::Node>(body), item);
                EXPECT_EQ(body->GetType(), b2_staticBody);
                auto* box = static_cast<b2PolygonShape*>(body->GetFixtureList()->GetShape());
                // Vertex 2 of a box shape is its upper right corner, at half the width in world
                // units. Times 32 for points and times 2 for the whole width makes 64.
                EXPECT_NEAR(box->m_vertices[2].x * 64, item->getContentSize().width, 1e-2);
            }
        // The flag sprite is an invisible stand for the body and position; what the player sees is
        // the skeleton in its user reference, offset from it.
        for (XKSprite* flag : road.flagSprites) {
            EXPECT_FALSE(flag->isVisible());
            auto* skeleton = dynamic_cast<XKSkeletonAnimation*>(flag->getUserRef());
            ASSERT_NE(skeleton, nullptr);
            EXPECT_EQ(skeleton->getPosition(), flag->getPosition() + Vec2(-43, -63));
            EXPECT_FALSE(skeleton->isVisible());
        }
        for (XKSprite* pad : road.padSprites)
            EXPECT_NE(pad->getUserRef(), nullptr);
    });
}

TEST_F(SkiTrackTest, SceneryWaitsOffStageAwayFromTheStartBanner) {
    eachRoad([&](unsigned seed, const SkiTrack::SegmentList& list, SkiTrack& road) {
        // Never on the start banner; cable cars hang every third screen.
        const eng::Rect banner = start->getContentRectInWorld();
        EXPECT_FALSE(road.trees.empty());
        {
            SkiTrack bare; // the same road without a banner puts trees there
            SkiTrack::Stage stage;
            stage.world = world.get();
            stage.background = background;
            bare.setUp(tuning, stage);
            // Path, items and trees are made in the same order as in createRoad, so they use up
            // the same random numbers. The path returned is dropped, as the call is needed for
            // that sequence. Without this count the banner check below could pass simply because
            // no tree ever fell there.
            std::srand(seed);
            bare.createPath();
            bare.createItems(list);
            bare.createTrees(list);
            size_t onBanner = 0;
            for (eng::Sprite* tree : bare.trees)
                onBanner += banner.containsPoint(background->convertToWorldSpace(tree->getPosition()));
            EXPECT_GT(onBanner, 0u) << seed;
        }
        for (eng::Sprite* tree : road.trees) {
            // Until it scrolls into view a tree has no parent, so the road's own hold is all that
            // keeps it alive.
            EXPECT_EQ(tree->getParent(), nullptr);
            EXPECT_FALSE(tree->isVisible());
            EXPECT_GE(tree->getTag(), 100);
            EXPECT_FALSE(banner.containsPoint(background->convertToWorldSpace(tree->getPosition())));
        }
        EXPECT_EQ(road.cableCars.size(), 2u); // screens 1 and 4 of 7
        for (auto* car : road.cableCars)
            EXPECT_EQ(car->getParent(), layout);
    });
}

TEST_F(SkiTrackTest, ATuningFileThatIsMissingOrZeroBuildsWithoutHanging) {
    SkiTuning zero;
    EXPECT_FALSE(zero.readFile("game/p009_ski/missing.plist"));
    SkiTrack& road = make(zero);
    // The road falls back to a count of 4, which the minimum of six segments then overrides: 6
    // bodies on each side and 6 * 3 = 18 strips.
    EXPECT_EQ(road.getTuning().roadCount, 4);
    std::srand(3);
    road.createRoad();
    EXPECT_TRUE(road.trees.empty());
    EXPECT_EQ(road.leftEdgeBodies.size(), 6u);
    EXPECT_EQ(road.terrainStrips.size(), 18u);

    SkiTuning flatTrees = tuning;
    // Good tuning with only this value at zero shows that the tree height alone decides whether
    // trees are planted.
    flatTrees.treeHeight = 0;
    SkiTrack& second = make(flatTrees);
    std::srand(3);
    second.createRoad();
    EXPECT_TRUE(second.trees.empty());
}

TEST_F(SkiTrackTest, ScrollingShowsFlagsAndSceneryAndDropsWhatLeftAtTheTop) {
    SkiTrack& road = make(tuning);
    std::srand(5);
    road.createRoad();
    ASSERT_FALSE(road.flagSprites.empty());
    const size_t flags = road.flagSprites.size(), trees = road.trees.size();
    // Standing still nothing happens.
    road.updateItems(0, 0, 0);
    EXPECT_FALSE(road.flagSprites.front()->isVisible() ||
                 static_cast<eng::Node*>(road.flagSprites.front()->getUserRef())->isVisible());

    // Scroll the first flag into view: its skeleton shows, the proxy stays hidden.
    XKSprite* first = road.flagSprites.front();
    // Places the flag at mid-screen: a flag at y -500 moves the background to 884, and -500 + 884
    // = 384.
    background->setPositionY(384 - first->getPositionY());
    road.updateItems(1 / 60.0f, 800, 0);
    auto* skeleton = static_cast<eng::Node*>(first->getUserRef());
    EXPECT_TRUE(skeleton->isVisible());
    EXPECT_FALSE(first->isVisible());
    // Scenery in view goes on stage at its tag as z-order and the road gives up its hold.
    road.updateTree(1 / 60.0f);
    size_t onStage = 0;
    for (eng::Sprite* tree : road.trees)
        if (tree->getParent() == background) {
            ++onStage;
            EXPECT_TRUE(tree->isVisible());
            EXPECT_EQ(tree->getLocalZOrder(), tree->getTag());
        }
    EXPECT_GT(onStage, 0u);
    // Trees put on stage stay in the list, because the road still has to find them when they leave
    // at the top.
    EXPECT_EQ(road.trees.size(), trees);

    // Far past the top: the flag and its skeleton are dropped; its body no longer names it.
    eng::RefPtr<eng::Node> keepSkeleton(skeleton);
    // The body is fetched now because the flag may be freed by the next update, after which it
    // must not be touched. The body itself remains in the world with its pointer cleared, so a
    // later contact finds no sprite.
    auto* body = static_cast<b2Body*>(first->getUserData());
    background->setPositionY(768 + 200 - first->getPositionY());
    road.updateItems(1 / 60.0f, 800, 0);
    EXPECT_EQ(road.flagSprites.size(), flags - 1);
    EXPECT_EQ(keepSkeleton->getParent(), nullptr);
    EXPECT_EQ(body->GetUserData().pointer, 0u);
    road.updateTree(1 / 60.0f);
    EXPECT_LT(road.trees.size(), trees);
}
