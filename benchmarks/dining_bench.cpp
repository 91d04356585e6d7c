// The dining room's busiest frames on the demo pack, drawn at the design size: the meal of the
// cake step (four guests and their hand clones eating, four cut-out slices with two bites each)
// and the pouring (four glasses with their cola tracks running and the fizz); and the entry: the
// layout and the eight guest skeletons loaded in the background, the room made and its first frame.
#include "game/scenes/dining_dadroom/HNpcModle.h"
#include "game/scenes/dining_dadroom/HStencilNode.h"
#include "game/scenes/dining_dadroom/P005.h"

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/FrameStepper.h"
#include "engine/core/GLView.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/shell/PLoader.h"
#include "support/BenchApp.h"
#include "support/BenchScenes.h"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <functional>

namespace {

constexpr int kFps = 60;

// The director at the design size on the virtual clock, drawing every frame, with an empty scene.
class Stage {
  public:
    Stage() : scene(bench::startStage(true)) {}
    ~Stage() { bench::stopStage(); }
    P005* enter() {
        auto* room = bench::makeScene<P005>(kP005Dining);
        if (room) scene->addChild(room);
        return room;
    }
    eng::Scene* scene = nullptr;
};

bool ready(benchmark::State& state) {
    if (!bench::designContext()) {
        state.SkipWithError("no headless GL context");
        return false;
    }
    bench::openFreshSettings("dining");
    return true;
}

// Frames of the room once its guests have sat down and `prepare` has set the moment up.
void runFrames(benchmark::State& state, const std::function<void(P005*)>& prepare) {
    if (!ready(state)) return;
    Stage stage;
    P005* room = stage.enter();
    if (!room) {
        state.SkipWithError("no dining room (build the demo pack)");
        return;
    }
    eng::stepFrames(2 * kFps);
    prepare(room);
    eng::stepFrames(kFps);
    for (auto _ : state)
        eng::stepFrames(1);
}

void BM_DiningEatingFrame(benchmark::State& state) {
    runFrames(state, [](P005* room) {
        room->createCakeFood();
        room->cakeMask();
        for (const auto& slice : room->getSliceNodes()) {
            slice->setStencil(nullptr, eng::Vec2(20, 20));
            slice->setStencil(nullptr, eng::Vec2(60, 30));
        }
        for (int seat = 0; seat < P005::kSeats; ++seat)
            if (HNpcModle* guest = room->getGuest(seat)) guest->playAnimationEat(0, 0);
    });
}
BENCHMARK(BM_DiningEatingFrame)->Unit(benchmark::kMicrosecond);

void BM_DiningPouringFrame(benchmark::State& state) {
    runFrames(state, [](P005* room) {
        room->buildGlasses();
        room->step3Start();
        for (int i = 0; i < P005::kSeats; ++i)
            if (XKSkeletonAnimation* glass = room->getGlass(i)) {
                glass->setVisible(true);
                glass->resumeAllAnimation(1);
            }
        if (ParticleSystemQuadEx* fizz = room->getColaParticles()) fizz->resetSystem();
    });
}
BENCHMARK(BM_DiningPouringFrame)->Unit(benchmark::kMicrosecond);

bool guestsCached() {
    for (int type = 1; type <= HNpcModle::kTypeCount; ++type)
        if (!XKSkeletonDataCache::getInstance()->getSkeletonData(std::string(HNpcModle::kSkeletonFolder) +
                                                                 HNpcModle::skeletonName(type) + ".json"))
            return false;
    return true;
}

// The preload of the layout and of the eight guests, frames until the workers have handed all
// eight back, the room's creation and its first frame.
void BM_DiningEntry(benchmark::State& state) {
    if (!ready(state)) return;
    Stage stage;
    for (auto _ : state) {
        P005::asyncLoadSceneResource();
        for (int frame = 0; frame < kFps && !guestsCached(); ++frame)
            eng::stepFrames(1);
        P005* room = stage.enter();
        eng::stepFrames(1);
        state.PauseTiming();
        if (room) room->removeFromParent();
        eng::stepFrames(1);
        XKSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DiningEntry)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
