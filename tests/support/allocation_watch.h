#pragma once
// Counts the allocations this thread makes while a watch is alive, or makes them fail (operator new is
// replaced in allocation_watch.cpp for the test programs that link pelmot_allocation_watch).

#include <cstddef>

namespace moxa {

class Allocation_watch {
public:
    Allocation_watch();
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

/// While it lives, this thread's allocations throw std::bad_alloc (a nothrow one gives null) once the
/// given number of them has succeeded: a test that raises the number step by step until nothing is
/// refused meets every allocation of the code it runs.
class Allocation_failure {
public:
    explicit Allocation_failure(std::size_t succeeding);
    ~Allocation_failure();
    Allocation_failure(const Allocation_failure&) = delete;
    Allocation_failure& operator=(const Allocation_failure&) = delete;

    /// Whether an allocation was refused since the failure began.
    bool refused() const;
};

} // namespace moxa
