// Cost of the simulated SDKs on the paths a scenario step and a frame take: a load answered by
// a runner event (a round trip to the SDK thread) and an ads2 result delivered to the main queue.
#include <benchmark/benchmark.h>

#include "platform/core/MainThreadQueue.h"
#include "platform/sdk/Sdk.h"

namespace {

void BM_Ads1LoadAndEvent(benchmark::State& state) {
    kx::Sdk::SetMode(kx::SdkMode::Manual);
    kx::Sdk::Reset();
    kx::InterstitialAd ad("unit");
    int loaded = 0;
    ad.OnAdLoaded.Subscribe([&] { kx::Ads1::MainThreadExecute([&] { ++loaded; }); });
    for (auto _ : state) {
        ad.LoadAd({});
        kx::Sdk::RaiseEvent("ads1.load_ok interstitial");
        kx::MainThreadQueue::main().drain();
    }
    benchmark::DoNotOptimize(loaded);
    kx::Sdk::Reset();  // keeps the call record from growing across runs
}
BENCHMARK(BM_Ads1LoadAndEvent);

struct Listener : kx::Ads2::LoadListener {
    int loaded = 0;
    void OnAdLoaded(const std::string&) override { ++loaded; }
    void OnAdFailedToLoad(const std::string&, kx::Ads2::LoadError, const std::string&) override {}
};

void BM_Ads2LoadAndEvent(benchmark::State& state) {
    kx::Sdk::SetMode(kx::SdkMode::Manual);
    kx::Sdk::Reset();
    Listener l;
    for (auto _ : state) {
        kx::Ads2::Load("Rewarded_Android", &l);
        kx::Sdk::RaiseEvent("ads2.loaded Rewarded_Android");
        kx::MainThreadQueue::main().drain();
    }
    benchmark::DoNotOptimize(l.loaded);
    kx::Sdk::Reset();
}
BENCHMARK(BM_Ads2LoadAndEvent);

}  // namespace

BENCHMARK_MAIN();
