#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <unordered_map>

namespace moxa {

/// Hands the host's parameter values to the editor's frame. Writers (any host thread but the audio
/// thread) serialise on a mutex; the one reader never blocks and never allocates. Three maps rotate
/// between the roles writer's spare, shared and reader's spare, so a writer and the reader never
/// touch the same map; each published map holds only the values set since the reader last took one.
class Latest_values {
public:
    Latest_values();

    /// [any non-audio thread] Takes the writers' mutex. Throws std::bad_alloc when the value cannot be
    /// stored; what was published before stays published.
    void publish(std::uint32_t id, double value);

    /// [UI thread] Merges the values published since the last take into the cache (ids below its
    /// size only). When nothing is published, or a writer is at work, the cache is left unchanged.
    void take(std::span<double> cache);

    /// Also guards the editor bridge's meter ring, so that the ring has one producer at a time.
    std::mutex& writers_mutex() { return _writers; }

private:
    /// {map index; published} packed into one word, so that it changes hands atomically.
    struct Published_index {
        std::uint32_t index;
        bool published;
    };
    static std::uint64_t _pack(Published_index p) { return p.index | (p.published ? 1ull << 32 : 0); }
    static Published_index _unpack(std::uint64_t w) {
        return {static_cast<std::uint32_t>(w), (w >> 32) != 0};
    }

    std::mutex _writers;
    std::array<std::unordered_map<std::uint32_t, double>, 3> _maps;
    std::uint32_t _reader_spare = 0;
    std::atomic<std::uint64_t> _shared{_pack({1, false})};
    std::uint32_t _writer_spare = 2;
};

} // namespace moxa
