// The fast approximations against the runtime's functions, their exact edge values, and the pair forms
// against the scalar ones.

#include "dsp/fast_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

using namespace zpk;

struct Approximation {
    const char* name;
    std::function<double(double)> fast;
    std::function<double(double)> exact;
    double lo, hi;
    double tolerance; // relative, or absolute where the function crosses zero
    bool relative;
};

TEST(FastMath, StaysWithinItsErrorBoundOfTheRuntimeFunction) {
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
            const double x = a.lo + (a.hi - a.lo) * i / 20000.0;
            const double e = a.exact(x);
            const double err = std::fabs(a.fast(x) - e) / (a.relative ? std::fabs(e) : 1.0);
            worst = std::max(worst, err);
        }
        EXPECT_LT(worst, a.tolerance) << a.name;
    }
}

TEST(FastMath, GivesTheExactValuesTheDesignsRelyOn) {
    EXPECT_EQ(fast_exp2(0.0), 0.99999993);
    EXPECT_EQ(fast_pow(1.0, 3.7), 0.99999993);
    EXPECT_EQ(fast_pow(0.0, 0.5), 0.0);
    EXPECT_EQ(db_to_gain(-96.0f), 0.0f);
    EXPECT_EQ(db_to_gain(-120.0f), 0.0f);
    EXPECT_EQ(db_to_gain(0.0f), 0.99999994f);
    EXPECT_NEAR(db_to_gain(-6.0206f), 0.5f, 1e-6f);
}

TEST(FastMath, PairFormsMatchTheScalarFormsLaneByLane) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> exponent(-40.0, 40.0);
    for (int i = 0; i < 5000; ++i) {
        const double a = exponent(rng), b = exponent(rng);
        const wvx::float64x2 e2 = fast_exp2(wvx::float64x2{a, b});
        EXPECT_EQ(e2.left(), fast_exp2(a));
        EXPECT_EQ(e2.right(), fast_exp2(b));
        const double x = std::exp2(a), y = std::exp2(b);
        const wvx::float64x2 l2 = fast_log2(wvx::float64x2{x, y});
        EXPECT_EQ(l2.left(), fast_log2(x));
        EXPECT_EQ(l2.right(), fast_log2(y));
        const wvx::float64x2 p = fast_pow(wvx::float64x2{x, 0.0}, wvx::float64x2{0.3, 0.3});
        EXPECT_EQ(p.left(), fast_pow(x, 0.3));
        EXPECT_EQ(p.right(), 0.0);
    }
}

} // namespace
