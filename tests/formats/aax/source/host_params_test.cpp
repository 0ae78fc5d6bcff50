// Identifiers, units, tapers and the parameters the host sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/param_values.h"
#include "core/product_params.h"
#include "core/value_text.h"
#include "formats/aax/source/aax_param_id.h"
#include "formats/aax/source/aax_taper_delegates.h"
#include "tests/formats/aax/source/aax_test_effect.h"

namespace moxa::testing {
namespace {

// Checks how parameter numbers become the text identifiers a host uses and back, which unit text
// and taper a range gives, and what an effect then reports to the host. The identifier, unit and
// taper checks call their functions directly, while the host checks go through an effect that the
// fixture has initialized with a fake controller. Typed text is run through both the host
// parameter and text_to_value, which have to agree. The last test calls the maker functions on an
// effect without Initialize, to reach ranges that the six parameters in the table do not have.
TEST(AaxParamId, IsAlwaysTenCharactersOfLowerCaseHex) {
    EXPECT_EQ(aax_param_id(0), "0x00000000");
    EXPECT_EQ(aax_param_id(4), "0x00000004");
    EXPECT_EQ(aax_param_id(255), "0x000000ff");
    EXPECT_EQ(aax_param_id(4294967295u), "0xffffffff");
}

// Parsing is looser than formatting: "0xFF" has upper-case digits and fewer than eight of them,
// yet gives 255. The limit is the 32-bit value, so 0xffffffff passes and 0x100000000, one more, is
// refused.
TEST(AaxParamId, ParsesBackOnlyHexDigitsThatFit) {
    EXPECT_EQ(parse_aax_param_id("0x00000002"), 2u);
    EXPECT_EQ(parse_aax_param_id("0xFF"), 255u);
    EXPECT_EQ(parse_aax_param_id("0xffffffff"), 4294967295u);
    // The prefix is exactly "0x": any other two characters before the digits name no parameter.
    for (const char* bad : {"0x", "0x1g", "0x100000000", "MasterBypassID", "0x 1", "", "zz00000003",
                            "1x00000003", "0X00000003", "x00000003"})
        EXPECT_EQ(parse_aax_param_id(bad), std::nullopt) << bad;
    EXPECT_EQ(parse_aax_param_id(nullptr), std::nullopt);
}

TEST(UnitSuffix, OneTextPerUnit) {
    EXPECT_EQ(unit_suffix(Param_unit::none), "");
    EXPECT_EQ(unit_suffix(Param_unit::percent), "%");
    EXPECT_EQ(unit_suffix(Param_unit::decibel), "dB");
    EXPECT_EQ(unit_suffix(Param_unit::hertz), "Hz");
    EXPECT_EQ(unit_suffix(Param_unit::milliseconds), "ms");
    EXPECT_EQ(unit_suffix(Param_unit::degrees), "\xC2\xB0");
    // A number that matches none of the units above falls back to empty text.
    EXPECT_EQ(unit_suffix(static_cast<Param_unit>(9)), "");
}

TEST(TaperDelegates, FixedSnapsToTheGridAndRealFollowsTheCurve) {
    // The range reads minimum, default, maximum, step. With a step of 0.25, 0.99 lies 3.96 steps
    // up and snaps to the fourth, 1.0.
    const Fixed_semanticsTaperDelegate<double> fixed(Fixed_range{0, 0, 1, 0.25});
    EXPECT_EQ(fixed.NormalizedToReal(0.99), 1.0);
    EXPECT_EQ(fixed.RealToNormalized(0.5), 0.5);
    const Real_semanticsTaperDelegate<double> slam(Real_range{0, 0, 100, Param_unit::percent, {}});
    EXPECT_EQ(slam.ConstrainRealValue(150), 100);
    EXPECT_EQ(slam.ConstrainRealValue(-1), 0);
    // NaN passes through the limiter unchanged, so a caller cannot count on a result within the
    // range.
    EXPECT_TRUE(std::isnan(slam.ConstrainRealValue(std::nan(""))));
    EXPECT_EQ(slam.NormalizedToReal(1.5), 150); // no clamp
    // Clone hands over a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<AAX_ITaperDelegate<double>> copy(slam.Clone());
    EXPECT_EQ(copy->NormalizedToReal(0.25), 25);
    // The breakpoint puts 5.0 at position 0.8, where a straight line over 0 to 10 would give 8.0.
    // A clone that lost its curve would therefore show up below.
    const Real_semanticsTaperDelegate<double> curve(
        Real_range{0, 0, 10, Param_unit::none, {Breakpoint_curve{{{5.0, 0.8}}}}});
    std::unique_ptr<AAX_ITaperDelegate<double>> curve_copy(curve.Clone());
    EXPECT_DOUBLE_EQ(curve_copy->NormalizedToReal(0.8), 5.0);
}

struct Host_params : ::testing::Test {
    void SetUp() override { ASSERT_EQ(effect.Initialize(&controller, nullptr), AAX_SUCCESS); }
    std::string text(const char* id) {
        char buffer[64];
        effect.GetParameterValueString(id, buffer, sizeof buffer);
        return buffer;
    }
    // Declared before the effect, which is given its address, so that it is destroyed after the
    // effect.
    Fake_controller controller;
    Test_effect effect;
};

// Toggles report 2 steps, a choice one step per entry, and the continuous parameters 2048. The
// bypass comes last and has a name as its identifier, not a hex number.
TEST_F(Host_params, TheHostSeesSixParametersInTreeOrder) {
    struct Expected {
        const char* id;
        const char* name;
        std::int32_t steps;
        AAX_EParameterType type;
        const char* text;
    };
    const std::vector<Expected> table = {
        {"0x00000000", "Enabled", 2, AAX_eParameterType_Discrete, "True"},
        {"0x00000001", "Slam", 2048, AAX_eParameterType_Continuous, "0.0 %"},
        {"0x00000002", "Noise", 2048, AAX_eParameterType_Continuous, "0.0 %"},
        {"0x00000003", "Drive", 2048, AAX_eParameterType_Continuous, "0.0 dB"},
        {"0x00000004", "Grade", 4, AAX_eParameterType_Discrete, "Hifi"},
        {"MasterBypassID", "Bypass", 2, AAX_eParameterType_Discrete, "Bypass"},
    };
    std::int32_t count = 0;
    effect.GetNumberOfParameters(&count);
    ASSERT_EQ(count, 6);
    for (std::size_t i = 0; i < table.size(); ++i) {
        AAX_CParamID id = nullptr;
        effect.GetParameterIDFromIndex(static_cast<std::int32_t>(i), &id);
        EXPECT_STREQ(id, table[i].id);
        char name[32];
        effect.GetParameterName(id, name, sizeof name);
        EXPECT_STREQ(name, table[i].name);
        std::int32_t steps = 0;
        AAX_EParameterType type{};
        bool automatable = false;
        effect.GetParameterNumberOfSteps(id, &steps);
        effect.GetParameterType(id, &type);
        effect.GetParameterIsAutomatable(id, &automatable);
        EXPECT_EQ(steps, table[i].steps) << id;
        EXPECT_EQ(type, table[i].type) << id;
        EXPECT_TRUE(automatable);
        EXPECT_EQ(text(id), table[i].text);
    }
    AAX_IParameter* p = nullptr;
    // Well formed, but one past the last product parameter: the lookup fails and leaves no pointer
    // behind.
    EXPECT_EQ(effect.GetParameter("0x00000005", &p), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(p, nullptr);
}

TEST_F(Host_params, DisplaysFollowTheValues) {
    // Four choices span three intervals, so 2/3 is index 2.
    effect.SetParameterNormalizedValue("0x00000004", 2.0 / 3.0);
    EXPECT_EQ(text("0x00000004"), "Lo-2");
    // Drive runs from 0 to 36 dB, so the middle is 18.
    effect.SetParameterNormalizedValue("0x00000003", 0.5);
    EXPECT_EQ(text("0x00000003"), "18.0 dB");
    effect.SetParameterNormalizedValue(MasterBypassID, 1.0);
    EXPECT_EQ(text(MasterBypassID), "On");
}

TEST_F(Host_params, TypedNumbersAreReadAsTheVst3ModuleReadsThem) {
    // The number with or without its unit, as the editor and the other module read it; anything else after
    // the number is refused (a display that stopped reading there took "1,5 dB" as 1).
    struct Case {
        const char* id;
        const char* text;
        // Empty when the text has to be refused.
        std::optional<double> plain;
    };
    // Range is not a reason to refuse: "150 %" and "+-5 dB" are read and limited afterwards.
    // Blanks may follow a unit, as in " 12dB  ", but "50 " without one is refused. Hexadecimal and
    // exponent forms count as numbers.
    const std::vector<Case> cases = {
        {"0x00000003", "12 dB", 12.0},   {"0x00000003", "+12.0 dB", 12.0}, {"0x00000003", "12", 12.0},
        {"0x00000003", " 12dB  ", 12.0}, {"0x00000003", "0x10 dB", 16.0},  {"0x00000003", "1.5e1 dB", 15.0},
        {"0x00000003", "1,5 dB", {}},    {"0x00000003", "12abc", {}},      {"0x00000003", "12 db", {}},
        {"0x00000003", "12 dB dB", {}},  {"0x00000003", "dB", {}},         {"0x00000003", "inf dB", {}},
        {"0x00000003", "nan", {}},       {"0x00000003", "1e999 dB", {}},   {"0x00000003", "", {}},
        {"0x00000001", "50 %", 50.0},    {"0x00000001", "50%", 50.0},      {"0x00000001", "50 pct", {}},
        {"0x00000001", "50 ", {}},       {"0x00000001", "150 %", 100.0},   {"0x00000003", "+-5 dB", -5.0},
    };
    for (const Case& c : cases) {
        AAX_IParameter* p = nullptr;
        ASSERT_EQ(effect.GetParameter(c.id, &p), AAX_SUCCESS);
        const Param_kind& kind = params_by_id[*parse_aax_param_id(c.id)].kind;
        const std::optional<double> typed = text_to_value(c.text, kind);
        // text_to_value may refuse by returning nothing or by giving a value that is not finite;
        // both count as a refusal here.
        EXPECT_EQ(typed && std::isfinite(*typed), c.plain.has_value())
            << "the other module, on \"" << c.text << '"';
        // Outside 0 to 1, so it cannot pass for a value that was read.
        double normalized = -1;
        const bool read = p->GetNormalizedValueFromString(c.text, &normalized);
        EXPECT_EQ(read, c.plain.has_value()) << '"' << c.text << '"';
        // A disagreement is already reported above; this guard keeps an empty optional from being
        // dereferenced.
        if (read && c.plain)
            EXPECT_DOUBLE_EQ(normalized, std::clamp(to_normalized(*c.plain, kind), 0.0, 1.0))
                << '"' << c.text << '"';
    }
}

TEST(HostParamMakers, StepCountsAreCapped) {
    Fake_controller controller;
    Test_effect effect;
    std::vector<const char*> many(3000, "c");
    make_choice_param("choices", Param_spec{.id = 9, .name = "C", .kind = Choice_list{many, 0}}, effect,
                      Choice_list{many, 0});
    // This range holds 2^32 values, a count that does not fit in the 32-bit step count, so the cap
    // has to apply before any narrowing.
    make_int_param("ints", Param_spec{.id = 10, .name = "I"}, effect,
                   Int_range{std::numeric_limits<std::int32_t>::min(), 0,
                             std::numeric_limits<std::int32_t>::max(), Param_unit::none});
    // From 0 to 1 by 0.25 there are four intervals and therefore five steps, counting both ends.
    make_fixed_real_param("fixed", Param_spec{.id = 11, .name = "F"}, effect, Fixed_range{0, 0, 1, 0.25, {}});
    make_bool_param("hidden", Param_spec{.id = 12, .name = "H", .role = Param_role::not_stored}, effect,
                    Toggle{});
    std::int32_t steps = 0;
    effect.GetParameterNumberOfSteps("choices", &steps);
    EXPECT_EQ(steps, 2048);
    effect.GetParameterNumberOfSteps("ints", &steps);
    EXPECT_EQ(steps, 2048);
    effect.GetParameterNumberOfSteps("fixed", &steps);
    EXPECT_EQ(steps, 5);
    // Starts as true so that the false below must come from the call.
    bool automatable = true;
    effect.GetParameterIsAutomatable("hidden", &automatable);
    EXPECT_FALSE(automatable);
}

} // namespace
} // namespace moxa::testing
