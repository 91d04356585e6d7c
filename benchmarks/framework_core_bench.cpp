// Per-frame costs of the node mixin: one drag step of a framework node through the dispatcher
// among many touchable framework nodes, and one frame of many followers.
#include "framework/core/XKBase.h"
#include "framework/core/XKTouchEvent.h"

#include "engine/base/Clock.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/core/TouchInput.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>

using namespace eng;

namespace {

// A bare node carrying the framework mixin, with a fixed size and no texture, so the timings
// reflect the mixin's work and not drawing. The overrides below supply what the mixin asks of its
// host.
class BenchNode : public Node, public XKBase {
  public:
    static BenchNode* create() {
        return eng::createAutoreleased<BenchNode>([&](BenchNode* n) {
            n->init();
            n->setContentSize(Size(40, 40));
            return true;
        });
    }
    // Enter and exit must be passed on to both bases; in each, the mixin's hook runs before the
    // node's own.
    void onEnter() override {
        doOnEnter();
        Node::onEnter();
    }
    void onExit() override {
        doOnExit();
        Node::onExit();
    }
    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    Size getContentScaleSize() override { return getContentSize(); }
    // Maps the local rectangle through the node's world transform, so it follows moves of the node
    // and its ancestors.
    Rect getContentRectInWorld() override { return getNodeToWorldAffineTransform().applyRect(getContentRectInNode()); }
    Rect getContentRectInNode() override { return Rect(Vec2(), getContentSize()); }
    XKBase* clone(bool, bool) override { return nullptr; }
    void loadSpriteTextureAddSuffix(const char*, const char*, bool) override {}
    void loadSpriteTextureRemoveSuffix(const char*, bool) override {}
};

// Resets the director and touch state left by an earlier benchmark, then runs one frame with the
// new scene. It leaves the virtual clock installed, so each caller uninstalls it at the end.
Scene* freshScene() {
    clock::installVirtual();
    Director* dir = Director::getInstance();
    dir->reset();
    TouchInput::instance().reset();
    Scene* scene = Scene::create();
    dir->runWithScene(scene);
    dir->mainLoop(1.0f / 60.0f);
    return scene;
}

void BM_DragStepAmongFrameworkNodes(benchmark::State& state) {
    Scene* scene = freshScene();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        BenchNode* n = BenchNode::create();
        // Scatters the nodes without randomness, so runs are comparable: i = 30 lands at (110,
        // 230).
        n->setPosition(Vec2(static_cast<float>((i * 47) % 1300), static_cast<float>((i * 31) % 700)));
        n->setOnClick([](Node*, XKTouchEvent*) {});
        scene->addChild(n);
    }
    BenchNode* dragged = BenchNode::create();
    dragged->setPosition(Vec2(600, 300));
    dragged->setOnMoving([](Node*, XKTouchEvent*) {});
    scene->addChild(dragged, 10);
    Director::getInstance()->mainLoop(1.0f / 60.0f);

    const intptr_t finger = 1;
    // Starts 10 units right of and above the dragged node's position, within its 40-unit square.
    Vec2 p(610, 310);
    // The finger goes down once, before timing, and stays down, so each iteration is purely a move
    // of the same touch.
    TouchInput::instance().began(1, &finger, &p);
    float dx = 1;
    for (auto _ : state) {
        p.x += dx;
        // Turns the finger round at the edges: at 1201 the step becomes -1 and the next move is
        // back at 1200.
        if (p.x > 1200 || p.x < 100) dx = -dx;
        TouchInput::instance().moved(1, &finger, &p);
    }
    TouchInput::instance().ended(1, &finger, &p);
    Director::getInstance()->reset();
    clock::uninstallVirtual();
}
BENCHMARK(BM_DragStepAmongFrameworkNodes)->Arg(10)->Arg(200);

void BM_FrameWithFollowers(benchmark::State& state) {
    Scene* scene = freshScene();
    const int count = static_cast<int>(state.range(0));
    Node* target = Node::create();
    scene->addChild(target);
    for (int i = 0; i < count; ++i) {
        BenchNode* f = BenchNode::create();
        scene->addChild(f);
        f->followNode(target, Vec2(static_cast<float>(i), 0), true, true);
    }
    Director* dir = Director::getInstance();
    float x = 0;
    for (auto _ : state) {
        // The target moves every frame, so the followers always have a new position to catch up
        // with.
        target->setPosition(Vec2(x += 1, 0));
        // Virtual time doesn't depend on real time here, so it is stepped by hand before each
        // frame.
        clock::advanceUs(clock::nextFrameStepUs());
        dir->mainLoop(1.0f / 60.0f);
    }
    dir->reset();
    clock::uninstallVirtual();
}
BENCHMARK(BM_FrameWithFollowers)->Arg(100);

} // namespace
BENCHMARK_MAIN();
