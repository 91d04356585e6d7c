// Labels of 200 Chinese characters in the system font (the Chinese start-up's common case):
//   Cold    a fresh font: resolving the fallback chain and rasterising the 200 glyphs once
//   Layout  a new text of the same characters: line breaking and glyph placement, glyphs cached
//   Draw    visit and render of one such label (one draw call), ending with glFinish
//   Frame   both: a new text every frame, then its draw
// All on the headless context at the design size.
#include "engine/base/RefCounted.h"
#include "engine/render/Renderer.h"
#include "engine/text/FontCache.h"
#include "engine/text/Label.h"
#include "support/BenchApp.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <string>

using namespace eng;

namespace {

// 200 different CJK ideographs starting at `first`, with a space every 20 so the lines can wrap.
std::string chinese200(char32_t first) {
    std::string s;
    for (int i = 0; i < 200; ++i) {
        const char32_t cp = first + static_cast<char32_t>(i);
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
        if (i % 20 == 19) s += ' ';
    }
    return s;
}

Label* makeLabel(const std::string& text) {
    Label* l = Label::createWithSystemFont(text, "", 24);
    if (l) {
        l->retain();
        l->setMaxLineWidth(600);
        l->setPosition(bench::kWidth / 2.f, bench::kHeight / 2.f);
    }
    return l;
}

void BM_Chinese200Cold(benchmark::State& state) {
    if (!bench::designContext()) return state.SkipWithError("no GL");
    const std::string text = chinese200(0x4E00);
    for (auto _ : state) {
        FontCache::clear();
        Label* l = makeLabel(text);
        benchmark::DoNotOptimize(l);
        if (l) l->release();
        AutoreleasePool::instance().drain(); // the label, and with it the font, goes now
    }
}
BENCHMARK(BM_Chinese200Cold)->Unit(benchmark::kMicrosecond);

void BM_Chinese200Layout(benchmark::State& state) {
    if (!bench::designContext()) return state.SkipWithError("no GL");
    // The same characters in two orders, so every setString lays out anew.
    const std::string a = chinese200(0x4E00);
    std::string b = a.substr(3) + a.substr(0, 3);
    Label* l = makeLabel(a);
    bool flip = false;
    for (auto _ : state) {
        l->setString(flip ? a : b);
        flip = !flip;
        benchmark::DoNotOptimize(l->getContentSize());
    }
    l->release();
}
BENCHMARK(BM_Chinese200Layout)->Unit(benchmark::kMicrosecond);

void BM_Chinese200Draw(benchmark::State& state) {
    if (!bench::designContext()) return state.SkipWithError("no GL");
    Label* l = makeLabel(chinese200(0x4E00));
    Renderer& r = Renderer::instance();
    for (auto _ : state) {
        r.clear();
        l->visit(&r, Mat4::IDENTITY, 0);
        r.render();
        glFinish();
    }
    state.counters["draw_calls"] = r.getDrawnBatches();
    l->release();
}
BENCHMARK(BM_Chinese200Draw)->Unit(benchmark::kMicrosecond);

void BM_Chinese200Frame(benchmark::State& state) {
    if (!bench::designContext()) return state.SkipWithError("no GL");
    const std::string a = chinese200(0x4E00);
    std::string b = a.substr(3) + a.substr(0, 3);
    Label* l = makeLabel(a);
    Renderer& r = Renderer::instance();
    bool flip = false;
    for (auto _ : state) {
        l->setString(flip ? a : b);
        flip = !flip;
        r.clear();
        l->visit(&r, Mat4::IDENTITY, 0);
        r.render();
        glFinish();
    }
    l->release();
}
BENCHMARK(BM_Chinese200Frame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
