/*
 * Opens a file, creating it when absent, and holds a lock over it from construction to
 * destruction: shared for reading, exclusive for writing. A failed open or lock does not throw; it
 * stores the system error and leaves an invalid handle, which the read and write methods check
 * first. The two free functions at the end hold no lock and work from a path or an environment
 * variable alone.
 */
#include "core/locked_file.h"

#include <limits>

#include "platform/win/text_conversion.h"
#include "platform/win/win32.h"

namespace moxa {

namespace {

// The lock covers every byte the file could ever have.
constexpr DWORD whole_file = 0xFFFFFFFF;

// Must run straight after the failing call, since a later system call can overwrite the thread's
// error code.
std::error_code last_system_error() {
    return {int(GetLastError()), std::system_category()};
}

} // namespace

struct Locked_file::Impl {
    Mode mode = Mode::read_shared;
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool locked = false;
    std::error_code error;
};

Locked_file::Locked_file(const std::filesystem::path& path, Mode mode) : impl_(std::make_unique<Impl>()) {
    Impl& f = *impl_;
    f.mode = mode;
    const bool writing = mode == Mode::read_write_exclusive;
    // The wide form opens any path the user's folder can have, whatever the code page.
    f.handle = CreateFileW(path.c_str(), writing ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f.handle == INVALID_HANDLE_VALUE) {
        f.error = last_system_error();
        return;
    }
    // The zeroed offset starts the lock at byte 0. No fail-immediately flag is passed, so the
    // constructor waits while another handle holds a conflicting lock.
    OVERLAPPED from_start{};
    if (!LockFileEx(f.handle, writing ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, whole_file, whole_file,
                    &from_start)) {
        f.error = last_system_error();
        CloseHandle(f.handle);
        f.handle = INVALID_HANDLE_VALUE;
        return;
    }
    f.locked = true;
}

Locked_file::~Locked_file() {
    Impl& f = *impl_;
    if (f.handle == INVALID_HANDLE_VALUE)
        return;
    if (f.locked) {
        // Unlocking must name the same start and length as the lock did.
        OVERLAPPED from_start{};
        UnlockFileEx(f.handle, 0, whole_file, whole_file, &from_start);
    }
    CloseHandle(f.handle);
}

bool Locked_file::is_locked() const {
    return impl_->handle != INVALID_HANDLE_VALUE && impl_->locked;
}

std::optional<std::string> Locked_file::read_all() {
    Impl& f = *impl_;
    if (f.handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(f.handle, &size)) {
        f.error = last_system_error();
        return std::nullopt;
    }
    // One ReadFile reads less than 4 GiB; a settings file that large is not ours to parse.
    if (size.QuadPart >= LONGLONG(std::numeric_limits<DWORD>::max()) + 1)
        return std::nullopt;
    std::string bytes(std::size_t(size.QuadPart), '\0');
    if (SetFilePointer(f.handle, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        f.error = last_system_error();
        return std::nullopt;
    }
    // An empty or newly created file gives an empty string, which callers can tell from the
    // nullopt of a failure.
    if (bytes.empty())
        return bytes;
    DWORD read = 0;
    if (!ReadFile(f.handle, bytes.data(), DWORD(bytes.size()), &read, nullptr)) {
        f.error = last_system_error();
        return std::nullopt;
    }
    if (read != bytes.size())
        return std::nullopt;
    return bytes;
}

bool Locked_file::write_all(std::string_view bytes) {
    Impl& f = *impl_;
    if (f.mode != Mode::read_write_exclusive || f.handle == INVALID_HANDLE_VALUE)
        return false;
    if (bytes.size() > std::numeric_limits<DWORD>::max())
        return false;
    if (SetFilePointer(f.handle, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        f.error = last_system_error();
        return false;
    }
    DWORD written = 0;
    if (!WriteFile(f.handle, bytes.data(), DWORD(bytes.size()), &written, nullptr)) {
        f.error = last_system_error();
        return false;
    }
    // The cut below happens at the file pointer, so it must follow a complete write: 3 bytes
    // written over 10 leave the pointer at 3, and the file ends there.
    if (written != bytes.size())
        return false;
    // A shorter content leaves none of the old bytes behind.
    if (!SetEndOfFile(f.handle)) {
        f.error = last_system_error();
        return false;
    }
    FlushFileBuffers(f.handle);
    return true;
}

// Holds the latest recorded system error; a later success does not clear it, and size refusals or
// short transfers do not set it.
std::error_code Locked_file::last_error() const {
    return impl_->error;
}

std::optional<std::int64_t> file_write_time(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    // Joins the two halves into one count of 100 ns steps: high 1 and low 5 give 4294967301.
    return std::int64_t((std::uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) |
                        data.ftLastWriteTime.dwLowDateTime);
}

std::filesystem::path prefs_folder(const std::string& maker_folder, const std::string& product_folder) {
    // With no buffer the call returns the length including the terminator, so a 4-character value
    // gives 5 here and 4 in the second call. A second result of 5 or more means that the value
    // grew in between.
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (length == 0)
        return {};
    std::wstring app_data(length, L'\0');
    const DWORD copied = GetEnvironmentVariableW(L"APPDATA", app_data.data(), length);
    if (copied == 0 || copied >= length)
        return {};
    app_data.resize(copied);
    return std::filesystem::path(app_data) / utf8_to_utf16(maker_folder) / utf8_to_utf16(product_folder);
}

} // namespace moxa
