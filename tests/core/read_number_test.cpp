/*
 * Table-driven checks of read_number on decimal and hexadecimal text. Each row gives a form, a
 * text, the number of characters to be consumed, an outcome and a value, and expect_read compares
 * one row with the result. The first test takes short texts through the grammar, the rounding and
 * the limits of a double; the second builds texts with hundreds or thousands of digits. The value
 * matters for rows whose outcome is number; the others carry 0.0 to fill the field.
 */
#include "core/read_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace moxa {
namespace {

constexpr auto dec = Number_form::decimal;
constexpr auto hex = Number_form::hexadecimal;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A range row still expects the full length of the number, with out_of_range set; a none row
// expects length 0 and the flag clear. So "1e400" is range with length 5, and "+1" is none with
// length 0.
enum class Outcome { none, range, number };
using enum Outcome;

struct Case {
    Number_form form;
    std::string text;
    // Characters taken from the front of the text, sign and exponent included; what follows is
    // left over, so "1.5e3x" gives 5.
    std::size_t length;
    Outcome outcome;
    // Hexadecimal float literals spell the expected bits exactly, with no decimal rounding by the
    // compiler: 0x1.4p+2 is 1.25 * 4 = 5.
    double value;
};

void expect_read(const Case& c) {
    // Thousands of digits would swamp a failure message, so the trace keeps the first 40
    // characters; read_number still gets the whole text.
    const std::string shown = c.text.size() > 40 ? c.text.substr(0, 40) + "..." : c.text;
    SCOPED_TRACE(shown);
    const Number_read read = read_number(c.text, c.form);
    EXPECT_EQ(read.length, c.length);
    EXPECT_EQ(read.out_of_range, c.outcome == range);
    if (c.outcome != number)
        return;
    // Many bit patterns are NaNs, so the payload is left out of the comparison and the sign alone
    // tells "-nan" from "nan".
    if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(read.value));
        EXPECT_EQ(std::signbit(read.value), std::signbit(c.value));
    } else {
        // Bit for bit: the sign of a zero counts.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read.value), std::bit_cast<std::uint64_t>(c.value))
            << std::hexfloat << read.value << " instead of " << c.value;
    }
}

// The results of the standard library's from_chars for the same texts.
TEST(ReadNumber, AgreesWithTheStandardConversion) {
    // An exponent counts only when a digit follows: "1e+" ends after the 1. A nonzero text that
    // rounds to zero is range, like "1e-400", but a zero stays a number whatever its exponent.
    // Hexadecimal rows have no 0x prefix and mark the exponent with p, so e is a digit there:
    // "1e3" is 0x1e3 = 483. In "1.fffffffffffff8p0" the 8 is exactly half a last place; the kept
    // digits end in an odd bit, so the tie goes up to 2, while "1.ffffffffffffe8p0" is already
    // even and goes down.
    const Case cases[] = {
        // Decimal forms; the number ends where the grammar does.
        {dec, "0", 1, number, 0x0p+0},
        {dec, "-0", 2, number, -0x0p+0},
        {dec, "1", 1, number, 0x1p+0},
        {dec, "-1.5", 4, number, -0x1.8p+0},
        {dec, ".5", 2, number, 0x1p-1},
        {dec, "5.", 2, number, 0x1.4p+2},
        {dec, "1e10", 4, number, 0x1.2a05f2p+33},
        {dec, "1E+10", 5, number, 0x1.2a05f2p+33},
        {dec, "1e-5", 4, number, 0x1.4f8b588e368f1p-17},
        {dec, "1e", 1, number, 0x1p+0},
        {dec, "1e+", 1, number, 0x1p+0},
        {dec, "1.5e3x", 5, number, 0x1.77p+10},
        {dec, "1,5", 1, number, 0x1p+0},
        {dec, "1 ", 1, number, 0x1p+0},
        {dec, "1e5.5", 3, number, 0x1.86ap+16},
        {dec, "0x10", 1, number, 0x0p+0},
        {dec, "007", 3, number, 0x1.cp+2},
        // Nearest, ties to even, however many digits.
        {dec, "0.1", 3, number, 0x1.999999999999ap-4},
        {dec, "0.3", 3, number, 0x1.3333333333333p-2},
        {dec, "9007199254740993", 16, number, 0x1p+53},
        {dec, "123456789012345678901234567890", 30, number, 0x1.8ee90ff6c373ep+96},
        {dec, "0.000000000000000000000000000000000000000000000000000000000000000000001e69", 74, number,
         0x1p+0},
        // The ends of the doubles: subnormals, the halfway points below the smallest and above the largest.
        {dec, "2.2250738585072011e-308", 23, number, 0x0.fffffffffffffp-1022},
        {dec, "2.2250738585072012e-308", 23, number, 0x1p-1022},
        {dec, "4.9e-324", 8, number, 0x0.0000000000001p-1022},
        {dec, "2.4703282292062327e-324", 23, range, 0.0},
        {dec, "2.4703282292062328e-324", 23, number, 0x0.0000000000001p-1022},
        {dec, "1.7976931348623157e308", 22, number, 0x1.fffffffffffffp+1023},
        {dec, "1.7976931348623158e308", 22, number, 0x1.fffffffffffffp+1023},
        {dec, "1.7976931348623159e308", 22, range, 0.0},
        {dec, "1e-400", 6, range, 0.0},
        {dec, "1e400", 5, range, 0.0},
        {dec, "1e99999999999999999999", 22, range, 0.0},
        {dec, "1e-99999999999999999999", 23, range, 0.0},
        {dec, "0e99999999999999999999", 22, number, 0x0p+0},
        // Infinities and NaNs in any case.
        {dec, "inf", 3, number, inf},
        {dec, "INF", 3, number, inf},
        {dec, "-Infinity", 9, number, -inf},
        {dec, "infin", 3, number, inf},
        {dec, "nan", 3, number, nan},
        {dec, "NaN", 3, number, nan},
        {dec, "-nan", 4, number, -nan},
        {dec, "nan(123)", 8, number, nan},
        {dec, "nan(", 3, number, nan},
        {dec, "nan(a_b)", 8, number, nan},
        // Not a number: no digit, or white space or a '+' in front.
        {dec, ".", 0, none, 0.0},
        {dec, "-", 0, none, 0.0},
        {dec, " 1", 0, none, 0.0},
        {dec, "+1", 0, none, 0.0},
        // Hexadecimal forms.
        {hex, "1", 1, number, 0x1p+0},
        {hex, "1p3", 3, number, 0x1p+3},
        {hex, "1.8p1", 5, number, 0x1.8p+1},
        {hex, ".8", 2, number, 0x1p-1},
        {hex, "8.", 2, number, 0x1p+3},
        {hex, "1P-2", 4, number, 0x1p-2},
        {hex, "ff", 2, number, 0x1.fep+7},
        {hex, "FF.8", 4, number, 0x1.ffp+7},
        {hex, "1p", 1, number, 0x1p+0},
        {hex, "1p+", 1, number, 0x1p+0},
        {hex, "-1", 2, number, -0x1p+0},
        {hex, "1e3", 3, number, 0x1.e3p+8},
        {hex, "0", 1, number, 0x0p+0},
        {hex, "0.0", 3, number, 0x0p+0},
        {hex, "inf", 3, number, inf},
        {hex, "nan", 3, number, nan},
        {hex, "g", 0, none, 0.0},
        {hex, ".", 0, none, 0.0},
        // Hexadecimal rounding, ties to even, with digits beyond the 53 bits.
        {hex, "1.fffffffffffff8p0", 18, number, 0x1p+1},
        {hex, "1.fffffffffffff9p0", 18, number, 0x1p+1},
        {hex, "1.fffffffffffff7p0", 18, number, 0x1.fffffffffffffp+0},
        {hex, "1.ffffffffffffe8p0", 18, number, 0x1.ffffffffffffep+0},
        {hex, "1.fffffffffffff80000000000000001p0", 34, number, 0x1p+1},
        {hex, "123456789abcdef0123p0", 21, number, 0x1.23456789abcdfp+72},
        {hex, "123456789abcdef0123456789abcdef", 31, number, 0x1.23456789abcdfp+120},
        {hex, "0.0000000000000000000000001p0", 29, number, 0x1p-100},
        // Hexadecimal limits.
        {hex, "1p1023", 6, number, 0x1p+1023},
        {hex, "1.fffffffffffffp1023", 20, number, 0x1.fffffffffffffp+1023},
        {hex, "1.fffffffffffff8p1023", 21, range, 0.0},
        {hex, "1p1024", 6, range, 0.0},
        {hex, "1p-1022", 7, number, 0x1p-1022},
        {hex, "1p-1074", 7, number, 0x0.0000000000001p-1022},
        {hex, "1p-1075", 7, range, 0.0},
        {hex, "1.8p-1075", 9, number, 0x0.0000000000001p-1022},
        {hex, "1.0000001p-1075", 15, number, 0x0.0000000000001p-1022},
        {hex, "1p-1076", 7, range, 0.0},
        {hex, "3p-1076", 7, number, 0x0.0000000000001p-1022},
        {hex, "1p-1080", 7, range, 0.0},
        {hex, "0p-99999", 8, number, 0x0p+0},
        {hex, "1p99999999999999999999", 22, range, 0.0},
        {hex, "1p-99999999999999999999", 23, range, 0.0},
        {hex, "0p99999999999999999999", 22, number, 0x0p+0},
    };
    // The checks in expect_read are not fatal, so a wrong row does not keep the later ones from
    // being read.
    for (const auto& c : cases)
        expect_read(c);
}

// Covers digits far beyond the 17 that are enough to identify a double: zeros there still shift
// the number's weight, and a single nonzero digit there still breaks a tie.
TEST(ReadNumber, ManyDigitsKeepTheirWeightAndDecideTheTie) {
    // Half the smallest subnormal, written out in full, ties to zero; a digit more above it rounds up.
    const std::string half_smallest = "2."
                                      "4703282292062327208828439643411068618252990130716238221279284125033775"
                                      "36351043759326499181808179961898"
                                      "9828234772285886546332835517796989819938739800539093906315035659515570"
                                      "2263922908583924491051844359318028"
                                      "4993653615250031937045767824921936562366986365848075700158576926990370"
                                      "6311928279558551332927834338409351"
                                      "9780155312465972635795746227664652728272200563740064854999770965994704"
                                      "5402082816622623785739345073633900"
                                      "7967761930577506740176324673600968951340535537458516661134223766678604"
                                      "1621596804619144672918403005300575"
                                      "3084904876539171138659164623952491262365388187963623937328042389101867"
                                      "2348497668235089863388587925628302"
                                      "7559956575244555072551893136908362547791869486679949683240497058210285"
                                      "1318545139621383772282614543769341"
                                      "2532098591327667236328125"
                                      "e-324";
    // The six characters removed are the last digit, 5, and "e-324"; ending in 4 instead puts the
    // text just below the tie.
    const std::string below_half = half_smallest.substr(0, half_smallest.size() - 6) + "4e-324";
    // Here the five characters removed are the exponent alone, so 01 extends the digits and puts
    // the text just above the tie.
    const std::string above_half = half_smallest.substr(0, half_smallest.size() - 5) + "01e-324";
    // 1 + 2^-53, halfway between 1 and the next double, with or without a last 1 far behind it.
    const std::string hex_tie = "1." + std::string(13, '0') + "8" + std::string(30, '0');
    // In several rows the zeros and the exponent cancel. "0.", 5000 zeros and "1e5000" put the 1
    // in decimal place 5001, so the value is 10^-5001 * 10^5000 = 0.1 and the length 2 + 5000 + 6
    // = 5008. A hexadecimal zero is worth four bits, so 1 with 300 zeros is 2^1200, which p-1200
    // brings back to 1.
    const Case cases[] = {
        {dec, half_smallest, half_smallest.size(), range, 0.0},
        {dec, below_half, below_half.size(), range, 0.0},
        {dec, above_half, above_half.size(), number, 0x0.0000000000001p-1022},
        {dec, "0.00000" + std::string(1, '1') + std::string(900, '0'), 908, number, 1e-6},
        {dec, "1" + std::string(400, '0'), 401, range, 0.0},
        {dec, "0." + std::string(5000, '0') + "1e5000", 5008, number, 0.1},
        {hex, "1" + std::string(300, '0') + "p-1200", 307, number, 1.0},
        {hex, hex_tie + "p0", hex_tie.size() + 2, number, 1.0},
        {hex, hex_tie + "1p0", hex_tie.size() + 3, number, 0x1.0000000000001p0},
    };
    for (const auto& c : cases)
        expect_read(c);
}

} // namespace
} // namespace moxa
