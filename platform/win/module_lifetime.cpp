#include "platform/win/module_lifetime.h"

#include "platform/win/win32.h"

#include <atomic>
#include <cstring>
#include <thread>

#ifndef _LIBCPP_HAS_THREAD_API_WIN32
#error "The modules need libc++ on the Win32 thread API (see cmake/libcxx.cmake)"
#endif

namespace moxa {

using Thread_records = std::__thread_specific_ptr<std::__thread_struct>;

/// libc++'s accessor of its thread-record holder, which builds the holder, and takes its fiber-local
/// slot, on its first call in a load. The link wraps every call of it (platform/win/CMakeLists.txt).
Thread_records& runtime_thread_records() __asm__("__real__ZNSt3__119__thread_local_dataEv");
Thread_records& runtime_thread_records_seen() __asm__("__wrap__ZNSt3__119__thread_local_dataEv");

namespace {

/// Set by the first call, which builds the holder: in this module, the start of its first std::thread.
/// A host's scan (load, ask the factory, unload) starts none.
std::atomic<bool> runtime_slot_taken{false};

} // namespace

// [any thread] Each std::thread calls it as it starts.
Thread_records& runtime_thread_records_seen() {
    Thread_records& records = runtime_thread_records();
    runtime_slot_taken.store(true);
    return records;
}

void* this_module() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&this_module), &module);
    return module;
}

namespace {

void release_runtime_slot() {
    // Never built here: building it takes a slot, and with none left in the process it would throw.
    if (!runtime_slot_taken.load())
        return;
    // libc++ keeps the slot's index as the only member of its thread-record holder, which it never
    // destroys. The records of the threads the module started went with those threads, and host threads
    // never get one, so freeing the slot runs no callback.
    static_assert(sizeof(Thread_records) == sizeof(std::__libcpp_tls_key),
                  "libc++'s thread-record holder has changed");
    std::__libcpp_tls_key slot = 0;
    std::memcpy(&slot, static_cast<const void*>(&runtime_thread_records()), sizeof slot);
    FlsFree(static_cast<DWORD>(slot));
}

} // namespace

int module_main(void*, unsigned long reason, void* reserved) {
    // Nothing may unwind into the loader, which holds its lock around this call.
    try {
        if (reason == DLL_PROCESS_DETACH && !reserved)
            release_runtime_slot();
    } catch (...) {
    }
    return TRUE;
}

} // namespace moxa
