// Feeds arbitrary bytes to both chunk readers. Whatever a reader accepts must write back and read back
// to the same thing.

#include "formats/vst3/vst3_chunks.h"

#include "public.sdk/source/common/memorystream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

/// Equal entries, with doubles compared by their bits (a stored NaN must come back as that NaN).
bool same(const moxa::Edit_model& a, const moxa::Edit_model& b) {
    if (a.size() != b.size())
        return false;
    for (const auto& [key, value] : a) {
        const auto it = b.find(key);
        if (it == b.end() || it->second.index() != value.index())
            return false;
        if (const auto* d = std::get_if<double>(&value)) {
            // Bit for bit, so that a NaN read back is the NaN that was written.
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
            if (std::memcmp(d, &std::get<double>(it->second), sizeof(double)) != 0)
                return false;
        } else if (!(it->second == value)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<char> bytes(data, data + size);
    {
        Steinberg::MemoryStream in(bytes.data(), static_cast<Steinberg::TSize>(bytes.size()));
        if (const auto restore = moxa::read_processor_chunk(&in)) {
            check(restore->normalized.size() == 5);
            for (const auto& value : restore->normalized)
                check(!value || (*value >= 0 && *value <= 1));
            check(!restore->bypass || (*restore->bypass >= 0 && *restore->bypass <= 1));
        }
    }
    Steinberg::MemoryStream in(bytes.data(), static_cast<Steinberg::TSize>(bytes.size()));
    if (const auto model = moxa::read_controller_chunk(&in)) {
        Steinberg::MemoryStream out;
        check(moxa::write_controller_chunk(&out, *model));
        Steinberg::MemoryStream again_stream(out.getData(), out.getSize());
        const auto again = moxa::read_controller_chunk(&again_stream);
        check(again && same(*again, *model));
    }
    return 0;
}
