// Every operator new of a delivered module takes its memory from a heap of the module's own, which goes
// when the host frees the module. The graphics library keeps its process-wide objects (glyph cache, gamma
// tables, colour space, empty path, ...) in blocks that it never frees, some 4.5 KiB a load, and a module
// that really unloads makes them anew in each load. Linked into the modules alone: the test programs
// count their allocations through operators of their own.

#include "platform/win/win32.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <locale>
#include <new>

namespace moxa {
namespace {

HANDLE module_heap = nullptr;

HANDLE heap() {
    // The first allocation comes while the loader starts the module (under its lock), on one thread.
    if (!module_heap)
        module_heap = HeapCreate(0, 0, 0);
    return module_heap;
}

void* allocate(std::size_t size) {
    for (;;) {
        if (void* block = HeapAlloc(heap(), 0, size ? size : 1))
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

// An aligned block keeps the address of the heap's block in the word below it.
void* allocate_aligned(std::size_t size, std::size_t alignment) {
    alignment = alignment < alignof(void*) ? alignof(void*) : alignment;
    if (size > SIZE_MAX - alignment - sizeof(void*))
        throw std::bad_alloc();
    auto* block = static_cast<std::byte*>(allocate(size + alignment + sizeof(void*)));
    const auto after_word = reinterpret_cast<std::uintptr_t>(block + sizeof(void*));
    auto* aligned =
        reinterpret_cast<std::byte*>((after_word + alignment - 1) & ~std::uintptr_t(alignment - 1));
    std::memcpy(aligned - sizeof(void*), static_cast<const void*>(&block), sizeof block);
    return aligned;
}

/// A block can only come from the heap that exists; once the heap is gone with the module, a late delete
/// (a static object of the runtime's own, destroyed after ours) has nothing left to give back.
void release(void* block) {
    if (block && module_heap)
        HeapFree(module_heap, 0, block);
}

void free_aligned(void* aligned) {
    if (!aligned)
        return;
    void* block = nullptr;
    std::memcpy(static_cast<void*>(&block), static_cast<std::byte*>(aligned) - sizeof(void*), sizeof block);
    release(block);
}

bool process_ending() {
    using Query = BOOLEAN(WINAPI*)();
    const auto query = reinterpret_cast<Query>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlDllShutdownInProgress")));
    return !query || query();
}

/// Made before every other static object of the module, so that it is destroyed after them all, when the
/// module's code has nothing left on the heap that it will touch. It also gives back the C locale that the
/// C++ runtime makes once for its number formatting and then only forgets (some 1 KiB of the C runtime's
/// heap a load); the runtime's own copy of it is destroyed by then.
class Heap_end {
public:
    Heap_end() : _c_locale(std::__cloc()) {}
    ~Heap_end() {
        // At the process's end other threads may still be in the module.
        if (process_ending())
            return;
        _free_locale(_c_locale);
        HeapDestroy(module_heap);
        module_heap = nullptr;
    }
    Heap_end(const Heap_end&) = delete;
    Heap_end& operator=(const Heap_end&) = delete;

private:
    _locale_t _c_locale;
};

Heap_end heap_end __attribute__((init_priority(101)));

} // namespace
} // namespace moxa

// The runtime's other forms of new and delete come down to these four.
void* operator new(std::size_t size) {
    return moxa::allocate(size);
}
void operator delete(void* block) noexcept {
    moxa::release(block);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return moxa::allocate_aligned(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* block, std::align_val_t) noexcept {
    moxa::free_aligned(block);
}
