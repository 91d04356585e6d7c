// Pemmy's room: one knitting frame in the busiest part of the game (both yarn lines scrolling their
// knots through the clipping node, drawn through the renderer), one frame of the wardrobe's wheel
// following a finger, and building the room's scene for a fresh visit; on the virtual clock.
#include "game/scenes/kitchen_room/P004.h"
#include "game/scenes/kitchen_room/P0041.h"
#include "game/scenes/kitchen_room/P0042.h"

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/FrameStepper.h"
#include "engine/core/GLView.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "game/shell/PLoader.h"
#include "support/BenchApp.h"
#include "support/BenchScenes.h"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cmath>

namespace {

// A director with an empty running scene at the design size; null when GL or the store is missing.
eng::Scene* stage(benchmark::State& state, eng::GLView** viewOut, bool drawn) {
    // Every failure here marks the benchmark as skipped before returning null, so callers only
    // need to return.
    if (!bench::designContext()) {
        state.SkipWithError("no headless GL context");
        return nullptr;
    }
    if (!bench::openFreshSettings("pemmyroom")) {
        state.SkipWithError("no settings store");
        return nullptr;
    }
    XKUtils::start();
    return bench::startStage(drawn, viewOut);
}

// Once stage() has given a scene, every way out of a benchmark must pass through here, error exits
// included.
void leaveStage() { bench::stopStage(); }

template <class T> T* made(GameNumber number, void* arg) { return bench::makeScene<T>(number, arg); }

void BM_KnittingFrame(benchmark::State& state) {
    eng::GLView* view = nullptr;
    eng::Scene* scene = stage(state, &view, true);
    if (!scene) return;
    P0041* sock = made<P0041>(kP004Sock, nullptr);
    // The layout is checked as well as the scene, because the click below looks up a node in it.
    if (!sock || !sock->getSceneJson()) {
        state.SkipWithError("the knitting scene cannot be built (build the demo pack)");
        leaveStage();
        return;
    }
    scene->addChild(sock);
    eng::stepFrames(66);
    // The handler is called directly with the sock's node, so no touch has to be aimed at it.
    sock->onSockClick(sock->getSceneJson()->getSubNode("sock01"), nullptr);
    // The wait ends as soon as knitting starts; the cap of 1,200 frames keeps it from looping for
    // ever.
    for (int i = 0; i < 60 * 20 && !sock->isKnitting(); ++i)
        eng::stepFrame();
    eng::stepFrames(60 * 12); // both lines carry knots now
    for (auto _ : state)
        eng::stepFrame();
    // Read while the scene is still on stage: leaveStage() must come after it.
    state.counters["line_nodes"] = sock->lineNodeCount();
    leaveStage();
}
BENCHMARK(BM_KnittingFrame)->Unit(benchmark::kMicrosecond);

void BM_WheelTurnFrame(benchmark::State& state) {
    eng::GLView* view = nullptr;
    // Drawing is off here, unlike in the knitting benchmark, so the figure is for touch handling
    // and scene updates.
    eng::Scene* scene = stage(state, &view, false);
    if (!scene) return;
    P0042* wardrobe = made<P0042>(kP004Cloth, nullptr);
    if (!wardrobe || !wardrobe->getSceneJson()) {
        state.SkipWithError("the wardrobe cannot be built (build the demo pack)");
        leaveStage();
        return;
    }
    scene->addChild(wardrobe);
    eng::stepFrames(60);
    XKSprite* wheel = wardrobe->getWheel();
    // Touches are given in world coordinates, so the middle of the wheel is converted once, after
    // the opening frames have run.
    const eng::Vec2 centre =
        wheel->convertToWorldSpace(eng::Vec2(wheel->getContentSize().width / 2, wheel->getContentSize().height / 2));
    const float r = 130;
    // The finger lands straight above the centre, which is the 0 degree point of the path below.
    bench::touch(view, bench::Touch::Down, centre + eng::Vec2(0, r));
    eng::stepFrame();
    float degrees = 0;
    for (auto _ : state) {
        // The finger goes 2 degrees further each frame up to 80, then jumps back to 0, so the path
        // stays within a quarter turn however many iterations run.
        degrees = degrees >= 80 ? 0 : degrees + 2;
        // Degrees count clockwise from the top: 0 gives an angle of 90 and the offset (0, 130),
        // while 80 gives an angle of 10 and about (128, 22.6).
        const float a = (90 - degrees) * float(M_PI) / 180;
        bench::touch(view, bench::Touch::Move, centre + eng::Vec2(r * std::cos(a), r * std::sin(a)));
        eng::stepFrame();
    }
    // The touch is ended and given one frame to be handled before the stage is taken down.
    bench::touch(view, bench::Touch::Up, centre + eng::Vec2(0, r));
    eng::stepFrames(1);
    leaveStage();
}
BENCHMARK(BM_WheelTurnFrame)->Unit(benchmark::kMicrosecond);

void BM_RoomEntry(benchmark::State& state) {
    eng::GLView* view = nullptr;
    eng::Scene* scene = stage(state, &view, false);
    if (!scene) return;
    for (auto _ : state) {
        P004* room = made<P004>(kP004Pemmyroom, nullptr);
        if (!room) {
            state.SkipWithError("the room cannot be built");
            // A break rather than a return, so that leaveStage() still runs.
            break;
        }
        scene->addChild(room);
        eng::stepFrame();
        // Only building, adding and the first frame are timed; removal and the two frames after it
        // are not.
        state.PauseTiming();
        scene->removeChild(room);
        eng::stepFrames(2);
        state.ResumeTiming();
    }
    leaveStage();
}
BENCHMARK(BM_RoomEntry)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
