// Layout preloading: 40 layouts, each naming one 512 x 512 picture (noise, so decoding costs what a
// real picture costs) and one skeleton whose atlas page is that picture, preloaded by a preloader
// with two workers against one with one worker. One iteration: empty caches, 40 requests, frames
// run on this (the engine) thread at 60 a second, as a display paces them, until every request has
// called back. Wall time. (Frames run back to back would spin the engine thread against the
// decoding threads for the same cores, which no device does.)
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonDataCache.h"

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "support/BenchApp.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kLayouts = 40;
constexpr int kSide = 512;

struct Fixture {
    std::vector<std::string> layouts;
    bool ok = false;
};

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

const Fixture& fixture() {
    static Fixture f = [] {
        Fixture fx;
        if (!bench::smallContext()) return fx;
        eng::FileUtils* files = eng::FileUtils::getInstance();
        const std::string dir = bench::makeTempFolder("preload_bench");
        if (dir.empty()) return fx;
        std::string skeleton, atlas;
        if (!files->readFile("game/skeleton/fixture/gingerbread.json", skeleton) ||
            !files->readFile("game/skeleton/fixture/gingerbread.atlas", atlas))
            return fx;
        std::mt19937 rng(7);
        std::vector<uint8_t> px(static_cast<size_t>(kSide) * kSide * 4);
        for (int i = 0; i < kLayouts; ++i) {
            for (auto& b : px)
                b = static_cast<uint8_t>(rng());
            for (size_t a = 3; a < px.size(); a += 4)
                px[a] = 255;
            const std::string n = std::to_string(i);
            eng::Image image;
            image.initWithRawData(px.data(), px.size(), kSide, kSide, eng::PixelFormat::RGBA8888, false);
            if (!image.saveToFile(dir + "img_" + n + ".png")) return fx;
            eng::FileUtils::writeStringToFile(skeleton, dir + "skel_" + n + ".json");
            std::string a = replaceAll(atlas, "gingerbread.png", "img_" + n + ".png");
            a = replaceAll(a, "size: 256,128", "size: 512,512");
            eng::FileUtils::writeStringToFile(a, dir + "skel_" + n + ".atlas");
            const std::string layout =
                R"({"Content":{"Content":{"ObjectData":{"ctype":"SingleNodeObjectData","Children":[)"
                R"({"ctype":"SpriteObjectData","FileData":{"Path":")" +
                dir + "img_" + n + R"(.png"}},{"ctype":"ZPSpineObjectData","JsonFile":")" + dir + "skel_" + n +
                R"(.json"}]}}}})";
            eng::FileUtils::writeStringToFile(layout, dir + "layout_" + n + ".json");
            fx.layouts.push_back(dir + "layout_" + n + ".json");
        }
        eng::Director::getInstance()->startAnimation();
        fx.ok = true;
        return fx;
    }();
    return f;
}

void pacedFrame(eng::Director* director) {
    const auto next = std::chrono::steady_clock::now() + std::chrono::microseconds(1000000 / 60);
    director->mainLoop(1.0f / 60.0f);
    std::this_thread::sleep_until(next);
}

void BM_Preload40Images(benchmark::State& state) {
    const Fixture& fx = fixture();
    if (!fx.ok) {
        state.SkipWithError("no GL context or fixture files");
        return;
    }
    const int workers = static_cast<int>(state.range(0));
    eng::Director* director = eng::Director::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        XKSkeletonDataCache::getInstance()->removeAllSkeletonData();
        eng::TextureCache::getInstance()->removeAllTextures();
        auto* preload = new XKLayerJsonPreload(workers);
        int done = 0;
        state.ResumeTiming();
        for (const std::string& layout : fx.layouts)
            preload->asyncPreload(layout, nullptr, [&done](const std::string&, void*) { ++done; });
        while (done < kLayouts)
            pacedFrame(director);
        state.PauseTiming();
        while (preload->getTaskCount() > 0)
            pacedFrame(director);
        preload->release();
        state.ResumeTiming();
    }
    state.counters["images"] = kLayouts;
}

} // namespace

BENCHMARK(BM_Preload40Images)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

BENCHMARK_MAIN();
