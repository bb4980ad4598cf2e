// Engine speed: every-frame dispatch over many behaviours (time per Update call), a frame of
// sequences and timed calls, loading a generated scene of 10,000 objects from its file, and tearing
// a scene of many roots down.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

namespace {

// The cheapest useful behaviour: the measured cost is the engine's dispatch, not the work.
class Spinner : public kx::Behaviour {
public:
    int value = 0;
    kx::Ref<kx::SceneObject> target;
    void Update() override { ++value; }
    void Ping() { ++value; }
    kx::Co Pulse() {
        for (;;) {
            co_await kx::next_frame();
            ++value;
        }
    }
    static void Reflect(kx::TypeBuilder<Spinner>& t) {
        t.field("value", &Spinner::value).field("target", &Spinner::target).method("Ping", &Spinner::Ping);
    }
};

void Populate(int n) {
    kx::World::Reset();
    for (int i = 0; i < n; ++i) kx::SceneObject::Create("S" + std::to_string(i))->AddComponent<Spinner>();
    kx::World::Current().Frame(0.02f);  // first-frame steps out of the way
}

void BM_UpdateDispatch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Populate(n);
    auto& w = kx::World::Current();
    for (auto _ : state) w.Frame(0.02f);
    // Reported per Update call: the whole frame's time divided by the behaviours it updated.
    state.counters["per_update"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    kx::World::Reset();
}
BENCHMARK(BM_UpdateDispatch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// One sequence awaiting the next frame and one repeating timed call per behaviour.
void BM_SequencesAndTimedCalls(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Populate(n);
    for (auto* s : kx::SceneObject::FindObjectsOfType<Spinner>()) {
        s->StartCoroutine(s->Pulse());
        s->InvokeRepeating("Ping", 0, 0.02f);
    }
    auto& w = kx::World::Current();
    for (auto _ : state) w.Frame(0.02f);
    state.counters["per_behaviour"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    kx::World::Reset();
}
BENCHMARK(BM_SequencesAndTimedCalls)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A scene file of `roots` roots with 9 children each: transforms, tags, a behaviour with a
// reference to its parent, a UI text on every third object.
std::string GenerateScene(int roots) {
    nlohmann::json objs = nlohmann::json::array();
    for (int r = 0; r < roots; ++r) {
        nlohmann::json kids = nlohmann::json::array();
        for (int k = 0; k < 9; ++k) {
            nlohmann::json comps = nlohmann::json::array(
                {{{"type", "Spinner"}, {"fields", {{"value", k}, {"target", {{"ref", "r" + std::to_string(r)}}}}}}});
            if (k % 3 == 0) comps.push_back({{"type", "Text"}, {"fields", {{"text", "label"}, {"color", {1, 1, 1, 1}}}}});
            kids.push_back({{"name", "K" + std::to_string(k)},
                            {"position", {k, 0, r}},
                            {"rotation", {0, k * 10, 0}},
                            {"components", comps}});
        }
        objs.push_back({{"name", "R" + std::to_string(r)},
                        {"id", "r" + std::to_string(r)},
                        {"tag", "Enemy"},
                        {"position", {r, 0, 0}},
                        {"scale", {1, 2, 1}},
                        {"components", {{{"type", "Spinner"}}}},
                        {"children", kids}});
    }
    return nlohmann::json{{"scene", "Big"}, {"objects", objs}}.dump(1);
}

void BM_LoadScene(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("kx-engine-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "Big.json") << GenerateScene(objects / 10);
    std::ofstream(dir / "build.json") << R"({ "scenes": ["scenes/Big.json"] })";
    kx::Log::setStderr(false);
    kx::AssetDatabase::Instance().SetRoot(dir.string());
    kx::World::Reset();
    kx::World::Current().LoadBuildList();
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(dir / "scenes" / "Big.json"));
    for (auto _ : state) {
        // Read, parse, check, build, place and run created + enabled: what a load step does.
        if (!kx::World::Current().ReplaceSceneNow(0)) state.SkipWithError(kx::World::Current().lastLoadError().c_str());
        state.PauseTiming();
        kx::World::Reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    fs::remove_all(dir);
    kx::Log::setStderr(true);
}
BENCHMARK(BM_LoadScene)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The parts of a load: parsing the text, and building objects from the parsed document.
void BM_LoadSceneParseOnly(benchmark::State& state) {
    std::string text = GenerateScene(static_cast<int>(state.range(0)) / 10);
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}
BENCHMARK(BM_LoadSceneParseOnly)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LoadSceneBuildOnly(benchmark::State& state) {
    auto doc = nlohmann::json::parse(GenerateScene(static_cast<int>(state.range(0)) / 10));
    kx::World::Reset();
    for (auto _ : state) {
        std::string name;
        auto built = kx::SceneBuilder::BuildScene(doc, "bench.json", name);
        state.PauseTiming();
        built.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadSceneBuildOnly)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

KX_REGISTER(Spinner, kx::Behaviour)

// Tearing down a scene of N root objects, each with a behaviour, every tenth with a sequence and
// a timed call: what a scene change costs before the next scene builds.
void BM_TeardownRoots(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Populate(n);
        int i = 0;
        for (auto* s : kx::SceneObject::FindObjectsOfType<Spinner>())
            if (i++ % 10 == 0) {
                s->StartCoroutine(s->Pulse());
                s->InvokeRepeating("Ping", 0, 0.02f);
            }
        state.ResumeTiming();
        kx::World::Reset();
    }
}
BENCHMARK(BM_TeardownRoots)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
