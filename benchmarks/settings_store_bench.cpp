// Settings-store set and get on a real file: each set is one durable transaction (WAL, synchronous
// FULL), each get one prepared lookup. Run with repetitions to read the median, e.g.
//   bench_settings_store --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "engine/io/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A private store folder per run, removed afterwards.
struct TempStore {
    std::string dir;
    TempStore() {
        char tmpl[] = "/tmp/settings-bench-XXXXXX";
        dir = mkdtemp(tmpl) ? tmpl : "/tmp/settings-bench";
        eng::SettingsStore::getInstance()->openAt(dir);
    }
    ~TempStore() {
        eng::SettingsStore::getInstance()->close();
        std::filesystem::remove_all(dir);
    }
};

void BM_SettingsSetInt(benchmark::State& state) {
    TempStore tmp;
    auto* store = eng::SettingsStore::getInstance();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store->setInt("gameCount", ++i));
}
BENCHMARK(BM_SettingsSetInt)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SettingsGetInt(benchmark::State& state) {
    TempStore tmp;
    auto* store = eng::SettingsStore::getInstance();
    for (int k = 0; k < 200; ++k)
        store->setInt("key" + std::to_string(k), k);
    const std::string key = "key100";
    for (auto _ : state)
        benchmark::DoNotOptimize(store->getInt(key, -1));
}
BENCHMARK(BM_SettingsGetInt)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
