/*
 * Turns the processor's and the controller's state into bytes and back. Both chunks share one
 * frame, three codes and an entry count, which read_chunk and write_chunk handle before passing
 * the streamer to the entry code of either side. Processor entries are bare floats whose position
 * is the parameter id, followed by one float for the bypass; controller entries are a
 * length-prefixed key, a type number and a value. The readers collect into local objects and hand
 * them over only at the end, so a stream that breaks off yields an empty result instead of half a
 * state.
 */
#include "formats/vst3/vst3_chunks.h"

#include "core/param_values.h"
#include "core/product_params.h"
#include "formats/vst3/vst3_ids.h"

#include "base/source/fstreamer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace moxa {

namespace {

using Steinberg::IBStreamer;

/// The value written for a parameter that state chunks do not keep, and read as "leave it alone".
constexpr float no_value = -FLT_MAX;

/// Strings are read in pieces of this many bytes, so that memory grows only with bytes that arrived.
constexpr std::int32_t read_piece = 4096;

// These numbers are stored in chunks. write_value writes the variant's index and read_value casts
// it to this enum, so each number must equal the position of its type in Pref_value; reordering
// either side would misread chunks already saved.
enum class Pref_type : std::int32_t { boolean = 0, int32 = 1, real = 2, string = 3 };

bool read_header(IBStreamer& in, std::int32_t& count) {
    std::int32_t code = 0;
    for (int i = 0; i < 3; ++i)
        if (!in.readInt32(code))
            return false; // the codes are read but never compared
    return in.readInt32(count);
}

// read_header consumes exactly three codes, so chunk_codes must keep three entries or the count
// would be read from the wrong place.
bool write_header(IBStreamer& out, std::int32_t count) {
    for (const auto code : chunk_codes)
        if (!out.writeInt32(static_cast<std::int32_t>(code)))
            return false;
    return out.writeInt32(count);
}

/// Fails unless all `length` bytes arrive.
bool read_bytes(IBStreamer& in, std::int32_t length, std::string& text) {
    // Without this test a negative length would skip the loop below and pass as an empty string.
    if (length < 0)
        return false;
    text.clear();
    // A length of 10000 is read as 4096, 4096 and 1808 bytes. With a huge length on a short
    // stream, the first piece that comes up short ends the read.
    while (length > 0) {
        const auto piece = std::min(length, read_piece);
        const auto at = text.size();
        text.resize(at + static_cast<std::size_t>(piece));
        if (in.readRaw(text.data() + at, piece) != piece)
            return false;
        length -= piece;
    }
    return true;
}

// The length goes first and no terminator follows, so a key or text may hold zero bytes. An empty
// string is just the length 0. On the way back the caller reads the length itself and passes it to
// read_bytes.
bool write_bytes(IBStreamer& out, const std::string& text) {
    if (!out.writeInt32(static_cast<std::int32_t>(text.size())))
        return false;
    const auto size = static_cast<Steinberg::TSize>(text.size());
    return size == 0 || out.writeRaw(text.data(), size) == size;
}

// The marker needs its own comparison because -FLT_MAX is finite: the clamp would turn it into 0
// and overwrite the parameter. The exact comparison holds since the marker is written and read as
// the same float. A stored 1.25 comes back as 1.0.
std::optional<double> restorable(float stored) {
    if (stored == no_value || !std::isfinite(stored))
        return std::nullopt;
    return std::clamp(static_cast<double>(stored), 0.0, 1.0);
}

std::optional<Pref_value> read_value(IBStreamer& in) {
    std::int32_t type = 0;
    if (!in.readInt32(type))
        return std::nullopt;
    switch (static_cast<Pref_type>(type)) {
    case Pref_type::boolean: {
        bool b = false;
        if (!in.readBool(b))
            return std::nullopt;
        return Pref_value{b};
    }
    case Pref_type::int32: {
        std::int32_t i = 0;
        if (!in.readInt32(i))
            return std::nullopt;
        return Pref_value{i};
    }
    case Pref_type::real: {
        double d = 0;
        if (!in.readDouble(d))
            return std::nullopt;
        return Pref_value{d};
    }
    case Pref_type::string: {
        std::int32_t length = 0;
        std::string text;
        if (!in.readInt32(length) || !read_bytes(in, length, text))
            return std::nullopt;
        return Pref_value{std::move(text)};
    }
    }
    // A type number outside the enum ends here. The size of its value is unknown, so the next
    // entry could not be found, and the caller gives up the whole chunk.
    return std::nullopt;
}

bool write_value(IBStreamer& out, const Pref_value& value) {
    if (!out.writeInt32(static_cast<std::int32_t>(value.index())))
        return false;
    return std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return out.writeBool(v);
            else if constexpr (std::is_same_v<T, std::int32_t>)
                return out.writeInt32(v);
            else if constexpr (std::is_same_v<T, double>)
                return out.writeDouble(v);
            else
                return write_bytes(out, v);
        },
        value);
}

/// Reads the header, then the entries with the count it gives; empty without a stream or a header.
template <class Result>
std::optional<Result> read_chunk(Steinberg::IBStream* stream,
                                 std::optional<Result> (*entries)(IBStreamer& in, std::uint32_t count)) {
    if (!stream)
        return std::nullopt;
    IBStreamer in(stream, kLittleEndian);
    std::int32_t count = 0;
    if (!read_header(in, count))
        return std::nullopt;
    // A negative count becomes a very large one, -1 for instance 4294967295; the entry reader then
    // goes on until the stream runs out and returns empty.
    return entries(in, static_cast<std::uint32_t>(count));
}

/// Writes the header with `count`, then the entries through `entries(out)`; false when any write fails.
template <class Entries>
bool write_chunk(Steinberg::IBStream* stream, std::size_t count, Entries entries) {
    if (!stream)
        return false;
    IBStreamer out(stream, kLittleEndian);
    return write_header(out, static_cast<std::int32_t>(count)) && entries(out);
}

std::optional<Processor_restore> read_processor_entries(IBStreamer& in, std::uint32_t stored_count) {
    // Every value is read before any is applied; those past the table are read and dropped, one at a
    // time, so a count the stream cannot hold costs no memory.
    const auto param_count = static_cast<std::uint32_t>(params_by_id.size());
    // Sized by the smaller count, so its size also tells later which ids the chunk really held.
    std::vector<float> stored(std::min(stored_count, param_count));
    for (std::uint32_t i = 0; i < stored_count; ++i) {
        float value = 0;
        if (!in.readFloat(value))
            return std::nullopt;
        if (i < stored.size())
            stored[i] = value;
    }

    Processor_restore restore;
    restore.normalized.resize(param_count);
    for (std::uint32_t id = 0; id < param_count; ++id) {
        const auto& spec = params_by_id[id];
        if (spec.role == Param_role::not_stored)
            continue;
        // With ten parameters and a chunk of eight values, ids 0 to 7 take what was stored and ids
        // 8 and 9 their defaults. Parameters that are not stored were skipped above and stay
        // empty.
        restore.normalized[id] =
            id < stored.size() ? restorable(stored[id]) : std::optional{default_normalized(spec)};
    }
    // The count does not include this float. A chunk that ends before it is still valid and leaves
    // the bypass empty.
    if (float bypass = 0; in.readFloat(bypass))
        restore.bypass = restorable(bypass);
    return restore;
}

std::optional<Edit_model> read_controller_entries(IBStreamer& in, std::uint32_t count) {
    Edit_model model;
    std::string key;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t length = 0;
        if (!in.readInt32(length) || !read_bytes(in, length, key))
            return std::nullopt;
        auto value = read_value(in);
        if (!value)
            return std::nullopt;
        // The key is copied into the model, so the same string serves as the read buffer for the
        // next entry.
        model.try_emplace(key, std::move(*value));
    }
    return model;
}

} // namespace

std::optional<Processor_restore> read_processor_chunk(Steinberg::IBStream* stream) {
    return read_chunk(stream, read_processor_entries);
}

bool write_processor_chunk(Steinberg::IBStream* stream, const double* normalized, bool bypass) {
    return write_chunk(stream, params_by_id.size(), [&](IBStreamer& out) {
        for (const auto& spec : params_by_id) {
            // A float is written even for a parameter that is not stored: leaving it out would
            // shift every later value to the wrong id.
            const auto value =
                spec.role == Param_role::not_stored ? no_value : static_cast<float>(normalized[spec.id]);
            if (!out.writeFloat(value))
                return false;
        }
        return out.writeFloat(bypass ? 1.0f : 0.0f);
    });
}

std::optional<Edit_model> read_controller_chunk(Steinberg::IBStream* stream) {
    return read_chunk(stream, read_controller_entries);
}

bool write_controller_chunk(Steinberg::IBStream* stream, const Edit_model& model) {
    // The count must match the entries written below, as the reader has no other sign of where
    // they end.
    return write_chunk(stream, model.size(), [&](IBStreamer& out) {
        for (const auto& [key, value] : model)
            if (!write_bytes(out, key) || !write_value(out, value))
                return false;
        return true;
    });
}

} // namespace moxa
