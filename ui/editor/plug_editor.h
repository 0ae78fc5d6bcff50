#pragma once
// The product's editor: one per plug-in instance, outliving every view that shows it.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/local_prefs.h"
#include "core/product_params.h"
#include "core/task_manager.h"
#include "core/ui_action.h"
#include "core/value_rows.h"
#include "platform/win/view_event.h"
#include "ui/zui/environment.h"
#include "ui/zui/layout.h"
#include "ui/zui/layout_resolver.h"

namespace moxa {

/// The size of the editor's design, in design units; views open at it unless the host chose another.
inline constexpr View_size editor_design_size{316, 240};

/// What the last frame of a view showed, kept for the frame that ends its gestures when the view goes.
struct Shown_frame {
    std::array<double, product_param_count> values{};
    std::vector<double> meters;
    std::int64_t time = 0;
    std::int64_t steady_time = 0;
    View_size size;
    double pixel_scale = 1.0;
};

/// The format views call it in a fixed order: create_gui_once, on_gui_show, draw_frame per frame,
/// on_gui_hide. [UI thread], except on_dark_mode_changed.
class Plug_editor {
public:
    explicit Plug_editor(Task_manager::Actor actor);
    ~Plug_editor();
    Plug_editor(const Plug_editor&) = delete;
    Plug_editor& operator=(const Plug_editor&) = delete;

    /// Builds fonts, environment and layout once per editor object; an exception leaves the work to the
    /// next call.
    void create_gui_once();
    void on_gui_create();

    /// Takes the view's action sink; the first show also makes the settings store. Needs create_gui_once.
    void on_gui_show(const Edit_context& context);
    /// Silently ends the presses and drags the widgets hold (the view ends what the host saw), clears the
    /// listeners, stops watching the settings and drops every pointer into the view.
    void on_gui_hide();
    bool shown() const { return _shown; }

    /// [theme watcher thread] Only recorded: the colours follow the user's scheme alone.
    void on_dark_mode_changed(const View_event& event);
    bool system_dark() const { return _system_dark.load(std::memory_order_relaxed); }

    /// One frame. While no view shows the editor only the background is filled. The same as
    /// update_frame, draw when the frame has a canvas, and finish_frame.
    void draw_frame(zui::Frame_context& frame);
    /// A frame in three parts, for a view that draws only what changed: the widgets take the frame's input
    /// and tell in its damage what they changed; the drawing onto the frame's canvas; the requests that
    /// the frame made.
    void update_frame(zui::Frame_context& frame);
    void draw(const zui::Frame_context& frame);
    /// The background of the scheme in use, the whole of what a hidden editor draws.
    void fill_background(SkCanvas& canvas, View_size size, double pixel_scale) const;
    void finish_frame(zui::Frame_context& frame);
    /// A frame must run though nothing new arrives: something moves, a hint may be about to show, or the
    /// last frame left work for the next.
    bool wants_frame() const;

    /// The editor state kept in the state chunks: always empty in this product.
    Edit_model edit_model() const;
    void set_edit_model(const Edit_model& model);

    /// The settings store's change callback. [UI thread, from the mailbox]
    void apply_prefs(const Prefs_map& prefs);
    bool dark() const { return _dark; }

    /// "Dark" or "Light": the scheme in effect as the settings store holds it.
    static std::string color_scheme_label(const zui::State_view& state);
    /// Writes the other scheme; the colours change when the store's result arrives.
    static void toggle_color_scheme(const zui::Action_context& context);

    /// Null before on_gui_create has succeeded; the environment is set last, after the resolver.
    const zui::Environment* environment() const { return _environment.get(); }
    zui::Layout_resolver* resolver() const { return _resolver.get(); }
    Local_prefs* prefs() const { return _prefs.get(); }

private:
    static zui::Node layout_main(zui::Layout_context context);
    void _cancel_gestures();
    void _remember(const zui::Frame_context& frame);

    struct Pending_resize {
        std::int32_t width = 0;
        std::int32_t height = 0;
        bool pending = false;
    };

    Task_manager::Actor _actor;
    std::shared_ptr<zui::Environment> _environment;
    std::unique_ptr<zui::Layout_resolver> _resolver;
    bool _dark = false;
    std::unique_ptr<Local_prefs> _prefs;
    Value_rows _value_rows{product_value_row_count};
    std::once_flag _create_once;
    std::once_flag _prefs_once;
    std::atomic<bool> _system_dark{false};
    Pending_resize _pending_resize;
    bool _shown = false;
    bool _running = false;           ///< The last frame's widgets change with time alone.
    std::optional<bool> _drawn_dark; ///< The scheme of the last drawing; none after a show.

    std::optional<Shown_frame> _last_frame;
};

} // namespace moxa
