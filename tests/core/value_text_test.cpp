/*
 * Pins down the conversion between parameter values and their text in both directions.
 * value_to_text and text_to_value choose their rules from the Param_kind they are given, which the
 * tests take from the product table through kind_of or build themselves to isolate one unit or
 * range. The number helpers are then tested alone, for special values and rounding. The last two
 * tests repeat one set of checks while the C++ and the C locale use a decimal comma, and confirm
 * that the locale in force is still there afterwards.
 */
#include "core/param_values.h"
#include "core/product_params.h"
#include "core/value_text.h"
#include "tests/support/comma_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <optional>
#include <string>

namespace moxa {
namespace {

// Uses the enum's value as the index, so params_by_id has to stay in id order. The reference
// points into that table.
const Param_kind& kind_of(Product_param id) {
    return params_by_id[static_cast<std::uint32_t>(id)].kind;
}

Param_kind real(Param_unit unit) {
    return Real_range{.min = -1e6, .max = 1e6, .unit = unit};
}

/// Plain value of a real range whose curve is the identity on 0..1, so the test can speak in plain units.
double as_normalized_for(double plain) {
    // Inverts the linear range of real(): 0 becomes 0.5 and 440 becomes 0.50022. The way there and
    // back can lose about 1e-10, so new cases should keep clear of rounding ties.
    return (plain + 1e6) / 2e6;
}

// The number of decimals can depend on size: 7.26 ms keeps one and 12.4 ms none, while 12500 Hz
// switches to kHz with one and 440 Hz stays whole. Decibels and degrees carry a plus sign, even
// for 0.0 dB.
TEST(ValueText, UnitFormats) {
    struct Case {
        double plain;
        Param_unit unit;
        const char* text;
    } const cases[] = {
        {42.6, Param_unit::percent, "43 %"},        {12.0, Param_unit::decibel, "+12.0 dB"},
        {-3.26, Param_unit::decibel, "-3.3 dB"},    {0.0, Param_unit::decibel, "+0.0 dB"},
        {12500.0, Param_unit::hertz, "12.5 kHz"},   {440.0, Param_unit::hertz, "440 Hz"},
        {7.26, Param_unit::milliseconds, "7.3 ms"}, {12.4, Param_unit::milliseconds, "12 ms"},
        {90.0, Param_unit::degrees, "+90 \u00B0"},  {-45.0, Param_unit::degrees, "-45 \u00B0"},
        {1.234, Param_unit::none, "1.23"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value_to_text(as_normalized_for(c.plain), real(c.unit)), c.text) << c.text;
}

TEST(ValueText, WithoutUnitKeepsTheSignAndKiloHertzFallsBackToHertz) {
    const Param_kind ms = Real_range{.min = 0.0, .max = 1.0, .unit = Param_unit::decibel};
    EXPECT_EQ(value_to_text(0.5, ms, false), "+0.5");
    const Param_kind hz = Real_range{.min = 0.0, .max = 20000.0, .unit = Param_unit::hertz};
    // 0.625 of 20000 is 12500. Without its unit a shortened "12.5" could not be told from 12.5 Hz,
    // so the number stays in hertz.
    EXPECT_EQ(value_to_text(0.625, hz, false), "12500");
    EXPECT_EQ(value_to_text(0.5, Real_range{.unit = static_cast<Param_unit>(9)}), "");
}

TEST(ValueText, ProductParameters) {
    // The scale of the first argument depends on the kind: a choice takes its index and an integer
    // range its plain value, while real ranges take 0..1, so 0.426 reads as 42.6 and rounds to 43
    // %.
    EXPECT_EQ(value_to_text(2.0, kind_of(Product_param::grade)), "Lo-2");
    EXPECT_EQ(value_to_text(0.426, kind_of(Product_param::noise)), "43 %");
    EXPECT_EQ(value_to_text(0.5, kind_of(Product_param::drive)), "+18.0 dB");
    EXPECT_EQ(
        value_to_text(7.0, Int_range{.min = 0, .default_value = 0, .max = 10, .unit = Param_unit::percent}),
        "7");
}

TEST(ValueText, EnabledReadsAsItPlays) {
    // On from 0.5 up, as the conversion to plain, and so the engine, takes it.
    const Param_kind& enabled = kind_of(Product_param::enabled);
    // nextafter gives the largest double below 0.5, which must still read False. The expected text
    // comes from to_plain, so text and conversion cannot drift apart unnoticed.
    for (double v : {0.0, 0.49, std::nextafter(0.5, 0.0), 0.5, 0.51, 1.0})
        EXPECT_EQ(value_to_text(v, enabled), to_plain(v, enabled) == 1.0 ? "True" : "False") << v;
}

TEST(ValueText, FixedRangeSnapsToItsStepGrid) {
    const Param_kind quarters =
        Fixed_range{.min = 0.0, .default_value = 0.0, .max = 1.0, .step = 0.25, .unit = Param_unit::none};
    // 0.3 / 0.25 is 1.2 steps, which rounds to one step, 0.25.
    EXPECT_EQ(value_to_text(0.3, quarters), "0.25");
    EXPECT_EQ(value_to_text(0.5, quarters), "0.50");
    EXPECT_EQ(value_to_text(1.0, quarters), "1.00");
}

TEST(ValueText, ChoiceOutsideTheListIsEmpty) {
    const Param_kind& grade = kind_of(Product_param::grade);
    // The index is cut to a whole number, so 3.9 still names entry 3. The range has to be tested
    // before that cut: -0.5 would otherwise become entry 0, and NaN, infinity or 1e300 have no
    // defined integer value.
    for (double v : {4.0, 4.5, -0.5, -1.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()})
        EXPECT_EQ(value_to_text(v, grade), "") << v;
    EXPECT_EQ(value_to_text(3.9, grade), "Dirt");
}

// One leading plus is dropped before the number is parsed with a sign of its own, so "+-5" is -5
// and "++5" is 5, but "+++5" fails. Blanks after a unit are accepted, blanks after a bare number
// are not. Names and units must match in case, and an overflowing number such as 1e999 gives no
// value.
TEST(ValueText, ParsesWithAndWithoutUnit) {
    struct Case {
        const char* text;
        Product_param param;
        std::optional<double> value;
    } const cases[] = {
        {"50 %", Product_param::slam, 50.0},      {"50%", Product_param::slam, 50.0},
        {"50", Product_param::slam, 50.0},        {"  50 %  ", Product_param::slam, 50.0},
        {"50 pct", Product_param::slam, {}},      {"50 ", Product_param::slam, {}},
        {"%", Product_param::slam, {}},           {"abc %", Product_param::slam, {}},
        {"+12.0 dB", Product_param::drive, 12.0}, {"12 dB", Product_param::drive, 12.0},
        {"12 db", Product_param::drive, {}},      {"+-5", Product_param::drive, -5.0},
        {"++5", Product_param::drive, 5.0},       {"+++5", Product_param::drive, {}},
        {"-1e2", Product_param::drive, -100.0},   {"0x10", Product_param::drive, 16.0},
        {" 7", Product_param::drive, 7.0},        {"- 7", Product_param::drive, {}},
        {"1e999", Product_param::drive, {}},      {"", Product_param::drive, {}},
        {"Hifi", Product_param::grade, 0.0},      {"Dirt", Product_param::grade, 3.0},
        {"hifi", Product_param::grade, {}},       {"True", Product_param::enabled, 1.0},
        {"False", Product_param::enabled, 0.0},   {"true", Product_param::enabled, {}},
        {"True ", Product_param::enabled, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_to_value(c.text, kind_of(c.param)), c.value) << '"' << c.text << '"';
}

TEST(ValueText, HertzTakesKiloHertzFirst) {
    const Param_kind hz = Real_range{.min = 20.0, .max = 20000.0, .unit = Param_unit::hertz};
    // "1.5 kHz" also ends in "Hz", so the longer unit has to be tried first; 1.5 is then
    // multiplied by 1000.
    EXPECT_EQ(text_to_value("1.5 kHz", hz), 1500.0);
    EXPECT_EQ(text_to_value("440 Hz", hz), 440.0);
    EXPECT_EQ(text_to_value("440", hz), 440.0);
    EXPECT_EQ(text_to_value("fast kHz", hz), std::nullopt);
    EXPECT_EQ(text_to_value("3 ms", real(Param_unit::milliseconds)), 3.0);
    EXPECT_EQ(text_to_value("-45 \u00B0", real(Param_unit::degrees)), -45.0);
}

TEST(ValueText, IntRangeParsesUnroundedAndUnlimited) {
    const Param_kind ints = Int_range{.min = 0, .default_value = 0, .max = 10};
    // The result is neither rounded to a whole number nor held to the maximum of 10; a caller that
    // needs either must do it afterwards.
    EXPECT_EQ(text_to_value("12.5", ints), 12.5);
    EXPECT_EQ(text_to_value("12 %", ints), std::nullopt);
}

TEST(ValueText, ChoiceNameIsComparedAsZeroTerminatedText) {
    // The explicit length of 9 keeps the zero and "junk" inside the string. The comparison stops
    // at the zero, so the text still matches entry 1.
    EXPECT_EQ(text_to_value(std::string("Lo-1\0junk", 9), kind_of(Product_param::grade)), 1.0);
}

TEST(ValueText, NumbersParseInfinityAndNaNLikeTheCLibrary) {
    EXPECT_EQ(text_to_number("inf"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(text_to_number("-Infinity"), -std::numeric_limits<double>::infinity());
    ASSERT_TRUE(text_to_number("nan").has_value());
    EXPECT_TRUE(std::isnan(*text_to_number("nan")));
    // Hexadecimal with a binary exponent: 1 * 2^-2. A 0x prefix needs hexadecimal digits behind
    // it, so neither a bare prefix nor one before "inf" or "nan" is a number.
    EXPECT_EQ(text_to_number("0x1p-2"), 0.25);
    EXPECT_EQ(text_to_number("0x"), std::nullopt);
    EXPECT_EQ(text_to_number("0xinf"), std::nullopt);
    EXPECT_EQ(text_to_number("-0xnan"), std::nullopt);
    EXPECT_EQ(text_to_number("0x.8"), 0.5);
    EXPECT_EQ(text_to_number(".5"), 0.5);
}

TEST(ValueText, NumberToTextRoundsToTheGivenDecimals) {
    // 2.5 and 3.5 are exact in binary, so these are true ties, and they go to the even digit. A
    // negative value that rounds to zero keeps its sign, as -0.04 shows.
    EXPECT_EQ(number_to_text(2.5, 0), "2");
    EXPECT_EQ(number_to_text(3.5, 0), "4");
    EXPECT_EQ(number_to_text(-0.04, 1), "-0.0");
    EXPECT_EQ(number_to_text(1e20, 1), "100000000000000000000.0");
    // The largest double has 309 digits before the point; with the point and two decimals that
    // makes 312 characters, which the conversion must have room for.
    EXPECT_EQ(number_to_text(std::numeric_limits<double>::max(), 2).size(), 312u);
}

struct Comma_decimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    // The group size is the character's numeric value, three, not a digit. A stream using this
    // facet would print 12345.5 as "12.345,5".
    std::string do_grouping() const override { return "\3"; }
    char do_thousands_sep() const override { return '.'; }
};

// Shared by both locale tests. "12,5 dB" must be refused outright; reading it as 12 would silently
// change the value.
void expect_point_formatting() {
    EXPECT_EQ(value_to_text(0.5, kind_of(Product_param::drive)), "+18.0 dB");
    EXPECT_EQ(number_to_text(12345.5, 1), "12345.5");
    EXPECT_EQ(text_to_value("12.5 dB", kind_of(Product_param::drive)), 12.5);
    EXPECT_EQ(text_to_value("12,5 dB", kind_of(Product_param::drive)), std::nullopt);
}

TEST(ValueText, IgnoresAGlobalStreamLocaleWithADecimalComma) {
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new Comma_decimal));
    expect_point_formatting();
    // Restoring the old locale also returns the one in force until then. Finding the comma facet
    // in it shows that the conversions did not replace the global locale.
    const std::locale after = std::locale::global(before);
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(after).decimal_point(), ',');
}

TEST(ValueText, IgnoresAndKeepsTheProcessLocale) {
    const Comma_locale comma;
    if (comma.name() == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    // With a null pointer setlocale only queries. The name is copied because a later call may
    // overwrite the buffer it points to.
    const std::string during = std::setlocale(LC_ALL, nullptr);
    expect_point_formatting();
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), during);
}

} // namespace
} // namespace moxa
