/*
 * Turns an ordered list of named, typed values into the byte layout of a state chunk and back.
 * Adding appends to the list and lookups scan it from the front, so a repeated name stays stored
 * but only its first entry of a type is found. Writing takes two passes, one that measures and one
 * that fills, and both must agree on every size. Loading replaces the list and stops at the first
 * entry it cannot read whole.
 */
#include "formats/aax/kit/aax_chunk_data_parser.h"

#include <bit>
#include <cstring>

namespace {

constexpr unsigned char marker[4] = {1, 1, 1, 1};

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
constexpr std::size_t padded(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

// Shifts fix the byte order whatever the machine's own: 0x01020304 is stored as 01 02 03 04.
void put_u32(unsigned char* out, std::uint32_t v) {
    out[0] = static_cast<unsigned char>(v >> 24);
    out[1] = static_cast<unsigned char>(v >> 16);
    out[2] = static_cast<unsigned char>(v >> 8);
    out[3] = static_cast<unsigned char>(v);
}

std::uint32_t get_u32(const unsigned char* in) {
    return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) | (std::uint32_t{in[2]} << 8) |
           std::uint32_t{in[3]};
}

std::uint64_t get_u64(const unsigned char* in) {
    return (std::uint64_t{get_u32(in)} << 32) | get_u32(in + 4);
}

/// The zero byte that ends a text starting at begin, searched below limit; limit when there is none.
std::size_t text_end(const unsigned char* data, std::size_t begin, std::size_t limit) {
    const void* zero = std::memchr(data + begin, 0, limit - begin);
    return zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - data) : limit;
}

} // namespace

void AAX_CChunkDataParser::Clear() {
    _entries.clear();
    _version = -1;
}

AAX_Result AAX_CChunkDataParser::_add(const char* name, Entry entry) {
    // The 2 counts the tag and its underscore, so the longest name is 253 characters; a longer one
    // would run past the reader's search limit and end the parse there.
    if (!name || std::strlen(name) + 2 > cMaxNameText)
        return AAX_ERROR_INVALID_ARGUMENT;
    entry.name = name;
    _entries.push_back(std::move(entry));
    return AAX_SUCCESS;
}

AAX_Result AAX_CChunkDataParser::AddInt32(const char* name, std::int32_t value) {
    return _add(name, {'l', {}, value});
}
AAX_Result AAX_CChunkDataParser::AddInt16(const char* name, std::int16_t value) {
    return _add(name, {'s', {}, value});
}
AAX_Result AAX_CChunkDataParser::AddFloat(const char* name, float value) {
    return _add(name, {'f', {}, value});
}
AAX_Result AAX_CChunkDataParser::AddDouble(const char* name, double value) {
    return _add(name, {'d', {}, value});
}
AAX_Result AAX_CChunkDataParser::AddString(const char* name, const std::string& value) {
    // A string ends at its first zero byte in the chunk, so that is all of it that can be stored.
    return _add(name, {'r', {}, value.substr(0, value.find('\0'))});
}

const AAX_CChunkDataParser::Entry* AAX_CChunkDataParser::_find(const char* name, char tag) const {
    if (!name)
        return nullptr;
    for (const Entry& entry : _entries)
        if (entry.tag == tag && entry.name == name)
            return &entry;
    return nullptr;
}

template <class T>
bool AAX_CChunkDataParser::_find_value(const char* name, char tag, T* value) const {
    const Entry* e = _find(name, tag);
    // A null value still tells whether the entry exists, and a miss leaves the caller's variable
    // as it was. std::get finds its type because tag and value are set to match wherever an entry
    // is made.
    if (e && value)
        *value = std::get<T>(e->value);
    return e != nullptr;
}

bool AAX_CChunkDataParser::FindInt32(const char* name, std::int32_t* value) const {
    return _find_value(name, 'l', value);
}
bool AAX_CChunkDataParser::FindInt16(const char* name, std::int16_t* value) const {
    return _find_value(name, 's', value);
}
bool AAX_CChunkDataParser::FindFloat(const char* name, float* value) const {
    return _find_value(name, 'f', value);
}
bool AAX_CChunkDataParser::FindDouble(const char* name, double* value) const {
    return _find_value(name, 'd', value);
}
bool AAX_CChunkDataParser::FindString(const char* name, std::string* value) const {
    return _find_value(name, 'r', value);
}

std::int32_t AAX_CChunkDataParser::GetChunkDataSize() const {
    // An int32 named gain: 4 for the marker, 8 for l_gain with its zero byte (7, padded), 4 for
    // the number, 16 in all.
    std::size_t size = sizeof marker;
    for (const Entry& e : _entries) {
        size += padded(2 + e.name.size() + 1);
        switch (e.tag) {
        case 'd':
            size += 8;
            break;
        case 'r':
            size += padded(std::get<std::string>(e.value).size() + 1);
            break;
        default:
            size += 4;
            break;
        }
    }
    return static_cast<std::int32_t>(size);
}

AAX_Result AAX_CChunkDataParser::WriteToChunk(AAX_SPlugInChunk* chunk) const {
    if (!chunk)
        return AAX_ERROR_NULL_OBJECT;
    const std::int32_t size = GetChunkDataSize();
    unsigned char* out = AAX_chunk_data(chunk);
    // Zeroing first means the padding needs no writes of its own, and equal entries give equal
    // bytes.
    std::memset(out, 0, static_cast<std::size_t>(size));
    std::memcpy(out, marker, sizeof marker);
    std::size_t pos = sizeof marker;
    for (const Entry& e : _entries) {
        out[pos] = static_cast<unsigned char>(e.tag);
        out[pos + 1] = '_';
        std::memcpy(out + pos + 2, e.name.c_str(), e.name.size() + 1);
        pos += padded(2 + e.name.size() + 1);
        switch (e.tag) {
        case 'l':
            put_u32(out + pos, static_cast<std::uint32_t>(std::get<std::int32_t>(e.value)));
            pos += 4;
            break;
        case 's':
            // The cast to unsigned comes before the shift: -2 becomes 0xFFFE, stored as FF FE.
            out[pos] =
                static_cast<unsigned char>(static_cast<std::uint16_t>(std::get<std::int16_t>(e.value)) >> 8);
            out[pos + 1] = static_cast<unsigned char>(std::get<std::int16_t>(e.value));
            pos += 4;
            break;
        case 'f':
            put_u32(out + pos, std::bit_cast<std::uint32_t>(std::get<float>(e.value)));
            pos += 4;
            break;
        case 'd': {
            const auto bits = std::bit_cast<std::uint64_t>(std::get<double>(e.value));
            put_u32(out + pos, static_cast<std::uint32_t>(bits >> 32));
            put_u32(out + pos + 4, static_cast<std::uint32_t>(bits));
            pos += 8;
            break;
        }
        case 'r': {
            const std::string& text = std::get<std::string>(e.value);
            std::memcpy(out + pos, text.c_str(), text.size() + 1);
            pos += padded(text.size() + 1);
            break;
        }
        default:
            break; // only the tags above are ever added
        }
    }
    // The other header fields, fVersion and the IDs among them, are left to the caller.
    chunk->fSize = size;
    return AAX_SUCCESS;
}

AAX_Result AAX_CChunkDataParser::LoadChunk(const AAX_SPlugInChunk* chunk) {
    _entries.clear();
    if (!chunk) {
        _version = -1;
        return AAX_ERROR_NULL_OBJECT;
    }
    _version = chunk->fVersion;
    // A negative size counts as no data; converted directly, it would become a huge one.
    const std::size_t size = chunk->fSize > 0 ? static_cast<std::size_t>(chunk->fSize) : 0;
    const unsigned char* data = AAX_chunk_data(chunk);
    // Without the marker, or with nothing after it, the list stays empty, yet the version is kept
    // and the call succeeds.
    if (size >= 5 && std::memcmp(data, marker, sizeof marker) == 0)
        _parse(data, size);
    return AAX_SUCCESS;
}

void AAX_CChunkDataParser::_parse(const unsigned char* data, std::size_t size) {
    std::size_t pos = sizeof marker;
    while (pos < size) {
        // Tag and name: one zero-terminated text of at most cMaxNameText characters.
        const std::size_t limit = pos + cMaxNameText + 1 < size ? pos + cMaxNameText + 1 : size;
        const std::size_t end = text_end(data, pos, limit);
        // No zero byte in reach, a text too short for tag and underscore, or a wrong second
        // character ends the parse; an empty name passes.
        if (end == limit || end - pos < 2 || data[pos + 1] != '_')
            return;
        Entry entry{static_cast<char>(data[pos]),
                    std::string(reinterpret_cast<const char*>(data) + pos + 2, end - pos - 2),
                    std::int32_t{0}};
        // Entries start at multiples of 4, so rounding the absolute position matches the writer's
        // relative padding: l_gain at 4 has its zero at 10, and its value starts at 12.
        pos = padded(end + 1);
        // The padding may carry pos past the end of a truncated chunk, where a plain subtraction
        // would wrap.
        const std::size_t left = pos < size ? size - pos : 0;
        switch (entry.tag) {
        case 'l':
            if (left < 4)
                return;
            entry.value = static_cast<std::int32_t>(get_u32(data + pos));
            pos += 4;
            break;
        case 's':
            // Two bytes are enough here, so a last int16 whose padding was cut off is still kept.
            if (left < 2)
                return;
            entry.value = static_cast<std::int16_t>((std::uint16_t{data[pos]} << 8) | data[pos + 1]);
            pos += 4;
            break;
        case 'f':
            if (left < 4)
                return;
            entry.value = std::bit_cast<float>(get_u32(data + pos));
            pos += 4;
            break;
        case 'd':
            if (left < 8)
                return;
            entry.value = std::bit_cast<double>(get_u64(data + pos));
            pos += 8;
            break;
        case 'r': {
            if (left < 1)
                return;
            const std::size_t text = text_end(data, pos, size);
            if (text == size)
                return;
            entry.value = std::string(reinterpret_cast<const char*>(data) + pos, text - pos);
            pos = padded(text + 1);
            break;
        }
        // An unknown tag gives no value length, so the next entry cannot be located.
        default:
            return;
        }
        // Reached only with a whole value, so a truncated entry never enters the list.
        _entries.push_back(std::move(entry));
    }
}
