/*
 * Sorts what the host sets into two paths to the UI thread. Parameter values go through `_latest`,
 * where newer ones replace older ones, and meter values go through a ring that keeps them in
 * order. Both paths share one writers' mutex, while open gestures have their own.
 */
#include "formats/vst3/editor_bridge.h"

#include "core/product_params.h"
#include "formats/vst3/vst3_ids.h"

#include <algorithm>
#include <cmath>

namespace moxa {

void Editor_bridge::on_host_value(std::uint32_t id, double normalized) {
    // NaN and infinity stop here, before they can reach the editor or the clamp below.
    if (!std::isfinite(normalized) || in_gesture(id))
        return;
    if (id < params_by_id.size()) {
        // `publish` locks the writers' mutex itself, so it must not be called with that mutex
        // held.
        _latest.publish(id, normalized);
        return;
    }
    // Wraps to a huge number for an id below the first meter; the first test of the next condition
    // rejects that case.
    const auto meter = id - meter_param(0);
    if (id < meter_param(0) || meter >= meter_specs.size() || meter >= _last_meters.size())
        return;
    const auto& spec = meter_specs[meter];
    // For a range of -60 to 0, a normalized 0.25 gives -45.
    const double plain = spec.min + (spec.max - spec.min) * std::clamp(normalized, 0.0, 1.0);
    std::lock_guard lock(_latest.writers_mutex());
    _push_meter_locked(meter, plain);
}

void Editor_bridge::_push_meter_locked(std::uint32_t index, double value) {
    _meter_ring.push(Set_meter{index, value}); // a full ring drops the newest update
    // Stored even when the ring was full, so `push_last_meters` can still deliver the newest level
    // later.
    _last_meters[index] = value;
}

bool Editor_bridge::pop_meter(Set_meter& update) {
    const auto next = _meter_ring.pop();
    if (!next)
        return false;
    update = *next;
    return true;
}

void Editor_bridge::push_last_meters() {
    // Here the UI thread acts as a producer, so it needs the same lock as the host threads.
    std::lock_guard lock(_latest.writers_mutex());
    for (std::uint32_t i = 0; i < _last_meters.size(); ++i)
        _push_meter_locked(i, _last_meters[i]);
}

double Editor_bridge::last_meter(std::uint32_t index) {
    std::lock_guard lock(_latest.writers_mutex());
    return index < _last_meters.size() ? _last_meters[index] : 0.0;
}

void Editor_bridge::begin_gesture(std::uint32_t id) {
    std::lock_guard lock(_gesture_mutex);
    _in_gesture.insert(id);
}

void Editor_bridge::end_gesture(std::uint32_t id) {
    std::lock_guard lock(_gesture_mutex);
    _in_gesture.erase(id);
}

bool Editor_bridge::in_gesture(std::uint32_t id) {
    std::lock_guard lock(_gesture_mutex);
    return _in_gesture.contains(id);
}

void Editor_bridge::view_attached(Vst3_view* view) {
    // Removing first keeps each view in the list once and moves a repeated one to the back.
    view_removed(view);
    _views.push_back(view);
}

void Editor_bridge::view_removed(Vst3_view* view) {
    std::erase(_views, view);
}

} // namespace moxa
