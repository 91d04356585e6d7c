// The ski road: building a whole road of 7 segments (bodies, strips, items, scenery), and one
// frame of the terrain strips of a screen and a half (three segments, nine strips).
#include "game/scenes/attic_snow_ski/SkiTrack.h"
#include "game/scenes/attic_snow_ski/TerrainSprite.h"

#include "engine/base/RefCounted.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "support/BenchApp.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <GLES2/gl2.h>

#include <cstdlib>

namespace {

// A whole road on its own world and background, seeded alike for every run.
void buildRoad(const SkiTuning& tuning, b2World& world, eng::Node* background, SkiTrack& track) {
    eng::Node* tracks = eng::Node::create();
    background->addChild(tracks);
    SkiTrack::Stage stage;
    stage.world = &world;
    stage.background = background;
    stage.tracks = tracks;
    stage.layout = background;
    track.setUp(tuning, stage);
    std::srand(7);
    track.createRoad();
}

void BM_CreateRoad(benchmark::State& state) {
    SkiTuning tuning;
    if (!bench::smallContext() || !tuning.readFile()) {
        state.SkipWithError("no headless GL context or no demo pack");
        return;
    }
    for (auto _ : state) {
        {
            b2World world(b2Vec2(0, 0));
            eng::RefPtr<eng::Node> background(eng::Node::create());
            SkiTrack track;
            buildRoad(tuning, world, background.get(), track);
            benchmark::DoNotOptimize(track.terrainStrips.size());
        }
        eng::AutoreleasePool::instance().drain(); // what the frame loop would do
    }
}
BENCHMARK(BM_CreateRoad)->Unit(benchmark::kMillisecond);

void BM_TerrainFrame(benchmark::State& state) {
    SkiTuning tuning;
    if (!bench::designContext() || !tuning.readFile()) {
        state.SkipWithError("no headless GL context or no demo pack");
        return;
    }
    b2World world(b2Vec2(0, 0));
    eng::RefPtr<eng::Node> background(eng::Node::create());
    SkiTrack track;
    buildRoad(tuning, world, background.get(), track);
    for (size_t i = 0; i < 9 && i < track.terrainStrips.size(); ++i)
        track.terrainStrips[i]->setVisible(true);
    background->setPositionY(700);
    eng::Renderer& r = eng::Renderer::instance();
    for (auto _ : state) {
        background->visit(&r, eng::Mat4::IDENTITY, 0);
        r.render();
    }
    glFinish();
    r.reset();
}
BENCHMARK(BM_TerrainFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
