// Per-frame costs of the scenes' own drawing helpers: the dining room's four cake slices with two
// bites each (one stencil pass per slice into its own render texture, then shown), and one finger
// move on a snow splash (a 30-point rub: about 30 eraser stamps drawn at once).
#include "game/scenes/attic_snow_ski/MfCanvus.h"
#include "game/scenes/dining_dadroom/HStencilNode.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "support/BenchApp.h"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

namespace {

void BM_StencilSlicesFrame(benchmark::State& state) {
    if (!bench::designContext()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    eng::RefPtr<eng::Node> root(eng::Node::create());
    for (int i = 0; i < 4; ++i) {
        // Each node gets a disc and a slice of its own; the sprites are not shared between the
        // four.
        eng::Sprite* disc = eng::Sprite::create("test/scenes/bite_disc_16.png");
        eng::Sprite* slice = eng::Sprite::create("test/scenes/slice_green_64.png");
        if (!disc || !slice) {
            state.SkipWithError("demo pack image missing (build the demo pack)");
            return;
        }
        // A 64-pixel slice at scale 3 is 192 across, which fills the 192 x 192 stencil node made
        // below.
        slice->setScale(3);
        // Parks the disc far outside the 192 x 192 area, so its starting position marks nothing on
        // the slice.
        disc->setPosition(eng::Vec2(9999, 9999));
        HStencilNode* node = HStencilNode::createStencil(192, 192, slice, disc);
        if (!node) {
            state.SkipWithError("no stencil node");
            return;
        }
        // The two bites are set once, before timing; the loop only visits and renders.
        node->setStencil(nullptr, eng::Vec2(120, 140));
        node->setStencil(nullptr, eng::Vec2(70, 150));
        // The nodes stand at x = 200, 450, 700 and 950; with a spacing of 250 and a width of 192
        // they don't overlap.
        node->setPosition(eng::Vec2(200.f + 250.f * i, 400));
        root->addChild(node);
    }
    eng::Renderer& r = eng::Renderer::instance();
    for (auto _ : state) {
        root->visit(&r, eng::Mat4::IDENTITY, 0);
        r.render();
    }
    // Waits for the GPU once, after the loop, so the timed frames don't each include a full wait.
    glFinish();
    // The renderer is reset while the nodes still exist, as root lets go of them on return.
    r.reset();
}
BENCHMARK(BM_StencilSlicesFrame)->Unit(benchmark::kMicrosecond);

void BM_CanvasRubStep(benchmark::State& state) {
    if (!bench::designContext()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    eng::Sprite* brush = eng::Sprite::create("test/scenes/eraser_8.png");
    eng::Sprite* splash = eng::Sprite::create("test/scenes/splash_white_60x40.png");
    if (!brush || !splash) {
        state.SkipWithError("demo pack image missing (build the demo pack)");
        return;
    }
    // The brush adds no colour and scales what is there by one minus its alpha: alpha 1 clears a
    // pixel, 0.25 leaves three quarters of it.
    brush->setBlendFunc(eng::BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
    eng::RefPtr<MfCanvus> canvas(MfCanvus::create(nullptr, splash, brush));
    if (!canvas) {
        state.SkipWithError("no canvas");
        return;
    }
    MfPaintControler timer;
    timer.running = true;
    // A lifetime far beyond the length of the run, so the timer doesn't run out while rubbing is
    // measured.
    timer.lifeTime = 1e9f;
    canvas->setShowControler(timer);
    canvas->setPosition(eng::Vec2(400, 300));
    // The 60 x 40 splash centred on (400, 300) has its lower left corner at (370, 280), so (380,
    // 300) lies 10 across and 20 up.
    canvas->setTouchBeginPos(eng::Vec2(370 + 10, 300)); // texture point (10, 20)
    for (auto _ : state)
        canvas->drawLine(eng::Vec2(), eng::Vec2(40, 20)); // 30 stamps from (10, 20)
    // Lets the queued erasing finish before the canvas is released.
    glFinish();
}
BENCHMARK(BM_CanvasRubStep)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
