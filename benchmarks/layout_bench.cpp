// Building a generation-2 layout from its file, against the floor: reading the same file and
// parsing it with RapidJSON into a DOM, nothing built. Run at 100, 500 and 2,000 nodes.
//
// The layout: panels of 200 x 100 under the root, each with four children (a sprite, a nine-slice
// image view, a button with three images, a TTF text), so five nodes a panel, and a timeline of
// one position timeline a panel with three keyframes each plus four named ranges. Images and the font
// come from the demo pack and are in the caches after the first build, as they are for a scene
// whose files were preloaded. One iteration builds the layout; freeing it is not timed.
#include "framework/core/XKLayerJson.h"

#include "engine/base/RefCounted.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "skeleton/Json.h"
#include "support/BenchApp.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

namespace {

constexpr int kNodesPerPanel = 5; // a panel and its four children

std::string fileRef(const std::string& path) { return R"({"Type":"Normal","Path":")" + path + R"("})"; }

std::string makeLayout(int panels) {
    const std::string dir = "game/json/test/layout/";
    std::string nodes, timelines;
    for (int i = 0; i < panels; ++i) {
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

// The layout files of every size, removed when the run ends.
struct Folder {
    std::string path = bench::makeTempFolder("layout_bench");
    ~Folder() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
};

const Fixture& fixture(int nodes) {
    static Folder folder;
    static std::map<int, Fixture> fixtures;
    auto found = fixtures.find(nodes);
    if (found != fixtures.end()) return found->second;
    Fixture& f = fixtures[nodes];
    f = [nodes] {
        const int panels = nodes / kNodesPerPanel;
        Fixture fx;
        if (!bench::smallContext()) return fx;
        if (folder.path.empty()) return fx;
        fx.file = folder.path + "layout_" + std::to_string(nodes) + ".json";
        const std::string text = makeLayout(panels);
        fx.bytes = text.size();
        if (!eng::FileUtils::writeStringToFile(text, fx.file)) return fx;
        eng::Director::getInstance()->startAnimation();
        // Warm the texture and font caches once.
        XKLayerJson* warm = XKLayerJson::create(fx.file);
        fx.ok = warm && warm->getSubNodeCount() == panels * kNodesPerPanel;
        eng::AutoreleasePool::instance().drain();
        return fx;
    }();
    return f;
}

void BM_BuildLayout(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    const Fixture& fx = fixture(nodes);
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
    state.counters["nodes"] = nodes;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fx.bytes));
}

// Reads the fixture file and hands its text to `parse`, once an iteration.
template <class Parse> void parseEachIteration(benchmark::State& state, Parse parse) {
    const Fixture& fx = fixture(static_cast<int>(state.range(0)));
    if (!fx.ok) {
        state.SkipWithError("no GL context or fixture file");
        return;
    }
    for (auto _ : state) {
        std::string text;
        eng::FileUtils::getInstance()->readFile(fx.file, text);
        parse(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fx.bytes));
}

void BM_RapidJsonParse(benchmark::State& state) {
    parseEachIteration(state, [](std::string& text) {
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(doc.HasParseError());
    });
}

// Both of the pair in each iteration, timed apart: a build, then the plain parse of the same file.
// Load from outside the process falls on both alike, so the ratio holds where the separate runs'
// times swing.
void BM_BuildOverParse(benchmark::State& state) {
    const Fixture& fx = fixture(static_cast<int>(state.range(0)));
    if (!fx.ok) {
        state.SkipWithError("no GL context or fixture file");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double build = 0, parse = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        XKLayerJson* layout = XKLayerJson::create(fx.file);
        benchmark::DoNotOptimize(layout);
        const auto t1 = Clock::now();
        eng::AutoreleasePool::instance().drain();
        const auto t2 = Clock::now();
        {
            std::string text;
            eng::FileUtils::getInstance()->readFile(fx.file, text);
            rapidjson::Document doc;
            doc.Parse(text.data(), text.size());
            benchmark::DoNotOptimize(doc.HasParseError());
        }
        const auto t3 = Clock::now();
        build += std::chrono::duration<double, std::micro>(t1 - t0).count();
        parse += std::chrono::duration<double, std::micro>(t3 - t2).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["build_us"] = build / n;
    state.counters["parse_us"] = parse / n;
    state.counters["ratio"] = parse > 0 ? build / parse : 0;
}

// The tree the layout readers walk, parsed from the same file: the share of a build that is parsing.
void BM_JsonDocumentParse(benchmark::State& state) {
    parseEachIteration(state, [](std::string& text) {
        auto doc = skel::JsonDocument::parse(std::move(text));
        benchmark::DoNotOptimize(doc.get());
    });
}

} // namespace

// Each size's pair side by side, so load on the machine falls on both alike.
BENCHMARK(BM_BuildLayout)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RapidJsonParse)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildLayout)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RapidJsonParse)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JsonDocumentParse)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildLayout)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RapidJsonParse)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildOverParse)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
