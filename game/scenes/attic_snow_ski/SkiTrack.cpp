// Contents: 1. road and path kinds  2. segments and Bezier sampling  3. items  4. scenery and cable
// cars  5. road segments (edge bodies, finish line, terrain strips)  6. on-screen updates
#include "game/scenes/attic_snow_ski/SkiTrack.h"

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/Box2DAdapter.h"
#include "game/scenes/attic_snow_ski/TerrainBottom.h"
#include "game/scenes/attic_snow_ski/TerrainSurface.h"

#include <algorithm>
#include <cmath>

namespace {

// Layout points per Box2D unit: positions and sizes are divided by this on their way into the
// physics world, so 64 points become 2 units.
constexpr float kPtm = 32.0f;
constexpr float kTopY = 768.0f;

void logFailure(const char* function, const char* message) {
    eng::logPrint(eng::LogPriority::Debug, "XKUtils", "%s: %s", function, message);
}

int rnd(int n) { return XKUtils::randomInt(n); }

// Cubic Bezier point: the four weights add up to 1, t 0 gives p0 and t 1 gives p3. At t 0.5 they
// are 0.125, 0.375, 0.375 and 0.125.
eng::Vec2 bezier(const eng::Vec2& p0, const eng::Vec2& p1, const eng::Vec2& p2, const eng::Vec2& p3, float t) {
    const float u = 1 - t;
    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

b2Body* edgeBody(b2World* world, const SkiTrack::Segment& points, float shiftX) {
    // A default body definition is static and sits at the origin, so the edge points below are
    // world coordinates. One body carries the whole polyline, one fixture per pair of neighbouring
    // points.
    b2BodyDef def;
    b2Body* body = world->CreateBody(&def);
    for (size_t i = 1; i < points.size(); ++i) {
        const b2Vec2 a((points[i - 1].x + shiftX) / kPtm, points[i - 1].y / kPtm);
        const b2Vec2 b((points[i].x + shiftX) / kPtm, points[i].y / kPtm);
        if (b2DistanceSquared(a, b) < b2_linearSlop * b2_linearSlop) continue; // no normal to collide with
        b2EdgeShape shape;
        shape.SetTwoSided(a, b);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = 0;
        body->CreateFixture(&fixture);
    }
    return body;
}

} // namespace

void SkiTrack::setUp(const SkiTuning& values, const Stage& where) {
    tuning = values;
    stage = where;
    if (tuning.roadCount < 4) {
        logFailure("SkiTrack::setUp", "roadCount below 4, 4 used");
        tuning.roadCount = 4;
    }
}

// ---- 1. road and path kinds ---------------------------------------------------------------------------

void SkiTrack::createRoad() {
    if (!stage.world || !stage.background) {
        logFailure("SkiTrack::createRoad", "no world or no background layer");
        return;
    }
    // createPath also adds each segment's height to roadLength. The last straight lies beyond the
    // finish line, so its height is taken off again on the next line.
    segments = createPath();
    roadLength -= tuning.lineRoadHeight;
    createItems(segments);
    createTrees(segments);
    createCable(segments);
    if (stage.finish && segments.size() >= 2) {
        // The finish picture stands at the end of the last segment but one, centred on the road.
        // createRoadSegment puts the finish edge at the same spot, so the two have to change
        // together.
        const eng::Vec2 end = segments[segments.size() - 2].back();
        stage.finish->setPosition(end.x + tuning.roadWidth / 2, end.y);
    }
    // Empties segments, so the items, trees, cable cars and finish picture have to be placed
    // before this; the create calls above work on copies of the list.
    while (!segments.empty())
        createRoadSegment(segments);
}

std::vector<SkiTrack::PathType> SkiTrack::createPathKinds() {
    enum class State { Free, AfterLeft, AfterRight };
    std::vector<PathType> kinds{kStraight, kStraight};
    int run = 2; // the two opening straights count
    State state = State::Free;
    // roadCount is a guide, not the exact number of pieces. The loop stops at roadCount - 4 and
    // three closing pieces follow: 20 gives 16 + 3 = 19. The loop runs at least once, so a
    // roadCount of 4 still gives 3 + 3 = 6.
    const size_t target = static_cast<size_t>(std::max(4.0f, tuning.roadCount)) - 4;
    // One more straight in a row is ever less likely; after the third it needs a draw of 0.
    static const float kFree[] = {0.4f, 0.25f, 0.15f, 0.0f};
    // Indexed by the number of straights since the last curve, 3 standing for 3 or more. After a
    // curve the chances are at least as high as in kFree, so the road tends to stay out to the
    // side for a while.
    static const float kAfterCurve[] = {0.55f, 0.35f, 0.15f, 0.0f};
    do {
        const float r = static_cast<float>(rnd(100)) / 100.0f;
        const int column = run < 3 ? run : 3;
        const float p = state == State::Free ? kFree[column] : kAfterCurve[column];
        if (r <= p) {
            kinds.push_back(kStraight);
            ++run;
        } else if (state == State::Free) {
            if (rnd(100) < 50) {
                kinds.push_back(kLeftCurve);
                state = State::AfterLeft;
            } else {
                kinds.push_back(kRightCurve);
                state = State::AfterRight;
            }
            run = 0;
        } else {
            // A second curve always undoes the first, so the road is never more than one
            // curveRoadOffset away from its starting column.
            kinds.push_back(state == State::AfterLeft ? kRightCurve : kLeftCurve);
            state = State::Free;
            run = 0;
        }
    } while (kinds.size() < target);
    // If the road is still out to one side, this piece is the curve that brings it back; the last
    // two straights then run in the starting column.
    kinds.push_back(state == State::AfterLeft ? kRightCurve : state == State::AfterRight ? kLeftCurve : kStraight);
    kinds.push_back(kStraight);
    kinds.push_back(kStraight);
    return kinds;
}

SkiTrack::SegmentList SkiTrack::createPath() {
    SegmentList list;
    // The road begins at the top of the first screen and runs towards falling y. createSegmentPath
    // moves start to the end of each piece, so neighbouring segments share a point.
    eng::Vec2 start(tuning.roadLeftX(), kTopY);
    for (PathType kind : createPathKinds())
        list.push_back(createSegmentPath(kind, start));
    return list;
}

// ---- 2. segments and Bezier sampling -------------------------------------------------------------------

SkiTrack::Segment SkiTrack::createSegmentPath(PathType type, eng::Vec2& start) {
    Segment points;
    const float x = start.x, y = start.y;
    if (type == kStraight) {
        points.emplace_back(x, y);
        // Both points take the very same x. createItems and createTrees compare the end points
        // exactly to tell a straight from a curve, so any rounding here would turn a straight into
        // a curve for them.
        points.emplace_back(x, y - tuning.lineRoadHeight);
        roadLength += tuning.lineRoadHeight;
    } else {
        const float d = type == kLeftCurve ? -tuning.curveRoadOffset : tuning.curveRoadOffset;
        const float h = tuning.curveRoadHeight;
        // The inner control points lie straight below the start and straight above the end, so the
        // curve leaves and arrives vertically and meets its neighbours without a kink.
        getPointVector(points, eng::Vec2(x, y), eng::Vec2(x, y - h / 2), eng::Vec2(x + d, y - h / 2),
                       eng::Vec2(x + d, y - h), 15, 4);
        roadLength += h;
    }
    start = points.back();
    return points;
}

void SkiTrack::getPointVector(Segment& points, const eng::Vec2& p0, const eng::Vec2& p1, const eng::Vec2& p2,
                              const eng::Vec2& p3, float step, int samples) {
    samples = std::max(samples, 2);
    step = std::max(step, 1.0f);
    float length = 0;
    eng::Vec2 previous = p0;
    for (int i = 1; i < samples; ++i) {
        const eng::Vec2 p = bezier(p0, p1, p2, p3, static_cast<float>(i) / samples);
        // A rough length from a few chords, used only to choose the number of points. With 4
        // samples it covers t 0 to 0.75; the leg up to p3 is not counted.
        length += std::hypot(p.x - previous.x, p.y - previous.y);
        previous = p;
    }
    // A length of 300 with step 15 gives m = 20: points at t 0, 0.05 and so on to 0.95, then p3
    // itself, 21 in all. Adding p3 unrounded keeps the joint with the next segment exact. When the
    // length is shorter than one step, p3 is the only point.
    const int m = static_cast<int>(length / step);
    for (int j = 0; j < m; ++j)
        points.push_back(bezier(p0, p1, p2, p3, static_cast<float>(j) / m));
    points.push_back(p3);
}

// ---- 3. items ------------------------------------------------------------------------------------------

void SkiTrack::createItems(SegmentList list) {
    std::vector<Item> flags, pads, ramps, ramps5, ramps4;
    padRampBalance = 50;
    int straights = 0;
    const float h = tuning.curveRoadHeight, lh = tuning.lineRoadHeight;
    // The flag of a curve stands beside the first point at most `height` above the segment's bottom.
    auto curveFlag = [&](const Segment& seg, float x1, float x2, float height) {
        const float fx = rnd(4) < 2 ? x1 : x2;
        // Turns a height above the bottom into an offset from the top: with a curve 600 high and a
        // height of 200, the flag goes to the first point at least 400 below the start.
        const float hy = height - h;
        const float y0 = seg.front().y;
        for (const eng::Vec2& p : seg)
            if (p.y - y0 <= hy) {
                flags.push_back({eng::Vec2(p.x + fx, p.y), 0});
                return;
            }
    };
    // The last two segments, the one that ends at the finish line and the one beyond it, get no
    // items.
    for (size_t s = 0; s + 2 < list.size(); ++s) {
        const Segment& seg = list[s];
        const float x0 = seg.front().x, y0 = seg.front().y, x1 = seg.back().x;
        if (x0 > x1) {
            curveFlag(seg, tuning.leftX1, tuning.leftX2, tuning.leftY1);
            curveFlag(seg, tuning.leftX1, tuning.leftX2, tuning.leftY2);
        } else if (x0 < x1) {
            curveFlag(seg, tuning.rightX1, tuning.rightX2, tuning.rightY1);
            curveFlag(seg, tuning.rightX1, tuning.rightX2, tuning.rightY2);
        } else {
            const int n = ++straights;
            // One draw picks both column and row: the remainder by 3 chooses the x, and values
            // below 3 take lineY1. A 4 gives lineX2 and lineY2.
            const int k = rnd(6);
            const float bx = k % 3 == 0 ? tuning.lineX1 : k % 3 == 1 ? tuning.lineX2 : tuning.lineX3;
            const float by = (k < 3 ? tuning.lineY1 : tuning.lineY2) - lh;
            const float itemY = tuning.lineY3 - lh;
            // Every fourth straight is special: the fourth has picture 4 alone, the eighth,
            // twelfth and so on have picture 5 and a flag. Straights skipped below for being on
            // the first screen still count.
            if (n == 4) {
                ramps4.push_back({eng::Vec2(x0 + tuning.lineX2, y0 + by), 4});
            } else if (n % 4 != 0) {
                const eng::Vec2 flag(x0 + bx, y0 + by);
                if (flag.y > 0) continue; // still on the first screen
                flags.push_back({flag, 0});
                // The flag already stands in the row meant for the pad or ramp, so this straight
                // gets no second item.
                if (by == itemY) continue;
                const eng::Vec2 item(x0 + bx, y0 + itemY);
                // Keeps pads and ramps roughly even: each pad makes the next one less likely and
                // each ramp makes it more likely. After two pads in a row from 50 the balance is
                // 90, and a third needs a draw above 90.
                if (rnd(100) > padRampBalance) {
                    pads.push_back({item, 0});
                    padRampBalance += 20;
                } else {
                    ramps.push_back({item, rnd(3) + 1});
                    padRampBalance -= 20;
                }
            } else {
                ramps5.push_back({eng::Vec2(x0 + tuning.lineX2, y0 + itemY), 5});
                flags.push_back({eng::Vec2(x0 + bx, y0 + (rnd(2) == 0 ? tuning.lineY1 : tuning.lineY2) - lh), 0});
            }
        }
    }
    for (const Item& i : flags)
        makeFlag(i.position);
    // Taken now because updateItems later erases flags from flagSprites. Flags whose picture
    // failed to load are not counted.
    flagTotal = static_cast<int>(flagSprites.size());
    for (const Item& i : pads)
        makePad(i.position);
    for (const std::vector<Item>* list2 : {&ramps, &ramps5, &ramps4})
        for (const Item& i : *list2)
            makeRamp(i.position, i.picture);
}

b2Body* SkiTrack::makeItemBody(XKSprite* sprite) {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(sprite->getPositionX() / kPtm, sprite->getPositionY() / kPtm);
    // Body and sprite point at each other: the body's user data holds the sprite as an eng::Node*,
    // so it has to be read back as that type, and the sprite's user data holds the body for
    // updateItems.
    b2compat::setUserData(def, static_cast<eng::Node*>(sprite));
    b2Body* body = stage.world->CreateBody(&def);
    b2PolygonShape box;
    const eng::Size size = sprite->getContentSize();
    // SetAsBox takes half sizes: a picture 64 points wide at scale 1 gives 64 / 2 / 32 = 1. The
    // lower limit keeps an empty picture or a zero scale from giving a box without area.
    box.SetAsBox(std::max(size.width * sprite->getScaleX() / 2 / kPtm, 0.01f),
                 std::max(size.height * sprite->getScaleY() / 2 / kPtm, 0.01f));
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 0;
    body->CreateFixture(&fixture);
    sprite->setUserData(body);
    return body;
}

void SkiTrack::makeFlag(const eng::Vec2& p) {
    XKSprite* sprite = XKSprite::create("game/p009_ski/track/flag02.png");
    if (!sprite) return;
    sprite->setPosition(p);
    // The sprite stays hidden and only carries position, size and body; the skeleton is what the
    // player sees. updateItems reaches the skeleton through the user reference and shows it.
    sprite->setVisible(false);
    sprite->setTag(1);
    stage.background->addChild(sprite, 500);
    if (XKSkeletonAnimation* flag = XKSkeletonAnimation::createWithFile(kFlagSkeleton, 1)) {
        flag->setPosition(p + eng::Vec2(-43, -63));
        flag->setVisible(false);
        flag->setTag(1);
        flag->setSkin("red");
        flag->playAnimation("aniFlagidle", true);
        stage.background->addChild(flag, 500);
        sprite->setUserRef(flag);
    }
    flagSprites.push_back(sprite);
    // The body copies the sprite's position, so it is made after setPosition. flagBodies matches
    // flagSprites by index only until updateItems erases the first flag.
    flagBodies.push_back(makeItemBody(sprite));
}

void SkiTrack::makePad(const eng::Vec2& p) {
    XKSprite* sprite = XKSprite::create("game/p009_ski/track/speedup.png");
    if (!sprite) return;
    sprite->setPosition(p);
    sprite->setVisible(false);
    sprite->setTag(1);
    stage.background->addChild(sprite, 500);
    if (XKSkeletonAnimation* pad = XKSkeletonAnimation::createWithFile(kPadSkeleton, 1)) {
        pad->setPosition(p);
        pad->setTag(1);
        // Unlike a flag's skeleton, this one is visible from the start; only the sprite that
        // carries the body is hidden.
        pad->playAnimation("animation", true);
        stage.background->addChild(pad, 500);
        sprite->setUserRef(pad);
    }
    padSprites.push_back(sprite);
    padBodies.push_back(makeItemBody(sprite));
}

void SkiTrack::makeRamp(const eng::Vec2& p, int picture) {
    XKSprite* sprite =
        XKSprite::create(XKUtils::stringAddInt("game/p009_ski/track/slope", picture, 1).append(".png").c_str());
    if (!sprite) return;
    sprite->setPosition(p);
    sprite->setTag(1);
    stage.background->addChild(sprite, 500);
    rampSprites.push_back(sprite);
    rampBodies.push_back(makeItemBody(sprite));
}

// ---- 4. scenery and cable cars -------------------------------------------------------------------------

void SkiTrack::createTrees(SegmentList list) {
    const int th = static_cast<int>(tuning.treeHeight), tw = static_cast<int>(tuning.treeWidth);
    // With a row height of 0 the row loop below would never reach the segment's bottom, and a
    // column width of 0 would leave the column count undefined.
    if (th < 1 || tw < 1) {
        logFailure("SkiTrack::createTrees", "tree grid below 1 point, no trees");
        return;
    }
    if (list.empty() || list.front().empty()) return;
    const float roadWidth = tuning.roadWidth, winW = stage.window.width;
    // Columns on each side of the road: a window 1024 wide with a road of 400 and trees 200 apart
    // gives 624 / 200 = 3.
    const int k = static_cast<int>((winW - roadWidth) / tw);
    std::vector<eng::Vec2> left, right;
    float lastRowY = list.front().front().y, lastX = list.front().front().x;
    for (const Segment& seg : list) {
        if (seg.empty()) continue;
        if (seg.front().x == seg.back().x) {
            // Rows carry on from the last one placed, even when that was in an earlier segment, so
            // the spacing holds across joints. The limits of 125 points keep the random shift from
            // putting a tree on the road's edge.
            for (float y = lastRowY - th; y >= seg.back().y; y -= th) {
                for (int i = 0; i < k; ++i) {
                    const float lx = std::min(lastX - rnd(tw) - i * tw, lastX - 125);
                    left.emplace_back(lx, y + rnd(th));
                    const float rx = std::max(lastX + roadWidth + rnd(tw) + i * tw, lastX + roadWidth + 125);
                    right.emplace_back(rx, y + th / 2 + rnd(th / 2));
                }
                lastRowY = y;
            }
        } else {
            const int half = tw / 2;
            for (const eng::Vec2& p : seg) {
                if (p.y > lastRowY - th) continue; // closer than a row to the last one
                for (int i = 0; i < k; ++i) {
                    const float lx = std::min(p.x, lastX) - half - rnd(half) - i * tw;
                    // On curves a column outside the window's width is dropped. The test looks at
                    // the value before the 125 point limit is applied.
                    if (lx > 0) left.emplace_back(std::min(lx, lastX - 125), p.y + rnd(th));
                    const float rx = std::max(p.x, lastX) + roadWidth + half + rnd(half) + i * tw;
                    if (rx < winW)
                        right.emplace_back(std::max(rx, lastX + roadWidth + 125), p.y + th / 2 + rnd(th / 2));
                }
                lastRowY = p.y;
                lastX = p.x;
            }
        }
    }
    // Trees that would stand in the start banner are left out. The comparison is in world space,
    // so it depends on where the background layer is at this moment.
    const eng::Rect banner = stage.start ? stage.start->getContentRectInWorld() : eng::Rect();
    for (const std::vector<eng::Vec2>* side : {&left, &right}) {
        int tag = 100;
        for (const eng::Vec2& p : *side) {
            if (stage.start && banner.containsPoint(stage.background->convertToWorldSpace(p))) continue;
            const int r = rnd(100);
            const char* file = r == 0    ? "game/p009_ski/house.png"
                               : r <= 3  ? "game/p009_ski/snowman.png"
                               : r <= 31 ? "game/p009_ski/treeA.png"
                               : r <= 63 ? "game/p009_ski/treeB.png"
                                         : "game/p009_ski/treeC.png";
            eng::Sprite* tree = eng::Sprite::create(file);
            if (!tree) continue;
            tree->setPosition(p);
            tree->setVisible(false);
            // The tag doubles as the z order when updateTree adds the tree to the background.
            // Points run down the slope, so lower rows get higher tags and are drawn in front.
            // Each side counts from 100.
            tree->setTag(tag++);
            // The tree has no parent yet; until it comes near the screen, trees is the only place
            // that lists it.
            trees.pushBack(tree);
        }
    }
}

void SkiTrack::createCable(SegmentList list) {
    const float winH = stage.window.height;
    if (winH <= 0) return;
    // The track's length in screens, counting every segment as one straight. With 20 segments of
    // 768 and a window 768 high, n is 20 and cars hang at screens 1, 4, 7 and so on to 19.
    const int n = static_cast<int>(list.size() * tuning.lineRoadHeight / winH);
    for (int i = 1; i < n; i += 3) {
        eng::Node* anchor = eng::Node::create();
        anchor->setPosition(-20, winH / 2 - i * winH);
        stage.background->addChild(anchor);
        XKSkeletonAnimation* car = XKSkeletonAnimation::createWithFile(kCableSkeleton, 1);
        if (!car) continue;
        // The car belongs to the layout, above the scenery, while its anchor scrolls with the
        // background; following the anchor makes the car move with the slope.
        if (stage.layout) stage.layout->addChild(car, 999);
        car->playAnimation("animation", true);
        car->followNode(anchor, eng::Vec2(), true, true);
        cableCars.push_back(car);
    }
}

// ---- 5. road segments ----------------------------------------------------------------------------------

void SkiTrack::createRoadSegment(SegmentList& list) {
    if (list.empty()) return;
    const Segment seg = list.front();
    // The segment leaves the list before the world is checked, so createRoad's loop ends in any
    // case.
    list.pop_front();
    if (!stage.world) return;
    leftEdgeBodies.push_back(edgeBody(stage.world, seg, 0));
    rightEdgeBodies.push_back(edgeBody(stage.world, seg, tuning.roadWidth));
    // One segment left means that this one ends at the finish. The edge runs across the road from
    // the left border to the right one.
    if (list.size() == 1 && !seg.empty()) {
        b2BodyDef def;
        finishBody = stage.world->CreateBody(&def);
        b2EdgeShape line;
        const eng::Vec2 end = seg.back();
        line.SetTwoSided(b2Vec2(end.x / kPtm, end.y / kPtm), b2Vec2((end.x + tuning.roadWidth) / kPtm, end.y / kPtm));
        b2FixtureDef fixture;
        fixture.shape = &line;
        finishBody->CreateFixture(&fixture);
    }
    TerrainSprite* strips[3] = {TerrainBottom::create(seg), TerrainSurface::create(seg, false),
                                TerrainSurface::create(seg, true)};
    const float x[3] = {0, -64, tuning.roadWidth + 64};
    for (int i = 0; i < 3; ++i) {
        if (!strips[i]) continue;
        strips[i]->setPosition(x[i], 0);
        strips[i]->setVisible(false);
        if (stage.tracks) stage.tracks->addChild(strips[i]);
        terrainStrips.push_back(strips[i]);
    }
}

// ---- 6. on-screen updates ------------------------------------------------------------------------------

float SkiTrack::worldY(eng::Node* node) const {
    // A tree that has not been added yet has no parent; its position is already meant for the
    // background, so that layer does the conversion.
    eng::Node* parent = node->getParent() ? node->getParent() : stage.background;
    return parent ? parent->convertToWorldSpace(node->getPosition()).y : node->getPositionY();
}

void SkiTrack::updateItems(float dt, float forwardSpeed, float sideSpeed) {
    (void)dt;
    if ((forwardSpeed == 0 && sideSpeed == 0) || flagSprites.empty()) return;
    const float h = flagSprites.front()->getContentSize().height, winH = stage.window.height;
    size_t i = 0;
    while (i < flagSprites.size()) {
        // Flags scroll up past the skier. Beyond the top edge they are removed, and i stays put
        // because the next flag moves into the gap.
        XKSprite* sprite = flagSprites[i];
        const float y = worldY(sprite);
        auto* skeleton = static_cast<eng::Node*>(sprite->getUserRef());
        if (y > winH + h) {
            // A flag not passed keeps its body behind the skier; it no longer names the sprite.
            if (auto* body = static_cast<b2Body*>(sprite->getUserData())) body->GetUserData().pointer = 0;
            if (skeleton) skeleton->removeFromParent();
            sprite->setUserRef(nullptr);
            sprite->removeFromParent();
            flagSprites.erase(flagSprites.begin() + static_cast<long>(i));
            continue;
        }
        // Flags were stored from the top of the slope down, so the ones after this are taken to be
        // off screen as well.
        if (y < -h) break;
        sprite->setVisible(false);
        if (skeleton) skeleton->setVisible(true);
        ++i;
    }
}

void SkiTrack::updateTree(float dt) {
    (void)dt;
    if (trees.empty()) return;
    const float h = trees.front()->getContentSize().height, winH = stage.window.height;
    for (size_t i = 0; i < trees.size();) {
        eng::Sprite* tree = trees.at(i);
        const float y = worldY(tree);
        // A tree joins the background once it is within half a picture of the bottom edge, with
        // the first tree's height standing for all. There is no early exit as for flags, because
        // the list holds the whole left side before the right.
        if (!tree->isVisible() && y > -h / 2) {
            tree->setVisible(true);
            if (!tree->getParent() && stage.background) stage.background->addChild(tree, tree->getTag());
        } else if (y > winH + h / 2) {
            tree->removeFromParent();
            trees.erase(i);
            continue;
        }
        ++i;
    }
}
