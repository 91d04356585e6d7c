// The ski run: entering it (the layout, the road with its bodies, strips, items and scenery, the
// board and the falling snow's warm-up), and frames of the run at cruising speed: the step alone
// (physics, camera, strips in and out of view, contacts, trail, flags and scenery) and the whole
// frame without drawing (the step plus skeletons, particles and actions).
#include "game/scenes/attic_snow_ski/P009.h"
#include "game/scenes/attic_snow_ski/SkiTrack.h"

#include "engine/base/Clock.h"
#include "engine/base/RefCounted.h"
#include "engine/core/Director.h"
#include "engine/core/FrameStepper.h"
#include "engine/core/GLView.h"
#include "engine/core/TouchInput.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "game/shell/PLoader.h"
#include "support/BenchApp.h"
#include "support/BenchScenes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

bool startApp() {
    if (!bench::smallContext() || !bench::openFreshSettings("ski_run")) return false;
    bench::startStage(false);
    return true;
}

void stopApp() { bench::stopStage(); }

P009* makeRun() { return bench::makeScene<P009>(kP009Ski); }

void BM_SkiRunEntry(benchmark::State& state) {
    if (!startApp()) {
        state.SkipWithError("no headless GL context or settings store");
        return;
    }
    for (auto _ : state) {
        std::srand(7);
        {
            eng::RefPtr<P009> run(makeRun());
            benchmark::DoNotOptimize(run.get());
            if (!run || !run->isPlayable()) state.SkipWithError("the demo pack's ski run cannot be built");
        }
        eng::AutoreleasePool::instance().drain();
    }
    stopApp();
}
BENCHMARK(BM_SkiRunEntry)->Unit(benchmark::kMillisecond);

// A run on stage, 2 s after go: at cruising speed with its trail laid.
P009* runningSki() {
    if (!startApp()) return nullptr;
    std::srand(7);
    P009* run = makeRun();
    if (!run || !run->isPlayable()) return nullptr;
    eng::Director::getInstance()->getRunningScene()->addChild(run);
    for (int i = 0; i < 60 * 12 && !run->isRunning(); ++i)
        eng::stepFrame();
    eng::stepFrames(120);
    return run->isRunning() ? run : nullptr;
}

double threadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Frames of one run from 2 s after go, short of the finish line; the slowest frame's CPU time is a
// counter (the busiest frame: a segment discarded, an item hit, trees going on stage).
template <class Frame> void timeRunFrames(benchmark::State& state, P009* run, Frame frame) {
    double slowest = 0;
    for (auto _ : state) {
        const double t0 = threadCpuUs();
        frame();
        slowest = std::max(slowest, threadCpuUs() - t0);
        if (run->isFinished()) state.SkipWithError("the run reached the finish; fewer iterations");
    }
    state.counters["slowest_cpu_us"] = slowest;
}

// The step alone, or the whole frame that runs it (skeletons, particles, actions; no drawing).
void benchRunFrames(benchmark::State& state, bool wholeFrame) {
    P009* run = runningSki();
    if (!run) {
        state.SkipWithError("no headless GL context, or the run did not start");
    } else if (wholeFrame) {
        timeRunFrames(state, run, [] { eng::stepFrame(); });
    } else {
        timeRunFrames(state, run, [run] { run->logicUpdate(1.0f / 60.0f); });
    }
    stopApp();
}

void BM_SkiRunStep(benchmark::State& state) { benchRunFrames(state, false); }
BENCHMARK(BM_SkiRunStep)->Unit(benchmark::kMicrosecond)->Iterations(240);

void BM_SkiRunFrame(benchmark::State& state) { benchRunFrames(state, true); }
BENCHMARK(BM_SkiRunFrame)->Unit(benchmark::kMicrosecond)->Iterations(240);

} // namespace

BENCHMARK_MAIN();
