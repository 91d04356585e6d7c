// Building a generation-2 layout of 500 nodes from its file, against the floor: reading the same
// file and parsing it with RapidJSON into a DOM, nothing built.
//
// The layout: 100 panels of 200 x 100 under the root, each with four children (a sprite, a
// nine-slice image view, a button with three images, a TTF text), so 500 nodes, and a timeline
// of 100 position timelines with three keyframes each plus four named ranges. Images and the font
// come from the demo pack and are in the caches after the first build, as they are for a scene
// whose files were preloaded. One iteration builds the layout; freeing it is not timed.
#include "framework/core/XKLayerJson.h"

#include "engine/base/RefCounted.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "support/BenchApp.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <string>

namespace {

constexpr int kPanels = 100; // x (1 panel + 4 children) = 500 nodes

std::string fileRef(const std::string& path) { return R"({"Type":"Normal","Path":")" + path + R"("})"; }

std::string makeLayout() {
    const std::string dir = "game/json/test/layout/";
    std::string nodes, timelines;
    for (int i = 0; i < kPanels; ++i) {
        const std::string n = std::to_string(i);
        const std::string tag = std::to_string(1000 + i);
        if (i) nodes += ",";
        nodes +=
            R"({"ctype":"PanelObjectData","Name":"panel)" + n + R"(","ActionTag":)" + tag +
            R"(,"Size":{"X":200,"Y":100},"Position":{"X":)" + std::to_string(i * 13 % 1300) + R"(,"Y":)" +
            std::to_string(i * 7 % 700) +
            R"(},"AnchorPoint":{"ScaleX":0.5,"ScaleY":0.5},"ClipAble":true,"Children":[)"
            R"({"ctype":"SpriteObjectData","Name":"sprite)" +
            n + R"(","FileData":)" + fileRef(dir + "hero.png") +
            R"(,"Position":{"X":20.123,"Y":30.456},"Scale":{"ScaleX":0.5,"ScaleY":0.5},"CColor":{"R":200,"G":200,"B":255}},)"
            R"({"ctype":"ImageViewObjectData","Name":"frame)" +
            n + R"(","FileData":)" + fileRef(dir + "frame.png") +
            R"(,"Size":{"X":80,"Y":40},"Scale9Enable":true,"Scale9OriginX":8,"Scale9OriginY":8,"Scale9Width":32,"Scale9Height":32},)"
            R"({"ctype":"ButtonObjectData","Name":"button)" +
            n + R"(","CallBackName":"onTap","NormalFileData":)" + fileRef(dir + "button_normal.png") +
            R"(,"PressedFileData":)" + fileRef(dir + "button_pressed.png") + R"(,"DisabledFileData":)" +
            fileRef(dir + "button_disabled.png") +
            R"(},)"
            R"({"ctype":"TextObjectData","Name":"text)" +
            n + R"(","LabelText":"Panel )" + n + R"(","FontSize":20,"FontResource":)" +
            fileRef("fonts/DejaVuSans.ttf") + R"(}]})";
        if (i) timelines += ",";
        timelines += R"({"ActionTag":)" + tag +
                     R"(,"Property":"Position","Frames":[)"
                     R"({"FrameIndex":0,"X":0,"Y":0},{"FrameIndex":30,"X":10,"Y":5,"EasingData":{"Type":2}},)"
                     R"({"FrameIndex":60,"X":0,"Y":0}]})";
    }
    return R"({"Content":{"Content":{"Animation":{"Duration":60,"Speed":1.0,"Timelines":[)" + timelines +
           R"(]},"AnimationList":[{"Name":"a","StartIndex":0,"EndIndex":30},{"Name":"b","StartIndex":30,"EndIndex":60},)"
           R"({"Name":"c","StartIndex":0,"EndIndex":60},{"Name":"d","StartIndex":10,"EndIndex":20}],)"
           R"("ObjectData":{"ctype":"SingleNodeObjectData","Name":"Scene","Children":[)" +
           nodes + "]}}}}";
}

struct Fixture {
    std::string file;
    size_t bytes = 0;
    bool ok = false;
};

const Fixture& fixture() {
    static Fixture f = [] {
        Fixture fx;
        if (!bench::smallContext()) return fx;
        const std::string dir = bench::makeTempFolder("layout_bench");
        if (dir.empty()) return fx;
        fx.file = dir + "layout_500.json";
        const std::string text = makeLayout();
        fx.bytes = text.size();
        if (!eng::FileUtils::writeStringToFile(text, fx.file)) return fx;
        eng::Director::getInstance()->startAnimation();
        // Warm the texture and font caches once.
        XKLayerJson* warm = XKLayerJson::create(fx.file);
        fx.ok = warm && warm->getSubNodeCount() == kPanels * 5;
        eng::AutoreleasePool::instance().drain();
        return fx;
    }();
    return f;
}

void BM_BuildLayout500(benchmark::State& state) {
    const Fixture& fx = fixture();
    if (!fx.ok) {
        state.SkipWithError("no GL context or fixture file");
        return;
    }
    for (auto _ : state) {
        XKLayerJson* layout = XKLayerJson::create(fx.file);
        benchmark::DoNotOptimize(layout);
        state.PauseTiming();
        eng::AutoreleasePool::instance().drain();
        state.ResumeTiming();
    }
    state.counters["nodes"] = kPanels * 5;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fx.bytes));
}

void BM_RapidJsonParse500(benchmark::State& state) {
    const Fixture& fx = fixture();
    if (!fx.ok) {
        state.SkipWithError("no GL context or fixture file");
        return;
    }
    for (auto _ : state) {
        std::string text;
        eng::FileUtils::getInstance()->readFile(fx.file, text);
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(doc.HasParseError());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fx.bytes));
}

} // namespace

BENCHMARK(BM_BuildLayout500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonParse500)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
