// Content tables: the lookup a keyed play makes, a group listing, a rebuild after a language
// change, and the room-guest draw of a house-map visit.
#include "engine/io/SettingsStore.h"
#include "game/shell/ConfigLanguageSetting.h"
#include "game/shell/GameManager.h"
#include "game/shell/tables/SoundTemplate.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

namespace {
using Sounds = ConfigDataTemplate<SoundTemplate>;

void openScratchStore() {
    static bool opened = false;
    if (opened) return;
    char dir[] = "/tmp/pemmy_bench_XXXXXX";
    if (mkdtemp(dir)) eng::SettingsStore::getInstance()->openAt(dir);
    opened = true;
}

// What play(key) does before it plays: the key test and the row lookup.
void BM_SoundKeyLookup(benchmark::State& state) {
    openScratchStore();
    const std::string key = "P001:sfx_06";
    for (auto _ : state) {
        bool has = Sounds::hasKey(key);
        benchmark::DoNotOptimize(has);
        benchmark::DoNotOptimize(Sounds::getRow(key));
    }
}
BENCHMARK(BM_SoundKeyLookup);

void BM_SoundGroupListing(benchmark::State& state) {
    openScratchStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(Sounds::Lis("Common")->size());
}
BENCHMARK(BM_SoundGroupListing);

// All 275 rows built again (every lookup after a language change pays this once).
void BM_SoundTableRebuild(benchmark::State& state) {
    openScratchStore();
    for (auto _ : state) {
        Sounds::isInstance = false;
        SoundTemplate::InitData();
        benchmark::DoNotOptimize(Sounds::mapdata.size());
    }
}
BENCHMARK(BM_SoundTableRebuild);

void BM_RoomGuestDraw(benchmark::State& state) {
    openScratchStore();
    eng::SettingsStore::getInstance()->setInt("lightUp", 5);
    GameManager* gm = GameManager::getInstance();
    for (auto _ : state) {
        gm->createGameModel();
        benchmark::DoNotOptimize(gm->getGameModels().size());
    }
}
BENCHMARK(BM_RoomGuestDraw);
} // namespace

BENCHMARK_MAIN();
