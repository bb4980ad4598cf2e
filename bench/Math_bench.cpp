// Costs of the hot maths paths: rotating vectors, building transforms, slerp and float text.
#include <benchmark/benchmark.h>

#include "platform/math/Math.h"

using namespace kx;

// Each result is the next input, so the rotations form a dependency chain and cannot overlap.
static void BM_QuaternionRotateVector(benchmark::State& state) {
    Quaternion q = Quaternion::Euler(12, 34, 56);
    Vector3 v(1, 2, 3);
    for (auto _ : state) {
        v = q * v;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_QuaternionRotateVector);

static void BM_EulerRoundTrip(benchmark::State& state) {
    float y = 0;
    for (auto _ : state) {
        Vector3 e = Quaternion::Euler(10, y, 20).eulerAngles();
        benchmark::DoNotOptimize(e);
        // Changing y gives every pass a different angle to convert instead of one constant input.
        y += 0.5f;
    }
}
BENCHMARK(BM_EulerRoundTrip);

static void BM_Slerp(benchmark::State& state) {
    Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(40, 200, 10);
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Quaternion::Slerp(a, b, t));
        // The test comes before the step, so one call per sweep gets t just above 1, about 1.01,
        // before it returns to 0.
        t = t > 1 ? 0 : t + 0.01f;
    }
}
BENCHMARK(BM_Slerp);

static void BM_TrsTimesInverse(benchmark::State& state) {
    Quaternion r = Quaternion::Euler(10, 20, 30);
    for (auto _ : state) {
        // Rebuilt on every pass, so the time covers TRS, inverse and product together. The y scale
        // of 2 means the inverse is not a plain transpose of the rotation part.
        Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, r, {1, 2, 1});
        benchmark::DoNotOptimize(m * m.inverse());
    }
}
BENCHMARK(BM_TrsTimesInverse);

static void BM_FormatFloat(benchmark::State& state) {
    float v = 0.1234567f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloat(v));
        // Varies the digits and the length of the integer part: 0.12, 1.49, 2.86 and so on.
        v += 1.37f;
    }
}
BENCHMARK(BM_FormatFloat);

static void BM_FormatFixed(benchmark::State& state) {
    float v = 0.1234567f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFixed(v, 2));
        v += 1.37f;
    }
}
BENCHMARK(BM_FormatFixed);

static void BM_RandomRangeInt(benchmark::State& state) {
    // The library may call this function several times while choosing an iteration count;
    // reseeding makes each call draw the same sequence.
    Random::InitState(1);
    for (auto _ : state) benchmark::DoNotOptimize(Random::Range(0, 1000));
}
BENCHMARK(BM_RandomRangeInt);

BENCHMARK_MAIN();
