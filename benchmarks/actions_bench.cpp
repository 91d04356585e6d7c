// Action manager throughput: scheduling 10,000 actions and running them for one frame, and one
// frame of 10,000 actions already running (the steady per-frame cost).
#include "engine/actions/Actions.h"
#include "engine/base/RefCounted.h"
#include "engine/scene/Node.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace eng;

namespace {

constexpr int kActions = 10000;
constexpr int kNodes = 1000; // ten actions per node

struct Fixture {
    ActionManager* manager = new ActionManager();
    std::vector<Node*> nodes;
    int calls = 0;

    Fixture() {
        for (int i = 0; i < kNodes; ++i) {
            Node* n = Node::create();
            n->retain();
            n->setActionManager(manager);
            nodes.push_back(n);
        }
        AutoreleasePool::instance().drain();
    }
    ~Fixture() {
        manager->removeAllActions();
        for (Node* n : nodes)
            n->release();
        manager->release();
        AutoreleasePool::instance().drain();
    }

    // A mix of the kinds scenes use: moves, eased scales, fades, rotations and call sequences.
    FiniteTimeAction* make(int i) {
        switch (i % 5) {
        case 0:
            return MoveBy::create(1.0f, Vec2(10, 0));
        case 1:
            return Ease::create(ScaleTo::create(0.5f, 2.0f), ease::Type::SineOut);
        case 2:
            return FadeTo::create(0.3f, 128);
        case 3:
            return RotateBy::create(2.0f, 360);
        default:
            return Sequence::create(Delay::create(0.1f), CallFunction::create([this] { ++calls; }));
        }
    }
    void scheduleAll() {
        for (int i = 0; i < kActions; ++i)
            manager->addAction(make(i), nodes[i % kNodes], false);
    }
};

void BM_ScheduleAndRunOneFrame(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.scheduleAll();
        f.manager->update(1.0f / 60.0f);
        state.PauseTiming();
        f.manager->removeAllActions();
        AutoreleasePool::instance().drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(BM_ScheduleAndRunOneFrame)->Unit(benchmark::kMicrosecond);

void BM_OneFrameOfRunningActions(benchmark::State& state) {
    Fixture f;
    f.scheduleAll();
    AutoreleasePool::instance().drain();
    f.manager->update(0); // the first step of each action
    for (auto _ : state)
        f.manager->update(1e-6f); // tiny dt: nothing finishes while measured
    benchmark::DoNotOptimize(f.calls);
    state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(BM_OneFrameOfRunningActions)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
