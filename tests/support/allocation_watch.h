#pragma once
// Counts the allocations this thread makes while a watch is alive, and can refuse all of them or make one
// of them fail (operator new is replaced in allocation_watch.cpp for the test programs that link
// pelmot_allocation_watch).

#include <cstddef>

namespace moxa {

class Allocation_watch {
public:
    /// `refuse`: each allocation the watch sees fails with std::bad_alloc (nothrow ones give null).
    enum class Mode { count, refuse };

    explicit Allocation_watch(Mode mode = Mode::count);
    ~Allocation_watch();
    Allocation_watch(const Allocation_watch&) = delete;
    Allocation_watch& operator=(const Allocation_watch&) = delete;

    /// False where allocations cannot be watched (under the thread sanitizer).
    static bool available();

    std::size_t count() const;
    std::size_t largest() const;
    /// While the watch lives, the nth allocation of exactly `size` bytes from now on this thread throws
    /// std::bad_alloc; the ones before and after it succeed.
    void fail(std::size_t size, std::size_t nth = 1);
};

} // namespace moxa
