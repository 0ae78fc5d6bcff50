#pragma once
// Sets the light/dark value for one test and puts the old state back afterwards.

#include <optional>

#include "platform/win/win32.h"

namespace moxa::test {

inline constexpr const wchar_t* personalize_key =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

inline std::optional<DWORD> read_light_theme() {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, personalize_key, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr,
                     &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

inline void write_dword(const wchar_t* name, DWORD value) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, personalize_key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

inline void delete_value(const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, personalize_key, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, name);
        RegCloseKey(key);
    }
}

inline void set_dark(bool dark) {
    write_dword(L"AppsUseLightTheme", dark ? 0 : 1);
}

/// Test programs run side by side in one prefix: a named mutex gives one of them the setting at a time.
class Theme_guard {
public:
    Theme_guard() : _mutex(CreateMutexW(nullptr, FALSE, L"pelmot_test_theme_setting")) {
        WaitForSingleObject(_mutex, 120'000);
        _saved = read_light_theme();
    }
    ~Theme_guard() {
        if (_saved)
            write_dword(L"AppsUseLightTheme", *_saved);
        else
            delete_value(L"AppsUseLightTheme");
        delete_value(L"PelmotTestProbe");
        ReleaseMutex(_mutex);
        CloseHandle(_mutex);
    }
    Theme_guard(const Theme_guard&) = delete;
    Theme_guard& operator=(const Theme_guard&) = delete;

private:
    HANDLE _mutex;
    std::optional<DWORD> _saved;
};

} // namespace moxa::test
