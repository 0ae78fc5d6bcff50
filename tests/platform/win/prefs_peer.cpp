// A second process for the settings tests.
//   store PREFIX COUNT   stores COUNT keys PREFIX_0.. one by one through the settings store, then exits 0
//                        once its own store results show every key
//   hold PATH EVENT      holds PATH under the exclusive lock, sets the named event EVENT_locked, and lets
//                        go when EVENT_release is set
//   opened PATH ADDRESS  adds a line with ADDRESS to PATH: the handler of an address the shell was asked to
//   open

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/local_prefs.h"
#include "core/locked_file.h"
#include "platform/win/win32.h"

namespace {

int store(const std::wstring& prefix, int count) {
    moxa::Task_manager tasks;
    bool done = false;
    const std::string last = std::string(prefix.begin(), prefix.end()) + "_" + std::to_string(count - 1);
    moxa::Local_prefs prefs("Quorbel Audio", "Pelmot", tasks.actor(),
                            [&](moxa::Prefs_map map) { done = done || map.count(last) > 0; });
    // A result dropped while this thread was not scheduled comes back through the watcher.
    prefs.start_watching();
    for (int i = 0; i < count; ++i)
        prefs.set(std::string(prefix.begin(), prefix.end()) + "_" + std::to_string(i), std::int32_t(i));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done) {
        if (std::chrono::steady_clock::now() > deadline)
            return 2;
        tasks.run_ui_tasks();
        Sleep(2);
    }
    return 0;
}

int hold(const std::wstring& path, const std::wstring& event) {
    HANDLE locked = CreateEventW(nullptr, TRUE, FALSE, (event + L"_locked").c_str());
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, (event + L"_release").c_str());
    moxa::Locked_file file(path, moxa::Locked_file::Mode::read_write_exclusive);
    if (!file.is_locked())
        return 3;
    SetEvent(locked);
    const bool released = WaitForSingleObject(release, 60'000) == WAIT_OBJECT_0;
    file.write_all("written by the peer");
    CloseHandle(locked);
    CloseHandle(release);
    return released ? 0 : 4;
}

int opened(const std::wstring& path, const std::wstring& address) {
    FILE* file = _wfopen(path.c_str(), L"ab");
    if (!file)
        return 5;
    const std::string utf8 = [&] {
        std::string out(std::size_t(WideCharToMultiByte(CP_UTF8, 0, address.c_str(), int(address.size()),
                                                        nullptr, 0, nullptr, nullptr)),
                        '\0');
        WideCharToMultiByte(CP_UTF8, 0, address.c_str(), int(address.size()), out.data(), int(out.size()),
                            nullptr, nullptr);
        return out;
    }();
    std::fwrite(utf8.data(), 1, utf8.size(), file);
    std::fputc('\n', file);
    std::fclose(file);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"store" && argc == 4)
        return store(argv[2], std::wcstol(argv[3], nullptr, 10));
    if (mode == L"hold" && argc == 4)
        return hold(argv[2], argv[3]);
    if (mode == L"opened" && argc == 4)
        return opened(argv[2], argv[3]);
    return 1;
}
