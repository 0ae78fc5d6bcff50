/*
 * Reads the light or dark setting for applications from the registry and reports it again after
 * changes under its key. The constructor starts a thread in _run, which arms a registry
 * notification, waits on it and a stop event together, then calls back. stop() joins that thread
 * before it closes the events.
 */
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

Theme_watcher::Theme_watcher(std::function<void(bool dark)> on_change)
    : Theme_watcher(std::move(on_change), nullptr) {}

Theme_watcher::Theme_watcher(std::function<void(bool dark)> on_change, std::function<void()> before_arming)
    : _on_change(std::move(on_change)), _before_arming(std::move(before_arming)) {
    // Auto-reset, so that one change wakes one wait.
    _change_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    _stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    try {
        _thread = std::thread([this] { _run(); });
    } catch (...) {
        // A constructor that throws gets no destructor call, so the events are closed here.
        _close_events();
        throw;
    }
}

Theme_watcher::~Theme_watcher() {
    stop();
}

void Theme_watcher::request_stop() {
    if (!_stop.exchange(true) && _stop_event)
        SetEvent(_stop_event);
}

void Theme_watcher::stop() {
    request_stop();
    // The thread waits on the events and may be inside a callback, so it must be gone before
    // either is released.
    if (_thread.joinable())
        _thread.join();
    _close_events();
    _on_change = nullptr;
    _before_arming = nullptr;
}

void Theme_watcher::_close_events() {
    for (void** event : {&_change_event, &_stop_event}) {
        if (*event)
            CloseHandle(*event);
        *event = nullptr;
    }
}

void Theme_watcher::_run() {
    if (!_change_event || !_stop_event)
        return;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, personalize_key, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    while (!_stop.load()) {
        if (_before_arming)
            _before_arming();
        // One call reports one change, so each pass arms again.
        if (RegNotifyChangeKeyValue(key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, _change_event, TRUE) !=
            ERROR_SUCCESS)
            break;
        const HANDLE events[] = {_change_event, _stop_event};
        // When both events are signalled the wait returns the lower index, that of the change;
        // _stop is therefore checked as well, so that a stop already requested wins over a report.
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 || _stop.load())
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
