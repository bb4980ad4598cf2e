// Physics costs of a creature-filled level: N characters walking a small step per frame on a
// heightfield terrain, each with a short downward ground probe, plus the fixed step with them in it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace {

using kx::CharacterId;
using kx::PhysicsWorld;
using kx::Vector3;

constexpr int kTerrainSamples = 257;  // 256 m square, 1 m cells
constexpr float kDt = 0.02f;

struct Level {
    PhysicsWorld world;
    std::vector<CharacterId> characters;
    std::vector<Vector3> headings;

    explicit Level(int count, bool flat = false) {
        std::vector<float> h(kTerrainSamples * kTerrainSamples);
        for (int j = 0; j < kTerrainSamples; ++j)
            for (int i = 0; i < kTerrainSamples; ++i)
                h[j * kTerrainSamples + i] = flat ? 0.0f
                                                  : 2.0f * std::sin(i * 0.07f) * std::cos(j * 0.05f) +
                                                        0.3f * std::sin(i * 0.6f + j * 0.4f);
        kx::BodyDesc terrain;
        terrain.shape = kx::HeightfieldShape{kTerrainSamples, kTerrainSamples, 1.0f, h, {0, 0, 0}};
        world.AddBody(terrain);

        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(8.0f, kTerrainSamples - 9.0f);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        for (int k = 0; k < count; ++k) {
            const float x = pos(rng), z = pos(rng);
            // Dropped onto the ground below, as a spawner places creatures.
            const auto ground = world.Raycast({x, 100, z}, {0, -1, 0}, 1000);
            kx::CharacterDesc d;
            d.radius = 0.4f;
            d.height = 1.6f;
            d.center = {0, 0.8f, 0};
            d.position = {x, ground ? ground->point.y + 0.1f : 0.0f, z};
            d.userData = std::uint64_t(k);
            characters.push_back(world.AddCharacter(d));
            const float a = angle(rng);
            headings.push_back({std::sin(a), 0, std::cos(a)});
        }
        Frame();  // settle everyone onto the ground
    }

    // One frame: the fixed physics step, then every creature probes the ground and walks 2 m/s
    // while pressing down, as the ground creatures do.
    void Frame() {
        world.Step(kDt);
        for (std::size_t k = 0; k < characters.size(); ++k) {
            const CharacterId c = characters[k];
            const kx::Aabb b = world.GetCharacterBounds(c);
            const Vector3 mid{(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f,
                              (b.min.z + b.max.z) * 0.5f};
            benchmark::DoNotOptimize(world.Raycast(mid, {0, -1, 0}, 0.2f));
            Vector3& h = headings[k];
            if (mid.x < 4 || mid.x > kTerrainSamples - 5)
                h.x = (mid.x < 4) ? std::fabs(h.x) : -std::fabs(h.x);
            if (mid.z < 4 || mid.z > kTerrainSamples - 5)
                h.z = (mid.z < 4) ? std::fabs(h.z) : -std::fabs(h.z);
            benchmark::DoNotOptimize(world.Move(c, {h.x * 2 * kDt, -1.8f * 2 * kDt, h.z * 2 * kDt}));
        }
    }
};

// Time per frame (the iteration time) and per character (frame / N; the step is a small share,
// measured on its own below).
void BM_CharactersWalkOnTerrain(benchmark::State& state) {
    Level level(int(state.range(0)));
    for (auto _ : state) level.Frame();
    state.counters["per_character"] =
        benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    int grounded = 0;
    for (CharacterId c : level.characters) grounded += level.world.IsGrounded(c);
    state.counters["grounded_share"] = double(grounded) / double(state.range(0));
}
BENCHMARK(BM_CharactersWalkOnTerrain)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The same on flat terrain, to compare with the bare ray and sweep costs.
void BM_CharactersWalkOnFlatTerrain(benchmark::State& state) {
    Level level(int(state.range(0)), true);
    for (auto _ : state) level.Frame();
    state.counters["per_character"] =
        benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CharactersWalkOnFlatTerrain)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One fixed simulation step (with trigger detection) while N characters stand in the world.
void BM_StepWithCharacters(benchmark::State& state) {
    Level level(int(state.range(0)));
    for (auto _ : state) level.world.Step(kDt);
}
BENCHMARK(BM_StepWithCharacters)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Single queries against the terrain, for reference.
void BM_DownwardRay(benchmark::State& state) {
    Level level(1000);
    std::size_t k = 0;
    for (auto _ : state) {
        const Vector3 p = level.world.GetCharacterPosition(level.characters[k++ % level.characters.size()]);
        benchmark::DoNotOptimize(level.world.Raycast({p.x, p.y + 0.8f, p.z}, {0, -1, 0}, 1.0f));
    }
}
BENCHMARK(BM_DownwardRay);

void BM_CapsuleCastDown(benchmark::State& state) {
    Level level(1000);
    std::size_t k = 0;
    for (auto _ : state) {
        const Vector3 p = level.world.GetCharacterPosition(level.characters[k++ % level.characters.size()]);
        benchmark::DoNotOptimize(level.world.CapsuleCast({p.x + 1, p.y + 1.2f, p.z},
                                                         {p.x + 1, p.y + 2.0f, p.z}, 0.4f, {0, -1, 0}, 1.5f));
    }
}
BENCHMARK(BM_CapsuleCastDown);

}  // namespace

BENCHMARK_MAIN();
