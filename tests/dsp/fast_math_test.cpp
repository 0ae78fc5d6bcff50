// The fast approximations against the runtime's functions, their exact edge values, and the pair forms
// against the scalar ones.

#include "dsp/fast_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace {

using namespace zpk;

// Checks the fast math functions in four ways: error against the standard library over a range,
// exact results at chosen points, agreement of the two-lane forms with the scalar ones, and
// behaviour at extreme arguments. Each Approximation row gives a function, its reference, a range
// and an error bound, and one loop sweeps them all. The lane checks ask for equality, not
// closeness, so a change to a scalar form has to be made in its pair form as well.
struct Approximation {
    const char* name;
    std::function<double(double)> fast;
    std::function<double(double)> exact;
    double lo, hi;
    double tolerance; // relative, or absolute where the function crosses zero
    bool relative;
};

TEST(FastMath, StaysWithinItsErrorBoundOfTheRuntimeFunction) {
    // fast_exp2 and fast_log2 also have pair overloads, so lambdas pick the scalar one. In the two
    // float rows the reference rounds its argument to float as well, so that rounding is not
    // counted as an error of the approximation.
    const Approximation cases[] = {
        {"sin", fast_sin, [](double x) { return std::sin(x); }, -40.0, 40.0, 2e-6, false},
        {"cos", fast_cos, [](double x) { return std::cos(x); }, -40.0, 40.0, 2e-6, false},
        {"tan", fast_tan, [](double x) { return std::tan(x); }, -1.5, 1.5, 1e-6, true},
        {"exp", fast_exp, [](double x) { return std::exp(x); }, -30.0, 30.0, 1e-6, true},
        {"exp2", [](double x) { return fast_exp2(x); }, [](double x) { return std::exp2(x); }, -30.0, 30.0,
         2e-7, true},
        {"log2", [](double x) { return fast_log2(x); }, [](double x) { return std::log2(x); }, 1e-6, 1e6,
         1e-6, false},
        {"tanh", fast_tanh, [](double x) { return std::tanh(x); }, -1.5, 1.5, 2e-6, false},
        {"exp2f", [](double x) { return double(fast_exp2f(float(x))); },
         [](double x) { return std::exp2(float(x)); }, -20.0, 20.0, 1e-6, true},
        {"log2f", [](double x) { return double(fast_log2f(float(x))); },
         [](double x) { return std::log2(float(x)); }, 1e-3, 1e3, 2e-6, false},
    };
    for (const Approximation& a : cases) {
        double worst = 0.0;
        for (int i = 0; i <= 20000; ++i) {
            // 20001 points, both ends included.
            const double x = a.lo + (a.hi - a.lo) * i / 20000.0;
            const double e = a.exact(x);
            const double err = std::fabs(a.fast(x) - e) / (a.relative ? std::fabs(e) : 1.0);
            // The argument order matters. In the tan row x is 0 at i = 10000, where a relative
            // error can become 0 / 0, and std::max returns its first argument when the second is
            // NaN, so worst survives.
            worst = std::max(worst, err);
        }
        EXPECT_LT(worst, a.tolerance) << a.name;
    }
}

TEST(FastMath, GivesTheExactValuesTheDesignsRelyOn) {
    // The result at 0 is slightly below 1, and the tests pin that exact value. A more accurate
    // approximation would fail here and would shift everything computed from it.
    EXPECT_EQ(fast_exp2(0.0), 0.99999993);
    EXPECT_EQ(fast_pow(1.0, 3.7), 0.99999993);
    EXPECT_EQ(fast_pow(0.0, 0.5), 0.0);
    // From -96 dB down the gain is exactly 0, where the formula itself would give about 1.6e-5.
    EXPECT_EQ(db_to_gain(-96.0f), 0.0f);
    EXPECT_EQ(db_to_gain(-120.0f), 0.0f);
    EXPECT_EQ(db_to_gain(0.0f), 0.99999994f);
    EXPECT_NEAR(db_to_gain(-6.0206f), 0.5f, 1e-6f);
}

TEST(FastMath, PairFormsMatchTheScalarFormsLaneByLane) {
    // The fixed seed makes each run test the same values.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> exponent(-40.0, 40.0);
    for (int i = 0; i < 5000; ++i) {
        const double a = exponent(rng), b = exponent(rng);
        const wvx::float64x2 e2 = fast_exp2(wvx::float64x2{a, b});
        EXPECT_EQ(e2.left(), fast_exp2(a));
        EXPECT_EQ(e2.right(), fast_exp2(b));
        // Raising 2 to a random exponent spreads the logarithm's arguments evenly over the octaves
        // from 2^-40 to 2^40.
        const double x = std::exp2(a), y = std::exp2(b);
        const wvx::float64x2 l2 = fast_log2(wvx::float64x2{x, y});
        EXPECT_EQ(l2.left(), fast_log2(x));
        EXPECT_EQ(l2.right(), fast_log2(y));
        // A zero base sits next to an ordinary one, so the zero case has to be handled per lane.
        const wvx::float64x2 p = fast_pow(wvx::float64x2{x, 0.0}, wvx::float64x2{0.3, 0.3});
        EXPECT_EQ(p.left(), fast_pow(x, 0.3));
        EXPECT_EQ(p.right(), 0.0);
    }
}

TEST(FastMath, ExponentsHoldTheirArgumentSoThatScalarAndPairAgreeAtTheExtremes) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double big = std::numeric_limits<double>::max();
    // The values crowd around the limits: the normal double exponents end at -1022 and 1023, the
    // held range at 2000 either way, and 2^31 no longer fits a 32-bit integer.
    const double args[] = {-inf,    -big,    -1e300,  -1e10,  -0x1p31, -2500.0, -2000.5, -2000.0, -1500.0,
                           -1074.5, -1023.5, -1022.0, -0.0,   0.0,     5e-324,  0.5,     1022.9,  1023.5,
                           1500.0,  2000.0,  2000.5,  2500.0, 0x1p31,  1e10,    1e300,   big,     inf};
    // Comparing bits is stricter than ==, which would take 0 and -0 as equal.
    auto same = [](double a, double b) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    for (double a : args)
        for (double b : {a, -a, 0.25}) {
            // The second lane gets the same value, its negative or a harmless 0.25, so one lane's
            // limit must not affect the other.
            const wvx::float64x2 pair = fast_exp2(wvx::float64x2{a, b});
            EXPECT_PRED2(same, pair.left(), fast_exp2(a)) << a;
            EXPECT_PRED2(same, pair.right(), fast_exp2(b)) << b;
        }
    // Beyond the held range every result is the one at its end, never negative nor infinite.
    const double exp_limit = 2000.0 * 0.6931471805599453;
    for (double a : args) {
        const double e2 = fast_exp2(a), e = fast_exp(a);
        const float f = fast_exp2f(float(a));
        EXPECT_GE(e2, 0.0) << a;
        EXPECT_TRUE(std::isfinite(e2) && std::isfinite(e) && std::isfinite(f)) << a;
        if (std::fabs(a) >= 2000.0)
            EXPECT_EQ(e2, fast_exp2(std::copysign(2000.0, a))) << a;
        if (std::fabs(a) >= exp_limit)
            EXPECT_EQ(e, fast_exp(std::copysign(exp_limit, a))) << a;
        // The float form is held to a narrower range, -126 to 127, the exponents of normal floats.
        if (a <= -126.0 || a >= 127.0)
            EXPECT_EQ(f, fast_exp2f(a < 0.0 ? -126.0f : 127.0f)) << a;
    }
    // A NaN stays NaN in both forms.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(fast_exp2(nan)) && std::isnan(fast_exp(nan)) &&
                std::isnan(fast_exp2f(float(nan))));
    EXPECT_TRUE(std::isnan(fast_exp2(wvx::float64x2{nan, 1.0}).left()));
    // The NaN must stay in its own lane.
    EXPECT_EQ(fast_exp2(wvx::float64x2{nan, 1.0}).right(), fast_exp2(1.0));
}

} // namespace
