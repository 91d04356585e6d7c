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
#include "support/BenchScenes.h"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

namespace {

constexpr float kMoveStep = 12;

void BM_CardStrokeFrame(benchmark::State& state) {
    if (!bench::designContext()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    if (!bench::openFreshSettings("cards")) {
        state.SkipWithError("no settings store");
        return;
    }
    XKUtils::start(); // before it a banner request ends the app
    eng::GLView* view = nullptr;
    eng::Scene* scene = bench::startStage(state.range(0) != 0, &view);
    eng::Director* dir = eng::Director::getInstance();

    auto* making = bench::makeScene<P0321>(kP032Send, P0321::selectionArgument(11));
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

    bench::touch(view, bench::Touch::Down, left);
    eng::stepFrames(1);
    float x = 0;
    for (auto _ : state) {
        x = x + kMoveStep > width ? 0 : x + kMoveStep;
        bench::touch(view, bench::Touch::Move, left + eng::Vec2(x, (x / kMoveStep) * 0.5f));
        eng::stepFrame();
    }
    bench::touch(view, bench::Touch::Up, left + eng::Vec2(x, 0));
    eng::stepFrames(1);
    glFinish();
    dir->setRenderer(nullptr);
    dir->reset();
    eng::clock::uninstallVirtual();
}
BENCHMARK(BM_CardStrokeFrame)->Arg(0)->Arg(1)->ArgNames({"drawn"})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
