// Cost of one touch (began + ended) through the dispatcher with a scene of many touchable nodes:
// the scene-graph order is rebuilt for each event, so this is the worst case of a busy scene.
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/TouchInput.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>

using namespace eng;

static void BM_TouchThroughSceneGraph(benchmark::State& state) {
    Director* dir = Director::getInstance();
    dir->reset();
    Scene* scene = Scene::create();
    dir->runWithScene(scene);
    dir->mainLoop(1.0f / 60.0f);
    const int listeners = static_cast<int>(state.range(0));
    // A tree: groups of 10 nodes under 10-node parents, each with a listener that refuses.
    Node* parent = nullptr;
    for (int i = 0; i < listeners; ++i) {
        if (i % 10 == 0) {
            parent = Node::create();
            scene->addChild(parent, i % 3);
        }
        Node* n = Node::create();
        n->setContentSize(Size(10, 10));
        parent->addChild(n, i % 5 - 2);
        auto* l = EventListenerTouchOneByOne::create();
        l->onBegan = [](Touch*, Event*) { return false; };
        dir->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    }
    dir->mainLoop(1.0f / 60.0f);
    const intptr_t finger = 1;
    const Vec2 p(5, 5);
    for (auto _ : state) {
        TouchInput::instance().began(1, &finger, &p);
        TouchInput::instance().ended(1, &finger, &p);
    }
    dir->reset();
}
BENCHMARK(BM_TouchThroughSceneGraph)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
