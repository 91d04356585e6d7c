// The house map: its entry (the layout, the HUD, the guests of every lit room, the pre-warmed snow
// and the end of the entry with a light-up step of three rooms) in milliseconds, and its busiest
// frame (three hearts flying, both snows, the lamps, the guests walking) in CPU microseconds.
#include "game/scenes/map_cards_title/P031.h"

#include "engine/base/Clock.h"
#include "engine/base/RefCounted.h"
#include "engine/core/Director.h"
#include "engine/core/FrameStepper.h"
#include "engine/core/GLView.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "framework/services/XKUtils.h"
#include "game/shell/GameManager.h"
#include "support/BenchApp.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

// A director at the design size on the virtual clock, a settings store of its own, a running scene.
eng::Scene* stage() {
    static eng::Scene* running = nullptr;
    if (running) return running;
    if (!bench::designContext() || !bench::openFreshSettings("map")) return nullptr;
    running = bench::startStage(true); // frames are drawn, as on a device
    XKUtils::start();
    return running;
}

double threadCpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The visit before the last step: four rooms lit, the fifth step (three rooms) due.
void seedLastStep() {
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    store->setInt("lightUp", 4);
    store->setBool("lightUpNext", true);
}

void BM_MapEntry(benchmark::State& state) {
    eng::Scene* running = stage();
    if (!running) {
        state.SkipWithError("no headless GL context or settings store");
        return;
    }
    for (auto _ : state) {
        seedLastStep();
        eng::Node* map = P031::createSceneNode(nullptr);
        if (!map) {
            state.SkipWithError("the map cannot be made");
            return;
        }
        running->addChild(map); // its entry finishes here: the light-up step runs
        state.PauseTiming();
        running->removeAllChildren();
        eng::AutoreleasePool::instance().drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MapEntry)->Unit(benchmark::kMillisecond);

void BM_MapBusiestFrame(benchmark::State& state) {
    eng::Scene* running = stage();
    if (!running) {
        state.SkipWithError("no headless GL context or settings store");
        return;
    }
    eng::SettingsStore::getInstance()->setInt("lightUp", 5);
    eng::SettingsStore::getInstance()->setBool("lightUpNext", false);
    eng::Node* map = nullptr;
    int frame = 0;
    for (auto _ : state) {
        // Every 60 frames a fresh visit with three hearts in flight.
        if (frame % 60 == 0) {
            state.PauseTiming();
            running->removeAllChildren();
            eng::AutoreleasePool::instance().drain();
            GameManager::getInstance()->setLastPlayedGame(kP005Dining);
            GameManager::getInstance()->addHeartNumTemp(3);
            GameManager::getInstance()->setHeartNum(10);
            map = P031::createSceneNode(nullptr);
            if (map) running->addChild(map);
            eng::stepFrames(30); // the hearts take off
            state.ResumeTiming();
        }
        const double before = threadCpuSeconds();
        eng::stepFrame();
        state.SetIterationTime(threadCpuSeconds() - before);
        ++frame;
    }
    benchmark::DoNotOptimize(map);
}
BENCHMARK(BM_MapBusiestFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
