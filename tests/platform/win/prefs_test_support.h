#pragma once
// A private application-data folder per test, files read and written directly, and a second process.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win/win32.h"

namespace moxa::test {

/// Points APPDATA at a fresh folder for the test's life and puts the old value back afterwards.
class App_data {
public:
    App_data() {
        wchar_t old[32768] = {};
        if (GetEnvironmentVariableW(L"APPDATA", old, 32768) > 0)
            _saved = old;
        _had = !_saved.empty();
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        static int serial = 0;
        _root = std::filesystem::path(temp) /
                (L"pelmot test " + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial) +
                 L"-" + std::to_wstring(GetTickCount64()));
        std::filesystem::create_directories(_root);
        SetEnvironmentVariableW(L"APPDATA", _root.c_str());
    }
    ~App_data() {
        SetEnvironmentVariableW(L"APPDATA", _had ? _saved.c_str() : nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
    }
    App_data(const App_data&) = delete;
    App_data& operator=(const App_data&) = delete;

    const std::filesystem::path& root() const { return _root; }
    std::filesystem::path settings() const { return _root / L"Quorbel Audio" / L"Pelmot" / L"settings.json"; }

private:
    std::wstring _saved;
    bool _had = false;
    std::filesystem::path _root;
};

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

/// The helper program built beside the test programs.
inline std::wstring peer_program() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return (std::filesystem::path(self).parent_path() / L"platform_prefs_peer.exe").wstring();
}

/// A second process running the helper with the given arguments; it inherits the environment.
class Peer {
public:
    explicit Peer(const std::wstring& arguments) {
        std::wstring command = L"\"" + peer_program() + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        _started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &_process) != 0;
        if (_started)
            CloseHandle(_process.hThread);
    }
    ~Peer() {
        if (_started) {
            if (WaitForSingleObject(_process.hProcess, 30'000) != WAIT_OBJECT_0)
                TerminateProcess(_process.hProcess, 99);
            CloseHandle(_process.hProcess);
        }
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool started() const { return _started; }
    /// The exit code, or none when it did not end in time.
    std::optional<DWORD> wait(std::chrono::milliseconds timeout = std::chrono::seconds(60)) const {
        if (WaitForSingleObject(_process.hProcess, DWORD(timeout.count())) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(_process.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION _process{};
    bool _started = false;
};

} // namespace moxa::test
