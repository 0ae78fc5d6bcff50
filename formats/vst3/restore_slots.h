#pragma once
// Restored parameter values on their way to the audio thread: one slot per parameter, so however many
// restores arrive before the next block, the newest value of each parameter is the one that is applied.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace moxa {

template <std::size_t Count>
class Restore_slots {
    static_assert(Count <= 32, "one bit of the pending mask per slot");

public:
    /// [any non-audio thread] Overwrites a value that has not been taken yet.
    void put(std::uint32_t index, double value) {
        if (index >= Count)
            return;
        _values[index].store(value, std::memory_order_relaxed);
        _pending.fetch_or(1u << index, std::memory_order_release);
    }

    /// [audio thread] Calls `apply(index, value)` for every slot put since the last take, by index.
    /// Lock-free and allocation-free.
    template <class Apply>
    void take(Apply&& apply) {
        auto pending = _pending.exchange(0, std::memory_order_acquire);
        for (std::uint32_t index = 0; pending != 0; ++index, pending >>= 1)
            if (pending & 1u)
                apply(index, _values[index].load(std::memory_order_relaxed));
    }

private:
    std::array<std::atomic<double>, Count> _values{};
    std::atomic<std::uint32_t> _pending{0};
};

} // namespace moxa
