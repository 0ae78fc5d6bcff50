// The info panel's link goes to the shell, which starts whatever handles the address.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>

#include "core/task_manager.h"
#include "platform/win/platform_dialogs.h"
#include "platform/win/platform_view.h"
#include "tests/platform/win/prefs_test_support.h"
#include "tests/platform/win/win_test_support.h"

namespace moxa {
namespace {

// Used both as the registry key's name and as the scheme of the test addresses, so the literals
// passed to open_url must begin with the same text.
constexpr const wchar_t* scheme_key = L"pelmot-test-link";

/// Registers the helper program as the handler of "pelmot-test-link:" addresses, which adds each address
/// it is given to a file.
class Link_handler {
public:
    explicit Link_handler(const std::filesystem::path& record) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CLASSES_ROOT, scheme_key, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        // The "URL:" text and the "URL Protocol" value below are what mark a key as an address
        // scheme for the Windows shell. The second counts by being there, so its data is just a
        // terminator.
        const std::wstring marker = L"URL:pelmot test link";
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(marker.c_str()),
                       DWORD((marker.size() + 1) * sizeof(wchar_t)));
        RegSetValueExW(key, L"URL Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
        RegCloseKey(key);
        // The shell puts the address in place of %1. The quotes keep the program, the record path
        // and the address one argument each, even with spaces in them.
        const std::wstring command =
            L"\"" + test::peer_program() + L"\" opened \"" + record.wstring() + L"\" \"%1\"";
        // This call also creates the levels in between, shell and open, that do not exist yet.
        RegCreateKeyExW(HKEY_CLASSES_ROOT, (std::wstring(scheme_key) + L"\\shell\\open\\command").c_str(), 0,
                        nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       DWORD((command.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    // Deletes the key with everything below it. A plain key deletion fails while subkeys remain.
    ~Link_handler() { RegDeleteTreeW(HKEY_CLASSES_ROOT, scheme_key); }
    Link_handler(const Link_handler&) = delete;
    Link_handler& operator=(const Link_handler&) = delete;
};

TEST(Open_url, AddressReachesTheShellOnlyWhileAnEditorIsOpen) {
    test::App_data folder;
    const auto record = folder.root() / L"opened.txt";
    Link_handler handler(record);
    Task_manager tasks;
    // Queues a marker after whatever open_url has queued and waits up to thirty seconds for it.
    // This covers the hand-over to the shell, not the program the shell then starts.
    const auto worker_idle = [&] {
        std::atomic<bool> done{false};
        tasks.actor().run_async([&] { done = true; });
        return test::pump_until([&] { return done.load(); }, std::chrono::seconds(30));
    };

    // Nothing is checked right away, because a missing record could also mean a slow start. The
    // exact comparison at the end shows that this address was dropped.
    Platform_dialogs::open_url("pelmot-test-link:first", tasks.actor()); // no editor window
    ASSERT_TRUE(worker_idle());

    test::Host_window host;
    auto delegate = std::make_shared<View_delegate>(
        View_size{316, 240}, [](View_context&) {}, [](const View_event&) {});
    Platform_view view(delegate);
    // From here on an editor window exists, and it lives until the end of the test, so the second
    // address is allowed through.
    view.attach(host.get());
    Platform_dialogs::open_url("pelmot-test-link:second", tasks.actor());
    ASSERT_TRUE(worker_idle());
    // The handler is a separate process, so its file may exist for a moment before it has any
    // text. Waiting for content avoids reading it too early.
    ASSERT_TRUE(
        test::pump_until([&] { return std::filesystem::exists(record) && !test::read_file(record).empty(); },
                         std::chrono::seconds(30)));
    // The handler adds to the file, so the first address, had it been opened, would show up as a
    // line of its own.
    EXPECT_EQ(test::read_file(record), "pelmot-test-link:second\n")
        << "only the address asked for with an editor open";
}

} // namespace
} // namespace moxa
