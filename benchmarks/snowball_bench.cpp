// The snowball yard: entering it (the layout, three characters, the ball, the hit burst and the
// snowfall), and frames of the match with a full wave of three characters out and throwing while
// six splashes lie on the screen: the scene's own frame work alone, and the whole frame without
// drawing (skeletons, particles and actions too).
#include "game/scenes/attic_snow_ski/P008.h"

#include "engine/base/Clock.h"
#include "engine/base/RefCounted.h"
#include "engine/core/Director.h"
#include "engine/core/FrameStepper.h"
#include "engine/core/GLView.h"
#include "engine/core/TouchInput.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "game/shell/PLoader.h"
#include "support/BenchApp.h"
#include "support/BenchScenes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

namespace {

constexpr int kSplashes = 6;

bool startApp() {
    if (!bench::smallContext() || !bench::openFreshSettings("snowball")) return false;
    bench::startStage(false);
    return true;
}

void stopApp() { bench::stopStage(); }

P008* makeYard() { return bench::makeScene<P008>(kP008Snowfight); }

void BM_SnowballEntry(benchmark::State& state) {
    if (!startApp()) {
        state.SkipWithError("no headless GL context or settings store");
        return;
    }
    for (auto _ : state) {
        {
            eng::RefPtr<P008> yard(makeYard());
            benchmark::DoNotOptimize(yard.get());
            if (!yard || !yard->getSceneJson()) state.SkipWithError("the demo pack's yard cannot be built");
        }
        eng::AutoreleasePool::instance().drain();
    }
    stopApp();
}
BENCHMARK(BM_SnowballEntry)->Unit(benchmark::kMillisecond);

// A match on stage: the countdown run straight away, then a wave of three out and six splashes.
P008* playingYard() {
    if (!startApp()) return nullptr;
    P008* yard = makeYard();
    if (!yard || !yard->getSceneJson()) return nullptr;
    eng::Director::getInstance()->getRunningScene()->addChild(yard);
    eng::stepFrames(60);
    yard->countdownTimmer();
    for (int i = 0; i < 60 * 5 && !yard->isPlaying(); ++i)
        eng::stepFrame();
    for (const auto& npc : yard->getCharacters())
        npc->stopAllActions();
    yard->resetNpcTatus();
    yard->setNpcHitInitStatus(3, 0.1f);
    for (int i = 0; i < kSplashes; ++i)
        yard->createEserrerSplash(eng::Vec2(300.0f + 130.0f * i, 400));
    eng::stepFrames(90); // out and getting ready
    return yard->isPlaying() ? yard : nullptr;
}

double threadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void benchMatchFrames(benchmark::State& state, bool wholeFrame) {
    P008* yard = playingYard();
    if (!yard) {
        state.SkipWithError("no headless GL context, or the match did not start");
        stopApp();
        return;
    }
    double slowest = 0;
    for (auto _ : state) {
        const double t0 = threadCpuUs();
        if (wholeFrame)
            eng::stepFrame();
        else
            yard->update(1.0f / 60.0f);
        slowest = std::max(slowest, threadCpuUs() - t0);
    }
    state.counters["slowest_cpu_us"] = slowest;
    state.counters["splashes"] = static_cast<double>(yard->getSplashes().size());
    stopApp();
}

void BM_SnowballMatchStep(benchmark::State& state) { benchMatchFrames(state, false); }
BENCHMARK(BM_SnowballMatchStep)->Unit(benchmark::kMicrosecond)->Iterations(120);

void BM_SnowballMatchFrame(benchmark::State& state) { benchMatchFrames(state, true); }
BENCHMARK(BM_SnowballMatchFrame)->Unit(benchmark::kMicrosecond)->Iterations(120);

} // namespace

BENCHMARK_MAIN();
