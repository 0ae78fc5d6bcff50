// A hostile workstation: every scenario is seeded, so a failure repeats with the seed it prints.
//
//   hostile_vst3.exe [--seed=N] [--rounds=N] [--seconds=S] [GoogleTest options]
//
// --seed: the first round's seed (default 1); --rounds: rounds of each scenario (default 1);
// --seconds: repeat each scenario's rounds until this much time has passed (the long run).
// --scan-without-fiber-slots alone makes the program the child process of a module scan scenario.

#include "tests/hostile/hostile_host.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

bool take(std::string_view arg, std::string_view name, const char*& value) {
    if (!arg.starts_with(name))
        return false;
    value = arg.data() + name.size();
    return true;
}

/// A crash in the module ends the run with its code and address instead of waiting in a debugger.
LONG WINAPI report_crash(EXCEPTION_POINTERS* info) {
    const auto* record = info->ExceptionRecord;
    HMODULE module = nullptr;
    char name[MAX_PATH] = "?";
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCSTR>(record->ExceptionAddress), &module))
        GetModuleFileNameA(module, name, sizeof name);
    std::fprintf(stderr, "crash: exception %#lx at %p in %s (%#llx from its base)\n", record->ExceptionCode,
                 record->ExceptionAddress, name,
                 static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(record->ExceptionAddress) -
                                                 reinterpret_cast<std::uintptr_t>(module)));
    // The unwound frames from here, through the exception's dispatch, into the faulting code.
    void* frames[48] = {};
    const USHORT depth = RtlCaptureStackBackTrace(0, 48, frames, nullptr);
    for (USHORT f = 0; f < depth; ++f) {
        HMODULE owner = nullptr;
        char owner_name[MAX_PATH] = "?";
        if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                   GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCSTR>(frames[f]), &owner))
            GetModuleFileNameA(owner, owner_name, sizeof owner_name);
        std::fprintf(stderr, "  frame %s+%#llx\n", owner_name,
                     static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(frames[f]) -
                                                     reinterpret_cast<std::uintptr_t>(owner)));
    }
    // What the stack holds that points into a module: the likely return addresses, innermost first.
    const auto* stack = reinterpret_cast<const std::uintptr_t*>(info->ContextRecord->Rsp);
    for (int i = 0, shown = 0; i < 2048 && shown < 24; ++i) {
        HMODULE owner = nullptr;
        if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                    GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCSTR>(stack[i]), &owner))
            continue;
        if (stack[i] < reinterpret_cast<std::uintptr_t>(owner))
            continue; // small numbers are taken for this program
        char owner_name[MAX_PATH] = "?";
        GetModuleFileNameA(owner, owner_name, sizeof owner_name);
        std::fprintf(stderr, "  %s+%#llx\n", owner_name,
                     static_cast<unsigned long long>(stack[i] - reinterpret_cast<std::uintptr_t>(owner)));
        ++shown;
    }
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

int main(int argc, char** argv) {
    SetUnhandledExceptionFilter(report_crash);
    if (argc == 2 && std::string_view(argv[1]) == pelmot_hostile::scan_child_option)
        return pelmot_hostile::scan_child_main();
    ::testing::InitGoogleTest(&argc, argv);
    auto& options = pelmot_hostile::run_options();
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (take(argv[i], "--seed=", value))
            options.seed = std::strtoull(value, nullptr, 10);
        else if (take(argv[i], "--rounds=", value))
            options.rounds = std::max(1, std::atoi(value));
        else if (take(argv[i], "--seconds=", value))
            options.seconds = std::strtod(value, nullptr);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("seed %llu, %d rounds, %.0f s per scenario\n", static_cast<unsigned long long>(options.seed),
                options.rounds, options.seconds);
    return RUN_ALL_TESTS();
}
