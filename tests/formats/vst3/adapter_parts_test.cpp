#include "formats/vst3/event_order.h"
#include "formats/vst3/host_text.h"
#include "formats/vst3/param_units.h"
#include "formats/vst3/restore_slots.h"
#include "formats/vst3/vst3_ids.h"

#include "core/product_params.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace moxa {
namespace {

struct Tagged {
    int sample_offset;
    int tag;
};

TEST(EventOrder, EqualOffsetsKeepTheHostsOrderInLongLists) {
    // Long enough that a library sort would leave its insertion-sort fallback.
    std::vector<Tagged> events;
    for (int run = 0; run < 5; ++run)
        for (int i = 0; i < 40; ++i)
            events.push_back({i / 2, run * 100 + i});
    stable_sort_by_offset(std::span{events});
    for (std::size_t i = 1; i < events.size(); ++i) {
        ASSERT_LE(events[i - 1].sample_offset, events[i].sample_offset);
        if (events[i - 1].sample_offset == events[i].sample_offset)
            ASSERT_LT(events[i - 1].tag, events[i].tag) << "at " << i;
    }
}

TEST(RestoreSlots, TheNewestRestoreWinsHoweverManyArrive) {
    Restore_slots<5> slots;
    for (int restore = 0; restore < 100; ++restore)
        for (std::uint32_t id = 0; id < 5; ++id)
            slots.put(id, restore + id / 10.0);
    slots.put(7, 1.0); // no such slot
    std::vector<std::pair<std::uint32_t, double>> taken;
    slots.take([&](std::uint32_t id, double v) { taken.emplace_back(id, v); });
    ASSERT_EQ(taken.size(), 5u);
    for (std::uint32_t id = 0; id < 5; ++id)
        EXPECT_EQ(taken[id], std::make_pair(id, 99 + id / 10.0));
    taken.clear();
    slots.take([&](std::uint32_t id, double v) { taken.emplace_back(id, v); });
    EXPECT_TRUE(taken.empty());
}

TEST(HostText, Utf16ToUtf8RefusesUnpairedSurrogates) {
    const char16_t ok[] = u"Lo-2 \u00b0 \U0001F600";
    EXPECT_EQ(to_utf8(ok), std::optional<std::string>("Lo-2 \xc2\xb0 \xf0\x9f\x98\x80"));
    const char16_t lone_high[] = {u'a', 0xD800, u'b', 0};
    const char16_t lone_low[] = {0xDC00, 0};
    const char16_t high_at_end[] = {u'a', 0xDBFF, 0};
    EXPECT_FALSE(to_utf8(lone_high));
    EXPECT_FALSE(to_utf8(lone_low));
    EXPECT_FALSE(to_utf8(high_at_end));
    EXPECT_FALSE(to_utf8(nullptr));
}

TEST(HostText, String128TakesAtMost127Units) {
    Steinberg::Vst::String128 target{};
    EXPECT_TRUE(to_string128("\xc2\xb0 dB", target));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(target)), u"\u00b0 dB");
    EXPECT_TRUE(to_string128(std::string(127, 'x'), target));
    target[0] = u'q';
    EXPECT_FALSE(to_string128(std::string(128, 'x'), target));
    EXPECT_EQ(target[0], u'q');
    // Malformed UTF-8 never throws; it shows as the replacement character.
    EXPECT_TRUE(to_string128("a\xff", target));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(target)), u"a\ufffd");
}

TEST(ParamUnits, NamedGroupsBecomeUnitsWithTheirParents) {
    EXPECT_TRUE(collect_units(param_tree()).units.empty());
    EXPECT_EQ(collect_units(param_tree()).unit_of(3), 0);

    const Param_node tree{Param_group{
        "",
        {Param_node{Param_spec{.id = 0}},
         Param_node{Param_group{"Outer",
                                {Param_node{Param_spec{.id = 1}},
                                 Param_node{Param_group{"Inner", {Param_node{Param_spec{.id = 2}}}}},
                                 Param_node{Param_group{"", {Param_node{Param_spec{.id = 3}}}}}}}},
         Param_node{Param_group{"Side", {Param_node{Param_spec{.id = 4}}}}}}}};
    const auto units = collect_units(tree);
    ASSERT_EQ(units.units.size(), 3u);
    EXPECT_EQ(units.units[0].id, 1);
    EXPECT_EQ(units.units[0].parent, 0);
    EXPECT_EQ(units.units[1].id, 2);
    EXPECT_EQ(units.units[1].parent, 1);
    EXPECT_STREQ(units.units[2].name, "Side");
    EXPECT_EQ(units.units[2].parent, 0);
    EXPECT_EQ(units.unit_of(0), 0);
    EXPECT_EQ(units.unit_of(1), 1);
    EXPECT_EQ(units.unit_of(2), 2);
    EXPECT_EQ(units.unit_of(3), 1);
    EXPECT_EQ(units.unit_of(4), 3);
}

TEST(ParamUnits, StepCountsOfWideIntegerRangesTopOutAtTheLargestCount) {
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    const struct {
        const char* what;
        Param_kind kind;
        std::int32_t steps;
    } cases[] = {
        {"toggle", Toggle{}, 1},
        {"grade", params_by_id[static_cast<std::uint32_t>(Product_param::grade)].kind, 3},
        {"small range", Int_range{.min = -5, .max = 5}, 10},
        {"widest that fits", Int_range{.min = 0, .max = highest}, highest},
        {"one wider", Int_range{.min = -1, .max = highest}, highest},
        {"negative half", Int_range{.min = lowest, .max = 0}, highest},
        {"full range", Int_range{.min = lowest, .max = highest}, highest},
        {"fixed", Fixed_range{.min = 0.0, .max = 1.0, .step = 0.25}, 0},
        {"real", Real_range{}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(step_count(c.kind), c.steps) << c.what;
}

TEST(ClassIds, AreInTheComCompatibleOrder) {
    const char expected_start[] = {'a', 'x', 'o', 'm', 'r', 'Q', 'l', 'b', 'p', 'e', 'l', 'm'};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(processor_class_id[i], expected_start[i]);
        EXPECT_EQ(controller_class_id[i], expected_start[i]);
    }
    EXPECT_EQ(std::string(processor_class_id.data() + 12, 4), "proc");
    EXPECT_EQ(std::string(controller_class_id.data() + 12, 4), "ctrl");
}

} // namespace
} // namespace moxa
