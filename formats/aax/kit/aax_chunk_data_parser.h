#pragma once
// Named, typed entries of a state chunk, and their big-endian byte layout.
//
// Layout of the data: the marker 01 01 01 01, then per entry a two-character type tag ("l_" int32,
// "f_" float32, "d_" double, "s_" int16, "r_" string) and the name as one zero-terminated text, zero
// padding to a multiple of 4, then the value: numbers big-endian, an int16 followed by two bytes of
// padding, a string zero-terminated and padded to a multiple of 4.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "formats/aax/kit/aax_chunk.h"

class AAX_CChunkDataParser {
public:
    /// Longest tag and name text the reader accepts (without its zero byte).
    static constexpr std::size_t cMaxNameText = 255;

    AAX_CChunkDataParser() = default;

    /// No entries; version -1.
    void Clear();
    bool IsEmpty() const { return _entries.empty(); }
    std::size_t NumberEntries() const { return _entries.size(); }
    std::int32_t GetChunkVersion() const { return _version; }

    // Adding fails with AAX_ERROR_INVALID_ARGUMENT for a name the reader could not read back.
    AAX_Result AddInt32(const char* name, std::int32_t value);
    AAX_Result AddInt16(const char* name, std::int16_t value);
    AAX_Result AddFloat(const char* name, float value);
    AAX_Result AddDouble(const char* name, double value);
    AAX_Result AddString(const char* name, const std::string& value);

    // A lookup succeeds only for an entry of that name and that type; the first such entry wins.
    bool FindInt32(const char* name, std::int32_t* value) const;
    bool FindInt16(const char* name, std::int16_t* value) const;
    bool FindFloat(const char* name, float* value) const;
    bool FindDouble(const char* name, double* value) const;
    bool FindString(const char* name, std::string* value) const;

    /// Bytes of fData that WriteToChunk writes.
    std::int32_t GetChunkDataSize() const;

    /// Writes fSize and fData (zeroed, then filled); the record must hold GetChunkDataSize() bytes of data.
    AAX_Result WriteToChunk(AAX_SPlugInChunk* chunk) const;

    /// Replaces the entries with the chunk's. Reads nothing at or past fSize: a chunk that ends in the
    /// middle of an entry, or holds a tag the reader does not know, keeps the entries before it.
    AAX_Result LoadChunk(const AAX_SPlugInChunk* chunk);

private:
    struct Entry {
        char tag;
        std::string name;
        std::variant<std::int32_t, std::int16_t, float, double, std::string> value;
    };

    AAX_Result _add(const char* name, Entry entry);
    const Entry* _find(const char* name, char tag) const;
    /// The value of the first entry of that name and tag, copied to `value` unless that is null.
    template <class T>
    bool _find_value(const char* name, char tag, T* value) const;
    void _parse(const unsigned char* data, std::size_t size);

    std::vector<Entry> _entries;
    std::int32_t _version = -1;
};
