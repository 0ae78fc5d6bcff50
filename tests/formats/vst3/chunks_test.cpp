/*
 * Checks the bytes of the two saved-state chunks, one for the processor's values and bypass, the
 * other for the controller's edit model. Chunk_builder spells out the expected or damaged bytes by
 * hand, so the reader and writer are measured against a fixed layout and not just against each
 * other. Stream carries those bytes to the functions under test and back. Both chunks open with
 * the same header of sixteen bytes. The processor reader fills in or skips single values, while
 * the controller reader rejects the whole chunk at the first bad entry.
 */
#include "formats/vst3/vst3_chunks.h"

#include "core/product.h"
#include "core/product_params.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/allocation_watch.h"

namespace moxa {
namespace {

using Bytes = std::vector<unsigned char>;

// Each call appends to bytes and returns the builder, so a chunk reads from left to right in the
// order of its fields.
struct Chunk_builder {
    Bytes bytes;
    Chunk_builder& i32(std::int32_t v) {
        // Writes the lowest byte first whatever the machine's own order: 5 becomes 05 00 00 00.
        // The cast to unsigned keeps the shifts of negative numbers well defined.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Chunk_builder& i16(std::int16_t v) {
        bytes.push_back(static_cast<unsigned char>(v));
        bytes.push_back(static_cast<unsigned char>(static_cast<std::uint16_t>(v) >> 8));
        return *this;
    }
    Chunk_builder& f32(float v) {
        std::uint32_t u = 0;
        // Copies the bit pattern instead of converting the number, so NaN and infinities reach the
        // chunk unchanged. 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
        std::memcpy(&u, &v, 4);
        return i32(static_cast<std::int32_t>(u));
    }
    Chunk_builder& f64(double v) {
        std::uint64_t u = 0;
        std::memcpy(&u, &v, 8);
        i32(static_cast<std::int32_t>(u));
        return i32(static_cast<std::int32_t>(u >> 32));
    }
    Chunk_builder& text(const std::string& s) {
        // The length in bytes goes in front and no terminator follows.
        i32(static_cast<std::int32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // The parameter type admits only literals of four characters plus the terminator. The packed
    // code is written lowest byte first, which turns moxa into axom.
    Chunk_builder& code(const char (&c)[5]) { return i32(static_cast<std::int32_t>(product::four_cc(c))); }
    Chunk_builder& header(std::int32_t count) { return code("moxa").code("Qrbl").code("pelm").i32(count); }
};

/// A stream to write into, or over a copy of the given bytes.
struct Stream {
    explicit Stream(Bytes bytes) : data(std::move(bytes)), memory(data.data(), data.size()) {}
    Stream() = default;
    Bytes bytes() {
        // The end position gives the size. The stream is then rewound and read in full, which
        // leaves the position at the end again.
        Steinberg::int64 end = 0;
        memory.seek(0, Steinberg::IBStream::kIBSeekEnd, &end);
        Bytes out(static_cast<std::size_t>(end));
        memory.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        Steinberg::int32 read = 0;
        memory.read(out.data(), static_cast<Steinberg::int32>(out.size()), &read);
        return out;
    }
    // Has to stay declared before memory, whose constructor is given a pointer into this buffer.
    Bytes data;
    Steinberg::MemoryStream memory;
};

TEST(ProcessorChunk, FreshDefaultsAreFortyBytesWithCodesReversed) {
    const double defaults[] = {1.0, 0.0, 0.0, 0.0, 0.0};
    Stream out;
    ASSERT_TRUE(write_processor_chunk(&out.memory, defaults, false));
    // Sixteen bytes of header and six floats of four bytes make 40. The count says 5 because it
    // leaves out the sixth float, the bypass.
    const auto expected = Chunk_builder{}.header(5).f32(1).f32(0).f32(0).f32(0).f32(0).f32(0).bytes;
    ASSERT_EQ(out.bytes().size(), 40u);
    EXPECT_EQ(out.bytes(), expected);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected.data()), 12), "axomlbrQmlep");
}

TEST(ProcessorChunk, RoundTripsValuesAndBypass) {
    // Values are stored as 32-bit floats, and these five are exact in that format, so they compare
    // equal after the trip. A value such as 0.1 would come back slightly changed.
    const double values[] = {0.0, 0.25, 0.5, 0.75, 1.0};
    Stream out;
    ASSERT_TRUE(write_processor_chunk(&out.memory, values, true));
    Stream in(out.bytes());
    const auto restore = read_processor_chunk(&in.memory);
    ASSERT_TRUE(restore);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(restore->normalized[i], values[i]);
    EXPECT_EQ(restore->bypass, 1.0);
}

struct Processor_case {
    const char* name;
    Bytes chunk;
    bool ok;
    // An empty element means that the parameter is to be left as it is. When ok is false, neither
    // this nor the bypass is looked at.
    std::vector<std::optional<double>> normalized;
    std::optional<double> bypass;
};

TEST(ProcessorChunk, ReadsLimitsAndSkipsAsTheTableSays) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::optional<double>> defaults = {1.0, 0.0, 0.0, 0.0, 0.0};
    // A missing value and an unusable one are treated differently: the first becomes the default,
    // the second is left empty. The bypass comes after as many values as the header counts, so
    // with a count of 7 it is the eighth float, although only five values are kept.
    const Processor_case cases[] = {
        {"header only restores defaults, keeps bypass", Chunk_builder{}.header(0).bytes, true, defaults, {}},
        {"fewer values: the rest are defaults",
         Chunk_builder{}.header(2).f32(0).f32(0.5f).bytes,
         true,
         {0.0, 0.5, 0.0, 0.0, 0.0},
         {}},
        {"more values: the first five count",
         Chunk_builder{}.header(7).f32(0).f32(.1f).f32(.2f).f32(.3f).f32(.4f).f32(.5f).f32(.6f).f32(1).bytes,
         true,
         {0.0, double(.1f), double(.2f), double(.3f), double(.4f)},
         1.0},
        {"out of range values are limited, the bypass too",
         Chunk_builder{}.header(5).f32(2).f32(-1).f32(.5f).f32(0).f32(7).f32(3).bytes,
         true,
         {1.0, 0.0, 0.5, 0.0, 1.0},
         1.0},
        {"not finite values and no-value markers are skipped",
         Chunk_builder{}.header(5).f32(nan).f32(inf).f32(-inf).f32(-FLT_MAX).f32(.5f).f32(nan).bytes,
         true,
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0.5},
         {}},
        {"cut inside the values", Chunk_builder{}.header(5).f32(0).f32(0).bytes, false, {}, {}},
        {"cut inside the header", Chunk_builder{}.code("moxa").code("Qrbl").bytes, false, {}, {}},
        {"a count the stream cannot hold", Chunk_builder{}.header(-1).f32(0).bytes, false, {}, {}},
        {"codes are not compared",
         Chunk_builder{}.i32(1).i32(2).i32(3).i32(1).f32(0).bytes,
         true,
         {0.0, 0.0, 0.0, 0.0, 0.0},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stream in(c.chunk);
        const auto restore = read_processor_chunk(&in.memory);
        ASSERT_EQ(restore.has_value(), c.ok);
        if (!restore)
            continue;
        EXPECT_EQ(restore->normalized, c.normalized);
        EXPECT_EQ(restore->bypass, c.bypass);
    }
    EXPECT_FALSE(read_processor_chunk(nullptr));
}

TEST(ControllerChunk, EmptyModelIsTheSixteenByteHeaderAndReadsBack) {
    Stream out;
    ASSERT_TRUE(write_controller_chunk(&out.memory, Edit_model{}));
    EXPECT_EQ(out.bytes(), Chunk_builder{}.header(0).bytes);
    Stream in(out.bytes());
    const auto model = read_controller_chunk(&in.memory);
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->empty());
}

TEST(ControllerChunk, RoundTripsEveryValueType) {
    // The empty key with an empty string and the false flag are there because a reader could
    // mistake them for missing entries.
    const Edit_model model = {{"flag", true},     {"count", std::int32_t{-7}}, {"ratio", 0.125},
                              {"name", "Lo-2 ±"}, {"", std::string{}},         {"off", false}};
    Stream out;
    ASSERT_TRUE(write_controller_chunk(&out.memory, model));
    Stream in(out.bytes());
    const auto read = read_controller_chunk(&in.memory);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, model);
}

TEST(ControllerChunk, FirstEntryOfAKeyWins) {
    // An entry is a key with its length, a type number and the value; type 1 is a 32-bit integer.
    // Both entries are well formed, so the second is passed over without failing the chunk.
    const auto chunk = Chunk_builder{}.header(2).text("k").i32(1).i32(5).text("k").i32(1).i32(6).bytes;
    Stream in(chunk);
    const auto model = read_controller_chunk(&in.memory);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->at("k"), Pref_value{std::int32_t{5}});
}

TEST(ControllerChunk, BadEntriesFailTheWholeChunk) {
    // Each chunk promises more than it holds or names a type that does not exist. The short key
    // claims 5 bytes where 2 follow, and the short string 10 where 4 follow. In the case with too
    // few entries the first is complete, yet it is not returned either.
    const std::pair<const char*, Bytes> cases[] = {
        {"unknown type", Chunk_builder{}.header(1).text("k").i32(7).i32(0).bytes},
        {"short key", Chunk_builder{}.header(1).i32(5).i16(0x6261).bytes},
        {"negative key length", Chunk_builder{}.header(1).i32(-1).i32(0).i16(1).bytes},
        {"short string", Chunk_builder{}.header(1).text("k").i32(3).i32(10).i32(0x64636261).bytes},
        {"missing value", Chunk_builder{}.header(1).text("k").i32(2).bytes},
        {"fewer entries than counted", Chunk_builder{}.header(2).text("k").i32(0).i16(1).bytes},
        {"cut header", Chunk_builder{}.code("moxa").code("Qrbl").code("pelm").bytes},
    };
    for (const auto& [name, chunk] : cases) {
        SCOPED_TRACE(name);
        Stream in(chunk);
        EXPECT_FALSE(read_controller_chunk(&in.memory));
    }
    EXPECT_FALSE(read_controller_chunk(nullptr));
}

TEST(ControllerChunk, AllocatesNothingForLengthsTheStreamDoesNotHold) {
    if (!Allocation_watch::available())
        GTEST_SKIP() << "allocations are not watched in this build";
    // The lengths claim 2,147,483,647 bytes where four follow, so a reader has to compare a length
    // with what is left in the stream before it makes room for it.
    const std::pair<const char*, Bytes> cases[] = {
        {"key", Chunk_builder{}.header(1).i32(0x7FFFFFFF).i32(0x64636261).bytes},
        {"string", Chunk_builder{}.header(1).text("k").i32(3).i32(0x7FFFFFFF).i32(0x64636261).bytes},
        {"entry count", Chunk_builder{}.header(-1).text("k").i32(0).i16(1).bytes},
    };
    for (const auto& [name, chunk] : cases) {
        SCOPED_TRACE(name);
        Stream in(chunk);
        // Started after the stream has been built, so the copy of the chunk is not counted.
        Allocation_watch watch;
        EXPECT_FALSE(read_controller_chunk(&in.memory));
        // The limit is on the largest single allocation and leaves room for small ones, such as
        // the one-letter key read before the string's length.
        EXPECT_LT(watch.largest(), 64u * 1024u);
    }
}

} // namespace
} // namespace moxa
