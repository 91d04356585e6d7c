/*
 * Tests the particle system: loading from property lists, life cycle, motion, drawing and the
 * answer to bad input. Systems come from fixture files where the loader matters, and from a quiet
 * system built in code where exact numbers matter. Time moves only through the update calls the
 * tests make, so the counts and positions do not depend on a clock; only the warm-up test measures
 * CPU time. Quads and pixels are checked after a node has been visited and the renderer has run,
 * because update alone draws nothing.
 */
#include "support/GLFixture.h"
#include "support/TestEnv.h"

#include "engine/base/Log.h"
#include "engine/io/Base64.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PropertyList.h"
#include "engine/particles/ParticleFile.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace eng;

namespace {

const char* kBurst = "particles/fixture/burst.plist";
const char* kSnow = "particles/fixture/snow.plist";
const char* kEmbedded = "particles/fixture/embedded_ring.plist";

class ParticleTest : public GLFixture {
  protected:
    // Visiting queues the node's commands and render() carries them out, so both calls are needed
    // before pixels or quads are read. The identity matrix stands for the parent transform, which
    // makes the position of n a world position.
    void drawNode(Node* n) {
        Renderer& r = Renderer::instance();
        n->visit(&r, Mat4::IDENTITY, 0);
        r.render();
    }
    // Steps the system without drawing it. The small margin in the loop condition absorbs the
    // rounding of the summed t: 0.25 s at 1/60 gives 15 steps, and a sum that ends just under 0.25
    // does not cause a sixteenth.
    static void run(ParticleSystem* s, float seconds, float step = 1.0f / 60) {
        for (float t = 0; t < seconds - 1e-4f; t += step)
            s->update(step);
    }
    // The centre of particle i's last drawn quad (world space).
    static Vec2 drawnCentre(ParticleSystemQuad* s, int i) {
        // The quads hold what the last draw wrote, so call drawNode first. The midpoint of two
        // opposite corners is the centre even when the quad is rotated.
        const Quad& q = s->getQuads()[i];
        return Vec2((q.bl.x + q.tr.x) * 0.5f, (q.bl.y + q.tr.y) * 0.5f);
    }
    static Texture2D* dot() { return TextureCache::getInstance()->addImage("particles/fixture/dot_white_8.png"); }
    // One still particle of size 8 at the emitter, living 10 s.
    static ParticleSystemQuad* still(int pool = 4) {
        // The returned system is still empty: pool is its capacity, and a test adds the particles
        // itself.
        ParticleSystemQuad* s = ParticleSystemQuad::createWithTotalParticles(pool);
        s->setTexture(dot());
        s->setLife(10);
        s->setStartSize(8);
        s->setEndSize(ParticleConfig::kSizeUnchanged);
        s->setStartColor(RgbaF(1, 1, 1, 1));
        s->setEndColor(RgbaF(1, 1, 1, 1));
        // With a rate of 0 an update creates nothing, so particle 0 is the one the test added.
        s->setEmissionRate(0);
        // A fixed seed makes the runs repeatable.
        s->setRandomSeed(7);
        return s;
    }
};

} // namespace

TEST_F(ParticleTest, FixtureBurstEmitsStopsAndRemovesItselfWhenFinished) {
    Node* parent = Node::create();
    ParticleSystemQuad* s = ParticleSystemQuad::create(kBurst);
    ASSERT_NE(s, nullptr);
    // The designer's source position places the node; the straight-alpha blend of the file is
    // adjusted to the premultiplied PNG.
    EXPECT_EQ(s->getPosition(), Vec2(160, 240));
    EXPECT_EQ(s->getTotalParticles(), 20);
    EXPECT_FLOAT_EQ(s->getEmissionRate(), 20.0f); // maxParticles / particleLifespan
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    s->setAutoRemoveOnFinish(true);
    s->setPosition(300, 300);
    parent->addChild(s);

    // At 20 particles a second, 0.25 s gives about 5; the bound of 4 leaves room for rounding in
    // the emission timer.
    run(s, 0.25f);
    EXPECT_TRUE(s->isActive());
    EXPECT_GE(s->getParticleCount(), 4);
    clearScreen();
    drawNode(parent);
    EXPECT_EQ(readPixel(300, 300), Rgba8(255, 255, 255, 255)); // still particles of 16 points
    // A 16 point particle centred on y = 300 reaches from 292 to 308, so y = 310 lies just outside
    // and keeps the clear colour.
    EXPECT_EQ(readPixel(300, 310), Rgba8(0, 0, 0, 0));

    run(s, 0.35f); // past the duration of 0.5 s: emission has stopped
    EXPECT_FALSE(s->isActive());
    // Emission ran for 0.5 s at 20 a second, which makes 10 at most. The oldest particle is about
    // 0.6 s old and lives 1 s, so none has died yet and the count equals the number emitted.
    const int emitted = s->getParticleCount();
    EXPECT_GE(emitted, 9);
    EXPECT_LE(emitted, 10);
    EXPECT_EQ(s->getParent(), parent);

    // This brings the total to 1.6 s, while a particle born at the very end of the emission dies
    // at about 1.5 s.
    run(s, 1.0f); // every particle's life (1 s) is over
    EXPECT_EQ(s->getParticleCount(), 0);
    EXPECT_EQ(parent->getChildrenCount(), 0u) << "an auto-removing system leaves when it is done";
}

TEST_F(ParticleTest, WithoutAutoRemoveAFinishedSystemStaysAndCanRestart) {
    Node* parent = Node::create();
    ParticleSystemQuad* s = ParticleSystemQuad::create(kBurst);
    ASSERT_NE(s, nullptr);
    parent->addChild(s);
    // Longer than the 0.5 s of emission plus the 1 s of life, so the system is certainly finished.
    run(s, 2.0f);
    EXPECT_EQ(s->getParticleCount(), 0);
    EXPECT_EQ(s->getParent(), parent);
    s->resetSystem();
    EXPECT_TRUE(s->isActive());
    // About 4 particles are due after 0.2 s at the file's rate, which shows that the reset also
    // restarted the emission time.
    run(s, 0.2f);
    EXPECT_GT(s->getParticleCount(), 0);
}

TEST_F(ParticleTest, StopEndsEmissionAndResetKillsLiveParticlesAndRestarts) {
    ParticleSystemQuad* s = ParticleSystemQuad::create(kSnow);
    ASSERT_NE(s, nullptr);
    run(s, 1.0f);
    const int live = s->getParticleCount();
    EXPECT_GT(live, 30);
    s->stopSystem();
    EXPECT_FALSE(s->isActive());
    // The step is short so that some of the live particles survive it; the count may fall but must
    // not rise.
    s->update(0.1f);
    EXPECT_LE(s->getParticleCount(), live) << "stopped systems emit nothing";
    EXPECT_GT(s->getParticleCount(), 0) << "live particles live on after a stop";

    s->resetSystem();
    EXPECT_TRUE(s->isActive());
    // The count is read after a step of zero length: it clears out the particles the reset ended,
    // and no time passes in which new ones could be emitted.
    s->update(0.0f);
    EXPECT_EQ(s->getParticleCount(), 0) << "a reset lets every live particle die";
    s->update(0.1f);
    EXPECT_GT(s->getParticleCount(), 0);
}

namespace {
// CPU time used by the calling thread, in milliseconds: 2 s and 500000000 ns give 2500. Only the
// difference of two readings taken on the same thread is meaningful.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}
} // namespace

TEST_F(ParticleTest, WarmUpOf540StepsIsFarInsideAFrame) {
    ParticleSystemQuad* s = ParticleSystemQuad::create(kSnow);
    ASSERT_NE(s, nullptr);
    s->setPosVar(Vec2(1363, 200));
    for (int steps : {200, 540}) {
        s->resetSystem();
        // Clears the particles of the previous round before the timer starts, so both rounds begin
        // with an empty pool.
        s->update(0);
        // This thread's CPU time: other tests share the machine in CI, and wall time would count them.
        const double t0 = threadCpuMs();
        for (int i = 0; i < steps; ++i) {
            // The result is ignored on purpose: with a full pool addParticle returns false and
            // adds nothing, which is fine here.
            s->addParticle();
            s->update(1.0f);
        }
        // Taken before the printf so that the output is not part of the measurement.
        const double ms = threadCpuMs() - t0;
        std::printf("warm-up of %d steps with %d live particles: %.3f ms\n", steps, s->getParticleCount(), ms);
        // Whole-second steps let a sixth of the pool die between refills.
        EXPECT_GT(s->getParticleCount(), s->getTotalParticles() * 3 / 4) << "the screen is full of snow";
        // Sanitizers slow the code down, so the time limit is left out there while the particle
        // count is still checked.
        if (!testenv::kSanitizerBuild) {
            EXPECT_LT(ms, 16.0) << steps << " steps must fit in one frame";
        }
    }
}

TEST_F(ParticleTest, EmbeddedGzipBase64TextureLoadsAndDraws) {
    ParticleSystemQuad* s = ParticleSystemQuad::create(kEmbedded);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_EQ(s->getTexture()->getPixelsWide(), 8);
    EXPECT_EQ(s->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    EXPECT_EQ(s->getBlendFunc(), (BlendFunc{1, 1})); // additive, for a premultiplied texture
    s->setPosition(600, 400);
    run(s, 1.0f);
    ASSERT_GT(s->getParticleCount(), 0);
    for (int i = 0; i < s->getParticleCount(); ++i) {
        // This position is relative to the emitter: the node sits at (600, 400), yet the length is
        // simply the distance from the centre of the circle.
        const Vec2 p = s->getParticles()[i].pos;
        EXPECT_LE(p.length(), 90.0f + 1e-3f) << "particles circle inside the start radius";
    }
    clearScreen();
    drawNode(s);
    std::vector<uint8_t> frame = readFrame(RowOrder::BottomRowFirst);
    int green = 0, other = 0;
    for (size_t i = 0; i < frame.size(); i += 4) {
        // Four bytes make a pixel, red first. Adding green to a black frame can only give green,
        // so any red or blue means the image was decoded or blended wrongly. Black pixels count
        // for neither side.
        if (frame[i + 1] > 0 && frame[i] == 0 && frame[i + 2] == 0)
            ++green;
        else if (frame[i] || frame[i + 2])
            ++other;
    }
    EXPECT_GT(green, 100) << "the embedded image is green";
    EXPECT_EQ(other, 0);

    // A second system of the same file shares the embedded texture.
    ParticleSystemQuad* again = ParticleSystemQuad::create(kEmbedded);
    ASSERT_NE(again, nullptr);
    // The pointers are compared, so an equal but separately decoded texture would fail.
    EXPECT_EQ(again->getTexture(), s->getTexture());
}

TEST_F(ParticleTest, MotionFollowsSpeedAngleGravityAndTheRadiusMode) {
    { // gravity mode: straight up at 100 points a second, then a step with gravity
        ParticleSystemQuad* s = still();
        s->setSpeed(100);
        s->setAngle(90);
        ASSERT_TRUE(s->addParticle());
        // 100 points a second for 0.5 s gives 50 upwards, and the angle of 90 degrees leaves x at
        // 0.
        s->update(0.5f);
        const ParticleSystem::Particle& p = s->getParticles()[0];
        EXPECT_NEAR(p.pos.x, 0, 1e-3);
        EXPECT_NEAR(p.pos.y, 50, 1e-3);
        s->setGravity(Vec2(0, -400)); // already emitted particles feel it too
        // The upward speed of 100 loses 400 * 0.25 = 100 in this step and ends at 0.
        s->update(0.25f);
        EXPECT_NEAR(p.dir.y, 0, 1e-3);
    }
    { // size, colour and spin go linearly from start to end over the life
        ParticleSystemQuad* s = still();
        s->setLife(2);
        s->setStartSize(10);
        s->setEndSize(30);
        s->setStartColor(RgbaF(1, 0, 0, 1));
        s->setEndColor(RgbaF(0, 0, 1, 0));
        s->setStartSpin(0);
        s->setEndSpin(90);
        s->addParticle();
        // Half of the life of 2 s has passed, so each value is midway: size 10 + (30 - 10) / 2 =
        // 20, red from 1 to 0 gives 0.5, and spin from 0 to 90 gives 45.
        s->update(1.0f);
        const ParticleSystem::Particle& p = s->getParticles()[0];
        EXPECT_NEAR(p.size, 20, 1e-3);
        EXPECT_NEAR(p.color.r, 0.5f, 1e-3);
        EXPECT_NEAR(p.color.b, 0.5f, 1e-3);
        EXPECT_NEAR(p.color.a, 0.5f, 1e-3);
        EXPECT_NEAR(p.rotation, 45, 1e-3);
    }
    { // radius mode: from radius 50 to 0 over 1 s, turning 90 degrees a second
        ParticleSystemQuad* s = still();
        s->setEmitterMode(ParticleSystem::Mode::RADIUS);
        s->setLife(1);
        s->setAngle(0);
        s->setStartRadius(50);
        s->setEndRadius(0);
        s->setRotatePerSecond(90);
        s->addParticle();
        // The start radius already applies when the particle is added, before any update.
        EXPECT_NEAR(s->getParticles()[0].pos.x, 50, 1e-3);
        // After half the life the radius has shrunk from 50 to 25 and the angle has gone from 0 to
        // 90 * 0.5 = 45 degrees.
        s->update(0.5f);
        const Vec2 p = s->getParticles()[0].pos;
        EXPECT_NEAR(p.length(), 25, 1e-3);
        EXPECT_NEAR(radToDeg(p.angle()), 45, 1e-2);
    }
}

TEST_F(ParticleTest, PositionTypesDecideWhetherParticlesFollowEmitterOrParent) {
    // The particle is born at (100, 100), then the emitter moves by 30 and the parent by 50. FREE
    // ignores both moves, RELATIVE follows the parent only (100 + 50 = 150), and GROUPED follows
    // both (100 + 30 + 50 = 180).
    struct Case {
        ParticleSystem::PositionType type;
        Vec2 afterEmitterMoves, afterParentMoves; // drawn centre of the particle
    } cases[] = {
        {ParticleSystem::PositionType::FREE, {100, 100}, {100, 100}},
        {ParticleSystem::PositionType::RELATIVE, {100, 100}, {150, 100}},
        {ParticleSystem::PositionType::GROUPED, {130, 100}, {180, 100}},
    };
    for (const Case& c : cases) {
        Node* parent = Node::create();
        ParticleSystemQuad* s = still();
        s->setPositionType(c.type);
        s->setPosition(100, 100);
        parent->addChild(s);
        ASSERT_TRUE(s->addParticle());
        // The emitter must move after the particle is added; a move before that would shift all
        // three types alike.
        s->setPosition(130, 100);
        drawNode(parent);
        EXPECT_TRUE(drawnCentre(s, 0).fuzzyEquals(c.afterEmitterMoves, 1e-3f)) << int(c.type);
        parent->setPosition(50, 0);
        // The parent's move reaches the quads only through another visit, so the node is drawn
        // again before the centre is read.
        drawNode(parent);
        EXPECT_TRUE(drawnCentre(s, 0).fuzzyEquals(c.afterParentMoves, 1e-3f)) << int(c.type);
    }
}

TEST_F(ParticleTest, AddParticlesIsBoundedByThePool) {
    ParticleSystemQuad* s = still(5);
    EXPECT_EQ(s->addParticles(3), 3);
    // Only 2 of the 5 places are left, and the return value is the number really added, not the
    // number asked for.
    EXPECT_EQ(s->addParticles(10), 2);
    EXPECT_TRUE(s->isFull());
    EXPECT_FALSE(s->addParticle());
    EXPECT_EQ(s->getParticleCount(), 5);
    // A particle takes its life when it is added, so a later change of the setting must not end
    // the ones already living.
    s->setLife(0);
    s->update(1.0f / 60); // lives of 10 s continue; no emission (rate 0)
    EXPECT_EQ(s->getParticleCount(), 5);
}

TEST_F(ParticleTest, BadInputGivesNullAndALogLine) {
    // The cases start from a file that loads, so a refusal comes from the entry that was changed.
    // The lambdas below edit a copy and leave this map as it is.
    const ValueMap good = PropertyList::readMapFromFile(kBurst);
    ASSERT_FALSE(good.empty());
    const std::string dir = "particles/fixture/";
    auto with = [&](const char* key, Value v) {
        ValueMap m = good;
        m[key] = std::move(v);
        return m;
    };
    auto without = [&](const char* key) {
        ValueMap m = good;
        m.erase(key);
        return m;
    };
    // Valid base64 once encoded, so this case gets past that step and has to fail in
    // decompression.
    const uint8_t gzipJunk[] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3, 0xde, 0xad, 0xbe, 0xef};
    const uint8_t notAnImage[] = {'h', 'e', 'l', 'l', 'o'};
    // The named image does not exist, so the embedded data decides the result; with a good image
    // file a broken payload could go unnoticed.
    ValueMap noTexture = with("textureFileName", Value("missing_image.png"));

    // The field logged is a piece of text that must appear in the log. It names the key or the
    // step that failed, so a refusal for some other reason does not pass.
    struct Case {
        const char* what;
        ValueMap map;
        const char* logged;
    } cases[] = {
        {"no maxParticles", without("maxParticles"), "maxParticles"},
        {"maxParticles is a list", with("maxParticles", Value(ValueVector{Value(1)})), "maxParticles"},
        {"speed is a word", with("speed", Value("fast")), "speed"},
        {"pool too large", with("maxParticles", Value(10000000)), "maxParticles"},
        {"pool beyond the int range", with("maxParticles", Value(2e33)), "maxParticles"},
        {"position type beyond the int range", with("positionType", Value(3e9)), "positionType"},
        {"unknown emitter type", with("emitterType", Value(7)), "emitterType"},
        {"texture name is a number", with("textureFileName", Value(3)), "textureFileName"},
        {"missing image", noTexture, "missing_image.png"},
        {"bad base64",
         [&] {
             ValueMap m = noTexture;
             m["textureImageData"] = Value("@@not base64@@");
             return m;
         }(),
         "base64"},
        {"bad gzip",
         [&] {
             ValueMap m = noTexture;
             m["textureImageData"] = Value(base64Encode(gzipJunk, sizeof gzipJunk));
             return m;
         }(),
         "inflate"},
        {"not an image",
         [&] {
             ValueMap m = noTexture;
             m["textureImageData"] = Value(base64Encode(notAnImage, sizeof notAnImage));
             return m;
         }(),
         "not an image"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps a line logged by an earlier one from satisfying the
        // check.
        LogCapture log;
        EXPECT_EQ(ParticleSystemQuad::createWithDictionary(c.map, dir), nullptr) << c.what;
        EXPECT_TRUE(log.contains(c.logged)) << c.what;
    }

    // Files: missing, truncated, not a dictionary.
    std::string text = FileUtils::getInstance()->getStringFromFile(kBurst);
    // An empty text would turn the truncated file into an empty one, which is a different case.
    ASSERT_FALSE(text.empty());
    const std::string truncated = ::testing::TempDir() + "particle_truncated.plist";
    const std::string array = ::testing::TempDir() + "particle_array.plist";
    // Half of the text leaves the XML elements unclosed.
    ASSERT_TRUE(FileUtils::writeStringToFile(text.substr(0, text.size() / 2), truncated));
    ASSERT_TRUE(FileUtils::writeStringToFile(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>", array));
    for (const std::string& file : {std::string("particles/fixture/none.plist"), truncated, array}) {
        LogCapture log;
        EXPECT_EQ(ParticleSystemQuad::create(file), nullptr) << file;
        EXPECT_TRUE(log.contains("particles")) << file;
    }
}

TEST_F(ParticleTest, UnknownBlendFactorsFallBackWithALogLine) {
    ValueMap m = PropertyList::readMapFromFile(kBurst);
    // Unlike the bad entries of the previous test, an unknown factor does not stop the loading:
    // the system is created with the same blend that the unchanged file gives.
    m["blendFuncSource"] = Value(12345);
    LogCapture log;
    ParticleSystemQuad* s = ParticleSystemQuad::createWithDictionary(m, "particles/fixture/");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(log.contains("blend"));
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
}
