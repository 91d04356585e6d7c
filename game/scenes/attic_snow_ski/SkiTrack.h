// SkiTrack: the generated road of one ski run and everything built on it.
//
// The road is a random sequence of straight and S-curved segments running down from the top of the
// screen (y = 768) to negative y; each segment is a point list along the road's left edge (the right
// edge is the same line moved right by roadWidth). On it stand flags, ramps and speed pads with
// static bodies, beside it trees, snowmen and houses, above it cable cars; each segment gets two
// static edge bodies and three terrain strips (road, left bank, right bank), and the end of the
// second-to-last segment gets the finish line.
//
// All coordinates are points of the background layer (y up); Box2D positions are points / 32. The
// ski scene owns one SkiTrack; its world, layers and banners are handed in with `Stage`, and the
// scene's per-frame step reads and trims the product lists.
//
// Guards on bad tuning (a missing file reads every key as 0): roadCount is raised to 4, a tree grid
// of width or height below 1 makes no trees (its rows would never end), a Bezier step below 1 counts
// as 1 and a sample count below 2 as 2.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "engine/scene/Sprite.h"
#include "game/scenes/attic_snow_ski/SkiTuning.h"

#include <deque>
#include <vector>

class b2Body;
class b2World;
class TerrainSprite;
class XKSkeletonAnimation;
class XKSprite;
namespace eng {
class Node;
} // namespace eng

class SkiTrack {
  public:
    // Kind of a road segment.
    enum PathType { kStraight = 0, kLeftCurve = 1, kRightCurve = 2 };
    using Segment = std::vector<eng::Vec2>;
    using SegmentList = std::deque<Segment>;

    // What the road is built into; nothing here is owned.
    struct Stage {
        b2World* world = nullptr;
        eng::Node* background = nullptr; // "bgLayer": items, trees, cable-car anchors
        eng::Node* tracks = nullptr;     // "tracks": the terrain strips
        eng::Node* layout = nullptr;     // the scene layout: cable-car skeletons
        XKSprite* start = nullptr;       // "start": no tree stands on it
        XKSprite* finish = nullptr;      // "finish": moved to the finish line
        eng::Size window{1363, 768};
    };

    static constexpr const char* kFlagSkeleton = "game/skeleton/p009/flag";
    static constexpr const char* kPadSkeleton = "game/skeleton/p009/p009jiasu";
    static constexpr const char* kCableSkeleton = "game/skeleton/p009/p009lanche";

    SkiTrack() = default;
    SkiTrack(const SkiTrack&) = delete;
    SkiTrack& operator=(const SkiTrack&) = delete;

    void setUp(const SkiTuning& tuning, const Stage& stage);

    // Builds everything; once, after the world exists.
    void createRoad();
    // The kinds of the segments, then the segments themselves from (roadLeftX, 768).
    std::vector<PathType> createPathKinds();
    SegmentList createPath();
    // One segment from start; start becomes its last point. Adds the segment's height to the road length.
    Segment createSegmentPath(PathType type, eng::Vec2& start);
    // Appends samples of the cubic Bezier p0..p3 about `step` apart, ending with p3.
    static void getPointVector(Segment& points, const eng::Vec2& p0, const eng::Vec2& p1, const eng::Vec2& p2,
                               const eng::Vec2& p3, float step, int samples);
    void createItems(SegmentList segments);
    void createTrees(SegmentList segments);
    void createCable(SegmentList segments);
    // Turns the first remaining segment into its edge bodies and terrain strips.
    void createRoadSegment(SegmentList& segments);

    // Flags coming on screen show their skeletons; flags gone out at the top are dropped. Only while
    // the skier moves.
    void updateItems(float dt, float forwardSpeed, float sideSpeed);
    // Scenery coming on screen goes on stage; scenery gone out at the top is removed.
    void updateTree(float dt);

    // ---- products (read and trimmed by the scene's step) ----------------------------------------
    SegmentList segments; // not yet turned into bodies and strips
    float roadLength = 0; // top of the road to the finish line, points
    int flagTotal = 0;
    std::vector<XKSprite*> flagSprites, rampSprites, padSprites; // owned by the background layer
    std::vector<b2Body*> flagBodies, rampBodies, padBodies;
    std::vector<b2Body*> leftEdgeBodies, rightEdgeBodies; // one per segment, top first
    std::vector<TerrainSprite*> terrainStrips;            // three per segment, top first
    b2Body* finishBody = nullptr;
    eng::RefVector<eng::Sprite> trees; // off stage until they scroll into view
    std::vector<XKSkeletonAnimation*> cableCars;

    const SkiTuning& getTuning() const { return tuning; }

  private:
    struct Item {
        eng::Vec2 position;
        int picture = 0; // ramps: slope%d.png
    };
    void makeFlag(const eng::Vec2& p);
    void makePad(const eng::Vec2& p);
    void makeRamp(const eng::Vec2& p, int picture);
    b2Body* makeItemBody(XKSprite* sprite);
    float worldY(eng::Node* node) const;

    SkiTuning tuning;
    Stage stage;
    int padRampBalance = 50;
};
