// The engine's random source: bounds, empty ranges, seeding and the shape of the distributions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "platform/math/Math.h"

using namespace kx;

TEST(Random, SameSeedSameSequence) {
    // All calls draw from one shared generator that InitState resets, so the sequence repeats only
    // when the calls also come in the same order. Mixing value and both kinds of Range covers
    // that.
    auto draw = [] {
        std::vector<float> out;
        for (int i = 0; i < 20; ++i) {
            out.push_back(Random::value());
            out.push_back(static_cast<float>(Random::Range(0, 1000)));
            out.push_back(Random::Range(-5.0f, 5.0f));
        }
        return out;
    };
    Random::InitState(42);
    auto first = draw();
    Random::InitState(42);
    EXPECT_EQ(draw(), first);
    Random::InitState(43);
    EXPECT_NE(draw(), first);
}

TEST(Random, SequenceIsTheSameOnEveryPlatform) {
    // mt19937 seeded with 5489 is fixed by the C++ standard: 3499211612, 581869302, 3890346734,
    // 3586334585, 545404204, ... and the mapping to ranges is ours, not a library's.
    Random::InitState(5489);
    // The integer mapping is min + draw % (max - min): 3499211612 % 10 = 2, and the fourth draw
    // gives 3586334585 % 100 = 85. Another mapping, such as scaling, would change these values and
    // any sequence that relies on a seed.
    EXPECT_EQ(Random::Range(0, 10), 2);
    EXPECT_EQ(Random::Range(0, 10), 2);
    EXPECT_EQ(Random::Range(0, 10), 4);
    EXPECT_EQ(Random::Range(0, 100), 85);
    EXPECT_EQ(Random::Range(100, 200), 104);
    Random::InitState(5489);
    // value divides the draw by the largest 32-bit value and not by 2^32, so 1.0 itself can come
    // up. Here it is about 0.8147.
    EXPECT_NEAR(Random::value(), 3499211612.0 / 4294967295.0, 1e-7);
}

TEST(Random, IntRangeExcludesItsUpperBound) {
    Random::InitState(1);
    struct Case {
        int min, max;
    };
    // The widths are 6, 2, 1 and 5, including negative bounds and a range with a single possible
    // result.
    const Case cases[] = {{0, 6}, {-3, -1}, {10, 11}, {-2, 3}};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Since the bounds were asserted above, a count equal to the width proves that each value
        // in the range turned up.
        EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min) << c.min << ".." << c.max;
    }
    // The widest range neither overflows nor leaves it.
    for (int i = 0; i < 1000; ++i) {
        // The width is 2^32 - 1, which does not fit in an int, so the subtraction has to be done
        // in a wider or unsigned type.
        int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(Random, EmptyIntRangeYieldsItsLowerBound) {
    Random::InitState(7);
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(7, 3), 7);
    EXPECT_EQ(Random::Range(-1, -10), -1);
    // Here max - min would overflow an int, so the bounds must be compared before any subtraction.
    EXPECT_EQ(Random::Range(INT_MAX, INT_MIN), INT_MAX);
}

TEST(Random, FloatRangeIncludesBothBounds) {
    Random::InitState(3);
    // Two neighbouring floats: both must come up.
    const float lo = 1.0f, hi = std::nextafter(1.0f, 2.0f);
    std::set<float> seen;
    for (int i = 0; i < 200; ++i) {
        float v = Random::Range(lo, hi);
        ASSERT_TRUE(v == lo || v == hi);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
    for (int i = 0; i < 1000; ++i) {
        float v = Random::Range(5.0f, 1.0f);  // reversed bounds still stay between them
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 5.0f);
        float u = Random::value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        float w = Random::Range(-1e-3f, 1e-3f);
        ASSERT_GE(w, -1e-3f);
        ASSERT_LE(w, 1e-3f);
    }
}

TEST(Random, IntRangeIsUniform) {
    Random::InitState(11);
    int counts[6] = {};
    const int n = 60000;
    for (int i = 0; i < n; ++i) ++counts[Random::Range(0, 6)];
    // Each face is expected 10000 times with a deviation of about 91, so the 5 percent margin of
    // 500 is more than five deviations wide.
    for (int c : counts) EXPECT_NEAR(c, n / 6, n / 6 * 0.05);
}

TEST(Random, PointsFillTheUnitShapesEvenly) {
    Random::InitState(99);
    const int n = 20000;
    // The running sums rely on default-constructed vectors starting at zero.
    Vector3 sumSphere, sumOn;
    double r2Sphere = 0, r2Circle = 0;
    Vector2 sumCircle;
    for (int i = 0; i < n; ++i) {
        Vector3 s = Random::insideUnitSphere();
        // The small slack allows for rounding in the square root and the scaling of points at the
        // rim.
        ASSERT_LE(s.magnitude(), 1.0f + 1e-5f);
        sumSphere += s;
        r2Sphere += s.sqrMagnitude();
        Vector3 o = Random::onUnitSphere();
        ASSERT_NEAR(o.magnitude(), 1.0f, 1e-5f);
        sumOn += o;
        Vector2 c = Random::insideUnitCircle();
        ASSERT_LE(c.magnitude(), 1.0f + 1e-5f);
        sumCircle += c;
        r2Circle += c.sqrMagnitude();
    }
    // An even spread averages out near the origin. On the sphere each coordinate strays by 0.577,
    // so the mean of 20000 points strays by about 0.004 per axis, well inside 0.03.
    EXPECT_LT((sumSphere / n).magnitude(), 0.03f);
    EXPECT_LT((sumOn / n).magnitude(), 0.03f);
    EXPECT_LT((sumCircle / n).magnitude(), 0.03f);
    // Uniform by volume / area: mean squared radius 3/5 in a ball, 1/2 in a disc
    // (a radius drawn uniformly would give 1/3 in both).
    EXPECT_NEAR(r2Sphere / n, 0.6, 0.01);
    EXPECT_NEAR(r2Circle / n, 0.5, 0.01);
}
