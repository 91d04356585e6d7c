// The attic: entering the torch search and the fireworks (layout, items, animals, darkness, the
// turn table and the bar), and the cut of the light out of the darkness that every frame of the
// torch search redraws into its render texture once the torch is on.
#include "game/scenes/attic_snow_ski/P007.h"
#include "game/scenes/attic_snow_ski/P0071.h"

#include "engine/base/Clock.h"
#include "engine/base/RefCounted.h"
#include "engine/core/Director.h"
#include "engine/core/FrameStepper.h"
#include "engine/core/GLView.h"
#include "engine/core/TouchInput.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "game/shell/GameManager.h"
#include "game/shell/PLoader.h"
#include "support/BenchApp.h"
#include "support/BenchScenes.h"

#include <benchmark/benchmark.h>

namespace {

bool startApp() {
    if (!bench::smallContext() || !bench::openFreshSettings("attic")) return false;
    bench::startStage(false);
    return true;
}

void stopApp() { bench::stopStage(); }

template <class T> T* make(GameNumber number) { return bench::makeScene<T>(number); }

template <class T> void entry(benchmark::State& state, GameNumber number) {
    if (!startApp()) {
        state.SkipWithError("no headless GL context or settings store");
        return;
    }
    GameManager::getInstance()->setCurrentModelNo(0);
    for (auto _ : state) {
        {
            eng::RefPtr<T> scene(make<T>(number));
            benchmark::DoNotOptimize(scene.get());
            if (!scene) state.SkipWithError("the demo pack's scene cannot be built");
        }
        eng::AutoreleasePool::instance().drain();
    }
    stopApp();
}

void BM_AtticEntry(benchmark::State& state) { entry<P007>(state, kP007Attic); }
BENCHMARK(BM_AtticEntry)->Unit(benchmark::kMillisecond);

void BM_FireworksEntry(benchmark::State& state) { entry<P0071>(state, kP007Firework); }
BENCHMARK(BM_FireworksEntry)->Unit(benchmark::kMillisecond);

// The darkness cut by the light, as every frame does once the torch is on.
void BM_AtticLightCutOut(benchmark::State& state) {
    if (!startApp()) {
        state.SkipWithError("no headless GL context or settings store");
        return;
    }
    eng::RefPtr<P007> attic(make<P007>(kP007Attic));
    if (!attic) {
        state.SkipWithError("the demo pack's attic cannot be built");
    } else {
        attic->getLight()->setOpacity(255);
        for (auto _ : state)
            attic->visitNode(0);
    }
    attic.reset();
    stopApp();
}
BENCHMARK(BM_AtticLightCutOut)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
