/*
 * Stands in for Locked_file and its helper functions with locks that live inside the process, so
 * tests can make reads, writes or locking fail on demand. Opening a file takes a shared mutex
 * chosen by its path, the destructor releases it, and reads and writes refuse to work without it.
 * The test_files functions set the switches and the folder that the rest consults.
 */
#include "tests/core/test_locked_file.h"

#include "core/locked_file.h"

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <sstream>

namespace moxa {

namespace {

struct Controls {
    // Guards app_data and the map of locks; the switches below are atomics and do without it.
    std::mutex mutex;
    std::filesystem::path app_data;
    // Entries are never erased, and a map does not move its elements, so a lock's address stays
    // valid after the mutex is released.
    std::map<std::filesystem::path, std::shared_mutex> locks;
};

Controls& controls() {
    static Controls c;
    return c;
}

std::atomic<bool> fail_reads{false};
std::atomic<bool> fail_writes{false};
std::atomic<bool> fail_locks{false};
std::atomic<bool> frozen_times{false};
std::atomic<int> opens{0};

std::shared_mutex& lock_for(const std::filesystem::path& path) {
    std::lock_guard guard(controls().mutex);
    // Normalizing makes "a/./b" and "a/b" share one lock. It works on the text alone, so a
    // relative and an absolute path to one file get separate locks.
    return controls().locks[path.lexically_normal()];
}

} // namespace

struct Locked_file::Impl {
    std::filesystem::path path;
    Mode mode = Mode::read_shared;
    // Null means no lock is held; is_locked and the destructor rely on this.
    std::shared_mutex* lock = nullptr;
    std::error_code error;
};

Locked_file::Locked_file(const std::filesystem::path& path, Mode mode) : impl_(std::make_unique<Impl>()) {
    // Counted before anything can fail, so refused opens are included.
    ++opens;
    impl_->path = path;
    impl_->mode = mode;
    if (fail_locks) {
        impl_->error = std::make_error_code(std::errc::no_lock_available);
        return;
    }
    // lock_for has released the controls' mutex by now, so waiting here for one file does not
    // block other paths.
    std::shared_mutex& lock = lock_for(path);
    if (mode == Mode::read_write_exclusive)
        lock.lock();
    else
        lock.lock_shared();
    impl_->lock = &lock;
    // Opening creates an empty file when none exists.
    if (!std::filesystem::exists(path))
        std::ofstream(path, std::ios::binary).flush();
    // Still missing after the attempt to create it, for instance because its folder does not
    // exist: the lock is given back here, and the null pointer keeps the destructor from unlocking
    // twice.
    if (!std::filesystem::exists(path)) {
        impl_->error = std::make_error_code(std::errc::no_such_file_or_directory);
        if (mode == Mode::read_write_exclusive)
            lock.unlock();
        else
            lock.unlock_shared();
        impl_->lock = nullptr;
    }
}

Locked_file::~Locked_file() {
    if (impl_->lock == nullptr)
        return;
    if (impl_->mode == Mode::read_write_exclusive)
        impl_->lock->unlock();
    else
        impl_->lock->unlock_shared();
}

bool Locked_file::is_locked() const {
    return impl_->lock != nullptr;
}

std::optional<std::string> Locked_file::read_all() {
    if (!is_locked() || fail_reads) {
        impl_->error = std::make_error_code(std::errc::io_error);
        return std::nullopt;
    }
    std::ifstream in(impl_->path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Locked_file::write_all(std::string_view bytes) {
    if (!is_locked() || impl_->mode != Mode::read_write_exclusive || fail_writes)
        return false;
    std::ofstream out(impl_->path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    // Tested after the flush, so an error in handing over buffered bytes also counts as a failure.
    return static_cast<bool>(out);
}

std::error_code Locked_file::last_error() const {
    return impl_->error;
}

std::optional<std::int64_t> file_write_time(const std::filesystem::path& path) {
    // Some runtimes give file times in whole seconds, so two writes within one second would look
    // alike; the content's hash tells every write apart that changes the file.
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec)
        return std::nullopt;
    // Comes after the error check, so a missing file still has no time even while times are
    // frozen.
    if (frozen_times)
        return 1;
    std::ifstream in(path, std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return static_cast<std::int64_t>(time.time_since_epoch().count()) ^
           static_cast<std::int64_t>(std::hash<std::string>{}(content));
}

std::filesystem::path prefs_folder(const std::string& maker_folder, const std::string& product_folder) {
    std::lock_guard guard(controls().mutex);
    // Until a test sets a folder the result is an empty path, not a relative one built from the
    // two names.
    if (controls().app_data.empty())
        return {};
    return controls().app_data / maker_folder / product_folder;
}

namespace test_files {

void set_app_data(std::filesystem::path folder) {
    std::lock_guard guard(controls().mutex);
    controls().app_data = std::move(folder);
}
void set_fail_reads(bool fail) {
    fail_reads = fail;
}
void set_fail_writes(bool fail) {
    fail_writes = fail;
}
void set_fail_locks(bool fail) {
    fail_locks = fail;
}
void set_frozen_times(bool frozen) {
    frozen_times = frozen;
}
int open_count() {
    return opens;
}

} // namespace test_files
} // namespace moxa
