/*
 * Pins down the byte layout of parameter chunks and how the parser treats damaged ones. Most tests
 * fill one parser, turn it into bare data bytes with written(), wrap bytes in a Chunk_buffer and
 * load that into a second parser, so writer and reader are checked against each other. Others feed
 * hand-made bytes straight to the reader. Damage is not an error to LoadChunk: it returns success
 * and keeps the entries read before the bad spot.
 */
#include "formats/aax/kit/aax_chunk_data_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

/// A chunk record of exactly the header and `bytes`, so that any read past fSize leaves the allocation.
struct Chunk_buffer {
    // The trailing () zeroes the record, so header fields not set here are 0. The version 3 is
    // what the round-trip test expects back from GetChunkVersion.
    explicit Chunk_buffer(const std::vector<unsigned char>& bytes)
        : storage(new unsigned char[AAX_chunk_record_size(bytes.size())]()) {
        chunk()->fSize = static_cast<std::int32_t>(bytes.size());
        chunk()->fVersion = 3;
        if (!bytes.empty())
            std::memcpy(AAX_chunk_data(chunk()), bytes.data(), bytes.size());
    }
    AAX_SPlugInChunk* chunk() { return reinterpret_cast<AAX_SPlugInChunk*>(storage.get()); }
    std::unique_ptr<unsigned char[]> storage;
};

// Returns only the data that follows the header, copied out before the local record is destroyed.
// It also checks that GetChunkDataSize, which sizes the allocation, agrees with the fSize that
// WriteToChunk stores.
std::vector<unsigned char> written(const AAX_CChunkDataParser& parser) {
    const auto size = static_cast<std::size_t>(parser.GetChunkDataSize());
    std::vector<unsigned char> record(AAX_chunk_record_size(size));
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    EXPECT_EQ(parser.WriteToChunk(chunk), AAX_SUCCESS);
    EXPECT_EQ(chunk->fSize, static_cast<std::int32_t>(size));
    const unsigned char* data = AAX_chunk_data(chunk);
    return {data, data + size};
}

TEST(ChunkDataParser, WritesEachTypeBigEndianAndPadded) {
    AAX_CChunkDataParser parser;
    parser.AddInt32("ab", 0x01020304);
    parser.AddFloat("c", 1.0f);
    parser.AddDouble("d", -2.0);
    parser.AddString("e", "xyz");
    parser.AddInt16("f", -2);
    // Names and values are each filled up to a multiple of four bytes. "l_ab" and its zero take 5
    // bytes and grow to 8, while "f_c" and its zero are 4 already and get no padding.
    const std::vector<unsigned char> expected = {
        1,   1,   1,   1,                                   // marker
        'l', '_', 'a', 'b', 0,    0,    0,   0, 1, 2, 3, 4, // "l_ab" + zero + padding, int32
        'f', '_', 'c', 0,   0x3F, 0x80, 0,   0,             // float 1.0
        'd', '_', 'd', 0,   0xC0, 0,    0,   0, 0, 0, 0, 0, // double -2.0
        'r', '_', 'e', 0,   'x',  'y',  'z', 0,             // string and its zero
        's', '_', 'f', 0,   0xFF, 0xFE, 0,   0,             // int16 and two bytes of padding
    };
    EXPECT_EQ(written(parser), expected);
}

TEST(ChunkDataParser, ReadsBackWhatItWroteAndMatchesTypeAndName) {
    AAX_CChunkDataParser parser;
    parser.AddInt32("count", -7);
    parser.AddFloat("gain", 0.25f);
    parser.AddDouble("pos", 1e300);
    parser.AddString("text", "hello world");
    parser.AddString("empty", "");
    parser.AddInt16("small", 300);
    Chunk_buffer buffer(written(parser));

    AAX_CChunkDataParser reader;
    ASSERT_EQ(reader.LoadChunk(buffer.chunk()), AAX_SUCCESS);
    EXPECT_EQ(reader.GetChunkVersion(), 3);
    EXPECT_EQ(reader.NumberEntries(), 6u);
    std::int32_t i = 0;
    float f = 0;
    double d = 0;
    std::string s;
    std::int16_t h = 0;
    EXPECT_TRUE(reader.FindInt32("count", &i));
    EXPECT_EQ(i, -7);
    EXPECT_TRUE(reader.FindFloat("gain", &f));
    EXPECT_EQ(f, 0.25f);
    EXPECT_TRUE(reader.FindDouble("pos", &d));
    EXPECT_EQ(d, 1e300);
    EXPECT_TRUE(reader.FindString("text", &s));
    EXPECT_EQ(s, "hello world");
    // The string still holds "hello world" here, so an empty entry must overwrite it and still
    // count as found.
    EXPECT_TRUE(reader.FindString("empty", &s));
    EXPECT_EQ(s, "");
    EXPECT_TRUE(reader.FindInt16("small", &h));
    EXPECT_EQ(h, 300);
    // A lookup of another type or name finds nothing.
    EXPECT_FALSE(reader.FindFloat("count", &f));
    EXPECT_FALSE(reader.FindInt32("gain", &i));
    EXPECT_FALSE(reader.FindInt32("Count", &i));
}

TEST(ChunkDataParser, ClearGivesVersionMinusOneAndNoEntries) {
    AAX_CChunkDataParser parser;
    parser.AddInt32("a", 1);
    parser.Clear();
    EXPECT_TRUE(parser.IsEmpty());
    EXPECT_EQ(parser.GetChunkVersion(), -1);
    // The four bytes are the marker, which is counted even without entries.
    EXPECT_EQ(parser.GetChunkDataSize(), 4);
}

TEST(ChunkDataParser, ChunksWithoutTheMarkerOrTooShortHaveNoEntries) {
    // In order: no data at all, a marker with nothing after it, and two markers with one wrong
    // byte, last or first, before an otherwise well-formed entry.
    const std::vector<std::vector<unsigned char>> cases = {
        {},
        {1, 1, 1, 1},
        {1, 1, 1, 2, 'l', '_', 'a', 0, 0, 0, 0, 5},
        {0, 1, 1, 1, 'l', '_', 'a', 0, 0, 0, 0, 5},
    };
    for (const auto& bytes : cases) {
        Chunk_buffer buffer(bytes);
        AAX_CChunkDataParser reader;
        // Loading replaces what the parser held, so this entry must be gone even when the chunk
        // yields nothing.
        reader.AddInt32("stale", 1);
        EXPECT_EQ(reader.LoadChunk(buffer.chunk()), AAX_SUCCESS);
        EXPECT_TRUE(reader.IsEmpty()) << bytes.size();
    }
}

TEST(ChunkDataParser, EveryTruncationKeepsTheWholeEntriesBeforeIt) {
    AAX_CChunkDataParser parser;
    parser.AddInt32("first", 1);
    parser.AddString("second", "a longer text");
    parser.AddDouble("third", 3.0);
    const std::vector<unsigned char> full = written(parser);
    // Entries end at 16 (first), 42 (the zero of the second's text) and 60 (third).
    for (std::size_t size = 0; size <= full.size(); ++size) {
        Chunk_buffer buffer({full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)});
        AAX_CChunkDataParser reader;
        reader.LoadChunk(buffer.chunk());
        // "r_second" and its zero take 9 bytes, padded to 12, so the text starts at 28 and its 14
        // bytes end at 42. The padding up to 44 is not needed for the entry to count: size 42
        // gives two entries, size 41 gives one.
        const std::size_t whole = size >= 60 ? 3 : size >= 42 ? 2 : size >= 16 ? 1 : 0;
        EXPECT_EQ(reader.NumberEntries(), whole) << "size " << size;
    }
}

TEST(ChunkDataParser, StopsAtAnUnknownTagAnOverlongNameOrAMissingZero) {
    // The entry "a" ends at byte 12 and is kept; the tag 'q' then ends the reading.
    std::vector<unsigned char> unknown = {1, 1, 1,   1,   'l', '_', 'a', 0, 0, 0,
                                          0, 1, 'q', '_', 'b', 0,   0,   0, 0, 2};
    // The name's zero is at offset 306 and a whole int32 fits from 308 in the 313 bytes, so the
    // length of the name is what stops the reader, not a lack of data.
    std::vector<unsigned char> overlong = {1, 1, 1, 1, 'l', '_'};
    overlong.insert(overlong.end(), 300, 'n');
    overlong.insert(overlong.end(), {0, 0, 0, 0, 0, 0, 1});
    // The text fills the data to its last byte, so a search for its zero must stop at fSize.
    std::vector<unsigned char> no_zero = {1, 1, 1, 1, 'r', '_', 'a', 0, 'b', 'c', 'd', 'e'};
    for (const auto* bytes : {&unknown, &overlong, &no_zero}) {
        Chunk_buffer buffer(*bytes);
        AAX_CChunkDataParser reader;
        reader.LoadChunk(buffer.chunk());
        EXPECT_EQ(reader.NumberEntries(), bytes == &unknown ? 1u : 0u);
    }
}

TEST(ChunkDataParser, NegativeSizeReadsNothing) {
    Chunk_buffer buffer({1, 1, 1, 1, 'l', '_', 'a', 0, 0, 0, 0, 1});
    // The bytes hold a valid 12-byte entry, so a reader that dropped the sign would find it.
    buffer.chunk()->fSize = -12;
    AAX_CChunkDataParser reader;
    EXPECT_EQ(reader.LoadChunk(buffer.chunk()), AAX_SUCCESS);
    EXPECT_TRUE(reader.IsEmpty());
    EXPECT_EQ(reader.LoadChunk(nullptr), AAX_ERROR_NULL_OBJECT);
}

TEST(ChunkDataParser, RefusesNamesTheReaderCouldNotReadBack) {
    AAX_CChunkDataParser parser;
    // Two prefix bytes, 253 characters and the zero make 256 bytes; one more character is refused.
    EXPECT_EQ(parser.AddInt32(std::string(254, 'n').c_str(), 1), AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(parser.AddInt32(std::string(253, 'n').c_str(), 1), AAX_SUCCESS);
    EXPECT_EQ(parser.AddInt32(nullptr, 1), AAX_ERROR_INVALID_ARGUMENT);
    Chunk_buffer buffer(written(parser));
    AAX_CChunkDataParser reader;
    reader.LoadChunk(buffer.chunk());
    // A null destination asks only whether the entry exists.
    EXPECT_TRUE(reader.FindInt32(std::string(253, 'n').c_str(), nullptr));
}

} // namespace
