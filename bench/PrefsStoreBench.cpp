// Preferences store: cost of a committed write on the calling thread (median and worst case,
// timed one by one), the same one-row upsert on bare SQLite for comparison, and a cached read.
// The database lives under $PROPSTORM_BENCH_DIR, or the system temp dir; put it on the disk
// that will hold the real data directory, since a RAM disk hides the file system's cost.
#include "platform/prefs/PrefsStore.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kGoalMedianWriteUs = 30.0;
constexpr double kGoalMaxWriteUs = 1000.0;
constexpr double kGoalReadNs = 50.0;
constexpr int kWrites = 20000;

// A fresh directory for one benchmark, removed when it goes out of scope.
class BenchDir {
public:
    explicit BenchDir(std::string_view name) {
        const char* base = std::getenv("PROPSTORM_BENCH_DIR");
        path_ = fs::path(base && *base ? base : fs::temp_directory_path().string()) /
                fmt::format("propstorm-bench-{}-{}", getpid(), name);
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Median, 99th percentile and maximum of per-write times, next to the goals.
// A baseline is shown for comparison only and is not judged.
void ReportWrites(benchmark::State& state, std::vector<double>& micros, bool baseline = false) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    const double median = micros[micros.size() / 2];
    const double p99 = micros[micros.size() * 99 / 100];
    const double worst = micros.back();
    state.counters["median_us"] = median;
    state.counters["p99_us"] = p99;
    state.counters["max_us"] = worst;
    if (baseline) {
        state.SetLabel(fmt::format("baseline: median {:.1f} us, max {:.0f} us", median, worst));
        return;
    }
    const bool met = median <= kGoalMedianWriteUs && worst <= kGoalMaxWriteUs;
    state.SetLabel(fmt::format("median {:.1f} us (goal <= {:.0f}), max {:.0f} us (goal <= {:.0f}){}", median,
                               kGoalMedianWriteUs, worst, kGoalMaxWriteUs, met ? "" : "  MISSED"));
}

void BM_PrefsStoreSetInt(benchmark::State& state) {
    BenchDir dir("store");
    auto store = ps::PrefsStore::Open(dir.path());
    if (!store->persistent()) {
        state.SkipWithError("no database file");
        return;
    }
    std::vector<double> micros;
    micros.reserve(kWrites);
    std::int32_t value = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool stored = store->SetInt("bench.counter", ++value);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        benchmark::DoNotOptimize(stored);
        if (!stored) state.SkipWithError("write failed");
    }
    state.counters["checkpoints"] = static_cast<double>(store->checkpointsCompleted());
    ReportWrites(state, micros);
}
BENCHMARK(BM_PrefsStoreSetInt)->Iterations(kWrites)->Unit(benchmark::kMicrosecond);

// The same table and upsert on bare SQLite, WAL + synchronous=NORMAL. Argument 1 keeps SQLite's
// automatic checkpoint (every 1000 pages, run inside the commit that crosses it); 0 turns it off.
void BM_RawSqliteUpsert(benchmark::State& state) {
    BenchDir dir("raw");
    const fs::path file = dir.path() / "raw.db";
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    const std::string setup = fmt::format(
        "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = {};"
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;",
        state.range(0) ? 1000 : 0);
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db,
                           "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"
                           " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    std::vector<double> micros;
    micros.reserve(kWrites);
    int value = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        sqlite3_bind_text(stmt, 1, "bench.counter", -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 2, 0);
        sqlite3_bind_int(stmt, 3, ++value);
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (rc != SQLITE_DONE) state.SkipWithError("write failed");
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    ReportWrites(state, micros, /*baseline=*/true);
}
BENCHMARK(BM_RawSqliteUpsert)->ArgName("autocheckpoint")->Arg(1)->Arg(0)->Iterations(kWrites)->Unit(benchmark::kMicrosecond);

// Cached reads among a realistic number of keys, cycling through a few so no single lookup is
// all the branch predictor sees.
void BM_PrefsStoreGetInt(benchmark::State& state) {
    auto store = ps::PrefsStore::OpenInMemory();
    for (int n = 0; n < 200; ++n) {
        if (!store->SetInt(fmt::format("level.{}.stars", n), n)) state.SkipWithError("write failed");
    }
    const std::array<std::string_view, 4> keys = {"level.3.stars", "level.42.stars", "level.117.stars",
                                                  "level.199.stars"};
    for (const auto key : keys) {
        if (!store->SetInt(key, 1)) state.SkipWithError("write failed");
    }
    size_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->GetInt(keys[n++ & 3], 0));
    }
    state.SetLabel(fmt::format("time per read; goal <= {:.0f} ns", kGoalReadNs));
}
BENCHMARK(BM_PrefsStoreGetInt);

}  // namespace
