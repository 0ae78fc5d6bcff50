#include "core/local_prefs.h"

#include "core/locked_file.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace moxa {

namespace {

using Json = nlohmann::json;

/// A file time tells apart only writes further apart than its resolution (FAT keeps 2 s steps, NTFS the
/// system clock's tick), so another process's write soon after a time we saw may leave that time as it
/// was. Once a new time has stood this long, the watcher reads the file once more.
constexpr auto file_time_resolution = std::chrono::seconds(2);

std::int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// Deeper documents count as unparsable: writing them back would recurse this deep in the serializer,
/// and no settings file needs a tenth of it.
constexpr int max_json_depth = 128;

/// Empty content is an empty document; no comments, no trailing data.
std::optional<Json> parse_document(std::string_view bytes) {
    if (bytes.empty())
        return Json{};
    bool too_deep = false;
    Json doc = Json::parse(
        bytes,
        [&too_deep](int depth, Json::parse_event_t, Json&) {
            if (depth > max_json_depth)
                too_deep = true;
            return !too_deep;
        },
        /*allow_exceptions=*/false);
    if (too_deep || doc.is_discarded())
        return std::nullopt;
    return doc;
}

void add_pref(Prefs_map& map, std::string key, const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        map.insert_or_assign(std::move(key), value.get<std::string>());
        break;
    case Json::value_t::boolean:
        map.insert_or_assign(std::move(key), value.get<bool>());
        break;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        // The low 32 bits of the value.
        map.insert_or_assign(std::move(key), static_cast<std::int32_t>(
                                                 static_cast<std::uint32_t>(value.get<std::uint64_t>())));
        break;
    case Json::value_t::number_float:
        map.insert_or_assign(std::move(key), value.get<double>());
        break;
    default: // null, objects, arrays and binary values are not settings
        break;
    }
}

Prefs_map json_to_prefs(const Json& doc) {
    Prefs_map map;
    if (doc.is_object()) {
        for (const auto& [key, value] : doc.items())
            add_pref(map, key, value);
    } else if (doc.is_array()) {
        for (std::size_t i = 0; i < doc.size(); ++i)
            add_pref(map, std::to_string(i), doc[i]);
    } else {
        add_pref(map, "", doc);
    }
    return map;
}

void json_set_pref(Json& doc, const Local_prefs::Set_pref& change) {
    std::visit([&](const auto& value) { doc[change.key] = value; }, change.value);
}

} // namespace

struct Local_prefs::Shared {
    std::filesystem::path folder;
    Task_manager::Actor actor;
    /// [any thread] The settings file's write time as the last load, store or check saw it.
    std::atomic<std::int64_t> remembered_time{0};
    /// [any thread] When that time was first seen (steady clock, ns); -1 once the file was read again
    /// after it had stood for the file time's resolution.
    std::atomic<std::int64_t> time_seen_at{-1};

    // [UI thread] only.
    bool alive = true;
    Prefs_map map;
    On_change on_change;

    std::filesystem::path file() const { return folder.empty() ? folder : folder / file_name; }

    // [actor thread]
    static void load(const std::shared_ptr<Shared>& self);
    static void store(const std::shared_ptr<Shared>& self, const std::vector<Set_pref>& changes);
    // [any thread]
    static void post_load(const std::shared_ptr<Shared>& self);
    void remember_time_of(const std::filesystem::path& path);
    // [any thread] True when the time differs from the one remembered.
    bool remember_time(std::int64_t time);
    // [watcher thread] True once, when a remembered time has stood for the file time's resolution.
    bool time_needs_second_look();
    static void post_result(const std::shared_ptr<Shared>& self, Prefs_map map);
    // [UI thread]
    void apply_loaded(Prefs_map loaded);
};

struct Local_prefs::Watcher {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};

void Local_prefs::Shared::remember_time_of(const std::filesystem::path& path) {
    if (const auto time = file_write_time(path))
        remember_time(*time);
}

bool Local_prefs::Shared::remember_time(std::int64_t time) {
    if (remembered_time.exchange(time) == time)
        return false;
    time_seen_at.store(steady_ns());
    return true;
}

bool Local_prefs::Shared::time_needs_second_look() {
    std::int64_t seen = time_seen_at.load();
    const std::int64_t resolution_ns = std::chrono::nanoseconds(file_time_resolution).count();
    return seen >= 0 && steady_ns() - seen >= resolution_ns && time_seen_at.compare_exchange_strong(seen, -1);
}

void Local_prefs::Shared::post_load(const std::shared_ptr<Shared>& self) {
    self->actor.post([self] { load(self); });
}

void Local_prefs::Shared::post_result(const std::shared_ptr<Shared>& self, Prefs_map map) {
    Task_manager* manager = self->actor.manager();
    if (manager == nullptr)
        return;
    // A full mailbox drops the result, and the copy would miss this file content for good: forgetting
    // the file's time makes the watcher load the file again.
    if (!manager->post_to_ui([self, map = std::move(map)]() mutable { self->apply_loaded(std::move(map)); }))
        self->remembered_time.store(0);
}

void Local_prefs::Shared::load(const std::shared_ptr<Shared>& self) {
    const std::filesystem::path path = self->file();
    if (path.empty())
        return;
    try {
        Locked_file file(path, Locked_file::Mode::read_shared);
        if (!file.is_locked())
            return;
        // A read that failed says nothing about the settings: keep what we have.
        const std::optional<std::string> bytes = file.read_all();
        if (!bytes)
            return;
        const std::optional<Json> doc = parse_document(*bytes);
        if (!doc)
            return;
        self->remember_time_of(path);
        post_result(self, json_to_prefs(*doc));
    } catch (const std::exception&) {
        // A file-system or JSON error ends the load without effect.
    }
}

void Local_prefs::Shared::store(const std::shared_ptr<Shared>& self, const std::vector<Set_pref>& changes) {
    const std::filesystem::path path = self->file();
    if (path.empty())
        return;
    try {
        Locked_file file(path, Locked_file::Mode::read_write_exclusive);
        if (!file.is_locked())
            return;
        // Writing after a failed or unparsable read would wipe every other key in the file.
        const std::optional<std::string> bytes = file.read_all();
        if (!bytes)
            return;
        std::optional<Json> doc = parse_document(*bytes);
        if (!doc)
            return;
        if (doc->is_null())
            *doc = Json::object();
        for (const Set_pref& change : changes)
            json_set_pref(*doc, change);
        const std::string text = doc->dump(4, ' ', /*ensure_ascii=*/false, Json::error_handler_t::strict);
        if (!file.write_all(text))
            return;
        self->remember_time_of(path);
        post_result(self, json_to_prefs(*doc));
    } catch (const std::exception&) {
        // A key set on a document that is not an object, or text that is not UTF-8: nothing is written.
    }
}

void Local_prefs::Shared::apply_loaded(Prefs_map loaded) {
    if (!alive)
        return;
    map = std::move(loaded);
    on_change(map);
}

Local_prefs::Local_prefs(const std::string& maker_folder, const std::string& product_folder,
                         Task_manager::Actor actor, On_change on_change)
    : shared_(std::make_shared<Shared>()), watcher_(std::make_unique<Watcher>()) {
    shared_->actor = actor;
    shared_->on_change = std::move(on_change);
    try {
        shared_->folder = prefs_folder(maker_folder, product_folder);
    } catch (const std::exception&) {
        shared_->folder.clear();
    }
    if (!shared_->folder.empty()) {
        std::error_code ignored; // a folder that cannot be made only makes the loads and stores fail
        std::filesystem::create_directories(shared_->folder, ignored);
    }
    shutdown_hook_ = actor.at_shutdown([this] { stop_watching(); });
    Shared::post_load(shared_);
}

Local_prefs::~Local_prefs() {
    shutdown_hook_.reset();
    stop_watching();
    shared_->alive = false;
    shared_->on_change = nullptr;
}

std::optional<Pref_value> Local_prefs::get(const std::string& key) const {
    const auto it = shared_->map.find(key);
    if (it == shared_->map.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> Local_prefs::get_string(const std::string& key) const {
    return find_string(shared_->map, key);
}

void Local_prefs::set(std::string key, Pref_value value) {
    std::vector<Set_pref> changes{Set_pref{std::move(key), std::move(value)}};
    shared_->actor.post([shared = shared_, changes = std::move(changes)] { Shared::store(shared, changes); });
}

std::filesystem::path Local_prefs::folder_path() const {
    return shared_->folder;
}

std::filesystem::path Local_prefs::file_path() const {
    return shared_->file();
}

void Local_prefs::start_watching() {
    stop_watching();
    const std::filesystem::path path = file_path();
    if (path.empty())
        return;
    try {
        // Another instance may have stored while no editor of ours was shown, and the watcher only notices
        // the times that change from here on: load that change now.
        if (const auto time = file_write_time(path); time && shared_->remember_time(*time))
            Shared::post_load(shared_);
        watcher_->stop = false;
        // NOLINTNEXTLINE(bugprone-exception-escape): its locks and posts fail only with the process's memory
        watcher_->thread = std::thread([shared = shared_, watcher = watcher_.get(), path] {
            std::unique_lock lock(watcher->mutex);
            while (!watcher->wake.wait_for(lock, std::chrono::milliseconds(check_interval_ms),
                                           [watcher] { return watcher->stop; })) {
                lock.unlock();
                const auto time = file_write_time(path);
                if (time && (shared->remember_time(*time) || shared->time_needs_second_look()))
                    Shared::post_load(shared);
                lock.lock();
            }
        });
    } catch (const std::exception&) {
        // No thread, no watching; the file is still read at the next show.
    }
}

void Local_prefs::stop_watching() {
    if (!watcher_->thread.joinable())
        return;
    {
        std::lock_guard lock(watcher_->mutex);
        watcher_->stop = true;
    }
    watcher_->wake.notify_all();
    watcher_->thread.join();
}

bool Local_prefs::watching() const {
    return watcher_->thread.joinable();
}

std::optional<std::string> prefs_get_string(const Local_prefs* prefs, const std::string& key) {
    if (prefs == nullptr)
        return std::nullopt;
    return prefs->get_string(key);
}

void prefs_set(Local_prefs* prefs, std::string key, Pref_value value) {
    if (prefs != nullptr)
        prefs->set(std::move(key), std::move(value));
}

std::optional<std::string> find_string(const Prefs_map& map, const std::string& key) {
    const auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&it->second))
        return *text;
    return std::nullopt;
}

} // namespace moxa
