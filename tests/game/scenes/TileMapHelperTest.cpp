// The tile map helper on the lamp puzzle's own maps: loading and replacing, coordinate conversions
// at the map's edges, the segment test, and safe answers without a map.
#include "game/scenes/lobby_hall/TiledMapHelper.h"

#include "engine/base/Log.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"

#include <string>

using eng::Rect;
using eng::Vec2;

namespace {

// The map SetUp loads before each test body; tests that need another map call initTmxData again on
// the same helper.
const char* const kMap1 = "game/p002_hall/p002_hall_03/map1.tmx";
// Tile side in points, then the grid: 16 x 40 by 14 x 40 makes map1 640 x 560, the base of the
// expected numbers below.
constexpr float kTile = 40, kCols = 16, kRows = 14;

// Gives each test a helper that starts afresh with map1 loaded. Without a GL context the body is
// skipped, but TearDown still runs.
class TileMapHelperTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        // The helper is shared through getInstance, so an instance left from earlier code would
        // bring its map along; dropping it first makes the start the same for every test.
        TiledMapHelper::destroy();
        helper = TiledMapHelper::getInstance();
        helper->initTmxData(kMap1);
        ASSERT_NE(helper->getTmxMap(), nullptr);
    }
    void TearDown() override {
        TiledMapHelper::destroy();
        AppFixture::TearDown();
    }
    // Not owned: it points at the shared instance, so it must not be used after destroy. Stays
    // null when SetUp skips.
    TiledMapHelper* helper = nullptr;
};

} // namespace

TEST_F(TileMapHelperTest, ThePuzzleMapsHoldWhatTheTreeSceneNeeds) {
    for (int m = 1; m <= 4; ++m) {
        const std::string file = "game/p002_hall/p002_hall_03/map" + std::to_string(m) + ".tmx";
        helper->initTmxData(file);
        eng::TMXTiledMap* map = helper->getTmxMap();
        ASSERT_NE(map, nullptr) << file;
        eng::TMXLayer* tree = map->getLayer("tree");
        ASSERT_NE(tree, nullptr) << file;
        // At least 16 x 14, so that the hint tile read at (15, 13) lies on the map; a larger map
        // passes and is counted whole.
        EXPECT_GE(map->getMapSize().width, 16) << file;
        EXPECT_GE(map->getMapSize().height, 14) << file;
        int power = 0, lamps = 0;
        for (int r = 0; r < map->getMapSize().height; ++r)
            for (int c = 0; c < map->getMapSize().width; ++c) {
                const uint32_t gid = tree->getTileGIDAt(Vec2(float(c), float(r)));
                EXPECT_LE(gid, 5u) << file;
                // The comparison adds 1 or 0. Gid 5 must occur exactly once in a map, gid 4 at
                // least once.
                power += gid == 5;
                lamps += gid == 4;
            }
        EXPECT_EQ(power, 1) << file;
        EXPECT_GE(lamps, 1) << file;
        const uint32_t hint = tree->getTileGIDAt(Vec2(15, 13));
        EXPECT_TRUE(hint >= 1 && hint <= 3) << file << ": the hint tile must be a wire";
    }
}

TEST_F(TileMapHelperTest, ConversionsAtTheEdgesOfTheMap) {
    EXPECT_EQ(helper->getMapSize(), eng::Size(kCols * kTile, kRows * kTile));
    // Positions grow upwards from the bottom while rows count down from the top, so a row comes
    // from top - y: y 100 gives (560 - 100) / 40 = 11.5, row 11.
    const float top = kRows * kTile;
    struct Case {
        Vec2 position;
        Vec2 tile;
    };
    const Case cases[] = {
        {{-0.5f, 100}, {0, 11}},    // less than a pixel left of the map: still column 0
        {{-1.5f, 100}, {-1, -1}},   // a pixel or more left: outside
        {{10, top + 0.5f}, {0, 0}}, // less than a pixel above the top: still row 0
        {{10, top + 1}, {-1, -1}},  // a pixel or more above: outside
        {{0, 0}, {0, 14}},          // the bottom edge belongs to the row below the map
        {{639.9f, 0.5f}, {15, 13}}, {{41, top - 41}, {1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(helper->tileCoordForPosition(c.position), c.tile) << c.position.x << ", " << c.position.y;

    // A tile maps to its centre and back to itself: (2, 13) gives (100, 20), then 100 / 40 = 2.5
    // and 540 / 40 = 13.5 cut down to (2, 13).
    for (int r = 0; r < kRows; ++r)
        for (int col = 0; col < kCols; ++col) {
            const Vec2 tile{float(col), float(r)};
            EXPECT_EQ(helper->tileCoordForPosition(helper->positionForTileCoord(tile)), tile);
        }
    EXPECT_EQ(helper->positionForTileCoord(Vec2(0, 0)), Vec2(20, top - 20));
    EXPECT_EQ(helper->getRectForTileCoord(Vec2(2, 13)), Rect(80, 0, 40, 40));

    EXPECT_TRUE(helper->isValidTileCoord(Vec2(kCols - 1, kRows - 1)));
    EXPECT_TRUE(helper->isValidTileCoord(Vec2(0, 0)));
    EXPECT_FALSE(helper->isValidTileCoord(Vec2(kCols, 0)));
    // Row 14 is what tileCoordForPosition returns for y 0, so a result without -1 can still be off
    // the map and needs this check.
    EXPECT_FALSE(helper->isValidTileCoord(Vec2(0, kRows)));
    EXPECT_FALSE(helper->isValidTileCoord(Vec2(-1, 0)));
    EXPECT_FALSE(helper->isPropertyAtTileCoord("kind", Vec2(0, 13)));
    EXPECT_FALSE(helper->isPropertyAtTileCoord("", Vec2(-5, 99)));
}

TEST_F(TileMapHelperTest, SegmentAgainstRectangle) {
    // Spans 100 to 150 on both axes, edges included: touching one counts as meeting, while ending
    // at x 99 does not.
    const Rect r(100, 100, 50, 50);
    struct Case {
        const char* name;
        Vec2 a, b;
        bool meets;
    };
    const Case cases[] = {
        {"ends inside", {0, 0}, {120, 120}, true},
        {"ends on the edge", {0, 125}, {100, 125}, true},
        {"crosses from outside to outside", {0, 125}, {300, 125}, true},
        {"crosses a corner diagonally", {90, 160}, {160, 90}, true},
        {"starts inside, ends outside", {125, 125}, {300, 125}, true},
        {"passes beside", {0, 160}, {300, 160}, false},
        {"stops short", {0, 125}, {99, 125}, false},
        {"runs along the top edge", {0, 150}, {300, 150}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(helper->isLineIntersectsRect(c.a, c.b, r), c.meets) << c.name;
}

TEST_F(TileMapHelperTest, ASecondLoadReleasesTheFirstMap) {
    eng::RefPtr<eng::TMXTiledMap> first(helper->getTmxMap());
    // A freshly loaded map still has a release pending in the pool; draining it leaves only the
    // lasting references to count.
    eng::AutoreleasePool::instance().drain();
    EXPECT_EQ(first->getReferenceCount(), 2u); // the helper's and ours
    helper->initTmxData("game/p002_hall/p002_hall_03/map2.tmx");
    EXPECT_EQ(first->getReferenceCount(), 1u);
    // Holding the first map keeps its address taken, so a different pointer proves a different
    // map.
    EXPECT_NE(helper->getTmxMap(), first.get());

    // destroy gives up the map held last.
    eng::RefPtr<eng::TMXTiledMap> second(helper->getTmxMap());
    eng::AutoreleasePool::instance().drain();
    TiledMapHelper::destroy();
    EXPECT_EQ(second->getReferenceCount(), 1u);
    // Asks for the instance again, as the old pointer is stale after destroy; the new one starts
    // without a map.
    EXPECT_EQ(TiledMapHelper::getInstance()->getTmxMap(), nullptr);
}

TEST_F(TileMapHelperTest, WithoutAMapEveryQueryIsSafe) {
    eng::LogCapture log;
    // A failed load must also drop map1 from SetUp, not leave it in place.
    helper->initTmxData("game/p002_hall/p002_hall_03/no_such_map.tmx");
    EXPECT_EQ(helper->getTmxMap(), nullptr);
    // Forgets whatever the failed load logged, so the last check covers the queries alone.
    log.clear();
    EXPECT_EQ(helper->tileCoordForPosition(Vec2(10, 10)), Vec2(-1, -1));
    EXPECT_EQ(helper->positionForTileCoord(Vec2(1, 1)), Vec2(0, 0));
    EXPECT_EQ(helper->getRectForTileCoord(Vec2(1, 1)), Rect());
    EXPECT_FALSE(helper->isValidTileCoord(Vec2(0, 0)));
    EXPECT_EQ(helper->getMapSize(), eng::Size());
    // Pure geometry that needs no map: (5, 5) lies inside the rectangle, so the answer is still
    // true.
    EXPECT_TRUE(helper->isLineIntersectsRect(Vec2(0, 0), Vec2(5, 5), Rect(0, 0, 10, 10)));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}
