// Frame cost of a hunting ground: N wandering creatures on character controllers over a terrain
// (physics moves included), their own logic beside a bare C++ loop doing the same arithmetic, and
// 1,000 birds in the physics step. Reports per-frame median and p99 in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "creatures/Enemy.h"
#include "creatures/Flying1.h"
#include "platform/math/Math.h"
#include "platform/physics/Physics.h"
#include "platform/render/Terrain.h"
#include "platform/scene/Scene.h"

using namespace kx;

namespace {

using Clock = std::chrono::steady_clock;

void Report(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

// Times whole frames of 0.02 s (one physics step each).
void TimeFrames(benchmark::State& state) {
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = Clock::now();
        World::Current().Frame(0.02f);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    Report(state, ms);
}

void Terrain200() {
    SceneObject* ground = SceneObject::Create("Ground");
    ground->transform().SetPosition(Vector3(-100, 0, -100));
    auto* terrain = ground->AddComponent<Terrain>();
    terrain->size = Vector3(200, 8, 200);
    terrain->Rebuild();
    ground->AddComponent<TerrainCollider>();
}

void Herd(int n, bool withController) {
    World::Reset();
    Random::InitState(11);
    Terrain200();
    auto* terrain = SceneObject::FindObjectOfType<Terrain>();
    int side = 1;
    while (side * side < n) ++side;
    float spacing = 180.f / static_cast<float>(side);
    for (int i = 0; i < n; ++i) {
        Vector3 p(-90 + spacing * static_cast<float>(i % side), 0,
                  -90 + spacing * static_cast<float>(i / side));
        p.y = terrain->SampleHeight(p) + 0.05f;
        SceneObject* o = SceneObject::Create("Deer");
        o->transform().SetPosition(p);
        o->AddComponent<Animator>();
        if (withController) {
            auto* cc = o->AddComponent<CharacterController>();
            cc->radius = 0.4f;
            cc->height = 1.4f;
            cc->center = Vector3(0, 0.7f, 0);
        }
        auto* e = o->AddComponent<Enemy>();
        e->PatolDistance = 90;
    }
    for (int i = 0; i < 50; ++i) World::Current().Frame(0.02f);  // land and settle
}

}  // namespace

// The whole frame: every creature's logic and its character-controller move on the terrain.
static void BM_GroundCreatures(benchmark::State& state) {
    Herd(static_cast<int>(state.range(0)), true);
    TimeFrames(state);
    World::Reset();
}
BENCHMARK(BM_GroundCreatures)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);

// The creatures' own logic: the same behaviours' frame steps, called as the frame calls them, on
// creatures without controllers (no physics move; the ground check ends at "no collider").
static void BM_GroundCreatureLogic(benchmark::State& state) {
    Herd(static_cast<int>(state.range(0)), false);
    std::vector<GroundCreature*> herd = SceneObject::FindObjectsOfType<GroundCreature>();
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (GroundCreature* c : herd) c->Update();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    Report(state, ms);
    World::Reset();
}
BENCHMARK(BM_GroundCreatureLogic)->Arg(1000)->Iterations(300)->Unit(benchmark::kMillisecond);

// The same arithmetic as a plain loop over plain structs: decision draws, the alarm test, facing,
// the walk/idle/run blend, three parameter writes and the fall, integrated without physics.
static void BM_GroundCreatureBareLoop(benchmark::State& state) {
    struct Beast {
        Vector3 pos, target, move;
        Quaternion rot;
        float timethink = 0, fall = 0, speed = 2;
        int state = 0;
        bool params[3] = {false, false, false};
    };
    const int n = static_cast<int>(state.range(0));
    Random::InitState(11);
    std::vector<Beast> herd(n);
    for (int i = 0; i < n; ++i) herd[i].pos = Vector3(float(i % 32) * 5 - 80, 1, float(i / 32) * 5 - 80);
    volatile bool alarm = false;
    const float dt = 0.02f;
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (Beast& b : herd) {
            if (b.timethink <= 0) {
                b.target = Vector3(Random::Range(-90.f, 90.f), 0, Random::Range(-90.f, 90.f));
                b.timethink = Random::Range(1.f, 10.f);
                if (b.state <= 1) b.state = Random::Range(0, 2);
            } else {
                b.timethink -= dt;
            }
            if (b.state != 2 && alarm) b.state = 2;
            b.target.y = b.pos.y;
            Vector3 d = (b.target - b.pos).normalized();
            b.rot = Quaternion::Lerp(b.rot, Quaternion::LookRotation(d), dt * 5);
            d.y = 0;
            if (b.state == 0) {
                b.params[0] = true, b.params[1] = false;
                b.move += (d - b.move) * Mathf::Clamp01(dt * 10);
            } else if (b.state == 1) {
                b.params[1] = true, b.params[0] = false;
                b.move = Vector3::zero();
            } else {
                b.params[2] = true, b.params[0] = false, b.params[1] = false;
                b.speed = 2.5f;
                b.move += (d - b.move) * Mathf::Clamp01(dt * 15);
            }
            b.move.y = b.fall;
            b.pos += b.move * b.speed * dt;
            b.fall += -90.f * dt;
        }
        benchmark::DoNotOptimize(herd.data());
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    Report(state, ms);
}
BENCHMARK(BM_GroundCreatureBareLoop)->Arg(1000)->Iterations(300)->Unit(benchmark::kMillisecond);

// 1,000 birds on rigid bodies, each steering in the physics step.
static void BM_Birds(benchmark::State& state) {
    World::Reset();
    Random::InitState(5);
    SceneObject* centre = SceneObject::Create("Centre");
    centre->transform().SetPosition(Vector3(0, 60, 0));
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        SceneObject* o = SceneObject::Create("Bird");
        o->transform().SetPosition(
            Vector3(float(i % 40) * 4 - 80, 40 + float(i % 7) * 5, float(i / 40) * 4 - 50));
        o->AddComponent<Animator>();
        auto* rb = o->AddComponent<Rigidbody>();
        rb->useGravity = false;
        auto* f = o->AddComponent<Flying1>();
        f->idleSpeed = 6;
        f->turnSpeed = 120;
        f->switchSeconds = 1;
        f->idleRatio = 0.3f;
        f->animSpeedMinMax = Vector2(0.8f, 1.6f);
        f->moveSpeedMinMax = Vector2(6, 14);
        f->changeAnimEveryFromTo = Vector2(2, 5);
        f->changeTargetEveryFromTo = Vector2(1, 3);
        f->flyingTarget = &centre->transform();
        f->radiusMinMax = Vector2(20, 80);
        f->yMinMax = Vector2(20, 120);
        f->delayStart = -1;
    }
    for (int i = 0; i < 50; ++i) World::Current().Frame(0.02f);
    TimeFrames(state);
    World::Reset();
}
BENCHMARK(BM_Birds)->Arg(1000)->Iterations(300)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
