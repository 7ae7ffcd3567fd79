// Text source figures against the shipped resource: a lookup by key (goal <= 60 ns) and a full
// read of assets/Localization.xml into the table (goal <= 2 ms).
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "localization/GameText.h"
#include "localization/QvTextSource.h"
#include "localization/TextResource.h"

namespace {

using ps::QvTools::QvTextSource;

const std::filesystem::path kAssets = PROPSTORM_ASSET_DIR;

// All callers share one static source, and each call switches its language and reads the resource
// again. A reference from an earlier call therefore sees the new language, so call this once per
// benchmark, before the timed loop.
QvTextSource& Source(const char* language) {
    static QvTextSource source;
    source.resource = "Localization";
    source.runtimeLanguageDefinition = false;
    source.language = language;
    source.SetAssetRoot(kAssets);
    source.Init(true);
    return source;
}

void LookupByKey(benchmark::State& state, const char* language, const char* key) {
    QvTextSource& source = Source(language);
    // An empty text counts as a missing key. Raising the error before the loop leaves it with no
    // iterations, so a failed lookup is not timed.
    if (source.GetLocalText(key).empty()) state.SkipWithError("key missing");
    for (auto _ : state) {
        const std::string& text = source.GetLocalText(key);
        // Passing the address keeps the lookup from being optimized away without copying the
        // string.
        benchmark::DoNotOptimize(&text);
    }
    state.counters["goal_ns"] = 60;
}
BENCHMARK_CAPTURE(LookupByKey, level_RU, "RU", ps::QvTools::GameText::LEVEL);
BENCHMARK_CAPTURE(LookupByKey, Total_score_CN, "CN", ps::QvTools::GameText::TOTAL_SCORE);
BENCHMARK_CAPTURE(LookupByKey, video_error_DE, "DE", "video_error");

void LookupByIndex(benchmark::State& state) {
    QvTextSource& source = Source("JP");
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&source.GetLocalText(i));
        // Wraps from KeysTotal() - 1 back to 0 to keep the index in range; this step is part of
        // the measured time.
        i = (i + 1) % source.KeysTotal();
    }
    state.counters["goal_ns"] = 60;
}
BENCHMARK(LookupByIndex);

// File read, UTF-8 check, XML parse and table build: what Init(true) costs.
void ReadFullResource(benchmark::State& state) {
    for (auto _ : state) {
        // The result is local to the pass, so freeing it is timed too.
        auto content = ps::QvTools::ReadTextResource(kAssets / "Localization.xml", "RU");
        if (!content) state.SkipWithError(content.error().c_str());
        benchmark::DoNotOptimize(content);
    }
    state.counters["goal_us"] = 2000;
}
BENCHMARK(ReadFullResource)->Unit(benchmark::kMicrosecond);

void InitForced(benchmark::State& state) {
    QvTextSource& source = Source("PT");
    for (auto _ : state) source.Init(true);
    // Checked after the loop, so the test adds nothing to the measured time.
    if (!source.inited()) state.SkipWithError("read failed");
    state.counters["goal_us"] = 2000;
}
BENCHMARK(InitForced)->Unit(benchmark::kMicrosecond);

}  // namespace
