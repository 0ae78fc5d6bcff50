#include "formats/common/editor_frame.h"

#include <algorithm>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

namespace moxa {
namespace {

void end_of_frame(std::span<Meter_state> meters) {
    for (Meter_state& m : meters) {
        m.fresh = false;
        if (m.pulse) {
            m.value = 0;
            m.pulse = false;
        }
        if (m.zero_seen) {
            m.value = 0;
            m.zero_seen = false;
        }
    }
}

} // namespace

bool Open_gestures::pass(const Ui_action& action) {
    if (const auto* start = std::get_if<Action_start>(&action)) {
        auto it = std::find_if(_open.begin(), _open.end(), [&](const Open& o) { return o.id == start->id; });
        if (it == _open.end())
            _open.push_back({start->id, 1});
        else
            ++it->depth;
        return true;
    }
    if (const auto* end = std::get_if<Action_end>(&action)) {
        auto it = std::find_if(_open.begin(), _open.end(), [&](const Open& o) { return o.id == end->id; });
        if (it == _open.end())
            return false;
        if (--it->depth == 0)
            _open.erase(it);
    }
    return true;
}

void Open_gestures::end_all(const Ui_receiver& receiver) {
    std::vector<Open> open;
    open.swap(_open);
    for (const Open& o : open)
        for (std::uint32_t i = 0; i < o.depth; ++i)
            receiver.action(Action_end{o.id});
}

void take_meter_update(const Meter_spec& spec, Meter_state& state, double value) {
    switch (spec.kind) {
    case Meter_kind::peak:
        if (!state.fresh)
            state.value = 0;
        if (value > state.value)
            state.value = value;
        state.zero_seen = value == 0;
        state.fresh = true;
        break;
    case Meter_kind::level:
        state.value = value;
        state.fresh = true;
        break;
    case Meter_kind::pulse:
        state.value = 1.0;
        state.pulse = true;
        break;
    default:
        break;
    }
}

void run_editor_frame(const Editor_frame_parts& parts, View_context& view) {
    parts.tasks.set_ui_thread(std::this_thread::get_id());

    Set_meter update{};
    while (parts.receiver.meter(update))
        if (update.index < parts.meter_specs.size() && update.index < parts.meters.size())
            take_meter_update(parts.meter_specs[update.index], parts.meters[update.index], update.value);

    std::vector<double> meter_values(parts.meter_specs.size(), 0.0);
    for (std::size_t i = 0; i < meter_values.size() && i < parts.meters.size(); ++i)
        meter_values[i] = parts.meters[i].value;

    zui::Frame_context frame{
        .values = parts.values,
        .meters = meter_values,
        .time = view.time,
        .input = std::move(view.input),
        .wheel_x = view.wheel_x,
        .wheel_y = view.wheel_y,
        .command = view.modifiers.command,
        .ctrl = view.modifiers.ctrl,
        .alt = view.modifiers.alt,
        .shift = view.modifiers.shift,
        .canvas = view.canvas,
        .size = view.size,
        .pixel_scale = view.scale,
    };

    parts.actions.clear();
    parts.tasks.run_ui_tasks();
    parts.editor.draw_frame(frame);
    parts.history.record_actions(parts.actions.actions, parts.values);
    parts.history.run_request(parts.actions);

    for (const Ui_action& action : parts.actions.actions) {
        if (!parts.gestures.pass(action))
            continue;
        parts.receiver.action(action);
        if (const auto* set = std::get_if<Set_param>(&action); set && set->id < parts.values.size())
            parts.values[set->id] = set->value;
    }
    parts.actions.notify(parts.values);
    end_of_frame(parts.meters);
}

} // namespace moxa
