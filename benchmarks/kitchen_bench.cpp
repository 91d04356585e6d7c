// The kitchen: the packing stage's busiest frame (every biscuit of the first batch a body, the world
// stepped and the sprites following), a frame of the moulding while the bowl pours (bar and fill
// animation), and the entry of each stage (scene built with its layout and its first frame), on
// the headless app and the virtual clock. With drawn = 1 a frame also draws the whole screen.
#include "game/scenes/kitchen_room/P003.h"

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/FrameStepper.h"
#include "engine/core/GLView.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/PhysicsLoader.h"
#include "game/scenes/kitchen_room/Box2dHandlerP003.h"
#include "game/shell/PLoader.h"
#include "support/BenchApp.h"
#include "support/BenchScenes.h"

#include <benchmark/benchmark.h>

namespace {

// A director with a GL view at the design size and an empty running scene; false when GL or the
// settings store is missing.
bool startApp(benchmark::State& state, bool drawn) {
    if (!bench::designContext()) {
        state.SkipWithError("no headless GL context");
        return false;
    }
    if (!bench::openFreshSettings("kitchen")) {
        state.SkipWithError("no settings store");
        return false;
    }
    XKUtils::start();
    bench::startStage(drawn);
    return true;
}

void stopApp() {
    bench::stopStage();
    PhysicsLoader::getInstance()->reset();
}

// The stage on the running scene, entered (its entry has finished: it was added to a running scene).
P003* enterStage(int stage) {
    auto* kitchen = bench::makeScene<P003>(kP003Kitchen, reinterpret_cast<void*>(static_cast<intptr_t>(stage)));
    if (kitchen) eng::Director::getInstance()->getRunningScene()->addChild(kitchen);
    return kitchen;
}

void BM_KitchenPackingFrame(benchmark::State& state) {
    if (!startApp(state, state.range(0) != 0)) return;
    P003* packing = enterStage(P003::kStagePacking);
    if (!packing || !packing->getSceneJson()) {
        state.SkipWithError("the packing stage cannot be built (build the demo pack)");
        stopApp();
        return;
    }
    for (int i = 0;
         i < 180 && (!packing->getPackingWorld() || packing->getPackingWorld()->getDynamicBodyBodyList().size() < 8);
         ++i)
        eng::stepFrames(1);
    if (packing->getPackingWorld()->getDynamicBodyBodyList().size() < 8) {
        state.SkipWithError("the first batch did not become bodies");
        stopApp();
        return;
    }
    for (auto _ : state)
        eng::stepFrames(1);
    state.counters["bodies"] = static_cast<double>(packing->getPackingWorld()->getB2dWorld()->GetBodyCount());
    stopApp();
}
BENCHMARK(BM_KitchenPackingFrame)->ArgName("drawn")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_KitchenMouldFillFrame(benchmark::State& state) {
    if (!startApp(state, state.range(0) != 0)) return;
    P003* dough = enterStage(P003::kStageDough);
    if (!dough || !dough->getSceneJson()) {
        state.SkipWithError("the dough stage cannot be built (build the demo pack)");
        stopApp();
        return;
    }
    // Straight to the moulding: bar, mould and bowl in, then a tilt that pours.
    dough->goInMoldStatus();
    dough->createProcessPlayteBar();
    dough->moldInScene();
    dough->plateInScene();
    eng::stepFrames(90);
    eng::Node* bowl = dough->getSceneJson()->getSubNode("bowlLayer");
    XKTouchEvent event;
    dough->onPlateOnAble(bowl, &event);
    dough->onPlateWillMoveTo(bowl, &event);
    eng::stepFrames(31);
    if (!dough->isPouring()) {
        state.SkipWithError("the bowl does not pour");
        stopApp();
        return;
    }
    for (auto _ : state) {
        if (dough->getMouldBar()->getPercentage() >= 99) dough->getMouldBar()->setPercentage(0);
        eng::stepFrames(1);
    }
    stopApp();
}
BENCHMARK(BM_KitchenMouldFillFrame)->ArgName("drawn")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Building a stage scene with its layout and running its first frame (images stay cached after the
// first build, as they do between the stages of one visit).
void BM_KitchenEntry(benchmark::State& state) {
    if (!startApp(state, true)) return;
    const int stage = static_cast<int>(state.range(0));
    for (auto _ : state) {
        P003* kitchen = enterStage(stage);
        eng::stepFrames(1);
        state.PauseTiming();
        if (!kitchen || !kitchen->getSceneJson()) {
            state.SkipWithError("the stage cannot be built (build the demo pack)");
            break;
        }
        kitchen->removeFromParent();
        eng::stepFrames(1);
        PhysicsLoader::getInstance()->reset();
        state.ResumeTiming();
    }
    stopApp();
}
BENCHMARK(BM_KitchenEntry)->ArgName("stage")->Arg(0)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
