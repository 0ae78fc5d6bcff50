// The state chunk: its bytes, its reading rules and its comparison.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

#include "formats/aax/source/aax_state_chunk.h"
#include "tests/formats/aax/source/aax_test_effect.h"

namespace moxa::testing {
namespace {

// Builds, restores and compares the chunk that holds the plug-in's state, down to its exact bytes.
// The fixture writes chunks from live parameters, or makes them by hand with chunk_with, and
// passes them through a host-style record before restoring or comparing, so the byte format is
// exercised each time. A restore first checks the count and the list of edit keys, then sets the
// parameters, and then reads the model entries and the bypass. The tests fix what happens when any
// of these is missing, odd or out of range.
constexpr const char* enabled = "0x00000000";
constexpr const char* slam = "0x00000001";
constexpr const char* noise = "0x00000002";
constexpr const char* drive = "0x00000003";
constexpr const char* grade = "0x00000004";

/// A host's chunk record holding a parser's data.
struct Record {
    // The buffer must have its full size, header and data, before WriteToChunk fills it.
    explicit Record(const AAX_CChunkDataParser& parser)
        : bytes(AAX_chunk_record_size(static_cast<std::size_t>(parser.GetChunkDataSize()))) {
        parser.WriteToChunk(chunk());
    }
    AAX_SPlugInChunk* chunk() { return reinterpret_cast<AAX_SPlugInChunk*>(bytes.data()); }
    // Copies the fSize bytes that follow the record's header, leaving the header itself out.
    std::vector<unsigned char> data() {
        const unsigned char* d = AAX_chunk_data(chunk());
        return {d, d + chunk()->fSize};
    }
    std::vector<unsigned char> bytes;
};

struct State_chunk : ::testing::Test {
    void SetUp() override { ASSERT_EQ(effect.Initialize(&controller, nullptr), AAX_SUCCESS); }
    AAX_IParameter& param(const char* id) { return *effect.ParameterManager().GetParameterByID(id); }
    // Reads a parameter of any type as a double by trying each getter in turn; it relies on a
    // getter returning false for a parameter of another type.
    double value(const char* id) {
        double d = 0;
        std::int32_t i = 0;
        bool b = false;
        if (param(id).GetValueAsDouble(&d))
            return d;
        if (param(id).GetValueAsInt32(&i))
            return i;
        param(id).GetValueAsBool(&b);
        return b ? 1.0 : 0.0;
    }
    AAX_CChunkDataParser written(bool bypass = false) {
        AAX_CChunkDataParser parser;
        // The empty braces mean no model entries.
        build_state_chunk(parser, effect.ParameterManager(), {}, bypass);
        return parser;
    }
    /// Loads the parser's bytes as SetChunk does and restores from them.
    Chunk_restore restore(const AAX_CChunkDataParser& source) {
        Record record(source);
        AAX_CChunkDataParser loaded;
        loaded.LoadChunk(record.chunk());
        return restore_state_chunk(loaded, effect.ParameterManager());
    }
    bool equals(const AAX_CChunkDataParser& source) {
        Record record(source);
        AAX_CChunkDataParser loaded;
        loaded.LoadChunk(record.chunk());
        return state_chunk_equals(loaded, effect.ParameterManager());
    }
    /// A chunk of the product's entries with the given floats, or fewer entries.
    static AAX_CChunkDataParser
    chunk_with(std::int32_t count, std::vector<std::pair<const char*, float>> values, const char* keys = "") {
        // The count is written as given and never checked against the values, so a test can make
        // the two disagree. No bypass entry is added.
        AAX_CChunkDataParser parser;
        parser.AddInt32(cNum_params_key, count);
        parser.AddString(cEdit_keys_key, keys);
        for (auto [id, v] : values)
            parser.AddFloat(id, v);
        return parser;
    }
    Fake_controller controller;
    Test_effect effect;
};

TEST_F(State_chunk, TheProductsChunkIsItsFixed188Bytes) {
    // The data opens with four marker bytes. Each entry after them is a type letter and an
    // underscore, the key with its terminator, padding, and then the value.
    std::vector<unsigned char> expected = {1, 1, 1, 1, 'l', '_'};
    // The padding brings type letters, key and terminator to a multiple of 4. For
    // "moxaplug-num-params" that is 2 + 19 + 1 = 22, so 2 more.
    const auto text = [&](const std::string& t, std::size_t padding) {
        expected.insert(expected.end(), t.begin(), t.end());
        expected.push_back(0);
        expected.insert(expected.end(), padding, 0);
    };
    text("moxaplug-num-params", 2);
    // Numbers are stored with the high byte first. The count is 5 because the host bypass is not
    // one of the counted parameters.
    expected.insert(expected.end(), {0, 0, 0, 5, 'r', '_'});
    text("moxaplug-edit-keys", 3);
    expected.insert(expected.end(), {0, 0, 0, 0});
    for (int id = 0; id < 5; ++id) {
        expected.insert(expected.end(), {'f', '_'});
        text("0x0000000" + std::to_string(id), 3);
        // 3F 80 00 00 is 1.0 as a float: Enabled is on by default, and the other four start at 0.
        if (id == 0)
            expected.insert(expected.end(), {0x3F, 0x80, 0, 0});
        else
            expected.insert(expected.end(), {0, 0, 0, 0});
    }
    expected.insert(expected.end(), {'f', '_'});
    text("moxaplug-host-bypass", 1);
    expected.insert(expected.end(), {0, 0, 0, 0});
    // Checks the hand-built bytes themselves: 4 for the marker, 28 each for the count, the edit
    // keys and the bypass, and 5 * 20 for the parameters.
    ASSERT_EQ(expected.size(), 188u);

    Record record(written());
    EXPECT_EQ(record.chunk()->fSize, 188);
    EXPECT_EQ(record.data(), expected);
}

TEST_F(State_chunk, StoresPlainValuesAndTheBypass) {
    // Values are stored in plain units: choice 2 becomes 2.0, not 2/3, and 18 dB becomes 18.0, not
    // 0.5.
    param(grade).SetValueWithInt32(2);
    param(drive).SetValueWithDouble(18.0);
    AAX_CChunkDataParser parser = written(true);
    float f = 0;
    ASSERT_TRUE(parser.FindFloat(grade, &f));
    EXPECT_EQ(f, 2.0f);
    ASSERT_TRUE(parser.FindFloat(drive, &f));
    EXPECT_EQ(f, 18.0f);
    ASSERT_TRUE(parser.FindFloat(enabled, &f));
    EXPECT_EQ(f, 1.0f);
    ASSERT_TRUE(parser.FindFloat(cHost_bypass_key, &f));
    EXPECT_EQ(f, 1.0f);
}

TEST_F(State_chunk, RestoresWhatItWroteAndThenComparesEqual) {
    param(enabled).SetValueWithBool(false);
    param(slam).SetValueWithDouble(100.0 / 3.0);
    param(noise).SetValueWithDouble(12.5);
    param(drive).SetValueWithDouble(30.0);
    param(grade).SetValueWithInt32(3);
    const AAX_CChunkDataParser stored = written();
    // The live Slam differs from its stored float by about 1.3e-6; it is still the state just written.
    EXPECT_TRUE(equals(stored));

    // Moves every parameter away from the stored state, so that the restore below has something to
    // bring back.
    for (const char* id : {enabled, slam, noise, drive, grade})
        param(id).SetToDefaultValue();
    EXPECT_FALSE(equals(stored));
    const Chunk_restore restored = restore(stored);
    EXPECT_EQ(restored.result, AAX_SUCCESS);
    // The optional holds false rather than being empty, because a written chunk carries a bypass
    // entry even when the bypass is off.
    EXPECT_EQ(restored.bypass, std::optional<bool>(false));
    EXPECT_EQ(value(enabled), 0.0);
    // 100/3 has no exact float, so what comes back is the rounded value and not the double that
    // was set.
    EXPECT_EQ(value(slam), static_cast<double>(static_cast<float>(100.0 / 3.0)));
    EXPECT_EQ(value(noise), 12.5);
    EXPECT_EQ(value(grade), 3.0);
    EXPECT_TRUE(equals(stored));
}

TEST_F(State_chunk, ComparisonToleranceForDoubles) {
    const AAX_CChunkDataParser stored =
        chunk_with(5, {{enabled, 1}, {slam, 50}, {noise, 0}, {drive, 0}, {grade, 0}});
    // Against a stored 50, a difference of 0.00000005 still counts as equal and one of 0.001 does
    // not.
    const std::vector<std::pair<double, bool>> cases = {{50.0, true}, {50.00000005, true}, {50.001, false}};
    for (auto [slam_value, equal] : cases) {
        effect.UpdateParameterNormalizedValue(slam, slam_value / 100.0, AAX_eUpdateSource_Parameter);
        EXPECT_EQ(equals(stored), equal) << slam_value;
    }
}

TEST_F(State_chunk, ComparisonNeedsTheCountAndEveryValue) {
    // All five values match the live defaults, and the count alone makes the chunk differ.
    EXPECT_FALSE(equals(chunk_with(4, {{enabled, 1}, {slam, 0}, {noise, 0}, {drive, 0}, {grade, 0}})));
    EXPECT_FALSE(equals(chunk_with(5, {{enabled, 1}, {slam, 0}, {noise, 0}, {drive, 0}})));
    // -FLT_MAX marks a value as not stored, so this Slam entry does not make the chunk differ.
    EXPECT_TRUE(equals(chunk_with(5, {{enabled, 1}, {slam, -FLT_MAX}, {noise, 0}, {drive, 0}, {grade, 0}})));
    EXPECT_FALSE(equals(chunk_with(5, {{enabled, 0}, {slam, 0}, {noise, 0}, {drive, 0}, {grade, 0}})));
}

TEST_F(State_chunk, ReadingRulesForStoredValues) {
    struct Case {
        const char* id;
        float stored;
        double expected;
    };
    const std::vector<Case> cases = {
        {enabled, 0.4f, 1.0}, // above 0 is on
        {grade, 2.9f, 2.0},   // truncated
        {grade, 1e10f, 3.0},  // limited before it becomes an integer
        {grade, -1e10f, 0.0},
        {drive, 500.0f, 36.0},                                 // limited to the range
        {slam, -FLT_MAX, 20.0},                                // the "not stored" marker: left alone
        {slam, std::numeric_limits<float>::quiet_NaN(), 20.0}, // not finite: left alone
        {slam, std::numeric_limits<float>::infinity(), 20.0},
        {grade, std::numeric_limits<float>::infinity(), 1.0},
        {enabled, std::numeric_limits<float>::quiet_NaN(), 1.0},
    };
    for (const Case& c : cases) {
        // Slam and Grade start off their defaults, so "left alone" can be told apart from "reset
        // to default".
        param(enabled).SetValueWithBool(true);
        param(slam).SetValueWithDouble(20.0);
        param(grade).SetValueWithInt32(1);
        // Just one entry is present under a count of 5; the missing ones do not make the restore
        // fail.
        ASSERT_EQ(restore(chunk_with(5, {{c.id, c.stored}})).result, AAX_SUCCESS);
        EXPECT_EQ(value(c.id), c.expected) << c.id << " " << c.stored;
    }
}

TEST_F(State_chunk, FewerStoredParametersSetTheRestToTheirDefaults) {
    param(drive).SetValueWithDouble(20.0);
    param(grade).SetValueWithInt32(3);
    // With a count of 3, parameters 0 to 2 are read. Drive has an entry of 30, but its number is
    // 3, so it goes to its default of 0 and the entry is ignored.
    ASSERT_EQ(restore(chunk_with(3, {{enabled, 0}, {slam, 10}, {noise, 20}, {drive, 30}})).result,
              AAX_SUCCESS);
    EXPECT_EQ(value(enabled), 0.0);
    EXPECT_EQ(value(noise), 20.0);
    EXPECT_EQ(value(drive), 0.0);
    EXPECT_EQ(value(grade), 0.0);
}

TEST_F(State_chunk, MalformedChunksChangeNothing) {
    AAX_CChunkDataParser float_count;
    // The count is present but as a float, and it is looked up as an integer.
    float_count.AddFloat(cNum_params_key, 5);
    float_count.AddFloat(slam, 80);
    // A key's type number must be readable and fit in 32 bits: "x" has no digits, and 99999999999
    // is too large. Each case but the empty parser carries a Slam of 80, which would show if
    // parameters were set before these checks.
    const std::vector<AAX_CChunkDataParser> cases = {
        float_count,
        chunk_with(5, {{slam, 80}}, "key:x"),
        chunk_with(5, {{slam, 80}}, "key:99999999999"),
        AAX_CChunkDataParser{},
    };
    for (const AAX_CChunkDataParser& c : cases) {
        param(slam).SetValueWithDouble(20.0);
        const Chunk_restore r = restore(c);
        EXPECT_EQ(r.result, AAX_ERROR_MALFORMED_CHUNK);
        EXPECT_EQ(value(slam), 20.0);
    }
    // A chunk whose marker is not 01 01 01 01.
    Record record(chunk_with(5, {{slam, 80}}));
    // Changes the last of the four marker bytes; the entries after it stay intact.
    AAX_chunk_data(record.chunk())[3] = 2;
    AAX_CChunkDataParser loaded;
    loaded.LoadChunk(record.chunk());
    EXPECT_EQ(restore_state_chunk(loaded, effect.ParameterManager()).result, AAX_ERROR_MALFORMED_CHUNK);
    EXPECT_EQ(value(slam), 20.0);
}

TEST_F(State_chunk, AMissingModelEntryLeavesTheParametersRestoredButNotTheModelOrBypass) {
    // The key list names two model entries, but just "present" is added below. The gap is found
    // after the parameters have been set, so Slam keeps 80, while the model comes back empty,
    // without even the entry that was found.
    AAX_CChunkDataParser c = chunk_with(5, {{slam, 80}}, "present:1,absent:2");
    c.AddInt32("present", 4);
    c.AddFloat(cHost_bypass_key, 1.0f);
    const Chunk_restore r = restore(c);
    EXPECT_EQ(r.result, AAX_ERROR_MALFORMED_CHUNK);
    EXPECT_EQ(value(slam), 80.0);
    EXPECT_TRUE(r.model.empty());
    EXPECT_FALSE(r.bypass);
}

TEST_F(State_chunk, ModelEntriesByTypeFirstKeyWinning) {
    // "i" again as a bool, which would read the int -3 as false.
    AAX_CChunkDataParser c = chunk_with(5, {}, "b:0,i:1,d:2,s:3,u:7,i:0");
    // Type 0 reads an integer as a bool, and 2 counts as true.
    c.AddInt32("b", 2);
    c.AddInt32("i", -3);
    c.AddDouble("d", 0.5);
    c.AddString("s", "text");
    const Chunk_restore r = restore(c);
    ASSERT_EQ(r.result, AAX_SUCCESS);
    EXPECT_EQ(r.model.at("b"), Pref_value(true));
    EXPECT_EQ(r.model.at("i"), Pref_value(std::int32_t{-3}));
    EXPECT_EQ(r.model.at("d"), Pref_value(0.5));
    EXPECT_EQ(r.model.at("s"), Pref_value(std::string("text")));
    // Type 7 is none of the four known types, and "u" has no entry at all: it yields false and
    // does not fail the restore.
    EXPECT_EQ(r.model.at("u"), Pref_value(false));
    EXPECT_FALSE(r.bypass); // no entry: the bypass is left as it is
}

TEST_F(State_chunk, BypassThreshold) {
    // The threshold is inclusive: 0.5 is on and 0.49 is off.
    for (auto [stored, on] :
         std::vector<std::pair<float, bool>>{{0.5f, true}, {0.49f, false}, {1.0f, true}}) {
        AAX_CChunkDataParser c = chunk_with(5, {});
        c.AddFloat(cHost_bypass_key, stored);
        EXPECT_EQ(restore(c).bypass, std::optional<bool>(on)) << stored;
    }
}

TEST(EditKeys, TextAndParsing) {
    EXPECT_EQ(edit_keys_text({}), "");
    // The number after the colon is the type of the value, 2 for a double, and not the value
    // itself.
    EXPECT_EQ(edit_keys_text({{"k", Pref_value(2.0)}}), "k:2");
    using Pairs = std::vector<std::pair<std::string, std::int32_t>>;
    EXPECT_EQ(parse_edit_keys(""), Pairs{});
    // Blanks and a plus sign before the number are accepted and text after it is ignored, so "
    // +2x" is 2. A part without a colon is skipped, and the comma at the end adds no pair.
    EXPECT_EQ(parse_edit_keys("a:1,b: +2x,nocolon,c:-3,"), (Pairs{{"a", 1}, {"b", 2}, {"c", -3}}));
    // A colon with no number after it makes the whole text invalid, unlike a part that has no
    // colon.
    EXPECT_EQ(parse_edit_keys("a:"), std::nullopt);
    // One more than the largest 32-bit signed integer.
    EXPECT_EQ(parse_edit_keys("a:2147483648"), std::nullopt);
}

} // namespace
} // namespace moxa::testing
