// The per-frame cost of the scene graph and the scheduler: visiting a tree of nodes (clean and
// with every transform dirty), and one scheduler tick over many updates and keyed callbacks.
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Node.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace eng;

namespace {

// 100 parents of 100 children each: 10,101 nodes.
Node* makeTree() {
    // The caller owns the retained root and must release it, which lets go of the whole tree.
    Node* root = Node::create();
    root->retain();
    for (int i = 0; i < 100; ++i) {
        Node* parent = Node::create();
        parent->setPosition(i * 3.0f, i * 2.0f);
        // The z orders run -1, 0, 1, -1 and so on, so the order of adding is not the drawing order
        // and the children need sorting.
        root->addChild(parent, i % 3 - 1);
        for (int j = 0; j < 100; ++j) {
            Node* c = Node::create();
            c->setPosition(j, j);
            c->setRotation(j * 1.5f);
            c->setScale(1.1f);
            // For j from 0 to 4 this gives -2, 0, 2, -1, 1, then repeats: siblings out of order,
            // some below and some above their parent.
            parent->addChild(c, (j * 7) % 5 - 2);
        }
    }
    // Afterwards the root lives by the retain above and the other nodes by their parents.
    AutoreleasePool::instance().drain();
    return root;
}

void BM_VisitCleanTree(benchmark::State& state) {
    Node* root = makeTree();
    // An untimed first visit does the sorting and the first transforms, so the loop measures a
    // tree where nothing has changed.
    root->visit(nullptr, Mat4::IDENTITY, 0);
    for (auto _ : state)
        root->visit(nullptr, Mat4::IDENTITY, 0);
    state.SetItemsProcessed(state.iterations() * 10101);
    root->release();
}
BENCHMARK(BM_VisitCleanTree)->Unit(benchmark::kMicrosecond);

void BM_VisitMovingTree(benchmark::State& state) {
    Node* root = makeTree();
    float x = 0;
    for (auto _ : state) {
        // Only the 10,000 leaves move; x grows every frame, so each gets a new position.
        for (Node* p : root->getChildren())
            for (Node* c : p->getChildren())
                c->setPositionX(x);
        x += 1;
        root->visit(nullptr, Mat4::IDENTITY, 0);
    }
    state.SetItemsProcessed(state.iterations() * 10101);
    root->release();
}
BENCHMARK(BM_VisitMovingTree)->Unit(benchmark::kMicrosecond);

void BM_SchedulerTick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scheduler s;
    // Sized once and never grown, because the element addresses serve as the scheduler's targets
    // and must stay put.
    std::vector<int> targets(n);
    long sum = 0;
    for (int i = 0; i < n; ++i) {
        s.scheduleUpdate(&targets[i], i % 5 - 2, false, [&sum](float) { ++sum; });
        // At 1/60 s a tick, an interval of 0.05 s comes due about every third tick, while the
        // updates above run on each one.
        s.schedule([&sum](float) { ++sum; }, &targets[i], 0.05f, false, "tick");
    }
    for (auto _ : state)
        s.update(1.0f / 60.0f);
    benchmark::DoNotOptimize(sum);
    // Counts both entries of each target per tick, whether or not the keyed one fires.
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_SchedulerTick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
