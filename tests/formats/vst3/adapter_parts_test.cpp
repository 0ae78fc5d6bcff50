/*
 * Checks the parts that stand between a VST3 host and the engine: event ordering, transport
 * conversion, restored parameter values, the gate between setup and processing, text conversion,
 * parameter units, step counts and class ids. The tests are independent of each other, and several
 * run a table of inputs with their expected results. The event sort is tested twice, once for its
 * order and allocations and once for the amount of work. The second of these counts in static
 * members, which have to be reset before the measured call.
 */
#include "formats/vst3/event_order.h"
#include "formats/vst3/host_text.h"
#include "formats/vst3/host_transport.h"
#include "formats/vst3/param_units.h"
#include "formats/vst3/restore_slots.h"
#include "formats/vst3/setup_gate.h"
#include "formats/vst3/vst3_ids.h"

#include "core/product_params.h"
#include "tests/support/allocation_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace moxa {
namespace {

// The sort works on sample_offset; the tag only records where an event stood before. Two events at
// one offset with their tags swapped show that the sort was not stable, which the offsets alone
// could not.
struct Tagged {
    int sample_offset;
    int tag;
    bool operator==(const Tagged&) const = default;
};

/// Runs of offsets, as the processor appends them: one after another, each tagged by its position.
std::vector<Tagged> tagged(std::initializer_list<std::vector<int>> runs) {
    // The runs {0, 4} and {0, 2} become offset and tag pairs (0, 0), (4, 1), (0, 2), (2, 3). The
    // size is read before the element is added, so tags count from 0.
    std::vector<Tagged> events;
    for (const auto& run : runs)
        for (int offset : run)
            events.push_back({offset, static_cast<int>(events.size())});
    return events;
}

// A step of 1 gives one event per sample, and a step of 0 puts the whole run at offset 0, where
// only stability decides the order.
std::vector<int> ramp(int count, int step) {
    std::vector<int> offsets;
    for (int i = 0; i < count; ++i)
        offsets.push_back(i * step);
    return offsets;
}

TEST(EventOrder, AscendsAndKeepsTheListsOrderAtEqualOffsetsWithoutAllocating) {
    struct Case {
        const char* name;
        std::vector<Tagged> events;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one event", tagged({{7}})},
        {"in order already", tagged({{0, 0, 1, 5, 5, 9}})},
        {"two runs", tagged({{0, 4, 8}, {0, 2, 4, 6}})},
        {"three runs, the odd one left over in a pass", tagged({{3, 6}, {0, 6}, {1, 2, 6}})},
        {"a point at every sample of five parameters",
         tagged({ramp(200, 1), ramp(200, 1), ramp(200, 1), ramp(200, 1), ramp(200, 1)})},
        {"equal offsets in long runs", tagged({ramp(40, 0), ramp(40, 0), ramp(40, 1), ramp(40, 0)})},
        // A queue whose points go back in time gives a run that turns back; it is ordered like any other.
        {"a run that turns back", tagged({{0, 10, 5, 7}, {0, 6}})},
        {"descending", tagged({{9}, {8}, {7}, {6}, {5}, {4}, {3}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto events = c.events;
        // No two pairs of offset and tag are equal, so there is one right answer although
        // std::ranges::sort is not stable. For the runs {0, 4, 8} and {0, 2, 4, 6} the tags come
        // out as 0, 3, 4, 1, 5, 6, 2.
        auto expected = c.events;
        // A tag is the event's place in the list: ordered by offset, then by tag.
        std::ranges::sort(expected, {}, [](const Tagged& e) { return std::pair{e.sample_offset, e.tag}; });
        // The sort's working space, as long as the list itself. It is allocated before the watch
        // starts so that it does not count against the sort.
        std::vector<Tagged> scratch(events.size());
        std::size_t allocations = 0;
        {
            Allocation_watch watch;
            stable_sort_by_offset(std::span{events}, std::span{scratch});
            // Read while the watch is still alive and before the comparisons below, which may
            // allocate themselves.
            allocations = watch.count();
        }
        EXPECT_EQ(events, expected);
        // The count means something only in builds that can watch allocations; the order is
        // checked in all of them.
        if (Allocation_watch::available())
            EXPECT_EQ(allocations, 0u);
    }
}

/// An event that counts the sort's work: comparisons of its offset, and moves of it.
struct Counted {
    struct Offset {
        int value = 0;
        // The only comparison this type offers, so a sort that compared offsets in another way
        // would not compile instead of going uncounted.
        friend bool operator<(Offset a, Offset b) {
            ++comparisons;
            return a.value < b.value;
        }
    };
    Offset sample_offset;
    int tag = 0;

    Counted() = default;
    Counted(int offset, int tag) : sample_offset{offset}, tag(tag) {}
    // Declaring the moves removes the implicit copies, so the sort can relocate an event only
    // through one of the two counted operations.
    Counted(Counted&& other) noexcept : sample_offset(other.sample_offset), tag(other.tag) { ++moves; }
    Counted& operator=(Counted&& other) noexcept {
        sample_offset = other.sample_offset;
        tag = other.tag;
        ++moves;
        return *this;
    }

    // Shared by all events, since the sort gives no place to pass a counter in. They also count
    // work done outside the sort, such as moves when a vector grows.
    static inline std::size_t comparisons = 0;
    static inline std::size_t moves = 0;
};

TEST(EventOrder, TheWorkGrowsWithTheEventsTimesTheLogOfTheRuns) {
    // Five parameters with a point at every sample of a long block: five runs of 4,096 events, which
    // three passes merge. A sort that moves an event past every later one of the other runs does
    // hundreds of times the work.
    constexpr int runs = 5, per_run = 4096, passes = 3;
    std::vector<Counted> events, scratch(static_cast<std::size_t>(runs) * per_run);
    for (int r = 0; r < runs; ++r)
        for (int i = 0; i < per_run; ++i)
            events.emplace_back(i, r * per_run + i);
    // Reset only now, because filling the vector has already moved events each time it grew.
    Counted::comparisons = Counted::moves = 0;
    stable_sort_by_offset(std::span{events}, std::span{scratch});
    const std::size_t count = events.size();
    // Each pass finds the runs and merges them, comparing each event at most twice and moving it once;
    // one more scan finds the list in order, and it may be moved back once.
    EXPECT_LE(Counted::comparisons, (2 * passes + 1) * count);
    // With 20,480 events the limits are 7 * 20,480 = 143,360 comparisons and 4 * 20,480 = 81,920
    // moves. Five runs become three, then two, then one, which gives the three passes.
    EXPECT_LE(Counted::moves, (passes + 1) * count);
    // Each offset occurs once in each of the five runs, and the runs keep their order. Position 7
    // therefore holds offset 1 of run 2, with the tag 2 * 4096 + 1 = 8193.
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(events[i].tag, int(i % runs) * per_run + int(i / runs)) << i;
}

TEST(HostTransport, TheContextGivesThePiecesPositionTempoAndTransport) {
    using Steinberg::Vst::ProcessContext;
    // Only the rate and the state flags differ between the cases; the remaining fields stay fixed,
    // so one set of expected cycle, tempo and time signature values serves them all.
    auto context = [](double rate, std::uint32_t state) {
        ProcessContext c{};
        c.state = state;
        c.sampleRate = rate;
        c.projectTimeSamples = -1000; // in the count-in
        c.projectTimeMusic = 4.0;
        c.cycleStartMusic = 2.0;
        c.cycleEndMusic = 6.0;
        c.tempo = 90;
        c.timeSigNumerator = 3;
        c.timeSigDenominator = 8;
        return c;
    };
    // The expected values are read in the same way with all of these set as with none, so the
    // conversion must not depend on them.
    constexpr std::uint32_t every_valid_flag =
        ProcessContext::kSystemTimeValid | ProcessContext::kContTimeValid |
        ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid |
        ProcessContext::kCycleValid | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
        ProcessContext::kChordValid | ProcessContext::kSmpteValid | ProcessContext::kClockValid;
    struct Case {
        const char* name;
        ProcessContext context;
        std::int32_t start;
        double set_up_rate;
        std::int64_t sample_position;
        double musical_position;
        bool playing, cycle_active, recording;
    };
    // The start offset moves both positions. In the row with every flag, 96 samples at 48 kHz are
    // 0.002 s, which at 1.5 quarter notes a second is 0.003: from 4.0 to 4.003, and from -1000 to
    // -904.
    const Case cases[] = {
        {"stopped, at the block's start", context(48000, 0), 0, 48000, -1000, 4.0, false, false, false},
        // 480 samples at 48 kHz and 90 beats a minute are 0.015 quarter notes.
        {"playing, into the block", context(48000, ProcessContext::kPlaying), 480, 48000, -520, 4.015, true,
         false, false},
        {"cycling, without a validity flag", context(48000, ProcessContext::kCycleActive), 0, 48000, -1000,
         4.0, false, true, false},
        {"recording", context(48000, ProcessContext::kRecording), 0, 48000, -1000, 4.0, false, false, true},
        {"everything, every validity flag",
         context(48000, every_valid_flag | ProcessContext::kPlaying | ProcessContext::kCycleActive |
                            ProcessContext::kRecording),
         96, 48000, -904, 4.003, true, true, true},
        // The rate set up for stands in: 441 samples at 44.1 kHz are 0.015 quarter notes.
        {"a context rate of 0, into the block", context(0, ProcessContext::kPlaying), 441, 44100, -559, 4.015,
         true, false, false},
        {"a context rate of 0, at the block's start", context(0, ProcessContext::kPlaying), 0, 44100, -1000,
         4.0, true, false, false},
        {"a context rate that is not a number", context(std::nan(""), 0), 441, 44100, -559, 4.015, false,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto block = transport_block(&c.context, c.start, c.set_up_rate);
        EXPECT_EQ(block.sample_position, c.sample_position);
        // Compared with a small tolerance because the offset goes through a division by the rate;
        // the fields below are expected back exactly.
        EXPECT_DOUBLE_EQ(block.musical_position, c.musical_position);
        EXPECT_EQ(block.cycle_start, 2.0);
        EXPECT_EQ(block.cycle_end, 6.0);
        EXPECT_EQ(block.tempo, 90.0);
        // The context carries one tempo, and both tempo fields of the block take it.
        EXPECT_EQ(block.second_tempo, 90.0);
        EXPECT_EQ(block.time_signature_numerator, 3);
        EXPECT_EQ(block.time_signature_denominator, 8);
        EXPECT_EQ(block.playing, c.playing);
        EXPECT_EQ(block.cycle_active, c.cycle_active);
        EXPECT_EQ(block.recording, c.recording);
    }

    // Without a context, the engine's defaults: a stopped transport at 0, 120 beats a minute in 4/4.
    const auto none = transport_block(nullptr, 480, 48000);
    // The start offset of 480 is not added here: without a context the position stays at 0.
    EXPECT_EQ(none.sample_position, 0);
    EXPECT_EQ(none.musical_position, 0.0);
    EXPECT_EQ(none.cycle_start, 0.0);
    EXPECT_EQ(none.cycle_end, 0.0);
    EXPECT_EQ(none.tempo, 120.0);
    EXPECT_EQ(none.second_tempo, 120.0);
    EXPECT_EQ(none.time_signature_numerator, 4);
    EXPECT_EQ(none.time_signature_denominator, 4);
    EXPECT_FALSE(none.playing || none.cycle_active || none.recording);
}

TEST(RestoreSlots, TheNewestRestoreWinsHoweverManyArrive) {
    Restore_slots<5> slots;
    // Five hundred puts go into five slots, each replacing the value its slot held. The last round
    // is restore 99, so slot 3 ends at 99.3.
    for (int restore = 0; restore < 100; ++restore)
        for (std::uint32_t id = 0; id < 5; ++id)
            slots.put(id, restore + id / 10.0);
    slots.put(7, 1.0); // no such slot
    std::vector<std::pair<std::uint32_t, double>> taken;
    // Hands out the filled slots in ascending order of id, which the indexing below relies on, and
    // empties them.
    slots.take([&](std::uint32_t id, double v) { taken.emplace_back(id, v); });
    ASSERT_EQ(taken.size(), 5u);
    for (std::uint32_t id = 0; id < 5; ++id)
        EXPECT_EQ(taken[id], std::make_pair(id, 99 + id / 10.0));
    taken.clear();
    // A value is delivered once: a second take without a put in between finds nothing.
    slots.take([&](std::uint32_t id, double v) { taken.emplace_back(id, v); });
    EXPECT_TRUE(taken.empty());
}

TEST(SetupGate, TurnsBlocksAwayWhileAnySetupIsUnderWay) {
    Setup_gate gate;
    {
        const Setup_gate::Setup first(gate);
        {
            // Setups may overlap, so the gate has to remember more than open or closed. The end of
            // this inner one must not let blocks in while the outer one lasts.
            const Setup_gate::Setup second(gate);
            EXPECT_FALSE(Setup_gate::Block(gate));
        }
        EXPECT_FALSE(Setup_gate::Block(gate)) << "the first setup is still under way";
    }
    // The temporary block is destroyed before the next statement. If it kept its hold on the gate,
    // the second attempt would be refused.
    EXPECT_TRUE(Setup_gate::Block(gate));
    EXPECT_TRUE(Setup_gate::Block(gate)) << "a block that ends opens the gate again";
}

TEST(HostText, Utf16ToUtf8RefusesUnpairedSurrogates) {
    // The degree sign takes two bytes in UTF-8. The last character is a surrogate pair in UTF-16
    // and must come out as one sequence of four bytes, not as two of three.
    const char16_t ok[] = u"Lo-2 \u00b0 \U0001F600";
    EXPECT_EQ(to_utf8(ok), std::optional<std::string>("Lo-2 \xc2\xb0 \xf0\x9f\x98\x80"));
    const char16_t lone_high[] = {u'a', 0xD800, u'b', 0};
    const char16_t lone_low[] = {0xDC00, 0};
    // The unit after the high surrogate is the terminator, which must not be taken for the missing
    // second half.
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
    // A marker in the first unit: the refused text of 128 units, which leaves no room for the
    // terminator, must not have touched the target.
    target[0] = u'q';
    EXPECT_FALSE(to_string128(std::string(128, 'x'), target));
    EXPECT_EQ(target[0], u'q');
    // Malformed UTF-8 never throws; it shows as the replacement character.
    EXPECT_TRUE(to_string128("a\xff", target));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(target)), u"a\ufffd");
}

TEST(ParamUnits, NamedGroupsBecomeUnitsWithTheirParents) {
    // The product's own tree yields no units, so its parameters belong to the root unit, 0.
    EXPECT_TRUE(collect_units(param_tree()).units.empty());
    EXPECT_EQ(collect_units(param_tree()).unit_of(3), 0);

    // Covers nesting and both kinds of unnamed group: the root, and one inside Outer that must not
    // become a unit of its own.
    const Param_node tree{Param_group{
        "",
        {Param_node{Param_spec{.id = 0}},
         Param_node{Param_group{"Outer",
                                {Param_node{Param_spec{.id = 1}},
                                 Param_node{Param_group{"Inner", {Param_node{Param_spec{.id = 2}}}}},
                                 Param_node{Param_group{"", {Param_node{Param_spec{.id = 3}}}}}}}},
         Param_node{Param_group{"Side", {Param_node{Param_spec{.id = 4}}}}}}}};
    // Units are numbered from 1 as the tree is walked, children before the next sibling: Outer is
    // 1, Inner 2 and Side 3. Parent 0 is the root.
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
    // Parameter 3 sits in the unnamed group and so falls to the nearest named one around it,
    // Outer.
    EXPECT_EQ(units.unit_of(3), 1);
    EXPECT_EQ(units.unit_of(4), 3);
}

TEST(ParamUnits, StepCountsOfWideIntegerRangesTopOutAtTheLargestCount) {
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    // An integer range has max - min steps, so -5 to 5 gives 10. From -1 to the highest value
    // would be 2,147,483,648, one more than the result type holds, so it is capped. Fixed and real
    // ranges report 0, which VST3 reads as continuous.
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
    // In the COM layout the first four bytes are reversed as one 32-bit number, so moxa becomes
    // axom. The next four are reversed in pairs, so Qrbl becomes rQlb, and the remaining eight
    // stay as written.
    const char expected_start[] = {'a', 'x', 'o', 'm', 'r', 'Q', 'l', 'b', 'p', 'e', 'l', 'm'};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(processor_class_id[i], expected_start[i]);
        EXPECT_EQ(controller_class_id[i], expected_start[i]);
    }
    // The last four bytes are what tells the two classes apart.
    EXPECT_EQ(std::string(processor_class_id.data() + 12, 4), "proc");
    EXPECT_EQ(std::string(controller_class_id.data() + 12, 4), "ctrl");
}

} // namespace
} // namespace moxa
