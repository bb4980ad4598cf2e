// Costs of the collider components in a populated scene: a ray cast (which first pushes moved
// transforms to the physics world), a fixed step with falling bodies, and a character move, for
// N static colliders nested two levels deep as level props are.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/physics/Physics.h"
#include "platform/scene/Scene.h"

namespace {

using namespace kx;

void BuildProps(int count) {
    World::Reset();
    SceneObject* ground = SceneObject::Create("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {400, 1, 400};
    for (int i = 0; i < count; ++i) {
        SceneObject* group = SceneObject::Create("Group" + std::to_string(i));
        group->transform().SetPosition({float(i % 40) * 5 - 100, 0, float(i / 40) * 5 - 100});
        SceneObject* prop = SceneObject::Create("Prop", group);
        prop->transform().SetLocalPosition({0, 1, 0});
        prop->AddComponent<BoxCollider>()->size = {1, 2, 1};
    }
    Physics::SyncTransforms();
}

void BM_RaycastAmongStaticColliders(benchmark::State& state) {
    BuildProps(int(state.range(0)));
    float x = 0;
    for (auto _ : state) {
        RaycastHit hit;
        benchmark::DoNotOptimize(Physics::Raycast({x, 1, -150}, {0, 0, 1}, hit, 400));
        x = x > 50 ? -50 : x + 0.37f;
    }
    World::Reset();
}
BENCHMARK(BM_RaycastAmongStaticColliders)->Arg(100)->Arg(1000)->Arg(4000);

// The transform check alone, with nothing moved.
void BM_SyncTransformsNothingMoved(benchmark::State& state) {
    BuildProps(int(state.range(0)));
    for (auto _ : state) Physics::SyncTransforms();
    World::Reset();
}
BENCHMARK(BM_SyncTransformsNothingMoved)->Arg(100)->Arg(1000)->Arg(4000);

void BM_FixedStepWithFallingBodies(benchmark::State& state) {
    BuildProps(int(state.range(0)));
    for (int i = 0; i < 50; ++i) {
        SceneObject* crate = SceneObject::Create("Crate");
        crate->transform().SetPosition({float(i % 10) * 2 - 10, 3 + float(i / 10), 0});
        crate->AddComponent<BoxCollider>();
        crate->AddComponent<Rigidbody>();
    }
    for (auto _ : state) World::Current().Frame(0.02f);
    World::Reset();
}
BENCHMARK(BM_FixedStepWithFallingBodies)->Arg(100)->Arg(1000);

void BM_CharacterMove(benchmark::State& state) {
    BuildProps(int(state.range(0)));
    SceneObject* player = SceneObject::Create("Player");
    auto* cc = player->AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    float dir = 1;
    int n = 0;
    for (auto _ : state) {
        cc->Move({0.05f * dir, -0.05f, 0});
        if (++n % 200 == 0) dir = -dir;
    }
    World::Reset();
}
BENCHMARK(BM_CharacterMove)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
