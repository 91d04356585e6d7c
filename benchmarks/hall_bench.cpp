// The hall's busiest moments: the lamp puzzle's power flood after a turn, the fireplace's blurred
// room (drawn into its two textures), one frame of the finale with four guests and the pet dancing
// under the banner, and the hall's entry (building the room from the record and its first frame).
#include "game/scenes/lobby_hall/HallData.h"
#include "game/scenes/lobby_hall/P002.h"
#include "game/scenes/lobby_hall/P0021.h"
#include "game/scenes/lobby_hall/P0022.h"
#include "game/scenes/lobby_hall/TileSprite.h"

#include "engine/base/Clock.h"
#include "engine/base/RefCounted.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "framework/services/XKUtils.h"
#include "support/BenchApp.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// The director at the design size with a renderer and an empty running scene, on the virtual clock.
eng::Scene* freshStage(bool draw) {
    static bool storeOpen = false;
    if (!storeOpen) {
        storeOpen = bench::openFreshSettings("hall");
        XKUtils::start(); // the scenes ask for their banner on entry
    }
    eng::Renderer::instance().reset();
    return bench::startStage(draw);
}

void frame() {
    eng::clock::advanceUs(eng::clock::nextFrameStepUs());
    eng::Director::getInstance()->mainLoop(1.0f / 60.0f);
}

void endStage() {
    bench::stopStage();
    eng::Renderer::instance().reset();
}

HallData* finishedRecord() {
    auto* record = new HallData();
    record->introPending = false;
    record->fireDone = record->musicBoxDone = record->treeDone = true;
    record->potIndex = record->topIndex = 2;
    for (int n = 1; n <= HallData::kHookCount; ++n)
        record->setDeco(n, 1 + n % 5);
    return record;
}

void BM_TreeFloodAfterTurn(benchmark::State& state) {
    if (!bench::designContext()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    eng::Scene* stage = freshStage(false);
    std::srand(3);
    auto* tree = dynamic_cast<P0022*>(P0022::createSceneNode(nullptr));
    if (!tree || tree->getTiles().empty()) {
        state.SkipWithError("the tree could not be built from the demo pack");
        endStage();
        return;
    }
    stage->addChild(tree);
    // The wire beside the power tile, turned back and forth: every pass floods from the power tile.
    TileSprite* turned = nullptr;
    for (const auto& tile : tree->getTiles())
        if (tile->getTileType() == TileTypeStraight && !turned) turned = tile.get();
    for (auto _ : state) {
        turned->setNormalDirection((turned->getDirection() + 1) % 4);
        tree->checkIsLight(false);
        benchmark::DoNotOptimize(tree->isAllLightOn());
    }
    endStage();
}
BENCHMARK(BM_TreeFloodAfterTurn)->Unit(benchmark::kMicrosecond);

void BM_FireplaceBlur(benchmark::State& state) {
    if (!bench::designContext()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    eng::Scene* stage = freshStage(true);
    auto* fire = dynamic_cast<P0021*>(P0021::createSceneNode(nullptr));
    if (!fire || !fire->getSceneJson()) {
        state.SkipWithError("the fireplace could not be built from the demo pack");
        endStage();
        return;
    }
    stage->addChild(fire);
    for (auto _ : state) {
        fire->createBlurSprite();
        eng::Renderer::instance().render(); // the two passes run with the next frame's queue
    }
    endStage();
}
BENCHMARK(BM_FireplaceBlur)->Unit(benchmark::kMicrosecond);

void BM_FinaleFrame(benchmark::State& state) {
    if (!bench::designContext()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    eng::Scene* stage = freshStage(true);
    auto* hall = dynamic_cast<P002*>(P002::createSceneNode(finishedRecord()));
    if (!hall || hall->getGuests().size() != 5) {
        state.SkipWithError("the finale could not be built from the demo pack");
        endStage();
        return;
    }
    stage->addChild(hall);
    for (int i = 0; i < 60 * 10; ++i)
        frame(); // the guests walking, the banner up
    for (auto _ : state)
        frame();
    endStage();
}
BENCHMARK(BM_FinaleFrame)->Unit(benchmark::kMicrosecond);

void BM_HallEntry(benchmark::State& state) {
    if (!bench::designContext()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    eng::Scene* stage = freshStage(true);
    for (auto _ : state) {
        auto* hall = P002::createSceneNode(finishedRecord());
        stage->addChild(hall);
        frame();
        state.PauseTiming();
        stage->removeAllChildren();
        frame();
        state.ResumeTiming();
    }
    endStage();
}
BENCHMARK(BM_HallEntry)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
