// Key-value store speed: latency of a committed write (median, p99, max per call) on a file store,
// a two-write purchase transaction, and reads. The file store lives in /tmp unless
// KX_STORE_BENCH_DIR names another folder (to try the disk the game's data folder is on).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/KeyValueStore.h"

namespace {

using Clock = std::chrono::steady_clock;

// A store file in a fresh folder, removed afterwards.
class BenchStore {
public:
    BenchStore() {
        const char* base = std::getenv("KX_STORE_BENCH_DIR");
        std::string pattern = (std::filesystem::path(base ? base : "/tmp") / "kxstore-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir_ = pattern;
        store = kx::KeyValueStore::Open((dir_ / "profile.db").string());
        if (!store) std::abort();
    }
    ~BenchStore() {
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::unique_ptr<kx::KeyValueStore> store;

private:
    std::filesystem::path dir_;
};

// Times each call on its own and reports the median, p99 and max in microseconds, and how many calls
// took over 2 ms (the ones that ran a checkpoint).
// A gap leaves idle time (untimed) before each call, as between frames.
template <typename F>
void TimeEachCall(benchmark::State& state, F&& call, std::chrono::microseconds gap = {}) {
    std::vector<double> us;
    us.reserve(static_cast<size_t>(state.max_iterations));
    int i = 0;
    for (auto _ : state) {
        if (gap.count() > 0) {
            state.PauseTiming();
            std::this_thread::sleep_for(gap);
            state.ResumeTiming();
        }
        auto t0 = Clock::now();
        call(i++);
        auto t1 = Clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    auto at = [&](double q) {
        return us[std::min(us.size() - 1, static_cast<size_t>(std::ceil(q * us.size())) - 1)];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = us.back();
    state.counters["over_2ms"] =
        static_cast<double>(us.end() - std::upper_bound(us.begin(), us.end(), 2000.0));
}

void BM_CommittedSetInt_File(benchmark::State& state) {
    BenchStore b;
    TimeEachCall(state, [&](int i) { b.store->SetInt("coins", i); });
}
BENCHMARK(BM_CommittedSetInt_File)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Many distinct keys: the table grows, as it does with the shop's per-item flags.
void BM_CommittedSetIntNewKey_File(benchmark::State& state) {
    BenchStore b;
    TimeEachCall(state, [&](int i) { b.store->SetInt("UnlockedPlayer" + std::to_string(i), 1); });
}
BENCHMARK(BM_CommittedSetIntNewKey_File)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_CommittedSetString_File(benchmark::State& state) {
    BenchStore b;
    const std::string values[] = {"Low", "Medium", "High"};
    TimeEachCall(state, [&](int i) { b.store->SetString("QualityLevel", values[i % 3]); });
}
BENCHMARK(BM_CommittedSetString_File)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// A purchase: coins and the owned flag in one transaction, committed once.
void BM_PurchaseTransaction_File(benchmark::State& state) {
    BenchStore b;
    b.store->SetInt("coins", 1 << 30);
    TimeEachCall(state, [&](int i) {
        auto t = b.store->Begin();
        b.store->SetInt("coins", b.store->GetInt("coins") - 100);
        b.store->SetInt("owned" + std::to_string(i), 1);
    });
}
BENCHMARK(BM_PurchaseTransaction_File)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The same purchase committed Durable, as the game's purchases and level results are: synced and
// checkpointed into the main file before it returns.
void BM_DurablePurchaseTransaction_File(benchmark::State& state) {
    BenchStore b;
    b.store->SetInt("coins", 1 << 30);
    TimeEachCall(state, [&](int i) {
        auto t = b.store->Begin(kx::KeyValueStore::Commit::Durable);
        b.store->SetInt("coins", b.store->GetInt("coins") - 100);
        b.store->SetInt("owned" + std::to_string(i), 1);
    });
}
BENCHMARK(BM_DurablePurchaseTransaction_File)->Iterations(300)->Unit(benchmark::kMicrosecond);

// Another program holds the file's write lock: each write waits out the short busy timeout once,
// then the store stops trying until its next retry (a second later), so later writes cost only
// the in-memory write.
void BM_WriteWhileAnotherProgramHoldsTheLock_File(benchmark::State& state) {
    BenchStore b;
    b.store->SetInt("coins", 0);
    sqlite3* other = nullptr;
    sqlite3_open(b.store->path().c_str(), &other);
    sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO kv VALUES('theirs', 1, 1);", nullptr, nullptr,
                 nullptr);
    TimeEachCall(state, [&](int i) {
        b.store->SetInt("coins", i);
        if (i % 100 == 0) b.store->RetrySaving(true);  // a retry that finds the file still locked
    });
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}
BENCHMARK(BM_WriteWhileAnotherProgramHoldsTheLock_File)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_CommittedSetInt_Memory(benchmark::State& state) {
    auto s = kx::KeyValueStore::OpenInMemory();
    TimeEachCall(state, [&](int i) { s->SetInt("coins", i); });
}
BENCHMARK(BM_CommittedSetInt_Memory)->Iterations(100000)->Unit(benchmark::kMicrosecond);

// Reads go straight to SQLite (no cache to go stale): a profile of a few hundred keys.
void FillProfile(kx::KeyValueStore& s) {
    auto t = s.Begin();
    for (int i = 0; i < 300; ++i) s.SetInt("UnlockedPlayer" + std::to_string(i), i);
    s.SetInt("coins", 1234);
    s.SetFloat("audio", 0.8f);
    s.SetString("QualityLevel", "Medium");
}

void BM_GetInt_File(benchmark::State& state) {
    BenchStore b;
    FillProfile(*b.store);
    const std::string key = "coins";
    for (auto _ : state) benchmark::DoNotOptimize(b.store->GetInt(key));
}
BENCHMARK(BM_GetInt_File)->Unit(benchmark::kNanosecond);

void BM_GetIntAbsent_File(benchmark::State& state) {
    BenchStore b;
    FillProfile(*b.store);
    const std::string key = "UnlockedPlayer999";
    for (auto _ : state) benchmark::DoNotOptimize(b.store->GetInt(key, 7));
}
BENCHMARK(BM_GetIntAbsent_File)->Unit(benchmark::kNanosecond);

void BM_GetString_File(benchmark::State& state) {
    BenchStore b;
    FillProfile(*b.store);
    const std::string key = "QualityLevel";
    for (auto _ : state) benchmark::DoNotOptimize(b.store->GetString(key));
}
BENCHMARK(BM_GetString_File)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
