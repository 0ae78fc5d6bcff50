/*
 * Builds the records that text, colour and action functions receive, and sends parameter edits as
 * complete gestures. Both records get their common members from one template and add their own.
 * The action methods read the values held in their context and push through its edit context. The
 * records hold spans and raw pointers into the environment and the frame, so they must not be used
 * after those are gone.
 */
#include "ui/zui/environment.h"

#include "ui/zui/overloaded.h"

#include "core/param_values.h"

#include <stdexcept>
#include <variant>

namespace zui {

namespace {

// An id beyond the frame's values reads as 0 instead of running past the span.
double value_of(std::span<const double> values, unsigned param) {
    return param < values.size() ? values[param] : 0.0;
}

/// The members the state view and the action context take alike, from the environment and the frame.
template <class Record>
void take_shared_state(Record& record, const Environment& environment, const Frame_context& frame) {
    record.layout_state = environment.layout_state;
    record.prefs = environment.prefs;
    // The record gets a span over the environment's vector, not a copy; the same holds for params
    // below. Reallocating either vector would leave the span dangling.
    record.meter_specs = environment.meter_specs;
    record.meters = frame.meters;
    record.ctrl = frame.ctrl;
    record.alt = frame.alt;
    record.shift = frame.shift;
    record.params = environment.params;
    record.values = frame.values;
    record.enable_param = environment.enable_param;
    record.selector_param = environment.selector_param;
    record.tooltip = environment.tooltip;
}

} // namespace

const moxa::Param_spec& param_spec_of(const Environment& environment, std::uint32_t param) {
    // operator[] makes no check of its own. A negative id converted to unsigned becomes very large
    // and is caught here as well.
    if (param >= environment.params.size())
        throw std::out_of_range("invalid vector subscript");
    return environment.params[param];
}

State_view make_state_view(const Environment& environment, const Frame_context& frame) {
    State_view view{
        .palette = environment.palette,
        .dark = environment.dark,
        .format = static_cast<std::int32_t>(environment.edit_context.format),
        .history = environment.edit_context.history,
    };
    take_shared_state(view, environment, frame);
    return view;
}

Action_context make_action_context(const std::shared_ptr<const Environment>& shared,
                                   const Frame_context& frame) {
    // The pointer must not be null. The context stores it as a weak_ptr, so a kept context does
    // not hold the environment alive and has to lock it before use.
    const Environment& environment = *shared;
    Action_context context{
        .edit_context = environment.edit_context,
        .modal_slot = environment.modal_slot,
        .actor = environment.actor,
        .value_rows = environment.value_rows,
        .environment = shared,
    };
    take_shared_state(context, environment, frame);
    return context;
}

void send_gesture(const moxa::Edit_context& context, unsigned param, double normalized) {
    moxa::push_action(context, moxa::Action_start{param});
    moxa::push_action(context, moxa::Set_param{param, normalized});
    moxa::push_action(context, moxa::Action_end{param});
}

void Action_context::restore_default(unsigned param) const {
    // An unknown id sends no action at all, not even a start.
    if (param >= params.size())
        return;
    send_gesture(edit_context, param, moxa::default_normalized(params[param]));
}

void Action_context::swap_values(unsigned a, unsigned b) const {
    // Both values are read before anything is pushed, so neither edit depends on the other: 0.2
    // and 0.7 become 0.7 and 0.2.
    const double va = value_of(values, a);
    const double vb = value_of(values, b);
    moxa::push_action(edit_context, moxa::Action_start{a});
    moxa::push_action(edit_context, moxa::Action_start{b});
    moxa::push_action(edit_context, moxa::Set_param{a, vb});
    moxa::push_action(edit_context, moxa::Set_param{b, va});
    moxa::push_action(edit_context, moxa::Action_end{a});
    moxa::push_action(edit_context, moxa::Action_end{b});
}

void Action_context::sync_from(unsigned a, unsigned b) const {
    // The normalized value is copied as it is, so parameters with different ranges end at the same
    // normalized value, not the same plain one.
    send_gesture(edit_context, a, value_of(values, b));
}

void Action_context::sync_to(unsigned a, unsigned b) const {
    send_gesture(edit_context, b, value_of(values, a));
}

Color resolve(const Color_spec& spec, const State_view& state) {
    // std::visit needs a branch for each alternative, so a type added to Color_spec will not
    // compile until it is handled here. An empty function throws when called.
    return std::visit(Overloaded{
                          [](const Color& c) { return c; },
                          [&](Palette_entry e) { return state.palette[e]; },
                          [&](const std::function<Color(const State_view&)>& f) { return f(state); },
                      },
                      spec);
}

std::string resolve(const Text_source& source, const State_view& state) {
    return std::visit(Overloaded{
                          [](const std::string& s) { return s; },
                          [&](const std::function<std::string(const State_view&)>& f) { return f(state); },
                      },
                      source);
}

} // namespace zui
