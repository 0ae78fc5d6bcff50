/*
 * Runs one frame of the editor. It drains the meter updates, stops early when nothing differs from
 * the last frame shown, and otherwise lets the editor update, draws all of it or the changed
 * parts, and passes the resulting actions to the receiver and into the shared values. Meter_state
 * carries flags from one frame to the next, so every way out of run_editor_frame goes through
 * end_of_frame. Open_gestures counts the started gestures so that the receiver gets no end without
 * a start, and so that open ones can be ended together.
 */
#include "formats/common/editor_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/win/raster_surface.h"

namespace moxa {
namespace {

void end_of_frame(std::span<Meter_state> meters) {
    for (Meter_state& m : meters) {
        // With fresh off, the next peak update starts a new maximum; without an update the old
        // value stays on show.
        m.fresh = false;
        if (m.pulse) {
            m.value = 0;
            m.pulse = false;
        }
        // A peak frame that ended on a zero has shown its maximum by now, so the meter can drop.
        // No further update may come to do it, since a sender can leave out repeated zeros.
        if (m.zero_seen) {
            m.value = 0;
            m.zero_seen = false;
        }
    }
}

/// Equal, with NaN equal to NaN: a value that stays NaN is no news.
bool same(std::span<const double> a, std::span<const double> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); });
}

// Antialiased edges reach a pixel beyond the bounds they are drawn in.
constexpr double edge_margin = 2;

/// The window's pixels round what the editor's update said it changed, one rectangle for each group of
/// overlapping ones.
std::vector<Pixel_rect> changed_pixels(const zui::Frame_damage& damage, double pixel_scale) {
    std::vector<Pixel_rect> parts;
    for (const zui::Rect& r : damage.parts) {
        // Rounded outward after the margin. With x 10.3, w 5 and a scale of 1.5, left is
        // floor(13.45) = 13 and right is ceil(24.95) = 25, a width of 12.
        auto left = static_cast<std::int32_t>(std::floor(r.x * pixel_scale - edge_margin));
        auto top = static_cast<std::int32_t>(std::floor(r.y * pixel_scale - edge_margin));
        auto right = static_cast<std::int32_t>(std::ceil((r.x + r.w) * pixel_scale + edge_margin));
        auto bottom = static_cast<std::int32_t>(std::ceil((r.y + r.h) * pixel_scale + edge_margin));
        // Parts that overlap are drawn once, as the rectangle round them.
        for (auto it = parts.begin(); it != parts.end();) {
            // The comparisons are strict, so parts that merely share an edge stay separate.
            if (it->x < right && left < it->x + it->width && it->y < bottom && top < it->y + it->height) {
                left = std::min(left, it->x);
                top = std::min(top, it->y);
                right = std::max(right, it->x + it->width);
                bottom = std::max(bottom, it->y + it->height);
                parts.erase(it);
                // The grown rectangle may now reach parts that were already passed, so the search
                // starts over. This keeps the finished rectangles free of overlaps.
                it = parts.begin();
            } else {
                ++it;
            }
        }
        parts.push_back({left, top, right - left, bottom - top});
    }
    return parts;
}

} // namespace

// Tells whether the action may go on to the receiver. Nested starts on one id are counted and all
// passed on, so two starts let exactly two ends through.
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
        // An end without an open start is held back.
        if (it == _open.end())
            return false;
        if (--it->depth == 0)
            _open.erase(it);
    }
    return true;
}

void Open_gestures::end_all(const Ui_receiver& receiver) {
    std::vector<Open> open;
    // The list is emptied before the receiver is called, so a call back into this object finds no
    // open gestures and cannot end them twice.
    open.swap(_open);
    for (const Open& o : open)
        for (std::uint32_t i = 0; i < o.depth; ++i)
            receiver.action(Action_end{o.id});
}

void take_meter_update(const Meter_spec& spec, Meter_state& state, double value) {
    switch (spec.kind) {
    case Meter_kind::peak:
        // The first update of a frame discards the maximum of earlier frames, and later ones can
        // only raise it: 0.3, 0.8, 0.5 show 0.8. A NaN fails the comparison below and is never
        // taken.
        if (!state.fresh)
            state.value = 0;
        if (value > state.value)
            state.value = value;
        // The last update decides: 0.8 then 0 shows 0.8 for this frame and falls afterwards, while
        // 0 then 0.8 does not fall.
        state.zero_seen = value == 0;
        state.fresh = true;
        break;
    case Meter_kind::level:
        state.value = value;
        state.fresh = true;
        break;
    case Meter_kind::pulse:
        // The update's value is ignored; its arrival alone lights the meter until end_of_frame.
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
    // The index is checked inside the loop, so an unknown meter's update is still taken out and
    // does not block those behind it.
    while (parts.receiver.meter(update))
        if (update.index < parts.meter_specs.size() && update.index < parts.meters.size())
            take_meter_update(parts.meter_specs[update.index], parts.meters[update.index], update.value);

    // Sized by the specs; a meter without a state reads as 0.
    std::vector<double> meter_values(parts.meter_specs.size(), 0.0);
    for (std::size_t i = 0; i < meter_values.size() && i < parts.meters.size(); ++i)
        meter_values[i] = parts.meters[i].value;

    // Whatever else than the meters is new makes the editor draw in whole; meters alone make it draw
    // where they changed; with nothing new, and nothing moving, the frame ends here.
    Shown_inputs& shown = parts.shown;
    const bool news = !shown.valid || !view.input.events.empty() || view.wheel_x != 0 || view.wheel_y != 0 ||
                      !(view.modifiers == shown.modifiers) || !same(parts.values, shown.values) ||
                      !(view.size == shown.size) || view.scale != shown.scale || parts.tasks.has_ui_tasks() ||
                      (view.surface && !view.surface->has_picture());
    if (!news && same(meter_values, shown.meters) && !parts.editor.wants_frame()) {
        // Needed on this path too, or pulses and finished peaks would never fall while nothing
        // else happens. The fall changes the meter values, which brings on a drawn frame next
        // time.
        end_of_frame(parts.meters);
        return;
    }
    // Taken before this frame's actions change the values, so a value set below counts as news in
    // the next frame.
    shown = {
        .valid = true,
        .values = {parts.values.begin(), parts.values.end()},
        .meters = meter_values,
        .modifiers = view.modifiers,
        .size = view.size,
        .scale = view.scale,
    };
    zui::Frame_damage damage;
    damage.all = news;

    // The input is moved out of the view here, so view.input must not be read after this point.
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
        .canvas = nullptr,
        .size = view.size,
        .pixel_scale = view.scale,
        .damage = &damage,
    };

    // Emptied before the tasks and the editor run, so that the list holds this frame's actions
    // alone.
    parts.actions.clear();
    parts.tasks.run_ui_tasks();
    parts.editor.update_frame(frame);
    // Looked at after update_frame, which has the damage by pointer and can still change it.
    if (damage.all) {
        frame.canvas = view.draw_all();
        if (frame.canvas)
            parts.editor.draw(frame);
    } else {
        // The editor draws once per rectangle with the same frame, so drawing must not use up
        // anything the next pass needs.
        for (const Pixel_rect& part : changed_pixels(damage, frame.pixel_scale)) {
            frame.canvas = view.draw_part(part);
            if (frame.canvas)
                parts.editor.draw(frame);
        }
    }
    parts.editor.finish_frame(frame);
    // The history gets the values as they were before the actions, since the loop below is what
    // writes the new ones.
    parts.history.record_actions(parts.actions.actions, parts.values);
    // Comes before the loop, so that actions it adds to the list still go out in this frame.
    parts.history.run_request(parts.actions);

    for (const Ui_action& action : parts.actions.actions) {
        if (!parts.gestures.pass(action))
            continue;
        parts.receiver.action(action);
        if (const auto* set = std::get_if<Set_param>(&action); set && set->id < parts.values.size())
            parts.values[set->id] = set->value;
    }
    // Called after the loop, so the values passed on include this frame's changes.
    parts.actions.notify(parts.values);
    end_of_frame(parts.meters);
}

} // namespace moxa
