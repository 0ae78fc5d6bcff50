#pragma once
// The per-user settings in one JSON file shared by every instance in every process. The UI thread reads
// an in-memory copy; every file access runs on the instance's actor under a file lock, and a watcher
// thread notices changes made by others.

#include "core/pref_value.h"
#include "core/task_manager.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace moxa {

using Prefs_map = std::unordered_map<std::string, Pref_value>;

class Local_prefs {
public:
    /// One change handed to a store.
    struct Set_pref {
        std::string key;
        Pref_value value;
    };
    using On_change = std::function<void(Prefs_map)>;

    /// [UI thread] Creates the folder when missing and queues the first load.
    Local_prefs(const std::string& maker_folder, const std::string& product_folder, Task_manager::Actor actor,
                On_change on_change);
    /// [UI thread] Stops watching. Loads and stores still queued complete without this object, and
    /// their results are dropped.
    ~Local_prefs();
    Local_prefs(const Local_prefs&) = delete;
    Local_prefs& operator=(const Local_prefs&) = delete;

    /// [UI thread] From the in-memory copy.
    std::optional<Pref_value> get(const std::string& key) const;
    /// [UI thread] The value when it is a string.
    std::optional<std::string> get_string(const std::string& key) const;
    /// [UI thread] Queues a store of the key. The copy and the callback change once the store has
    /// finished, at the next UI frame.
    void set(std::string key, Pref_value value);

    /// [UI thread] Checks the file twice a second and reloads it when someone else changed it; a change
    /// made while nothing watched is loaded at once.
    void start_watching();
    /// [UI thread] Wakes and joins the watcher; returns within a few milliseconds.
    void stop_watching();
    /// [UI thread] True while the watcher thread runs.
    bool watching() const;

    /// The folder of the settings file; empty when the user has none.
    std::filesystem::path folder_path() const;
    std::filesystem::path file_path() const;

    static constexpr const char* file_name = "settings.json";
    static constexpr int check_interval_ms = 500;

private:
    struct Shared;
    struct Watcher;

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<Watcher> watcher_;
    Task_manager::Shutdown_hook shutdown_hook_;
};

/// [UI thread] Through a pointer that may be null.
std::optional<std::string> prefs_get_string(const Local_prefs* prefs, const std::string& key);
void prefs_set(Local_prefs* prefs, std::string key, Pref_value value);

/// The string value of a key.
std::optional<std::string> find_string(const Prefs_map& map, const std::string& key);

} // namespace moxa
