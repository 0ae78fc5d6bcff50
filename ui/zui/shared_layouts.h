#pragma once

#include "ui/zui/environment.h"
#include "ui/zui/layout.h"

#include "core/param_spec.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zui {

/// Ready-made layouts that controls share; each is the body of a layout function.
namespace Shared_layouts {
/// The parameter actions of a knob or slider whose spec turns them on: "Enter value", "Restore default", and
/// with a second parameter "Sync to param", "Sync to morph" and "Swap". 200 × 84 design units, or 200 × 183
/// with the second parameter.
Node control_actions_popover(Layout::Ui_elements elements, unsigned param, std::optional<unsigned> other);
/// The choices of a choice list with a check on the current one; 200 × (30 × choices + 24) design units.
/// Empty for other kinds.
Node list_actions_popover(Layout::Ui_elements elements, const moxa::Param_spec& spec);
/// A panel titled with title and a power switch of param, veiled while that switch or the master power is
/// off, around content.
Node enable_panel(const std::string& title, unsigned param, const Layout_function& content,
                  Layout_context context, std::optional<Node> extra = std::nullopt);
} // namespace Shared_layouts

namespace Shared_actions {
/// Asks for a value as text. The answer arrives in a later frame and goes to the editor's action list of
/// that moment; a value outside the parameter's range is limited to it, and text that is no finite number
/// changes nothing.
void enter_value(const Action_context& context, unsigned param);
/// What an entered text does: one gesture to the typed value, limited to the parameter's range; nothing
/// for text that is not a finite value of the parameter.
void apply_entered_text(const moxa::Edit_context& context, const moxa::Param_spec& spec,
                        const std::string& text);
} // namespace Shared_actions

/// The value one left click on a stepped control moves to; after the last choice comes the first.
double next_step_value(double normalized, const moxa::Param_kind& kind);

/// The double as a standard output stream writes it with that precision, fixed or in default notation.
std::string format_number(double value, std::int32_t precision, bool fixed);

} // namespace zui
