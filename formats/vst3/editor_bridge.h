#pragma once
// What the edit controller keeps for its editor views: the host's newest values, the meter updates, the
// parameters inside a UI gesture, the editor size and the views attached. Host threads write it; the
// view reads it on the UI thread without waiting for them.

#include "core/meter_spec.h"
#include "core/product_params.h"
#include "core/spsc_ring.h"
#include "formats/vst3/latest_values.h"
#include "platform/win/view_context.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

namespace moxa {

class Vst3_view;

class Editor_bridge {
public:
    static constexpr std::size_t meter_ring_size = 64;

    /// [any non-audio thread] A value the host has set: a product parameter goes to the editor unless
    /// the user is editing it; a meter value (normalized over its range) becomes a meter update. Ids
    /// outside `params` and `meters` are ignored. Throws std::bad_alloc, having changed nothing, when a
    /// value cannot be stored.
    void on_host_value(std::uint32_t id, double normalized);

    /// [UI thread] Once per frame: merges the host values published since the last take.
    void take_values(std::span<double> cache) { _latest.take(cache); }

    /// [UI thread] The view's meter pull; false when no update waits.
    bool pop_meter(Set_meter& update);

    /// [UI thread] Queues the last value of every meter, so a new view shows the current levels at once.
    void push_last_meters();

    /// [UI thread] Between these the host's values for `id` are not echoed to the editor.
    void begin_gesture(std::uint32_t id);
    void end_gesture(std::uint32_t id);
    /// [any thread]
    bool in_gesture(std::uint32_t id);

    /// [UI thread] The editor size, kept across views.
    std::optional<View_size> editor_size() const { return _editor_size; }
    void set_editor_size(View_size size) { _editor_size = size; }

    /// [any thread] The meter value most recently received, in the meter's plain range.
    double last_meter(std::uint32_t index);

    /// [UI thread] The views attached now, oldest first. One editor cannot follow two windows' pointers,
    /// so the newest shows it and the others a plain background; when the newest goes, the one attached
    /// before it takes the editor back. Attaching a view again makes it the newest.
    void view_attached(Vst3_view* view);
    void view_removed(Vst3_view* view);
    /// Null when no view is attached.
    Vst3_view* newest_view() const { return _views.empty() ? nullptr : _views.back(); }

private:
    void _push_meter_locked(std::uint32_t index, double value);

    Latest_values _latest;
    /// Producers push only while holding the writers' mutex of `_latest`: one producer at a time.
    Spsc_ring<Set_meter, meter_ring_size> _meter_ring;
    std::array<double, product_meter_count> _last_meters{}; ///< guarded by the writers' mutex of `_latest`
    std::mutex _gesture_mutex;
    std::unordered_set<std::uint32_t> _in_gesture;
    std::optional<View_size> _editor_size;
    std::vector<Vst3_view*> _views;
};

} // namespace moxa
