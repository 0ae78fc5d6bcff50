#pragma once
// A loaded module's export as the function it is.

#include <windows.h>

namespace pelmot_host {

/// The export `name` of `module` as a pointer of type F; null when the module has none. The address
/// goes through the generic function pointer type, which stands for any function, since the system hands
/// every export out as one type.
template <class F>
F export_of(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

} // namespace pelmot_host
