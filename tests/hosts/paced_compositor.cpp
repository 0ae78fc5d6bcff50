#include "tests/hosts/paced_compositor.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace pelmot_host {
namespace {

using Clock = std::chrono::steady_clock;

const Clock::time_point epoch = Clock::now();
std::atomic<std::int64_t> period_ns{0};

/// Returns at the next refresh: the first multiple of the period after now.
HRESULT WINAPI paced_flush() {
    const std::int64_t period = period_ns.load();
    if (period <= 0)
        return S_OK;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - epoch).count();
    std::this_thread::sleep_until(epoch + std::chrono::nanoseconds((now / period + 1) * period));
    return S_OK;
}

template <class T>
T* at(HMODULE module, DWORD offset) {
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + offset);
}

} // namespace

bool pace_compositor(HMODULE module, double refresh_hz) {
    if (!module || refresh_hz < 0)
        return false;
    period_ns = refresh_hz > 0 ? static_cast<std::int64_t>(1e9 / refresh_hz) : 0;
    const auto* dos = at<IMAGE_DOS_HEADER>(module, 0);
    const auto* nt = at<IMAGE_NT_HEADERS>(module, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return false;
    for (auto* library = at<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); library->Name;
         ++library) {
        if (_stricmp(at<const char>(module, library->Name), "dwmapi.dll") != 0)
            continue;
        const DWORD names_offset =
            library->OriginalFirstThunk ? library->OriginalFirstThunk : library->FirstThunk;
        auto* name = at<IMAGE_THUNK_DATA>(module, names_offset);
        auto* slot = at<IMAGE_THUNK_DATA>(module, library->FirstThunk);
        for (; name->u1.AddressOfData; ++name, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal))
                continue;
            const auto* by_name =
                at<IMAGE_IMPORT_BY_NAME>(module, static_cast<DWORD>(name->u1.AddressOfData));
            if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), "DwmFlush") != 0)
                continue;
            DWORD protection = 0;
            if (!VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &protection))
                return false;
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(&paced_flush);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
            FlushInstructionCache(GetCurrentProcess(), nullptr, 0);
            return true;
        }
    }
    return false;
}

} // namespace pelmot_host
