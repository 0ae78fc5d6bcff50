/*
 * Pins the product's parameter table, its meters and its codes to values written out by hand, so a
 * change to the product has to be repeated here on purpose. The helpers that flatten, sort and
 * give defaults are also run on small trees and specs built in the tests, whose ids and ranges
 * show differences that the real table, already in id order, would hide.
 */
#include "core/product.h"
#include "core/product_params.h"

#include <gtest/gtest.h>

#include <cstring>

namespace moxa {
namespace {

TEST(ParamTable, ListsTheFiveParametersInIdOrder) {
    const char* keys[] = {"enabled", "slam", "noise", "drive", "grade"};
    const char* names[] = {"Enabled", "Slam", "Noise", "Drive", "Grade"};
    ASSERT_EQ(param_list.size(), product_param_count);
    ASSERT_EQ(params_by_id.size(), product_param_count);
    for (std::uint32_t i = 0; i < product_param_count; ++i) {
        // Adds the index to the message of a failed check in this round.
        SCOPED_TRACE(i);
        // Ids equal positions in both lists, which is what lets the tests below index params_by_id
        // by id.
        EXPECT_EQ(param_list[i].id, i);
        EXPECT_EQ(params_by_id[i].id, i);
        EXPECT_STREQ(param_list[i].key, keys[i]);
        EXPECT_STREQ(param_list[i].name, names[i]);
        EXPECT_STREQ(param_list[i].short_name, names[i]);
        EXPECT_EQ(param_list[i].role, Param_role::automatable);
    }
}

TEST(ParamTable, KindsUnitsAndRangesAreTheProducts) {
    // std::get throws if the parameter is of another kind, so each access checks the kind along
    // with the values.
    EXPECT_TRUE(std::get<Toggle>(params_by_id[0].kind).default_value);
    for (std::uint32_t id : {1u, 2u}) {
        const auto& range = std::get<Real_range>(params_by_id[id].kind);
        EXPECT_EQ(range.min, 0.0);
        EXPECT_EQ(range.max, 100.0);
        EXPECT_EQ(range.unit, Param_unit::percent);
        EXPECT_TRUE(std::holds_alternative<Linear_curve>(range.curve.shape));
    }
    const auto& drive = std::get<Real_range>(params_by_id[3].kind);
    EXPECT_EQ(drive.max, 36.0);
    EXPECT_EQ(drive.unit, Param_unit::decibel);
    const auto& grade = std::get<Choice_list>(params_by_id[4].kind);
    ASSERT_EQ(grade.choices.size(), 4u);
    EXPECT_STREQ(grade.choices[3], "Dirt");
    EXPECT_EQ(grade.default_value, 0u);
}

TEST(ParamTable, RootIsOneUnnamedGroup) {
    const auto& root = std::get<Param_group>(param_tree().item);
    EXPECT_STREQ(root.name, "");
    EXPECT_EQ(root.children.size(), 5u);
}

TEST(ParamTable, FlattenWalksNestedGroupsDepthFirstAndSortOrdersById) {
    const auto spec = [](std::uint32_t id) { return Param_node{Param_spec{.id = id, .kind = Toggle{}}}; };
    // The ids are out of order and one group is nested, so the walk gives 2, 0, 3, 1 while sorting
    // gives 0, 1, 2, 3; neither result can pass for the other.
    const Param_node tree{Param_group{
        .children = {spec(2), Param_node{Param_group{.name = "inner", .children = {spec(0), spec(3)}}},
                     spec(1)}}};
    const auto flat = flatten_params(tree);
    ASSERT_EQ(flat.size(), 4u);
    EXPECT_EQ(flat[0].id, 2u);
    EXPECT_EQ(flat[1].id, 0u);
    EXPECT_EQ(flat[2].id, 3u);
    EXPECT_EQ(flat[3].id, 1u);
    const auto sorted = sort_params_by_id(flat);
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(sorted[i].id, i);
}

TEST(ParamTable, DefaultsInEachValueSpace) {
    const double normalized[] = {1.0, 0.0, 0.0, 0.0, 0.0};
    for (std::uint32_t i = 0; i < product_param_count; ++i)
        EXPECT_EQ(param_default(Value_space::normalized, i), normalized[i]) << i;
    EXPECT_EQ(param_default(Value_space::plain, 4), 0.0);
    EXPECT_EQ(param_default(Value_space::control, 1), 0.0);
    EXPECT_EQ(plain_default(params_by_id[0]), 1.0);
    // An unknown space reads as plain.
    EXPECT_EQ(param_default(static_cast<Value_space>(7), 0), 1.0);
}

TEST(ParamTable, ControlDefaultIsNormalizedOnlyForRealRanges) {
    // 20 lies halfway from 10 to 30, so its normalized form is (20 - 10) / (30 - 10) = 0.5. In
    // control space the real range gives this 0.5, but the integer range keeps its plain 20.
    const Param_spec real{.kind = Real_range{.min = 10.0, .default_value = 20.0, .max = 30.0}};
    const Param_spec steps{.kind = Int_range{.min = 10, .default_value = 20, .max = 30}};
    EXPECT_DOUBLE_EQ(default_in(Value_space::control, real), 0.5);
    EXPECT_DOUBLE_EQ(default_in(Value_space::control, steps), 20.0);
    EXPECT_DOUBLE_EQ(default_in(Value_space::normalized, steps), 0.5);
}

TEST(ParamTable, BothMetersArePeaksOverZeroToAThousand) {
    ASSERT_EQ(meter_specs.size(), product_meter_count);
    for (std::uint32_t i = 0; i < product_meter_count; ++i) {
        EXPECT_EQ(meter_specs[i].index, i);
        EXPECT_EQ(meter_specs[i].min, 0.0);
        EXPECT_EQ(meter_specs[i].max, 1000.0);
        EXPECT_EQ(meter_specs[i].kind, Meter_kind::peak);
    }
}

TEST(Product, FourCharacterCodesPutTheFirstCharacterHighest) {
    // The ASCII codes are 0x6D for m, 0x6F for o, 0x78 for x and 0x61 for a; the opposite order
    // would give 0x61786F6D.
    EXPECT_EQ(product::four_cc("moxa"), 0x6D6F7861u);
    EXPECT_EQ(product::maker_code, 0x5172626Cu);
    // Configured from the project version.
    EXPECT_EQ(std::strchr(product::version, '@'), nullptr);
    EXPECT_NE(std::strchr(product::version, '.'), nullptr);
}

} // namespace
} // namespace moxa
