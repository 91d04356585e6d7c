// Per-frame cost of a scroll list while it moves: a clipped horizontal list of 60 nine-slice
// buttons (one window of 6 on screen, the rest clipped away by the scissor box), visited, rendered
// and finished (glFinish) on the headless context. Argument 0 leaves every entry visible; argument 1
// lets lazy loading hide the entries away from the current page, as lists do in the game.
#include "framework/widgets/XKButton.h"
#include "framework/widgets/XKScrollLayer.h"

#include "engine/base/RefCounted.h"
#include "engine/render/Renderer.h"
#include "support/BenchApp.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 60;

void BM_ScrollListFrame(benchmark::State& state) {
    if (!bench::designContext()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const bool lazy = state.range(0) != 0;
    eng::RefPtr<eng::Node> root(eng::Node::create());
    XKHScrollLayer* list = XKHScrollLayer::create();
    eng::RefVector<XKScrollItem> items;
    for (int i = 0; i < kEntries; ++i) {
        XKButton* b = XKButton::create("test/widgets/panel.png");
        if (!b) {
            state.SkipWithError("demo pack image missing (build the demo pack)");
            return;
        }
        b->setContentSize(eng::Size(180, 80));
        b->setCapInsets(eng::Rect(10, 10, 80, 20));
        b->setScale9Enabled(true);
        b->setPositionY(300);
        items.pushBack(XKScrollItem::create(b, 200, 100));
    }
    list->initWithItems(items, eng::Rect(100, 250, 1200, 100), nullptr, lazy, 255, eng::Rgb8::WHITE, true, false, true);
    root->addChild(list);
    eng::AutoreleasePool::instance().drain();

    eng::Renderer& renderer = eng::Renderer::instance();
    int frame = 0;
    for (auto _ : state) {
        // Lazy lists hide what is away from the shown page each time the page is settled.
        if (lazy && frame % 60 == 0) list->lazyLoadPage(list->getPageFromPosition(list->getPositionX()), false);
        list->setPositionX(-static_cast<float>((frame * 7) % 10000));
        ++frame;
        renderer.clear();
        root->visit(&renderer, eng::Mat4::IDENTITY, 0);
        renderer.render();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
    renderer.reset();
}
BENCHMARK(BM_ScrollListFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
