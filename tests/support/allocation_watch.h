#pragma once
// Counts, or refuses, the allocations this thread makes while a watch is alive (operator new is replaced in
// allocation_watch.cpp for the test programs that link pelmot_allocation_watch).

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
};

} // namespace moxa
