#pragma once
// Whole-file access under an operating-system lock over the entire file, so that no process reads a
// settings file that another one is halfway through writing and two writers never interleave. The
// platform layer defines these; core only declares them.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace moxa {

/// One object lives for one load or one store and is used by one thread.
class Locked_file {
public:
    enum class Mode : std::int32_t {
        read_shared = 0,          ///< read only, under a shared lock
        read_write_exclusive = 1, ///< read and write, under an exclusive lock
    };

    /// Opens the file, creating an empty one when none exists, and waits until the lock is granted.
    /// Never throws for file errors: they leave the object unlocked with `last_error` set.
    Locked_file(const std::filesystem::path& path, Mode mode);
    /// Unlocks and closes.
    ~Locked_file();
    Locked_file(const Locked_file&) = delete;
    Locked_file& operator=(const Locked_file&) = delete;

    bool is_locked() const;
    /// The whole content as bytes; an empty file gives an empty string, a failed read no value.
    std::optional<std::string> read_all();
    /// Replaces the whole content from the start, truncates and flushes; false on failure and in
    /// read-only mode.
    bool write_all(std::string_view bytes);
    /// The system's code of the last failure; empty when there was none.
    std::error_code last_error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// The file's last write time in the file system's own units; no value when it cannot be read. Any
/// write to the file changes it.
std::optional<std::int64_t> file_write_time(const std::filesystem::path& path);

/// The per-user folder for one maker's product: the application-data folder / maker / product. Empty
/// when the user has no application-data folder.
std::filesystem::path prefs_folder(const std::string& maker_folder, const std::string& product_folder);

} // namespace moxa
