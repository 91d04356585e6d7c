// The card making's stroke: one frame of the drawing step while a finger draws across the card
// (a 12-point move through the GL view's touch entry, the canvas stamping it with pencil 1 into its
// render texture, the scene's frame), on the virtual clock; with drawn = 1 the frame also draws the
// whole screen through the renderer (on a software GL that is most of the time).
#include "game/scenes/map_cards_title/P0321.h"

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/FrameStepper.h"
#include "engine/core/GLView.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayerJson.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKCanvas.h"
#include "game/shell/PLoader.h"
#include "support/BenchApp.h"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

namespace {

constexpr intptr_t kFinger = 1;
constexpr float kMoveStep = 12;

void touch(eng::GLView* view, int phase, const eng::Vec2& design) {
    const eng::Vec2 w = view->designToWindow(design);
    float x = w.x, y = w.y;
    intptr_t id = kFinger;
    if (phase == 0) view->handleTouchesBegin(1, &id, &x, &y);
    if (phase == 1) view->handleTouchesMove(1, &id, &x, &y);
    if (phase == 2) view->handleTouchesEnd(1, &id, &x, &y);
}

void BM_CardStrokeFrame(benchmark::State& state) {
    if (!bench::designContext()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const std::string data = bench::makeTempFolder("cards");
    if (data.empty() || !eng::SettingsStore::getInstance()->openAt(data)) {
        state.SkipWithError("no settings store");
        return;
    }
    XKUtils::start(); // before it a banner request ends the app
    eng::clock::installVirtual(1700000000000LL);
    eng::Director* dir = eng::Director::getInstance();
    dir->reset();
    eng::GLView* view = eng::GLView::create("bench");
    view->setFrameSize(bench::kWidth, bench::kHeight);
    view->setDesignResolutionSize(bench::kWidth, bench::kHeight, eng::ResolutionPolicy::NO_BORDER);
    dir->setOpenGLView(view);
    dir->setAnimationInterval(1.0f / 60.0f);
    if (state.range(0) != 0) dir->setRenderer(&eng::Renderer::instance());
    eng::Scene* scene = eng::Scene::create();
    dir->runWithScene(scene);
    eng::stepFrames(1);

    PLoader* loader = PLoader::getLoader(kP032Send);
    auto* making = loader ? dynamic_cast<P0321*>(loader->getCreateSceneSelector()(P0321::selectionArgument(11)))
                          : nullptr;
    if (!making || !making->getSceneJson()) {
        state.SkipWithError("the card making cannot be built (build the demo pack)");
        dir->reset();
        return;
    }
    scene->addChild(making);
    eng::stepFrames(60); // the card has risen
    making->initDrawLayer();
    making->onPenClick(making->getSceneJson()->getSubNode("pencil1"), nullptr);
    XKCanvas* canvas = making->getCanvas();
    if (!canvas) {
        state.SkipWithError("no canvas");
        dir->reset();
        return;
    }
    const eng::Size size = canvas->getContentSize();
    const eng::Vec2 left = canvas->convertToWorldSpace(eng::Vec2(20, size.height / 2));
    const float width = size.width - 40;

    touch(view, 0, left);
    eng::stepFrames(1);
    float x = 0;
    for (auto _ : state) {
        x = x + kMoveStep > width ? 0 : x + kMoveStep;
        touch(view, 1, left + eng::Vec2(x, (x / kMoveStep) * 0.5f));
        eng::stepFrame();
    }
    touch(view, 2, left + eng::Vec2(x, 0));
    eng::stepFrames(1);
    glFinish();
    dir->setRenderer(nullptr);
    dir->reset();
    eng::clock::uninstallVirtual();
}
BENCHMARK(BM_CardStrokeFrame)->Arg(0)->Arg(1)->ArgNames({"drawn"})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
