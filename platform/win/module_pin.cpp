/*
 * Finds the module containing this code from a function's address rather than a file name; one
 * lookup leaves the reference count unchanged, the other pins the module.
 */
#include "platform/win/module_pin.h"

#include "platform/win/win32.h"

namespace moxa {

void* this_module() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&this_module), &module);
    return module;
}

void keep_module_loaded() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&keep_module_loaded), &module);
}

} // namespace moxa
