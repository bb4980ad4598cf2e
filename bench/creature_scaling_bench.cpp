// How the cost of ground creatures grows with their number: whole frames of 100, 1,000 and 10,000
// creatures on character controllers over a terrain, dropped from a little height so that the
// landing frames (every creature ray-casts for the ground while airborne) are measured too; the
// creatures' own logic alone; and the plain C++ reference loop doing the same work on a vector of
// structs. Each reports nanoseconds per creature per frame (median frame), so the lines compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "creatures/Enemy.h"
#include "platform/math/Math.h"
#include "platform/physics/Physics.h"
#include "platform/render/Terrain.h"
#include "platform/scene/Scene.h"

using namespace kx;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 0.02f;

double Ms(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void Report(benchmark::State& state, std::vector<double> ms, int n) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["max_ms"] = ms.back();
    state.counters["ns_per_creature"] = median * 1e6 / n;
}

// Creatures on a grid over a 200 m terrain, `drop` metres above the ground.
void Herd(int n, bool withController, float drop) {
    World::Reset();
    Random::InitState(11);
    SceneObject* ground = SceneObject::Create("Ground");
    ground->transform().SetPosition(Vector3(-100, 0, -100));
    auto* terrain = ground->AddComponent<Terrain>();
    terrain->size = Vector3(200, 8, 200);
    terrain->Rebuild();
    ground->AddComponent<TerrainCollider>();
    int side = 1;
    while (side * side < n) ++side;
    const float spacing = 180.f / static_cast<float>(side);
    for (int i = 0; i < n; ++i) {
        Vector3 p(-90 + spacing * static_cast<float>(i % side), 0, -90 + spacing * static_cast<float>(i / side));
        p.y = terrain->SampleHeight(p) + drop;
        SceneObject* o = SceneObject::Create("Deer");
        o->transform().SetPosition(p);
        o->AddComponent<Animator>();
        if (withController) {
            auto* cc = o->AddComponent<CharacterController>();
            cc->radius = 0.4f;
            cc->height = 1.4f;
            cc->center = Vector3(0, 0.7f, 0);
        }
        o->AddComponent<Enemy>()->PatolDistance = 90;
    }
}

}  // namespace

// Whole frames from the drop on: the first ones are airborne and landing, the rest walking.
static void BM_CreatureFrames(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<double> ms, landing;
    for (auto _ : state) {
        state.PauseTiming();
        Herd(n, true, 1.5f);
        state.ResumeTiming();
        for (int frame = 0; frame < 120; ++frame) {
            auto t0 = Clock::now();
            World::Current().Frame(kDt);
            (frame < 40 ? landing : ms).push_back(Ms(t0));
        }
    }
    Report(state, ms, n);
    std::sort(landing.begin(), landing.end());
    state.counters["landing_max_ms"] = landing.back();
    state.counters["landing_ns_per_creature"] = landing[landing.size() / 2] * 1e6 / n;
    World::Reset();
}
BENCHMARK(BM_CreatureFrames)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);

// The creatures' own frame step, as the frame calls it, without controllers (no physics move).
static void BM_CreatureLogic(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Herd(n, false, 0.05f);
    for (int i = 0; i < 3; ++i) World::Current().Frame(kDt);
    std::vector<GroundCreature*> herd = SceneObject::FindObjectsOfType<GroundCreature>();
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (GroundCreature* c : herd) c->Update();
        ms.push_back(Ms(t0));
    }
    Report(state, ms, n);
    World::Reset();
}
BENCHMARK(BM_CreatureLogic)->Arg(1000)->Arg(10000)->Iterations(300)->Unit(benchmark::kMillisecond);

// The reference: the same work as plain C++ over a vector of structs (decision timer and patrol
// point, the "Bullet" tag check, turning toward the point, walk/idle/run with their animation
// flags, the move and the fall).
static void BM_ReferenceLoop(benchmark::State& state) {
    struct Beast {
        Vector3 pos, target, move;
        Quaternion rot = Quaternion::identity();
        float timethink = 0, fall = 0, speed = 2;
        int state = 0;
        bool walk = false, idle = false, run = false;
    };
    const int n = static_cast<int>(state.range(0));
    Random::InitState(11);
    std::vector<Beast> herd(n);
    for (int i = 0; i < n; ++i) herd[i].pos = Vector3(float(i % 100) * 1.8f - 90, 1, float(i / 100) * 1.8f - 90);
    World::Reset();
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = Clock::now();
        const bool alarm = SceneObject::AnyWithTag("Bullet");
        for (Beast& b : herd) {
            if (b.timethink <= 0) {
                b.target = Vector3(Random::Range(-90.f, 90.f), 0, Random::Range(-90.f, 90.f));
                b.timethink = Random::Range(1.f, 10.f);
                if (b.state <= 1) b.state = Random::Range(0, 2);
            } else {
                b.timethink -= kDt;
            }
            if (b.state != 2 && alarm) b.state = 2;
            b.target.y = b.pos.y;
            Vector3 d = (b.target - b.pos).normalized();
            b.rot = Quaternion::Lerp(b.rot, Quaternion::LookRotation(d), kDt * 5);
            d.y = 0;
            if (b.state == 0) {
                b.walk = true, b.idle = false;
                b.move += (d - b.move) * Mathf::Clamp01(kDt * 10);
            } else if (b.state == 1) {
                b.idle = true, b.walk = false;
                b.move = Vector3::zero();
            } else {
                b.run = true, b.walk = false, b.idle = false;
                b.speed = 2.5f;
                b.move += (d - b.move) * Mathf::Clamp01(kDt * 15);
            }
            b.move.y = b.fall;
            b.pos += b.move * b.speed * kDt;
            b.fall += -90.f * kDt;
        }
        benchmark::DoNotOptimize(herd.data());
        ms.push_back(Ms(t0));
    }
    Report(state, ms, n);
}
BENCHMARK(BM_ReferenceLoop)->Arg(1000)->Arg(10000)->Iterations(300)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
