// The lobby: its entry (the layout, the two skeletons, the shoes' shapes and physics world) and its
// busiest frames, the eight shoes pushing each other in their world while one is dragged, and the
// cleaner sucking up the twelve pieces of rubbish. Frames are measured twice: the scene's own
// per-frame work (world step, bodies to nodes, hints, suction), and the whole engine frame with
// the drawing of the scene.
#include "game/scenes/lobby_hall/P001.h"

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/FrameStepper.h"
#include "engine/core/GLView.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayerJson.h"
#include "framework/services/XKUtils.h"
#include "support/BenchApp.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

eng::Scene* g_stage = nullptr;

bool setUpApp() {
    if (!bench::designContext()) return false;
    static bool ready = false;
    if (ready) return true;
    if (!bench::openFreshSettings("lobby")) return false;
    g_stage = bench::startStage(true);
    XKUtils::start();
    ready = true;
    return true;
}

P001* enterLobby() {
    auto* lobby = static_cast<P001*>(P001::createSceneNode(nullptr));
    if (lobby) g_stage->addChild(lobby);
    return lobby;
}

void leave(P001* lobby) {
    lobby->removeFromParent();
    eng::stepFrames(1);
    eng::AutoreleasePool::instance().drain();
}

void BM_LobbyEntry(benchmark::State& state) {
    if (!setUpApp()) {
        state.SkipWithError("no headless GL context or no demo pack");
        return;
    }
    for (auto _ : state) {
        P001* lobby = enterLobby();
        benchmark::DoNotOptimize(lobby);
        state.PauseTiming();
        leave(lobby);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LobbyEntry)->Unit(benchmark::kMillisecond);

// The shoes lying in their world, one of them pulled round in a circle by the finger's joint.
P001* lobbyWithADraggedShoe(eng::RefPtr<eng::Touch>& touch) {
    P001* lobby = enterLobby();
    for (int i = 0; i < 180 && lobby->getWorld()->GetBodyCount() <= 6; ++i)
        eng::stepFrames(1);
    XKSprite* shoe = lobby->getShoes().front().get();
    const eng::Vec2 at = shoe->getParent()->convertToWorldSpace(shoe->getPosition());
    touch = eng::Touch::create(1, at);
    lobby->disposeShoesTouchAble(shoe, touch.get());
    return lobby;
}

void moveFinger(P001* lobby, eng::Touch* touch, int frame) {
    const float a = frame * 0.05f;
    touch->setTouchInfo(1, eng::Vec2(300 + 120 * std::cos(a), 210 + 80 * std::sin(a)));
    lobby->setMouseJointTarget(touch);
}

template <bool WholeFrame> void shoeFrames(benchmark::State& state) {
    if (!setUpApp()) {
        state.SkipWithError("no headless GL context or no demo pack");
        return;
    }
    eng::RefPtr<eng::Touch> touch;
    P001* lobby = lobbyWithADraggedShoe(touch);
    int frame = 0;
    for (auto _ : state) {
        moveFinger(lobby, touch.get(), ++frame);
        if (WholeFrame)
            eng::stepFrames(1);
        else
            lobby->update(1.0f / 60.0f);
    }
    leave(lobby);
}

void BM_ShoesUpdate(benchmark::State& state) { shoeFrames<false>(state); }
BENCHMARK(BM_ShoesUpdate)->Unit(benchmark::kMicrosecond);

void BM_ShoesFrame(benchmark::State& state) { shoeFrames<true>(state); }
BENCHMARK(BM_ShoesFrame)->Unit(benchmark::kMicrosecond);

// The rubbish step entered straight away, the cleaner held over the floor; every piece comes back
// to its spot when all have been swallowed.
P001* lobbyWithTheCleanerHeld(eng::RefPtr<eng::Touch>& touch) {
    P001* lobby = enterLobby();
    eng::stepFrames(90);
    lobby->setGameStep(P001::kStepRubbish);
    eng::Node* head = lobby->getSceneJson()->getSubNode("cleaner");
    for (int i = 0; i < 600 && !XKBase::convertToXKBase(head)->isEnabled(); ++i)
        eng::stepFrames(1);
    const eng::Vec2 at = head->getParent()->convertToWorldSpace(head->getPosition());
    touch = eng::Touch::create(1, at);
    lobby->disposeCleanerTouchAble(head, touch.get());
    return lobby;
}

void putRubbishBack(P001* lobby) {
    for (const auto& piece : lobby->getRubbish()) {
        piece->setVisible(true);
        piece->setPosition(piece->getSavedPosition());
        piece->setTag(1);
        piece->setUserTag(1);
    }
}

bool allSwallowed(P001* lobby) {
    for (const auto& piece : lobby->getRubbish())
        if (piece->isVisible()) return false;
    return true;
}

template <bool WholeFrame> void cleanerFrames(benchmark::State& state) {
    if (!setUpApp()) {
        state.SkipWithError("no headless GL context or no demo pack");
        return;
    }
    eng::RefPtr<eng::Touch> touch;
    P001* lobby = lobbyWithTheCleanerHeld(touch);
    for (auto _ : state) {
        if (WholeFrame)
            eng::stepFrames(1);
        else
            lobby->absorbRubbish(1.0f / 60.0f);
        // The last piece would end the step: the floor is dirtied again before that.
        const int left = [&] {
            int n = 0;
            for (const auto& piece : lobby->getRubbish())
                n += piece->isVisible() ? 1 : 0;
            return n;
        }();
        if (left <= 1) {
            state.PauseTiming();
            putRubbishBack(lobby);
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(allSwallowed(lobby));
    leave(lobby);
}

void BM_CleanerSuction(benchmark::State& state) { cleanerFrames<false>(state); }
BENCHMARK(BM_CleanerSuction)->Unit(benchmark::kMicrosecond);

void BM_CleanerFrame(benchmark::State& state) { cleanerFrames<true>(state); }
BENCHMARK(BM_CleanerFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
