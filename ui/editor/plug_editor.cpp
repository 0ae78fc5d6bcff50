/*
 * Drives the editor's life from creation through showing, frames and hiding. create_gui_once()
 * builds the environment and resolver, on_gui_show() binds them to a view's edit context, and
 * on_gui_hide() unbinds them but keeps them for the next show. Each frame runs update, draw and
 * finish in that order, all working on the same resolver. The methods gate themselves on two
 * pieces of state: _environment tells whether creation succeeded, _shown whether a view is
 * attached.
 */
#include "ui/editor/plug_editor.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "core/product.h"
#include "core/product_params.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkColor.h"
#include "include/core/SkRect.h"
#include "include/utils/SkNoDrawCanvas.h"
#include "platform/win/embedded_fonts.h"
#include "ui/editor/palettes.h"
#include "ui/editor/tooltips.h"

namespace moxa {
namespace {

// Sizes are in layout units and the canvas in pixels: 400 units at scale 1.5 cover 600 pixels.
void fill(SkCanvas& canvas, const View_size& size, double pixel_scale, SkColor color) {
    SkPaint paint;
    paint.setColor(color);
    canvas.drawRect(SkRect::MakeWH(static_cast<float>(size.width * pixel_scale),
                                   static_cast<float>(size.height * pixel_scale)),
                    paint);
}

} // namespace

Plug_editor::Plug_editor(Task_manager::Actor actor) : _actor(actor) {}

// The prefs go first because their callback captures this and writes to the environment; the
// resolver, which shares the environment, goes before it.
Plug_editor::~Plug_editor() {
    _prefs.reset();
    _resolver.reset();
    _environment.reset();
}

// If on_gui_create() throws, call_once does not count the call as done, so a later call tries
// again.
void Plug_editor::create_gui_once() {
    std::call_once(_create_once, [this] { on_gui_create(); });
}

void Plug_editor::on_gui_create() {
    zui::Palette palette = make_palette(_dark);
    Typeface_registry typefaces(embedded_fonts());
    auto environment = std::make_shared<zui::Environment>(zui::Environment{
        .palette = palette,
        .dark = _dark,
        .edit_context = {},
        .typefaces = std::move(typefaces),
        .scale = 1.0,
        .layout_state = nullptr,
        .prefs = _prefs.get(),
        .meter_specs = meter_specs,
        .modal_slot = nullptr,
        .params = params_by_id,
        .popover_slot = nullptr,
        .design_size = editor_design_size,
        .enable_param = static_cast<std::int32_t>(Product_param::enabled),
        .selector_param = -1,
        .actor = _actor,
        .tooltip = tooltip_text,
        .hint_slot = nullptr,
        .value_rows = &_value_rows,
    });
    auto resolver = std::make_unique<zui::Layout_resolver>(environment, &Plug_editor::layout_main);
    // Row 0 holds the default of each parameter, indexed by id.
    std::vector<double> defaults;
    defaults.reserve(product_param_count);
    for (std::uint32_t id = 0; id < product_param_count; ++id)
        defaults.push_back(param_default(Value_space::normalized, id));
    _value_rows.set_row(0, defaults);
    // The environment comes last: show and draw take it as the sign that everything else exists, so a
    // throw above leaves them with nothing to do.
    _resolver = std::move(resolver);
    _environment = std::move(environment);
}

void Plug_editor::on_gui_show(const Edit_context& context) {
    if (!_environment) // create_gui_once was not called, or failed
        return;
    _environment->edit_context = context;
    // Made on the first show and kept across hides, so later shows only restart the watching. The
    // callback runs apply_prefs(), which updates _dark and the palette.
    std::call_once(_prefs_once, [this] {
        _prefs = std::make_unique<Local_prefs>(product::prefs_maker_folder, product::prefs_product_folder,
                                               _actor, [this](const Prefs_map& map) { apply_prefs(map); });
        _environment->prefs = _prefs.get();
    });
    _prefs->start_watching();
    // A resize is queued only when the stored size differs from the design size; finish_frame()
    // sends it, once the first frame has run.
    const View_size stored = _resolver->stored_size();
    _pending_resize = stored == _environment->design_size ? Pending_resize{}
                                                          : Pending_resize{stored.width, stored.height, true};
    _shown = true;
    // An empty optional differs from both true and false, so the next update damages the whole
    // view and wants_frame() stays true until something is drawn.
    _drawn_dark.reset();
}

// The order matters: the listeners are cleared while the old context is still in place, then the
// context is emptied, and only then does the cancelling frame run. A second hide returns at once.
void Plug_editor::on_gui_hide() {
    if (!_shown)
        return;
    _shown = false;
    clear_action_listeners(_environment->edit_context);
    // The view goes: nothing may reach its action list or its history any more.
    _environment->edit_context = Edit_context{};
    _cancel_gestures();
    // After the cancelling frame, which draws: a hidden editor keeps no pictures.
    _resolver->release_shadows();
    _pending_resize = {};
    _running = false;
    if (_prefs)
        _prefs->stop_watching();
}

void Plug_editor::_cancel_gestures() {
    // One frame that only delivers a cancel to every press, drag, hover and dwell, and draws nowhere, so
    // that the next view starts with no gesture running. With no action list its actions are dropped; the
    // view itself ends the gestures the host saw begin.
    if (!_last_frame.has_value())
        return;
    // Takes every drawing call and discards it, which gives the resolver a canvas of the last size
    // without touching pixels.
    SkNoDrawCanvas canvas(_last_frame->size.width, _last_frame->size.height);
    zui::Frame_context frame{
        .values = _last_frame->values,
        .meters = _last_frame->meters,
        .time = _last_frame->time,
        .input = {},
        .canvas = &canvas,
        .size = _last_frame->size,
        .pixel_scale = _last_frame->pixel_scale,
    };
    frame.input.events.push_back(Pointer_event{Pointer_cancel{}, 0, false});
    // Repeats the last frame's clock, so no time passes for animations in this frame.
    frame.input.time = _last_frame->steady_time;
    _resolver->run_frame(frame);
}

// Other kinds of event are ignored. Relaxed order is enough because the flag stands alone and
// announces no other data.
void Plug_editor::on_dark_mode_changed(const View_event& event) {
    if (const auto* changed = std::get_if<Dark_mode_changed>(&event))
        _system_dark.store(changed->dark, std::memory_order_relaxed);
}

void Plug_editor::draw_frame(zui::Frame_context& frame) {
    update_frame(frame);
    if (frame.canvas)
        draw(frame);
    finish_frame(frame);
}

// The whole view is damaged before the resolver adds its own parts. A frame without a damage
// object also leaves _running false.
void Plug_editor::update_frame(zui::Frame_context& frame) {
    if (!_environment || !_shown)
        return;
    // A new scheme, or a new show, is drawn in whole.
    if (frame.damage && _drawn_dark != _environment->dark)
        frame.damage->add_all();
    _remember(frame);
    _resolver->update_frame(frame, false);
    _running = frame.damage && frame.damage->running;
}

// A hidden editor still paints its background but no widgets, and leaves _drawn_dark alone.
void Plug_editor::draw(const zui::Frame_context& frame) {
    if (!_environment || frame.canvas == nullptr)
        return;
    fill_background(*frame.canvas, frame.size, frame.pixel_scale);
    if (!_shown)
        return;
    _resolver->draw_frame(frame);
    // Recorded only after a real draw, since wants_frame() keeps asking until this matches the
    // environment.
    _drawn_dark = _environment->dark;
}

void Plug_editor::fill_background(SkCanvas& canvas, View_size size, double pixel_scale) const {
    fill(canvas, size, pixel_scale, dark() ? SK_ColorBLACK : SK_ColorWHITE);
}

void Plug_editor::finish_frame(zui::Frame_context& frame) {
    if (!_environment || !_shown)
        return;
    _resolver->finish_frame(frame);
    // Clearing the flag makes this a single request per show, however many frames follow.
    if (_pending_resize.pending) {
        push_action(_environment->edit_context,
                    Request_resize{_pending_resize.width, _pending_resize.height});
        _pending_resize.pending = false;
    }
}

// Besides the resolver's own needs, an unsent resize or a scheme not yet drawn is enough to ask
// for a frame.
bool Plug_editor::wants_frame() const {
    if (!_environment || !_shown)
        return false;
    return _running || _resolver->needs_frame() || _pending_resize.pending ||
           _drawn_dark != _environment->dark;
}

// Keeps its own copy of what _cancel_gestures() needs to replay a frame after the view is gone.
void Plug_editor::_remember(const zui::Frame_context& frame) {
    if (!_last_frame)
        _last_frame.emplace();
    Shown_frame& last = *_last_frame;
    // The stored values have a fixed size, so the shorter length wins: extra incoming values are
    // ignored, and missing ones leave the older entries standing. The meters are resized to match
    // instead.
    const std::size_t n = std::min(frame.values.size(), last.values.size());
    std::copy_n(frame.values.begin(), n, last.values.begin());
    last.meters.assign(frame.meters.begin(), frame.meters.end());
    last.time = frame.time;
    last.steady_time = frame.input.time;
    last.size = frame.size;
    last.pixel_scale = frame.pixel_scale;
}

// The model carries no state: this returns an empty one, and set_edit_model() ignores what it is
// given.
Edit_model Plug_editor::edit_model() const {
    return {};
}

void Plug_editor::set_edit_model(const Edit_model&) {}

} // namespace moxa
