/*
 * Builds the pop-over menus and the frame of a panel that can be switched off, and holds the value
 * steps and text conversions that go with them. The builders only describe nodes; the row actions
 * run later with the context of that moment, so they capture ids and copies. A typed value passes
 * from enter_value through the platform's dialog to apply_entered_text, which sends it as a
 * normalised gesture.
 */
#include "ui/zui/shared_layouts.h"

#include "ui/zui/button.h"
#include "ui/zui/icons.h"
#include "ui/zui/item_cell.h"
#include "ui/zui/overloaded.h"
#include "ui/zui/panels.h"
#include "ui/zui/text.h"

#include "core/param_values.h"
#include "core/value_text.h"
#include "platform/win/platform_dialogs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace zui {

namespace {

/// A pop-over row 30 design units high, inset 6 on the left.
Node action_row(Layout::Ui_elements elements, std::string_view icon, Insets icon_padding, std::string label,
                Widget_action action) {
    return Box{
        .padding = {.left = 6},
        .element = make_item_cell(elements,
                                  Item_cell::Spec{
                                      .icon = std::string(icon),
                                      .icon_padding = icon_padding,
                                      .label = std::move(label),
                                      .action = std::move(action),
                                  }),
    };
}

Insets all_sides(double v) {
    return {v, v, v, v};
}

} // namespace

namespace Shared_layouts {

Node control_actions_popover(Layout::Ui_elements elements, unsigned param, std::optional<unsigned> other) {
    Column column{.padding = {6, 12, 6, 12}};
    column.children.push_back(
        action_row(elements, icons::enter_value_icon, all_sides(6), "Enter value",
                   [param](const Action_context& c) { Shared_actions::enter_value(c, param); }));
    column.children.push_back(action_row(elements, icons::restore_default_icon, {5, 3, 5, 7},
                                         "Restore default",
                                         [param](const Action_context& c) { c.restore_default(param); }));
    // The separator and the three rows that work on a pair of parameters appear only when there is
    // a second one; otherwise the menu ends after two rows.
    if (other) {
        const unsigned b = *other;
        // Pushed once before and once after the line, which leaves 4 units on either side of it.
        const Box spacer{.height = Fixed{4}};
        column.children.push_back(spacer);
        column.children.push_back(Box{
            .height = Fixed{1},
            .padding = {.left = 8, .right = 8},
            .background = make_solid_color(elements, Palette_entry::muted, 0),
        });
        column.children.push_back(spacer);
        column.children.push_back(action_row(elements, icons::sync_param_icon, all_sides(5), "Sync to param",
                                             [param, b](const Action_context& c) { c.sync_to(param, b); }));
        column.children.push_back(action_row(elements, icons::sync_morph_icon, all_sides(5), "Sync to morph",
                                             [param, b](const Action_context& c) { c.sync_from(param, b); }));
        column.children.push_back(
            action_row(elements, icons::swap_icon, all_sides(6), "Swap",
                       [param, b](const Action_context& c) { c.swap_values(param, b); }));
    }
    return column;
}

Node list_actions_popover(Layout::Ui_elements elements, const moxa::Param_spec& spec) {
    const auto* list = std::get_if<moxa::Choice_list>(&spec.kind);
    // A parameter that is not a choice list has nothing to pick from and gets an empty box.
    if (!list)
        return Box{};
    Column column{.padding = {6, 12, 6, 12}};
    const std::uint32_t id = spec.id;
    // The row callbacks outlive this call and the spec reference may not, so they work on their
    // own copy of the kind.
    const moxa::Param_kind kind = spec.kind;
    for (std::size_t i = 0; i < list->choices.size(); ++i) {
        column.children.push_back(Box{
            .element = make_item_cell(
                elements, Item_cell::Spec{
                              .icon =
                                  [id, kind, i](const State_view& state) {
                                      // An id beyond the frame's values reads as 0 instead of past
                                      // the end.
                                      const double v = id < state.values.size() ? state.values[id] : 0.0;
                                      // The normalised value is turned back into a choice index,
                                      // so at most one row matches and carries the check mark.
                                      const bool current =
                                          static_cast<std::size_t>(moxa::to_plain(v, kind)) == i;
                                      return current ? std::string(icons::check_icon) : std::string{};
                                  },
                              .icon_padding = all_sides(8),
                              .label = std::string(list->choices[i]),
                              .font = "SourceCodePro_Regular",
                              .action =
                                  [id, kind, i](const Action_context& c) {
                                      // The inverse of the test above: the row's index is the
                                      // plain value, and the gesture carries it normalised.
                                      send_gesture(c.edit_context, id,
                                                   moxa::to_normalized(static_cast<double>(i), kind));
                                  },
                          }),
        });
    }
    return column;
}

Node enable_panel(const std::string& title, unsigned param, const Layout_function& content,
                  Layout_context context, std::optional<Node> extra) {
    Layout::Ui_elements elements = context.elements();
    // extra is moved into the row; without it a box of width 0 takes its place, so the row has six
    // children either way.
    Row title_row{
        .height = Fixed{40},
        .padding = {8, 8, 8, 0},
        .children =
            {
                Box{.width = Fixed{8}},
                boxed(Texts::panel_title(elements, title)),
                Box{.width = Fixed{8}},
                extra ? std::move(*extra) : Node{Box{.width = Fixed{0}}},
                Box{},
                Box{.width = Fixed{40}, .element = Buttons::minimal_power(elements, param, 6)},
            },
    };
    Column content_column{.padding = {8, 0, 8, 8}, .children = {content(context)}};
    return Column{
        .overlay = elements.add<Disabled_overlay>([param](const State_view& state) {
            // A negative id or one beyond the values never counts as off, so a missing parameter
            // draws no veil. For a valid id 0.49 is off and 0.5 is on.
            const auto off = [&](std::int64_t id) {
                return id >= 0 && static_cast<std::size_t>(id) < state.values.size() &&
                       state.values[static_cast<std::size_t>(id)] < 0.5;
            };
            // The veil shows when the panel's own parameter or the one named by the state is off.
            return off(param) || off(state.enable_param);
        }),
        .background = make_panel_bg(elements, Palette_entry::panel, 12),
        .children = {std::move(title_row), std::move(content_column)},
    };
}

} // namespace Shared_layouts

namespace Shared_actions {

void enter_value(const Action_context& context, unsigned param) {
    if (param >= context.params.size())
        return;
    // Copied whole, since the answer callback needs the spec after this context may be gone.
    const moxa::Param_spec spec = context.params[param];
    const moxa::Plain_range range = moxa::plain_range(spec.kind);
    std::string title = std::string("Enter value for ") + spec.name;
    // One fixed decimal, so a range of 0 to 100 reads "From 0.0 to 100.0".
    std::string label =
        "From " + format_number(range.min, 1, true) + " to " + format_number(range.max, 1, true);
    // The answer comes frames later, perhaps after the view that asked is gone: it goes to whatever action
    // list the editor holds then.
    std::weak_ptr<const Environment> environment = context.environment;
    moxa::Platform_dialogs::text_input(
        std::move(title), std::move(label),
        [environment, spec](const std::string& answer) {
            // The weak pointer does not keep the environment alive for the dialog; if it is gone
            // by now, the answer is dropped.
            if (const auto env = environment.lock())
                apply_entered_text(env->edit_context, spec, answer);
        },
        context.actor);
}

void apply_entered_text(const moxa::Edit_context& context, const moxa::Param_spec& spec,
                        const std::string& text) {
    const std::optional<double> typed = moxa::text_to_value(text, spec.kind);
    // Text that does not parse leaves the parameter alone. NaN has to be stopped here because
    // std::clamp would pass it through.
    if (!typed || !std::isfinite(*typed))
        return;
    const moxa::Plain_range range = moxa::plain_range(spec.kind);
    // Clamping happens in plain units, before normalising: 150 typed into a range of 0 to 100 is
    // sent as 100.
    send_gesture(context, spec.id, moxa::to_normalized(std::clamp(*typed, range.min, range.max), spec.kind));
}

} // namespace Shared_actions

// Takes and returns a normalised value. Toggles, choices, integers and fixed steps wrap round at
// the end of their range, while a real range moves to the next representable double towards 1 and
// stays there.
double next_step_value(double v, const moxa::Param_kind& kind) {
    return std::visit(Overloaded{
                          [&](const moxa::Toggle&) { return v <= 0.5 ? 1.0 : 0.0; },
                          [&](const moxa::Choice_list& list) {
                              const auto n = static_cast<std::uint64_t>(list.choices.size());
                              // Guards the modulo below against an empty list.
                              if (n == 0)
                                  return v;
                              // With three choices, index 1 goes to 2 and index 2 to (2 + 1) % 3 =
                              // 0.
                              const auto i = static_cast<std::uint64_t>(moxa::to_plain(v, kind));
                              return moxa::to_normalized(static_cast<double>((i + 1) % n), kind);
                          },
                          [&](const moxa::Int_range& r) {
                              const auto k = static_cast<std::int64_t>(moxa::to_plain(v, kind));
                              // Computed in 64 bits, because the count of a full 32-bit range does
                              // not fit in 32.
                              const std::int64_t span = std::int64_t{r.max} - r.min + 1;
                              if (span <= 0)
                                  return v;
                              // For a range of -2 to 2 the span is 5, and 2 gives (2 + 2 + 1) % 5
                              // = 0, which is -2 again. Adding the span before the second modulo
                              // keeps the offset from being negative when the value lies below the
                              // minimum.
                              return moxa::to_normalized(
                                  static_cast<double>(r.min + ((k - r.min + 1) % span + span) % span), kind);
                          },
                          [&](const moxa::Fixed_range& r) {
                              const double p = moxa::to_plain(v, kind);
                              // A step that would pass the maximum returns to the minimum, while
                              // one that lands on it is kept. From 0 to 1 in steps of 0.4 the
                              // values run 0, 0.4, 0.8 and then 0.
                              return r.max < p + r.step ? moxa::to_normalized(r.min, kind)
                                                        : moxa::to_normalized(p + r.step, kind);
                          },
                          [&](const moxa::Real_range&) { return std::nextafter(v, 1.0); },
                      },
                      kind);
}

std::string format_number(double value, std::int32_t precision, bool fixed) {
    std::ostringstream out;
    // The classic locale keeps the decimal point a dot and adds no digit grouping, whatever the
    // global locale is.
    out.imbue(std::locale::classic());
    out.precision(precision);
    // Decides what precision means: decimals when fixed, significant digits otherwise. At
    // precision 1, 1234.5 gives "1234.5" fixed and "1e+03" without.
    if (fixed)
        out << std::fixed;
    out << value;
    return out.str();
}

} // namespace zui
