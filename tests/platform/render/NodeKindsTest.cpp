// Progress timers (and their actions), draw nodes, parallax nodes and motion streaks.
#include "TextureHelpers.h"
#include "support/GLFixture.h"

#include "engine/actions/ProgressActions.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/MotionStreak.h"
#include "engine/scene/ParallaxNode.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

#include <vector>

using namespace eng;
using texturetest::solidTexture;

namespace {

// Pixels are compared with these exactly: fully transparent black means nothing was drawn there,
// opaque red means the timer image or a red shape covers the spot.
const Rgba8 kClear(0, 0, 0, 0), kRed(255, 0, 0, 255);

// Every node is drawn under an identity parent transform, so world coordinates can be used
// directly as pixel coordinates when reading the frame back.
class NodeKindsTest : public GLFixture {
  protected:
    // Clearing first matters in the loops, which draw one node after another: without it, red left
    // by an earlier case would be read as part of the next.
    void drawNode(Node* n) {
        clearScreen();
        Renderer& r = Renderer::instance();
        n->visit(&r, Mat4::IDENTITY, 0);
        r.render();
    }
    // A 200 x 200 timer over (300..500, 300..500) of a red 4 x 4 image.
    ProgressTimer* redTimer() {
        Sprite* sprite = Sprite::createWithTexture(solidTexture(kRed));
        ProgressTimer* t = ProgressTimer::create(sprite);
        // The scale turns 4 texels into 200 units, so the edges fall at 300 and 500 and one
        // percent of a bar is 2 pixels.
        t->setScale(50);
        t->setPosition(400, 400);
        return t;
    }
    // Which of the sample points (x, y) are drawn red.
    std::vector<bool> redAt(const std::vector<Vec2>& points) {
        // Results keep the order of the points, so the whole vector can be compared with a case's
        // expected row in one go.
        std::vector<bool> out;
        for (const Vec2& p : points)
            out.push_back(readPixel(int(p.x), int(p.y)) == kRed);
        return out;
    }
};

} // namespace

TEST_F(NodeKindsTest, BarTimerShowsTheShareFromItsMidpointAlongTheRate) {
    // Samples across x at y 400 (for rate (1, 0)) and across y at x 400 (for rate (0, 1)).
    const std::vector<Vec2> acrossX = {{340, 400}, {360, 400}, {390, 400}, {410, 400}, {490, 400}};
    const std::vector<Vec2> acrossY = {{400, 340}, {400, 360}, {400, 390}, {400, 410}, {400, 490}};
    // Worked example: 25 % from midpoint 0 fills 300..350, so only the sample at 340 is red; 50 %
    // fills 300..400 and adds 360 and 390. Samples keep at least 10 pixels from these edges, so
    // edge rounding cannot change a result. In the last case the fill covers y 300..350, below the
    // sampled row at y 400, hence no red at all.
    struct Case {
        Vec2 midpoint, rate;
        float percent;
        const std::vector<Vec2>* samples;
        std::vector<bool> red;
    } cases[] = {
        {{0, 0}, {1, 0}, 25, &acrossX, {true, false, false, false, false}},
        {{0, 0}, {1, 0}, 50, &acrossX, {true, true, true, false, false}},
        {{0, 0}, {1, 0}, 100, &acrossX, {true, true, true, true, true}},
        {{0, 0}, {0, 1}, 25, &acrossY, {true, false, false, false, false}},
        {{0, 0}, {0, 1}, 50, &acrossY, {true, true, true, false, false}},
        {{0, 0}, {0, 1}, 100, &acrossY, {true, true, true, true, true}},
        // From the middle outwards: 50 % covers 350..450.
        {{0.5f, 0.5f}, {1, 0}, 50, &acrossX, {false, true, true, true, false}},
        // Rate (0, 1) leaves x whole whatever the percentage.
        {{0, 0}, {0, 1}, 25, &acrossX, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        // A new timer per case keeps the type, midpoint and rate of one case out of the next.
        ProgressTimer* t = redTimer();
        t->setType(ProgressTimer::Type::BAR);
        t->setMidpoint(c.midpoint);
        t->setBarChangeRate(c.rate);
        t->setPercentage(c.percent);
        drawNode(t);
        EXPECT_EQ(redAt(*c.samples), c.red) << "midpoint " << c.midpoint.x << "," << c.midpoint.y << " rate "
                                            << c.rate.x << "," << c.rate.y << " at " << c.percent << "%";
        // 10 pixels left of the timer's edge at 300: the fill must not spill outside the image.
        EXPECT_EQ(readPixel(290, 400), kClear);
    }
}

TEST_F(NodeKindsTest, RadialTimerSweepsClockwiseFromTwelveOClock) {
    // Quadrant samples: top right, bottom right, bottom left, top left.
    const std::vector<Vec2> q = {{450, 450}, {450, 350}, {350, 350}, {350, 450}};
    // Each quarter of the percentage sweeps one quadrant. The samples lie on the quadrant
    // diagonals, 45 degrees from the sweep's end at 25, 50 or 100 %. Reversed, the sweep still
    // starts at the top but takes the top left quadrant first.
    struct Case {
        float percent;
        bool reverse;
        std::vector<bool> red;
    } cases[] = {
        {0, false, {false, false, false, false}}, {25, false, {true, false, false, false}},
        {50, false, {true, true, false, false}},  {100, false, {true, true, true, true}},
        {25, true, {false, false, false, true}},  {50, true, {false, false, true, true}},
    };
    for (const Case& c : cases) {
        ProgressTimer* t = redTimer();
        t->setType(ProgressTimer::Type::RADIAL);
        t->setReverseDirection(c.reverse);
        t->setPercentage(c.percent);
        drawNode(t);
        EXPECT_EQ(redAt(q), c.red) << c.percent << "% reverse " << c.reverse;
    }
    // 12.5 % ends at the top-right corner's diagonal: (420, 480) lies before it, (480, 420) after.
    ProgressTimer* t = redTimer();
    // 12.5 % is 45 degrees. Seen from the centre, (420, 480) lies about 14 degrees past the top
    // and (480, 420) about 76. No type is set here, so the check counts on a new timer being
    // radial.
    t->setPercentage(12.5f);
    drawNode(t);
    EXPECT_EQ(readPixel(420, 480), kRed);
    EXPECT_EQ(readPixel(480, 420), kClear);
}

TEST_F(NodeKindsTest, TimerPercentageIsClampedAndNeedsASprite) {
    ProgressTimer* t = redTimer();
    t->setPercentage(150);
    EXPECT_EQ(t->getPercentage(), 100);
    t->setPercentage(-5);
    EXPECT_EQ(t->getPercentage(), 0);
    LogCapture log;
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
    EXPECT_TRUE(log.contains("ProgressTimer"));
}

TEST_F(NodeKindsTest, ProgressActionsMoveThePercentage) {
    ProgressTimer* t = redTimer();
    t->setPercentage(20);
    // Only the duration and the end value are given; the start, 20, is whatever the timer shows
    // when the action starts. Steps are time deltas, so half a second gives 20 + 60 * 0.5 = 50.
    ProgressTo* to = ProgressTo::create(1.0f, 80);
    to->startWithTarget(t);
    to->step(0);
    EXPECT_FLOAT_EQ(t->getPercentage(), 20);
    to->step(0.5f);
    EXPECT_FLOAT_EQ(t->getPercentage(), 50);
    to->step(0.5f);
    EXPECT_FLOAT_EQ(t->getPercentage(), 80);
    EXPECT_TRUE(to->isDone());

    // Reversed, the action runs from 100 to 0 and ignores the 80 left on the timer. After 1.5 of 2
    // seconds three quarters are gone, which leaves 25.
    ProgressFromTo* back = ProgressFromTo::create(2.0f, 0, 100)->reverse();
    back->startWithTarget(t);
    back->step(0);
    EXPECT_FLOAT_EQ(t->getPercentage(), 100);
    back->step(1.5f);
    EXPECT_FLOAT_EQ(t->getPercentage(), 25);

    LogCapture log;
    Node* plain = Node::create();
    ProgressTo* wrong = ProgressTo::create(1.0f, 50);
    // A target of the wrong kind must be survived in both starting and stepping, with a log line
    // as the only sign.
    wrong->startWithTarget(plain);
    wrong->step(0);
    wrong->step(1);
    EXPECT_TRUE(log.contains("not a progress timer"));
}

TEST_F(NodeKindsTest, DrawNodeShapesDrawAndClear) {
    DrawNode* d = DrawNode::create();
    // Shapes below use the node's own coordinates and the probes use world ones, so a probe's x is
    // the shape's x plus 100: the dot at 100 is probed at 200.
    d->setPosition(100, 0); // the node's transform applies
    const RgbaF red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), white(1, 1, 1, 1);
    d->drawDot(Vec2(100, 100), 20, red);
    d->drawSegment(Vec2(200, 100), Vec2(300, 100), 5, green);
    const Vec2 triangle[] = {{400, 50}, {500, 50}, {450, 150}};
    d->drawPolygon(triangle, 3, blue, 4, white);
    d->drawSolidCircle(Vec2(100, 300), 30, 0, 32, green);
    d->drawSolidRect(Vec2(200, 250), Vec2(300, 350), red);
    d->drawRect(Vec2(400.5f, 250.5f), Vec2(500.5f, 350.5f), white); // one-pixel lines on pixel centres
    d->drawLine(Vec2(600.5f, 250), Vec2(600.5f, 350), white);
    d->drawCircle(Vec2(700, 300), 40, 0, 64, false, red);
    drawNode(d);
    // Probes sit just either side of an edge. The dot has radius 20, so 18 from its centre is red
    // and 24 is clear; the segment has radius 5, so its round end reaches x 405 and y 108 is
    // beside it.
    struct Probe {
        const char* what;
        int x, y;
        Rgba8 color;
    } probes[] = {
        {"dot centre", 200, 100, kRed},
        {"dot edge inside", 218, 100, kRed},
        {"outside the dot", 224, 100, kClear},
        {"segment middle", 350, 102, Rgba8(0, 255, 0, 255)},
        {"segment round end", 403, 100, Rgba8(0, 255, 0, 255)},
        {"beside the segment", 350, 108, kClear},
        {"polygon fill", 550, 80, Rgba8(0, 0, 255, 255)},
        {"polygon border", 550, 50, Rgba8(255, 255, 255, 255)},
        {"solid circle", 200, 300, Rgba8(0, 255, 0, 255)},
        {"solid rect", 350, 300, kRed},
        {"rect outline inside is empty", 550, 300, kClear},
        {"rect outline edge", 500, 300, Rgba8(255, 255, 255, 255)},
        {"line", 700, 300, Rgba8(255, 255, 255, 255)},
        {"circle outline centre is empty", 800, 300, kClear},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(readPixel(p.x, p.y), p.color) << p.what;
    EXPECT_GT(d->getTriangleVertexCount(), 0u);
    // Two vertices per line: 4 sides of the rectangle, 1 line and 64 circle sides make 138. Filled
    // shapes, the bordered polygon included, add nothing to this count.
    EXPECT_EQ(d->getLineVertexCount(), (4u + 1u + 64u) * 2u);

    d->clear();
    d->drawDot(Vec2(500, 500), 10, red);
    drawNode(d);
    EXPECT_EQ(readPixel(200, 100), kClear) << "cleared shapes are gone";
    EXPECT_EQ(readPixel(600, 500), kRed) << "new shapes after a clear are drawn (buffer re-uploaded)";

    d->setOpacity(0);
    drawNode(d);
    EXPECT_EQ(readPixel(600, 500), kClear) << "the node's opacity fades the shapes";

    LogCapture log;
    // Two points and two segments are each one short of the three that enclose an area, so both
    // calls must be refused with a log line.
    d->drawPolygon(triangle, 2, red, 0, red);
    d->drawSolidCircle(Vec2(0, 0), 10, 0, 2, red);
    EXPECT_TRUE(log.contains("drawPolygon"));
    EXPECT_TRUE(log.contains("drawSolidCircle"));
}

TEST_F(NodeKindsTest, ParallaxMovesChildrenByTheirRatio) {
    Node* root = Node::create();
    ParallaxNode* p = ParallaxNode::create();
    root->addChild(p);
    Node* bg = Node::create();
    Node* desk = Node::create();
    // The arguments after the child are its z order, its ratio per axis and its offset.
    p->addChild(bg, 0, Vec2(0.6f, 1), Vec2(10, 20));
    p->addChild(desk, 1, Vec2(1, 1), Vec2(0, 5));
    ASSERT_EQ(p->getChildrenCount(), 2u);

    Renderer& r = Renderer::instance();
    auto world = [](Node* n) { return n->convertToWorldSpace(Vec2::ZERO); };
    // For a ratio of 0.6 the background must end at -100 * 0.6 + 10 = -50 in world x. Its parent
    // stands at -100, so its own x has to become 50 to make up the difference. The frame is
    // visited before positions are read, here and after the root moves.
    p->setPosition(-100, 0);
    root->visit(&r, Mat4::IDENTITY, 0);
    r.render();
    // On screen a child moves by ratio x the node's movement, from its offset.
    EXPECT_TRUE(world(bg).fuzzyEquals(Vec2(-60 + 10, 20), 1e-3f));
    EXPECT_TRUE(world(desk).fuzzyEquals(Vec2(-100, 5), 1e-3f));

    root->setPosition(0, 50); // the absolute position counts the ancestors
    root->visit(&r, Mat4::IDENTITY, 0);
    r.render();
    EXPECT_TRUE(world(bg).fuzzyEquals(Vec2(-60 + 10, 50 + 20), 1e-3f));

    LogCapture log;
    p->addChild(Node::create());
    EXPECT_EQ(p->getChildrenCount(), 2u) << "a child without a ratio is refused";
    EXPECT_TRUE(log.contains("ratio"));
    p->removeChild(bg);
    // Null outputs turn the call into a plain question whether the child still has parameters;
    // removing a child must drop its entry and leave the other's alone.
    EXPECT_FALSE(p->getChildParameters(bg, nullptr, nullptr));
    EXPECT_TRUE(p->getChildParameters(desk, nullptr, nullptr));
}

TEST_F(NodeKindsTest, MotionStreakFollowsFadesAndResets) {
    Node* root = Node::create();
    MotionStreak* s = MotionStreak::create(0.15f, 0, 10, Rgb8::WHITE, solidTexture(Rgba8(255, 255, 255, 255)));
    ASSERT_NE(s, nullptr);
    s->setBlendFunc(BlendFunc{1, 771});
    root->addChild(s);
    // Seven positions from 300 to 600, one per frame. The oldest point is then 6/60 = 0.1 seconds
    // old, under the 0.15 second fade time, so all seven are still there.
    for (int i = 0; i <= 6; ++i) {
        s->setPosition(300 + 50 * i, 400);
        s->update(1.0f / 60);
    }
    EXPECT_EQ(s->getPointCount(), 7u);
    drawNode(root);
    const Rgba8 head = readPixel(595, 400), tail = readPixel(310, 400);
    EXPECT_GT(head.a, 200) << "the newest point is nearly opaque";
    EXPECT_GT(tail.a, 0);
    EXPECT_LT(tail.a, head.a) << "older points have faded";
    // The ribbon spans y 395..405, so 410 is clear of it.
    EXPECT_EQ(readPixel(450, 410), kClear) << "the ribbon is 10 points wide";

    s->update(0.2f); // older than the fade time: only the head, recorded anew, is left
    EXPECT_EQ(s->getPointCount(), 1u);
    s->setPosition(100, 100);
    // Records the new position first, so that reset has points to remove.
    s->update(1.0f / 60);
    s->reset();
    EXPECT_EQ(s->getPointCount(), 0u);

    LogCapture log;
    // A path is passed here where the other calls pass a texture, so the missing image is met
    // during creation; the next call fails on its zero fade time instead.
    EXPECT_EQ(MotionStreak::create(0.15f, 0, 10, Rgb8::WHITE, std::string("no/such/streak.png")), nullptr);
    EXPECT_EQ(MotionStreak::create(0, 0, 10, Rgb8::WHITE, solidTexture(kRed)), nullptr);
    EXPECT_TRUE(log.contains("MotionStreak"));
}
