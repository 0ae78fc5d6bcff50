#include "formats/vst3/latest_values.h"

namespace moxa {

namespace {
constexpr std::size_t reserved_entries = 256;
}

Latest_values::Latest_values() {
    for (auto& map : _maps)
        map.reserve(reserved_entries);
}

void Latest_values::publish(std::uint32_t id, double value) {
    std::lock_guard lock(_writers);
    // While this writer works the shared word says "nothing published", so the reader keeps away.
    const auto old = _unpack(_shared.exchange(_pack({0, false}), std::memory_order_acq_rel));
    try {
        if (old.published) {
            // The reader has not taken that map yet: add to it.
            _maps[old.index][id] = value;
            _shared.store(_pack(old), std::memory_order_release);
            return;
        }
        auto& fresh = _maps[_writer_spare];
        fresh.clear();
        fresh[id] = value;
    } catch (...) {
        // No room for the value (an insertion that throws leaves its map as it was): the word goes back
        // as it was, so that every map keeps its role.
        _shared.store(_pack(old), std::memory_order_release);
        throw;
    }
    _shared.store(_pack({_writer_spare, true}), std::memory_order_release);
    _writer_spare = old.index;
}

void Latest_values::take(std::span<double> cache) {
    auto seen = _shared.load(std::memory_order_acquire);
    const auto word = _unpack(seen);
    if (!word.published)
        return;
    if (!_shared.compare_exchange_strong(seen, _pack({_reader_spare, false}), std::memory_order_acq_rel,
                                         std::memory_order_relaxed))
        return;
    _reader_spare = word.index;
    for (const auto& [id, value] : _maps[word.index])
        if (id < cache.size())
            cache[id] = value;
}

} // namespace moxa
