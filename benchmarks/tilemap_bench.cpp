// Tile maps: reading a 128 x 128 map (CSV and zlib-base64 layers) and one frame's work for a
// layer of 16,384 tiles: the per-frame transform into world space and queueing (the map moves
// every frame, so the transform is never skipped), and the same with the renderer drawing it on
// the headless context (glFinish included).
#include "engine/io/Base64.h"
#include "engine/render/Renderer.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/BenchApp.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

// Builds one map text in memory, holding the same tiles once as CSV and once as zlib-packed
// base64, and feeds it to two benchmarks. The read benchmark parses that text in each iteration
// and lets the map go again. The frame benchmark parses it once, hides one layer and times moving
// and visiting the map. Both need the design context first and report an error instead of a time
// without it.
constexpr int kSide = 128;

std::string mapText() {
    std::string csv;
    std::vector<uint8_t> raw;
    for (int i = 0; i < kSide * kSide; ++i) {
        const uint32_t gid = 1 + uint32_t(i % 2);
        csv += (i ? "," : "") + std::to_string(gid);
        // Lowest byte first, as TMX stores ids on any host: 2 becomes the bytes 2, 0, 0, 0.
        for (int b = 0; b < 4; ++b)
            raw.push_back(uint8_t(gid >> (8 * b)));
    }
    // The worst-case size, so packing cannot run out of room; compress2 then puts the real length
    // in len, and the buffer is cut to it before encoding.
    uLongf len = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(len);
    compress2(packed.data(), &len, raw.data(), uLong(raw.size()), 6);
    packed.resize(len);
    const std::string side = std::to_string(kSide);
    return "<map orientation='orthogonal' width='" + side + "' height='" + side +
           "' tilewidth='8' tileheight='8'><tileset firstgid='1' tilewidth='32' tileheight='32'>"
           "<image source='test/tilemap/tiles_red_64x32.png'/></tileset>"
           "<layer name='csv' width='" +
           side + "' height='" + side + "'><data encoding='csv'>" + csv + "</data></layer><layer name='zlib' width='" +
           side + "' height='" + side + "'><data encoding='base64' compression='zlib'>" + base64Encode(packed) +
           "</data></layer></map>";
}

void BM_TileMapRead(benchmark::State& state) {
    if (!bench::designContext()) return state.SkipWithError("no GL");
    const std::string text = mapText();
    for (auto _ : state) {
        TMXTiledMap* map = TMXTiledMap::createWithXML(text, "");
        benchmark::DoNotOptimize(map);
        if (map) {
            map->retain();
            map->release();
        }
        // Empties the pool within the iteration, so maps do not pile up while the loop runs.
        AutoreleasePool::instance().drain();
    }
}
BENCHMARK(BM_TileMapRead)->Unit(benchmark::kMillisecond);

void BM_TileLayerFrame(benchmark::State& state) {
    if (!bench::designContext()) return state.SkipWithError("no GL");
    const bool drawn = state.range(0) != 0;
    TMXTiledMap* map = TMXTiledMap::createWithXML(mapText(), "");
    if (!map) return state.SkipWithError("map did not load");
    // Taken before the drain, which would otherwise free the map the loop goes on using.
    map->retain();
    AutoreleasePool::instance().drain();
    map->getLayer("zlib")->setVisible(false);
    Renderer& r = Renderer::instance();
    float x = 0;
    for (auto _ : state) {
        map->setPosition(x, 0);
        // Runs 0, 1, up to 11 and then back to 0, so two frames in a row never share a position.
        x = x > 10 ? 0 : x + 1;
        map->visit(&r, Mat4::IDENTITY, 0);
        if (drawn) {
            r.render();
            // Waits for the GL work, so that its cost falls inside the measured time.
            glFinish();
        } else {
            // Nothing draws in this mode, so the queue is emptied here before the next visit fills
            // it.
            r.reset();
        }
    }
    state.counters["tiles"] = double(map->getLayer("csv")->getDrawnTileCount());
    map->release();
}
BENCHMARK(BM_TileLayerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
