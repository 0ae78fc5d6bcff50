#pragma once
// A fixed ring between exactly one producer thread and one consumer thread.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace moxa {

/// Hands values from one thread to one other without locking or allocating.
template <class T, std::size_t Capacity>
class Spsc_ring {
    static_assert(Capacity > 0 && (Capacity & (Capacity - 1)) == 0, "the counters wrap, so the size is 2^n");
    static_assert(Capacity <= (std::size_t{1} << 31));
    static_assert(std::is_trivially_copyable_v<T>, "entries are copied in and out as they are");

public:
    /// [producer] False when full: the newest value is the one that is lost.
    bool push(const T& value) {
        const std::uint32_t write = write_.load(std::memory_order_relaxed);
        if (write - read_.load(std::memory_order_acquire) >= Capacity)
            return false;
        slots_[write % Capacity] = value;
        write_.store(write + 1, std::memory_order_release);
        return true;
    }

    /// [consumer]
    std::optional<T> pop() {
        const std::uint32_t read = read_.load(std::memory_order_relaxed);
        if (read == write_.load(std::memory_order_acquire))
            return std::nullopt;
        T value = slots_[read % Capacity];
        read_.store(read + 1, std::memory_order_release);
        return value;
    }

    static constexpr std::size_t capacity() { return Capacity; }

private:
    std::array<T, Capacity> slots_{};
    alignas(64) std::atomic<std::uint32_t> read_{0};
    alignas(64) std::atomic<std::uint32_t> write_{0};
};

/// The entry of the rings that carry one value per parameter.
struct Indexed_value {
    std::uint32_t index = 0;
    double value = 0.0;
};

} // namespace moxa
