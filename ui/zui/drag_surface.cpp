/*
 * Turns pointer gestures over a control into edit actions. Each update caches the frame's values
 * and modifier keys, then hands the input to the recognizers, whose callbacks work from those
 * caches. A drag passes through begin, move and finish, which share the last offset, the edited
 * parameter and a flag for the open action. Nothing is pushed before an environment arrives,
 * because the edit context lives in it.
 */
#include "ui/zui/continuous_controls.h"

#include "ui/zui/shared_layouts.h"

#include "core/param_values.h"
#include "core/value_rows.h"

#include <algorithm>

namespace zui {

namespace {

// The wide signed index holds both unsigned parameter ids and a selector of -1; an index outside
// the values reads as 0.
double value_at(std::span<const double> values, std::int64_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < values.size()
               ? values[static_cast<std::size_t>(index)]
               : 0.0;
}

} // namespace

Drag_surface::Drag_surface(const Control_spec& control, Drag_direction direction, double sensitivity,
                           bool actions)
    : _control(control), _direction(direction), _sensitivity(sensitivity), _actions(actions),
      _edited(control.param) {
    _setup_gestures();
}

Drag_surface::~Drag_surface() {
    // A layout built again in mid-drag takes the control away: its gesture still ends.
    _drag_finish();
}

// The callbacks capture this, so the surface must stay at one address while the recognizers live.
// Whether a right click is recognized is settled here, once, from _actions.
void Drag_surface::_setup_gestures() {
    _recognizers.clear();
    add_hover_and_press(_recognizers, _look);
    add_hint_dwell(
        _recognizers, [this] { _show_hint(); }, _environment);
    _recognizers.push_back(moxa::make_click_recognizer(
        {.began = [this](const moxa::Click_recognizer::Info&) { _apply_stored_value(); }},
        {.button = moxa::Mouse_button::left, .count = 2, .consume = false}));
    if (_actions)
        _recognizers.push_back(moxa::make_click_recognizer(
            {.began = [this](const moxa::Click_recognizer::Info&) { _open_actions(); }},
            {.button = moxa::Mouse_button::right, .count = 1, .consume = false}));
    _recognizers.push_back(moxa::make_drag_recognizer({
        .began = [this](const moxa::Drag_recognizer::Info& info) { _drag_begin(info); },
        .changed = [this](const moxa::Drag_recognizer::Info& info) { _drag_move(info); },
        .ended = [this](const moxa::Drag_recognizer::Info&) { _drag_finish(); },
        .cancelled = [this] { _drag_finish(); },
    }));
}

const moxa::Edit_context* Drag_surface::_edit_context() const {
    // The pointer leads into the shared environment and is good only while _environment holds it.
    return _environment ? &_environment->edit_context : nullptr;
}

void Drag_surface::on_environment(std::shared_ptr<const Environment> environment) {
    // The argument is empty after the move, so the lines below use the member. param_spec_of
    // throws when the control's id is not in the list.
    _environment = std::move(environment);
    if (_environment)
        _spec = param_spec_of(*_environment, _control.param);
}

void Drag_surface::set_bounds(const Rect& bounds) {
    _bounds = bounds;
    moxa::set_bounds(_recognizers, bounds);
}

void Drag_surface::update(Frame_context& frame) {
    _value = value_at(frame.values, _control.param);
    _alternate_value = value_at(frame.values, _control.alternate);
    if (_environment)
        _selector_value = value_at(frame.values, _environment->selector_param);
    _ctrl = frame.ctrl;
    _alt = frame.alt;
    _shift = frame.shift;
    // Comes last, so that callbacks run from here see this frame's values and keys, not those of
    // the frame before.
    moxa::handle_events(_recognizers, frame.input);
}

// Paints nothing; it takes the values again, so that value() and alternate_value() match the frame
// being drawn.
void Drag_surface::draw(const Frame_context& frame) {
    _value = value_at(frame.values, _control.param);
    _alternate_value = value_at(frame.values, _control.alternate);
}

void Drag_surface::_drag_begin(const moxa::Drag_recognizer::Info& info) {
    const auto* context = _edit_context();
    if (!context)
        return;
    // Alt is read only at the start: pressing or releasing it in mid-drag does not switch the
    // parameter, and the end action names the same one.
    _edited = _alt ? _control.alternate : _control.param;
    _dx = 0;
    _dy = 0;
    moxa::push_action(*context, moxa::Action_start{_edited});
    // Must be set before _drag_move, which returns at once without it. That call applies the
    // distance already covered when the drag was recognized.
    _gesture_open = true;
    _drag_move(info);
}

void Drag_surface::_drag_move(const moxa::Drag_recognizer::Info& info) {
    const auto* context = _edit_context();
    if (!context || !_gesture_open)
        return;
    const double total_x = info.x - info.start_x;
    const double total_y = info.y - info.start_y;
    // The recognizer reports positions, not steps, so each move takes the difference from the last
    // total: totals of 10 and then 14 give steps of 10 and 4. Shift pressed in mid-drag therefore
    // slows only the movement that follows.
    const double inc_x = total_x - _dx;
    const double inc_y = total_y - _dy;
    _dx = total_x;
    _dy = total_y;

    const double gain = _sensitivity * (_shift ? 0.05 : 1.0);
    const double size_x = _fixed_size.value_or(_bounds.w);
    const double size_y = _fixed_size.value_or(_bounds.h);
    const double current = _edited == _control.alternate ? _alternate_value : _value;
    // The step is added in position space and converted back afterwards, so equal drags move the
    // indicator equally far even when the value is skewed.
    double position = moxa::skew_to_position(current, 0, 1, _control.skew_mid, _control.bipolar);
    // A control squeezed to nothing has no travel to drag along.
    const auto step = [&](double inc, double size) { return size > 0 ? gain * inc / size : 0.0; };
    switch (_direction) {
    case Drag_direction::up:
        // Pointer y grows downwards, so an upward drag has a negative step. With sensitivity 1 and
        // height 100, a step of -10 adds 0.1 to the position, or 0.005 with Shift.
        position -= step(inc_y, size_y);
        break;
    case Drag_direction::right:
        position += step(inc_x, size_x);
        break;
    case Drag_direction::down:
        position += step(inc_y, size_y);
        break;
    case Drag_direction::left:
        position -= step(inc_x, size_x);
        break;
    }
    // Overshoot is dropped rather than stored, so a drag that turns back after passing the end
    // does not first have to cover the excess.
    position = std::clamp(position, 0.0, 1.0);
    moxa::push_action(*context, moxa::Set_param{_edited, skew_from_position(position, 0, 1, _control.skew_mid,
                                                                            _control.bipolar)});
}

void Drag_surface::_drag_finish() {
    if (_gesture_open) {
        // Cleared before the push, so a later call, such as the destructor's after a normal end,
        // sends no second Action_end.
        _gesture_open = false;
        if (const auto* context = _edit_context())
            moxa::push_action(*context, moxa::Action_end{_edited});
    }
    _dx = 0;
    _dy = 0;
}

void Drag_surface::_apply_stored_value() {
    if (!_environment)
        return;
    std::size_t row = 0;
    const std::int32_t selector = _environment->selector_param;
    // The sign is tested before the cast, which would turn -1 into a huge index. Without a usable
    // selector the row stays 0.
    if (selector >= 0 && static_cast<std::size_t>(selector) < _environment->params.size()) {
        const double plain =
            moxa::to_plain(_selector_value, _environment->params[static_cast<std::size_t>(selector)].kind);
        // The fraction is cut off, so 2.7 picks row 2. Values not above 0 pick row 0, as a
        // negative double must not be cast to an unsigned type.
        row = plain > 0 ? static_cast<std::size_t>(plain) : 0;
    }
    const std::uint32_t param = _alt ? _control.alternate : _control.param;
    moxa::apply_value_row(_environment->value_rows, row, param, _environment->edit_context);
}

void Drag_surface::_open_actions() {
    if (!_environment)
        return;
    const bool has_other = _control.alternate != _control.param;
    const unsigned param = _control.param;
    const std::optional<unsigned> other =
        has_other ? std::optional<unsigned>(_control.alternate) : std::nullopt;
    // The content function captures the two ids by value and not this, so it can run even after
    // the surface is gone.
    request_open(_environment->popover_slot,
                 Popover_request{
                     .anchor = _bounds,
                     .width = 200,
                     .height = has_other ? 183 : 84,
                     .content =
                         [param, other](Layout_context context) {
                             return Shared_layouts::control_actions_popover(context.elements(), param, other);
                         },
                 });
}

void Drag_surface::_show_hint() {
    // The tooltip function is tested because calling an empty std::function throws. The hint is
    // for the main parameter, even while Alt is held.
    if (_environment && _environment->tooltip)
        request_hint(*_environment, _bounds, _environment->tooltip(_control.param));
}

} // namespace zui
