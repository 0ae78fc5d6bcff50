#include "platform/win/theme_watcher.h"

#include <system_error>

#include "platform/win/win32.h"

namespace moxa {

namespace {

constexpr const wchar_t* personalize_key =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* light_theme_value = L"AppsUseLightTheme";

} // namespace

bool is_dark_mode() {
    DWORD value = 1;
    DWORD size = sizeof(value);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, personalize_key, light_theme_value,
                                        RRF_RT_REG_DWORD, nullptr, &value, &size);
    return status == ERROR_SUCCESS && value == 0;
}

Theme_watcher::Theme_watcher(std::function<void(bool dark)> on_change) : _on_change(std::move(on_change)) {
    // Auto-reset, so that one change wakes one wait.
    _change_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    try {
        _thread = std::thread([this] { _run(); });
    } catch (...) {
        if (_change_event)
            CloseHandle(_change_event);
        throw;
    }
}

Theme_watcher::~Theme_watcher() {
    stop();
}

void Theme_watcher::stop() {
    _stop.store(true);
    if (_change_event)
        SetEvent(_change_event);
    if (_thread.joinable())
        _thread.join();
    if (_change_event) {
        CloseHandle(_change_event);
        _change_event = nullptr;
    }
    _on_change = nullptr;
}

void Theme_watcher::_run() {
    if (!_change_event)
        return;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, personalize_key, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    while (!_stop.load()) {
        if (RegNotifyChangeKeyValue(key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, _change_event, TRUE) !=
            ERROR_SUCCESS)
            break;
        if (WaitForSingleObject(_change_event, INFINITE) != WAIT_OBJECT_0 || _stop.load())
            continue;
        try {
            _on_change(is_dark_mode());
        } catch (...) {
            // An exception must not end the host's process from this thread; the next change reports again.
        }
    }
    RegCloseKey(key);
}

} // namespace moxa
