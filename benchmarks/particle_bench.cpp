// Particle simulation cost: one frame's update of 1,000 live particles (gravity mode, with and
// without radial and tangential acceleration, and radius mode), and the scene-build warm-up of
// 540 steps of "add one particle, advance 1 s" on the fixture snow emitter. No GL is needed:
// updates never touch the vertex buffer.
#include "engine/base/RefCounted.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PropertyList.h"
#include "engine/particles/ParticleFile.h"
#include "engine/particles/ParticleSystemQuad.h"

#include <benchmark/benchmark.h>

using namespace eng;

namespace {

// Returns the system with a reference of its own, taken by the retain below, so the caller must
// release it.
ParticleSystemQuad* liveSystem(int n, ParticleConfig::Mode mode, float accel) {
    ParticleSystemQuad* s = ParticleSystemQuad::createWithTotalParticles(n);
    s->retain();
    // The fixed seed gives the same random spread on every run, so timings can be compared.
    s->setRandomSeed(1);
    s->setEmitterMode(mode);
    // At 1/60 s an update, a life of 1e6 s takes about 60 million updates to run out.
    s->setLife(1e6f); // nobody dies during the run
    s->setSpeed(50);
    s->setSpeedVar(20);
    s->setAngle(90);
    s->setAngleVar(180);
    s->setGravity(Vec2(0, -10));
    s->setRadialAccel(accel);
    s->setTangentialAccel(accel);
    s->setStartRadius(100);
    s->setEndRadius(0);
    s->setRotatePerSecond(90);
    s->setStartSize(8);
    s->setEndSize(16);
    s->setStartColor(RgbaF(1, 1, 1, 1));
    s->setEndColor(RgbaF(1, 0, 0, 0));
    // With emission off, addParticles(n) alone makes the population, so it neither grows nor
    // shrinks while it is measured.
    s->setEmissionRate(0);
    s->addParticles(n);
    return s;
}

void runUpdate(benchmark::State& state, ParticleConfig::Mode mode, float accel) {
    ParticleSystemQuad* s = liveSystem(1000, mode, accel);
    for (auto _ : state) {
        s->update(1.0f / 60);
        // Exposing the particle data keeps the compiler from dropping the update as unused work.
        benchmark::DoNotOptimize(s->getParticles());
    }
    // The count must be read before the release; it shows whether all 1,000 particles were still
    // alive at the end.
    state.counters["particles"] = s->getParticleCount();
    s->release();
    AutoreleasePool::instance().drain();
}

void BM_Update1000Gravity(benchmark::State& state) { runUpdate(state, ParticleConfig::Mode::GRAVITY, 0); }
void BM_Update1000GravityAccel(benchmark::State& state) { runUpdate(state, ParticleConfig::Mode::GRAVITY, 30); }
void BM_Update1000Radius(benchmark::State& state) { runUpdate(state, ParticleConfig::Mode::RADIUS, 0); }

void BM_WarmUp540Snow(benchmark::State& state) {
    // The root must be set first, because the plist path below is relative to it.
    FileUtils::getInstance()->setDefaultResourceRootPath(PEMMY_DEMO_ASSETS);
    ParticleConfig config;
    if (!ParticleFile::readConfig(PropertyList::readMapFromFile("particles/fixture/snow.plist"), config, nullptr)) {
        state.SkipWithError("fixture snow.plist not found (build the demo pack)");
        return;
    }
    // Made with new, so this function owns the reference and no retain is needed before the
    // release below.
    auto* s = new ParticleSystemQuad();
    s->initWithConfig(config, nullptr);
    s->setPosVar(Vec2(1363, 200));
    for (auto _ : state) {
        // Each iteration starts again from a reset system, so the particles of one warm-up are not
        // carried into the next.
        s->resetSystem();
        s->update(0);
        for (int i = 0; i < 540; ++i) {
            // One particle joins per simulated second, so the final count is what survives 540 s
            // of ageing, not necessarily 540.
            s->addParticle();
            s->update(1.0f);
        }
        benchmark::DoNotOptimize(s->getParticleCount());
    }
    state.counters["particles"] = s->getParticleCount();
    s->release();
    AutoreleasePool::instance().drain();
}

} // namespace

BENCHMARK(BM_Update1000Gravity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Update1000GravityAccel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Update1000Radius)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WarmUp540Snow)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
