/*
 * Checks the conversions between normalized positions from 0 to 1 and plain parameter values,
 * mostly with tables whose rows carry a text that is printed when they fail. Stepped kinds cut the
 * positions into equal cells, so many positions share one plain value, while real ranges follow a
 * curve and are checked in both directions. NaN, input outside the range and the widest integer
 * ranges get cases of their own.
 */
#include "core/param_values.h"
#include "core/product_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace moxa {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

const Param_kind& kind_of(Product_param id) {
    // The enumerators serve as parameter ids, so the cast gives the index; the reference points
    // into the table and copies nothing.
    return params_by_id[static_cast<std::uint32_t>(id)].kind;
}

struct Plain_case {
    const char* what;
    Param_kind kind;
    double normalized;
    double plain;
};

TEST(ParamValues, SteppedKindsCutZeroToOneIntoEqualCells) {
    // Grade has four choices and so four cells: 0.74 * 4 = 2.96 falls in cell 2, 0.75 * 4 = 3 in
    // cell 3, and 1.0, which would give 4, is held at 3. NaN ends in the top cell as well.
    const Param_kind grade = kind_of(Product_param::grade);
    const Param_kind toggle = Toggle{};
    // Both ends count, so 0 to 10 makes eleven cells and 0.5 * 11 = 5.5 floors to 5.
    const Param_kind ints = Int_range{.min = 0, .default_value = 0, .max = 10};
    const Param_kind offset_ints = Int_range{.min = -5, .default_value = 0, .max = 5};
    const Param_kind quarters = Fixed_range{.min = 0.0, .default_value = 0.0, .max = 1.0, .step = 0.25};
    // 0.3 fits into 1.0 three whole times, so the highest value is 3 * 0.3 = 0.9 and the maximum
    // itself is not reached.
    const Param_kind ragged = Fixed_range{.min = 0.0, .default_value = 0.0, .max = 1.0, .step = 0.3};
    const Plain_case cases[] = {
        {"toggle below half", toggle, 0.49, 0.0},
        {"toggle at half", toggle, 0.5, 1.0},
        {"toggle at one", toggle, 1.0, 1.0},
        {"toggle NaN", toggle, nan, 1.0},
        {"grade 0.24", grade, 0.24, 0.0},
        {"grade 0.25", grade, 0.25, 1.0},
        {"grade 0.5", grade, 0.5, 2.0},
        {"grade 0.74", grade, 0.74, 2.0},
        {"grade 0.75", grade, 0.75, 3.0},
        {"grade 1", grade, 1.0, 3.0},
        {"grade NaN", grade, nan, 3.0},
        {"int top", ints, 1.0, 10.0},
        {"int half floors 5.5", ints, 0.5, 5.0},
        {"int bottom", ints, 0.0, 0.0},
        {"int offset", offset_ints, 0.0, -5.0},
        {"int offset top", offset_ints, 1.0, 5.0},
        {"fixed 0.99", quarters, 0.99, 1.0},
        {"fixed half", quarters, 0.5, 0.5},
        {"fixed tops out at the last whole step", ragged, 1.0, 0.9},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(to_plain(c.normalized, c.kind), c.plain) << c.what;
}

TEST(ParamValues, SteppedKindsToNormalized) {
    // The way back divides by the number of steps, not of cells: choice 2 gives 2/3, and 2/3 * 4 =
    // 2.67 lands in cell 2 again.
    EXPECT_DOUBLE_EQ(to_normalized(2.0, kind_of(Product_param::grade)), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(to_normalized(5.0, Int_range{.min = 0, .default_value = 0, .max = 10}), 0.5);
    EXPECT_DOUBLE_EQ(
        to_normalized(0.75, Fixed_range{.min = 0.0, .default_value = 0.0, .max = 1.0, .step = 0.25}), 0.75);
    // A toggle's value passes through as it is and is not rounded to 0 or 1.
    EXPECT_DOUBLE_EQ(to_normalized(0.3, Toggle{}), 0.3);
}

TEST(ParamValues, IntRangesSpanEvery32BitRange) {
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    // The spans of the first three ranges do not fit a signed 32-bit integer, so maximum minus
    // minimum has to be taken in a wider type.
    const Int_range full{.min = lowest, .max = highest}; // spans 2^32 - 1
    const Int_range negative{.min = lowest, .max = 0};   // spans 2^31
    const Int_range positive{.min = -1, .max = highest}; // spans 2^31
    const Int_range small{.min = -5, .max = 5};
    // Each row holds both ways.
    const Plain_case cases[] = {
        {"full bottom", full, 0.0, lowest},
        {"full top", full, 1.0, highest},
        {"negative middle", negative, 0.5, -1073741824.0},
        {"negative top", negative, 1.0, 0.0},
        {"positive bottom", positive, 0.0, -1.0},
        {"positive top", positive, 1.0, highest},
        {"small middle", small, 0.5, 0.0},
        {"small top", small, 1.0, 5.0},
    };
    // The negative middle, worked out: the range holds 2^31 + 1 values, half of that floors to
    // 2^30, and 2^30 above the lowest value is -1073741824.
    for (const auto& c : cases) {
        EXPECT_EQ(to_plain(c.normalized, c.kind), c.plain) << c.what;
        EXPECT_EQ(to_normalized(c.plain, c.kind), c.normalized) << c.what;
    }
    // 2^32 values have no middle one: half-way takes the upper of the middle two.
    EXPECT_EQ(to_plain(0.5, full), 0.0);
    // Zero lies 2^31 steps above the lowest value out of 2^32 - 1 steps, so the result is slightly
    // more than 0.5.
    EXPECT_EQ(to_normalized(0.0, full), 2147483648.0 / 4294967295.0);
}

TEST(ParamValues, DriveIsLinearAndUnclamped) {
    const Param_kind& drive = kind_of(Product_param::drive);
    EXPECT_DOUBLE_EQ(to_plain(0.5, drive), 18.0);
    EXPECT_DOUBLE_EQ(to_normalized(36.0, drive), 1.0);
    EXPECT_DOUBLE_EQ(to_normalized(40.0, drive), 40.0 / 36.0);
    // 1.5 * 36 = 54 lies beyond the maximum: neither direction limits a linear range, and
    // clamp_to_range exists apart from them.
    EXPECT_DOUBLE_EQ(to_plain(1.5, drive), 54.0);
}

TEST(ParamValues, SkewCurvePutsMidAtTheCentreOfTravel) {
    // The last argument is the fraction of the range reached at half travel: 0.25 of 0 to 100 puts
    // 25 there, and 0.5 gives a straight line.
    EXPECT_DOUBLE_EQ(skew_curve(0.5, 0.0, 100.0, 0.25), 25.0);
    EXPECT_DOUBLE_EQ(skew_curve(0.5, 0.0, 100.0, 0.8), 80.0);
    EXPECT_DOUBLE_EQ(skew_curve(0.3, 0.0, 100.0, 0.5), 30.0);
    EXPECT_DOUBLE_EQ(skew_curve(0.0, 10.0, 20.0, 0.2), 10.0);
    EXPECT_DOUBLE_EQ(skew_curve(1.0, 10.0, 20.0, 0.2), 20.0);
    EXPECT_DOUBLE_EQ(inverse_skew_curve(25.0, 0.0, 100.0, 0.25), 0.5);
}

struct Curve_case {
    const char* what;
    Real_range range;
    double normalized;
    double plain;
};

TEST(ParamValues, CurvesMapBothWays) {
    // Each pair is a plain value and its position, with the range's ends as implied outer points.
    // Position 0.625 is midway between 0.5 and 0.75, so it gives the middle of 10 and 50, 30;
    // 0.875 is midway to the end and gives 75.
    const Breakpoint_curve bends{{{10.0, 0.5}, {50.0, 0.75}}};
    const Curve_case cases[] = {
        {"linear", {.min = -10.0, .max = 10.0}, 0.25, -5.0},
        {"log octave", {.min = 20.0, .max = 20480.0, .curve = {Log_curve{}}}, 0.5, 640.0},
        {"power", {.min = 0.0, .max = 100.0, .curve = {Power_curve{2.0}}}, 0.5, 25.0},
        {"skew", {.min = 0.0, .max = 100.0, .curve = {Skew_curve{0.25}}}, 0.5, 25.0},
        {"bipolar centre", {.min = -1.0, .max = 1.0, .curve = {Skew_curve{0.3, true}}}, 0.5, 0.0},
        {"bipolar bottom", {.min = -1.0, .max = 1.0, .curve = {Skew_curve{0.3, true}}}, 0.0, -1.0},
        {"bipolar top", {.min = -1.0, .max = 1.0, .curve = {Skew_curve{0.3, true}}}, 1.0, 1.0},
        {"bipolar upper mid", {.min = -1.0, .max = 1.0, .curve = {Skew_curve{0.3, true}}}, 0.75, 0.3},
        {"bipolar lower mirrors", {.min = -1.0, .max = 1.0, .curve = {Skew_curve{0.3, true}}}, 0.25, -0.3},
        {"breakpoints before first", {.min = 0.0, .max = 100.0, .curve = {bends}}, 0.25, 5.0},
        {"breakpoints at first", {.min = 0.0, .max = 100.0, .curve = {bends}}, 0.5, 10.0},
        {"breakpoints between", {.min = 0.0, .max = 100.0, .curve = {bends}}, 0.625, 30.0},
        {"breakpoints after last", {.min = 0.0, .max = 100.0, .curve = {bends}}, 0.875, 75.0},
        {"breakpoints none", {.min = 0.0, .max = 100.0, .curve = {Breakpoint_curve{}}}, 0.3, 30.0},
    };
    // For the logarithmic row, 20480 / 20 = 1024 and half the travel covers its square root, 32,
    // so 20 * 32 = 640. Powers and logarithms may round, hence the small tolerance.
    for (const auto& c : cases) {
        EXPECT_NEAR(to_plain(c.normalized, c.range), c.plain, 1e-12) << c.what;
        EXPECT_NEAR(to_normalized(c.plain, c.range), c.normalized, 1e-12) << c.what;
    }
}

TEST(ParamValues, BreakpointsClampOutsideTheRange) {
    const Real_range range{.min = 0.0, .max = 100.0, .curve = {Breakpoint_curve{{{10.0, 0.5}}}}};
    // Unlike the linear drive range above, positions outside 0 to 1 stop at the ends here, and so
    // do plain values on the way back.
    EXPECT_EQ(to_plain(-0.5, range), 0.0);
    EXPECT_EQ(to_plain(1.5, range), 100.0);
    EXPECT_EQ(to_normalized(-3.0, range), 0.0);
    EXPECT_EQ(to_normalized(300.0, range), 1.0);
}

TEST(ParamValues, BipolarNaNStaysNaNBothWays) {
    // NaN takes the lower half, but both halves carry it through, so which one it took does not show.
    // What shows is that it lands on no value: not an end, not the centre.
    const Real_range range{.min = -1.0, .max = 1.0, .curve = {Skew_curve{0.3, true}}};
    EXPECT_TRUE(std::isnan(to_plain(nan, range)));
    EXPECT_TRUE(std::isnan(to_normalized(nan, range)));
    EXPECT_TRUE(std::isnan(skew_to_position(nan, -1.0, 1.0, 0.3, true)));
}

TEST(ParamValues, ClampToRangeHoldsEachKindToItsEnds) {
    const Param_kind ints = Int_range{.min = -5, .default_value = 0, .max = 5};
    const Param_kind quarters = Fixed_range{.min = 0.0, .default_value = 0.0, .max = 1.0, .step = 0.25};
    const struct {
        const char* what;
        Param_kind kind;
        double plain;
        double held;
    } cases[] = {
        {"toggle above", Toggle{}, 3.0, 1.0},
        {"grade above", kind_of(Product_param::grade), 7.0, 3.0},
        {"grade below", kind_of(Product_param::grade), -2.0, 0.0},
        {"int below", ints, -9.0, -5.0},
        {"fixed above", quarters, 1.5, 1.0},
        {"drive below", kind_of(Product_param::drive), -1e300, 0.0},
        {"slam within", kind_of(Product_param::slam), 42.5, 42.5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clamp_to_range(c.plain, c.kind), c.held) << c.what;
    // NaN is neither below the minimum nor above the maximum, so it comes out as NaN and not as
    // one of the ends.
    EXPECT_TRUE(std::isnan(clamp_to_range(nan, kind_of(Product_param::slam))));
}

TEST(ParamValues, SkewToPositionMatchesTheCurveInverse) {
    EXPECT_NEAR(skew_to_position(25.0, 0.0, 100.0, 0.25, false), 0.5, 1e-12);
    EXPECT_NEAR(skew_to_position(0.0, -1.0, 1.0, 0.3, true), 0.5, 1e-12);
    // In the bipolar form each half has its own travel: -0.3 is the mid value of the lower half,
    // and the middle of that half is position 0.25.
    EXPECT_NEAR(skew_to_position(-0.3, -1.0, 1.0, 0.3, true), 0.25, 1e-12);
}

} // namespace
} // namespace moxa
