// Text forms of numbers, as the UI and the log show them.
#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <limits>
#include <random>

#include "platform/math/Math.h"

using namespace kx;

TEST(TextForms, FloatIsTheShortestTextThatReadsBack) {
    struct Case {
        float v;
        const char* text;
    };
    // Plain decimals run from 1e-5 up to below 1e15; outside that the form is E with a sign and at
    // least two exponent digits. The literal 16777217 has no float of its own and is stored as
    // 16777216 before formatting. Negative zero loses its sign.
    const Case cases[] = {
        {25.0f, "25"},
        {0.5f, "0.5"},
        {0.9999993f, "0.9999993"},
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.33333334"},
        {-2.75f, "-2.75"},
        {100.0f, "100"},
        {-0.0f, "0"},
        {0.0f, "0"},
        {16777217.0f, "16777216"},
        {1e-5f, "0.00001"},
        {1.5e-6f, "1.5E-06"},
        {1e14f, "100000000000000"},
        {1e15f, "1E+15"},
        {-2.5e20f, "-2.5E+20"},
        {std::numeric_limits<float>::max(), "3.4028235E+38"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.v), c.text) << c.text;
}

TEST(TextForms, FloatReadsBackExactlyForAnyValue) {
    std::mt19937 gen(2024);
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns reach all exponents, including subnormals, which a uniform range of
        // values would hardly touch.
        uint32_t bits = gen();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        // Infinities, NaN and both zeros are left out because the table above pins their text.
        if (!std::isfinite(v) || v == 0.0f) continue;
        std::string text = FormatFloat(v);
        float back = 0;
        auto res = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(res.ec, std::errc()) << text;
        // The parser must stop at the very end, so a correct number followed by stray characters
        // also fails.
        ASSERT_EQ(res.ptr, text.data() + text.size()) << text;
        ASSERT_EQ(back, v) << text;
    }
    // Game-sized values, where the plain decimal form is used, and their neighbours.
    std::uniform_real_distribution<float> typical(-5000.0f, 5000.0f);
    for (int i = 0; i < 20000; ++i) {
        float v = typical(gen);
        // The neighbour differs in the last bit, so too few digits would read back as v. The
        // largest scaled value is about 5000 * 1e9 = 5e12, still below the switch to E form at
        // 1e15.
        for (float x : {v, std::nextafter(v, 1e30f), v * 1e-3f, v * 1e9f}) {
            // Values this small may use the E form, which the check below forbids.
            if (std::fabs(x) < 1e-5f) continue;
            std::string text = FormatFloat(x);
            ASSERT_EQ(text.find('E'), std::string::npos) << text;
            float back = 0;
            std::from_chars(text.data(), text.data() + text.size(), back);
            ASSERT_EQ(back, x) << text;
        }
    }
}

TEST(TextForms, FixedDecimals) {
    struct Case {
        float v;
        int decimals;
        const char* text;
    };
    // Rounding works on the shortest decimal text, with halves going away from zero: 1.005f is
    // stored slightly below 1.005 but gives 1.01, and -2.5 gives -3. A carry may add a digit, as
    // 99.999 becomes 100.00. Negative decimals count as none, so 0.5 gives 1.
    const Case cases[] = {
        {9.95f, 1, "10.0"},  // rounds 9.95 as it reads, not its binary 9.9499998
        {2.5f, 0, "3"},
        {-2.5f, 0, "-3"},
        {0.125f, 2, "0.13"},
        {1.005f, 2, "1.01"},
        {3.14159f, 2, "3.14"},
        {-0.04f, 1, "0.0"},  // no "-0.0"
        {0.0f, 2, "0.00"},
        {123.456f, 0, "123"},
        {0.0001f, 2, "0.00"},
        {0.0051f, 2, "0.01"},
        {99.999f, 2, "100.00"},
        {-99.999f, 2, "-100.00"},
        {5.0f, 3, "5.000"},
        {1e20f, 1, "100000000000000000000.0"},
        {1.5e-6f, 7, "0.0000015"},
        {0.5f, -1, "1"},
        {12.345678f, 4, "12.3457"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.v, c.decimals), c.text) << c.v << " F" << c.decimals;
}

TEST(TextForms, PaddedIntegersBoolsAndInts) {
    struct Case {
        int v, digits;
        const char* text;
    };
    // The width counts digits without the sign, so -1 at width 2 is -01, and it is a minimum that
    // cuts nothing off. INT_MIN has no positive counterpart in int, so its digits cannot be taken
    // by simply negating it.
    const Case cases[] = {
        {5, 2, "05"},     {-1, 2, "-01"}, {123, 2, "123"}, {0, 2, "00"},    {12, 4, "0012"},
        {-123, 2, "-123"}, {7, 0, "7"},   {7, -3, "7"},    {INT_MIN, 2, "-2147483648"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatPadded(c.v, c.digits), c.text);
    EXPECT_EQ(FormatBool(true), "True");
    EXPECT_EQ(FormatBool(false), "False");
    EXPECT_EQ(FormatInt(-42), "-42");
    EXPECT_EQ(FormatInt(0), "0");
    EXPECT_EQ(FormatInt(INT_MAX), "2147483647");
}

TEST(TextForms, VectorsQuaternionsAndColours) {
    EXPECT_EQ(FormatVector3({1, 2.5f, -3.14159f}), "(1.00, 2.50, -3.14)");
    EXPECT_EQ(FormatVector3(Vector3::zero()), "(0.00, 0.00, 0.00)");
    // 0.005f is stored just below 0.005, yet it shows as 0.01 because vectors round by their
    // decimal text, as FormatFixed does.
    EXPECT_EQ(FormatVector2({0.005f, -10}), "(0.01, -10.00)");
    EXPECT_EQ(FormatQuaternion(Quaternion::identity()), "(0.00000, 0.00000, 0.00000, 1.00000)");
    EXPECT_EQ(FormatColor(Color::red()), "RGBA(1.000, 0.000, 0.000, 1.000)");
}
