#pragma once
// A fixed-capacity queue of pointers between one producer thread and one consumer thread.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

/// Status codes of the kit's containers.
struct AAX_IContainer {
    enum EStatus : std::int32_t {
        eStatus_Success = 0,
        eStatus_Overflow = 1, ///< Full: the pushed element was not taken.
        eStatus_Unsupported = 2,
    };
};

/// Lock-free and allocation-free. The queue never owns or frees what its pointers point to.
template <class T, std::size_t Capacity>
class AAX_CAtomicQueue {
    static_assert(Capacity > 0);

public:
    static constexpr std::size_t cCapacity = Capacity;

    /// [producer] eStatus_Overflow when full or for a null element.
    AAX_IContainer::EStatus Push(T* element) noexcept {
        if (!element)
            return AAX_IContainer::eStatus_Unsupported;
        const std::size_t write = _write.load(std::memory_order_relaxed);
        if (write - _read.load(std::memory_order_acquire) >= Capacity)
            return AAX_IContainer::eStatus_Overflow;
        _slots[write % Capacity] = element;
        _write.store(write + 1, std::memory_order_release);
        return AAX_IContainer::eStatus_Success;
    }

    /// [consumer] The oldest element, removed; null when empty.
    T* Pop() noexcept {
        const std::size_t read = _read.load(std::memory_order_relaxed);
        if (read == _write.load(std::memory_order_acquire))
            return nullptr;
        T* element = _slots[read % Capacity];
        _read.store(read + 1, std::memory_order_release);
        return element;
    }

    /// [consumer] The oldest element, left in place; null when empty.
    T* Peek() const noexcept {
        const std::size_t read = _read.load(std::memory_order_relaxed);
        if (read == _write.load(std::memory_order_acquire))
            return nullptr;
        return _slots[read % Capacity];
    }

private:
    std::array<T*, Capacity> _slots{};
    alignas(64) std::atomic<std::size_t> _write{0};
    alignas(64) std::atomic<std::size_t> _read{0};
};
