// The dad's room on the demo pack, drawn at the design size: the tidy-up's busiest frame (a sundry
// dragged over the room, its copy following, while the drawer opens and every other thing lies
// about), the packing's paper change (an icon let go on the box, the earlier paper leaving and its
// icon coming back, and the frame that shows it), and the entry of the room, the dress-up and the
// packing: the layout preloaded, the scene made and its first frame.
#include "game/scenes/dining_dadroom/P006.h"
#include "game/scenes/dining_dadroom/P0061.h"
#include "game/scenes/dining_dadroom/P0062.h"

#include "engine/core/Director.h"
#include "engine/core/FrameStepper.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "support/BenchApp.h"
#include "support/BenchScenes.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kFps = 60;

// The director at the design size on the virtual clock, drawing every frame, with an empty scene.
class Stage {
  public:
    Stage() : scene(bench::startStage(true, &view)) {}
    ~Stage() { bench::stopStage(); }
    template <class Room> Room* enter(GameNumber game) {
        auto* room = bench::makeScene<Room>(game);
        if (room) scene->addChild(room);
        return room;
    }
    eng::GLView* view = nullptr;
    eng::Scene* scene = nullptr;
};

bool ready(benchmark::State& state) {
    if (!bench::designContext()) {
        state.SkipWithError("no headless GL context");
        return false;
    }
    bench::openFreshSettings("dadroom");
    return true;
}

void BM_DadRoomDragFrame(benchmark::State& state) {
    if (!ready(state)) return;
    Stage stage;
    P006* room = stage.enter<P006>(kP006Dadroom);
    if (!room) {
        state.SkipWithError("no dad's room (build the demo pack)");
        return;
    }
    eng::stepFrames(2 * kFps);
    // A sock picked up: its copy follows, the drawer and the arrow start their hints.
    XKSprite* sock = nullptr;
    for (const auto& item : room->getSundries())
        if (P006::kindOf(item->getName()) == "sock") sock = item.get();
    if (!sock) {
        state.SkipWithError("no sock in the layout");
        return;
    }
    const eng::Size size = sock->getContentSize();
    eng::Vec2 finger = sock->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    bench::touch(stage.view, bench::Touch::Down, finger);
    eng::stepFrames(1);
    float dx = 3;
    for (auto _ : state) {
        finger.x += dx;
        if (finger.x < 100 || finger.x > 1200) dx = -dx;
        bench::touch(stage.view, bench::Touch::Move, finger);
        eng::stepFrames(1);
    }
    bench::touch(stage.view, bench::Touch::Up, finger);
}
BENCHMARK(BM_DadRoomDragFrame)->Unit(benchmark::kMicrosecond);

template <class Room> void entry(benchmark::State& state, GameNumber game) {
    if (!ready(state)) return;
    Stage stage;
    for (auto _ : state) {
        PLoader::getLoader(game)->getAsyncLoadSceneSelector()();
        Room* room = stage.enter<Room>(game);
        eng::stepFrames(1);
        state.PauseTiming();
        if (room) room->removeFromParent();
        eng::stepFrames(1);
        state.ResumeTiming();
    }
}

void BM_DadRoomEntry(benchmark::State& state) { entry<P006>(state, kP006Dadroom); }
BENCHMARK(BM_DadRoomEntry)->Unit(benchmark::kMillisecond);

void BM_DressUpEntry(benchmark::State& state) { entry<P0061>(state, kP006Change); }
BENCHMARK(BM_DressUpEntry)->Unit(benchmark::kMillisecond);

void BM_PackingEntry(benchmark::State& state) { entry<P0062>(state, kP006Packaging); }
BENCHMARK(BM_PackingEntry)->Unit(benchmark::kMillisecond);

eng::Vec2 centreOf(eng::Node* n) {
    const eng::Size size = n->getContentSize();
    return n->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
}

void BM_WrappingPaperChange(benchmark::State& state) {
    if (!ready(state)) return;
    Stage stage;
    P0062* packing = stage.enter<P0062>(kP006Packaging);
    eng::Node* clamp = packing ? packing->getSceneJson()->getSubNode("clamp") : nullptr;
    eng::Node* box = packing ? packing->getSceneJson()->getSubNode("boxLayer") : nullptr;
    if (!clamp || !box || clamp->getChildrenCount() < 2) {
        state.SkipWithError("no packing bar (build the demo pack)");
        return;
    }
    // The paper bar in, as after the lid's last flap.
    eng::stepFrames(kFps);
    packing->moveInOrOutOrnamentBar(true);
    eng::stepFrames(2 * kFps);
    const eng::Vec2 onBox = centreOf(box);
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        eng::Node* icon = clamp->getChildren().at(next)->getChildByName("icon");
        next = 1 - next;
        bench::touch(stage.view, bench::Touch::Down, centreOf(icon));
        eng::stepFrames(1);
        bench::touch(stage.view, bench::Touch::Move, onBox);
        eng::stepFrames(1);
        state.ResumeTiming();
        bench::touch(stage.view, bench::Touch::Up, onBox);
        eng::stepFrames(1);
        state.PauseTiming();
        // The earlier paper fades away and its icon hangs on the bar again.
        eng::stepFrames(kFps / 2);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WrappingPaperChange)->Unit(benchmark::kMicrosecond)->Iterations(120);

} // namespace

BENCHMARK_MAIN();
