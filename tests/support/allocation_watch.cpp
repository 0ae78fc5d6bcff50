/*
 * Replaces the global allocation operators with ones that pass through a single function,
 * allocate(), before reaching malloc. What that function counts or refuses is set in a
 * thread-local record, which the two classes arm in their constructors and disarm in their
 * destructors. The objects hold nothing themselves, so a second watch on the same thread restarts
 * the counts of the first.
 */
#include "tests/support/allocation_watch.h"

#include <cstdlib>
#include <new>

// The thread sanitizer brings its own operator new, so there the watch sees nothing and says so.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PELMOT_NO_ALLOCATION_WATCH 1
#endif
#endif

namespace {

struct Watch_state {
    int depth = 0;
    std::size_t count = 0;
    std::size_t largest = 0;
    std::size_t fail_size = 0;
    std::size_t fail_nth = 0; // 0: no allocation fails
    std::size_t seen = 0;     // of fail_size
    bool failing = false;
    std::size_t succeeding = 0; // allocations left before the refusals begin
    bool refused = false;
};

thread_local Watch_state state;

[[maybe_unused]] void* allocate(std::size_t size) {
    if (state.depth > 0) {
        ++state.count;
        if (size > state.largest)
            state.largest = size;
        // The size is compared first, so other sizes leave seen alone: after fail(64, 2), requests
        // of 64, 32 and 64 bytes throw at the third.
        if (size == state.fail_size && ++state.seen == state.fail_nth)
            throw std::bad_alloc{};
    }
    if (state.failing) {
        // The counter stays at 0 once used up, so with succeeding = 2 the third allocation and
        // those after it throw.
        if (state.succeeding == 0) {
            state.refused = true;
            throw std::bad_alloc{};
        }
        --state.succeeding;
    }
    // malloc(0) may return null, which would pass for a failure here, so an empty request takes
    // one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc{};
}

} // namespace

#ifndef PELMOT_NO_ALLOCATION_WATCH
void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception that left this noexcept function would end the program.
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace moxa {

Allocation_watch::Allocation_watch() {
    ++state.depth;
    state.count = 0;
    state.largest = 0;
}
Allocation_watch::~Allocation_watch() {
    --state.depth;
    state.fail_size = 0;
    state.fail_nth = 0;
    state.seen = 0;
}
std::size_t Allocation_watch::count() const {
    return state.count;
}
std::size_t Allocation_watch::largest() const {
    return state.largest;
}
void Allocation_watch::fail(std::size_t size, std::size_t nth) {
    state.fail_size = size;
    state.fail_nth = nth;
    state.seen = 0;
}
Allocation_failure::Allocation_failure(std::size_t succeeding) {
    state.failing = true;
    state.succeeding = succeeding;
    state.refused = false;
}
Allocation_failure::~Allocation_failure() {
    state.failing = false;
}
bool Allocation_failure::refused() const {
    return state.refused;
}

bool Allocation_watch::available() {
#ifdef PELMOT_NO_ALLOCATION_WATCH
    return false;
#else
    return true;
#endif
}

} // namespace moxa
