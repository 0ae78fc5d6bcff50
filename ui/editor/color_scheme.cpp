// The user's colour scheme: kept in the per-user settings file, shared by every instance.

#include <string>
#include <utility>

#include "ui/editor/palettes.h"
#include "ui/editor/plug_editor.h"

namespace moxa {
namespace {

constexpr const char* scheme_key = "color_scheme";

// Only the exact string "dark" counts; a missing key or another value means light.
bool holds_dark(const Local_prefs* prefs) {
    const std::optional<std::string> scheme = prefs_get_string(prefs, scheme_key);
    return scheme.has_value() && *scheme == "dark";
}

} // namespace

// _dark is stored even without an environment, because on_gui_create() builds the first palette
// from it. The redraw follows from wants_frame(), which compares the environment's flag with the
// scheme last drawn.
void Plug_editor::apply_prefs(const Prefs_map& prefs) {
    const std::optional<std::string> scheme = find_string(prefs, scheme_key);
    _dark = scheme.has_value() && *scheme == "dark";
    if (_environment) {
        _environment->dark = _dark;
        _environment->palette = make_palette(_dark);
    }
}

// Names the stored scheme, not the one a click would switch to.
std::string Plug_editor::color_scheme_label(const zui::State_view& state) {
    return holds_dark(state.prefs) ? "Dark" : "Light";
}

// Only writes the setting; the colours change in apply_prefs().
void Plug_editor::toggle_color_scheme(const zui::Action_context& context) {
    if (context.prefs == nullptr)
        return;
    prefs_set(context.prefs, scheme_key,
              Pref_value{std::string(holds_dark(context.prefs) ? "light" : "dark")});
}

} // namespace moxa
