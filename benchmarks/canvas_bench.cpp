// One finger move on a card-sized painting canvas: a drawing step of a 30-unit line with the card
// scene's brush (draw step 1, so 30 stamps), in queued mode (quads flushed through the renderer)
// and in immediate mode (one GL draw per stamp). A frame carries one such step per finger move.
#include "framework/widgets/XKCanvas.h"
#include "framework/widgets/XKPen.h"

#include "support/BenchApp.h"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

namespace {

void BM_CanvasMoveStep(benchmark::State& state) {
    if (!bench::designContext()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    XKCanvas::setUseRenderQueueMode(state.range(0) != 0);
    eng::RefPtr<XKCanvas> canvas(XKCanvas::create(560, 360));
    XKPen* pen = XKPen::create("pen/solid_32.png");
    if (!canvas || !pen) {
        state.SkipWithError("demo pack image missing (build the demo pack)");
        XKCanvas::setUseRenderQueueMode(true);
        return;
    }
    pen->setPenSize(0.3f);
    canvas->setPen(pen);
    canvas->beginContinuousLine(true);
    float x = 20;
    for (auto _ : state) {
        canvas->beginDraw();
        canvas->drawLine(eng::Vec2(x, 180), eng::Vec2(x + 30, 180));
        canvas->endDraw();
        x = x > 480 ? 20 : x + 30;
    }
    canvas->endContinuousLine(true);
    glFinish();
    XKCanvas::setUseRenderQueueMode(true);
}
BENCHMARK(BM_CanvasMoveStep)->Arg(1)->Arg(0)->ArgNames({"queued"})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
