#include "platform/win/module_lifetime.h"

#include "platform/win/win32.h"

#include <cstring>
#include <thread>

#ifndef _LIBCPP_HAS_THREAD_API_WIN32
#error "The modules need libc++ on the Win32 thread API (see cmake/libcxx.cmake)"
#endif

namespace moxa {

void* this_module() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&this_module), &module);
    return module;
}

namespace {

void release_runtime_slot() {
    // libc++ keeps the slot's index as the only member of its thread-record holder, which it never
    // destroys. The records of the threads the module started went with those threads, and host threads
    // never get one, so freeing the slot runs no callback.
    using Holder = std::__thread_specific_ptr<std::__thread_struct>;
    static_assert(sizeof(Holder) == sizeof(std::__libcpp_tls_key),
                  "libc++'s thread-record holder has changed");
    std::__libcpp_tls_key slot = 0;
    std::memcpy(&slot, static_cast<const void*>(&std::__thread_local_data()), sizeof slot);
    FlsFree(static_cast<DWORD>(slot));
}

} // namespace

int module_main(void*, unsigned long reason, void* reserved) {
    if (reason == DLL_PROCESS_DETACH && !reserved)
        release_runtime_slot();
    return TRUE;
}

} // namespace moxa
