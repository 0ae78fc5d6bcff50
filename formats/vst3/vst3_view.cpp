#include "formats/vst3/vst3_view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>

#include "core/product_params.h"
#include "formats/common/editor_window.h"
#include "formats/vst3/vst3_controller.h"
#include "platform/win/raster_surface.h"

namespace moxa {
namespace {

using Steinberg::kInvalidArgument;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;
using Steinberg::tresult;

// The least size the editor is of use at: a quarter of the design each way (79 x 60), the least its own
// resize grip asks for where a format lets it resize itself. Smaller, its controls are a few pixels wide;
// at 0 x 0 a view opens invisible.
constexpr View_size least_size{editor_design_size.width / 4, editor_design_size.height / 4};
// The greatest, each way: the largest screens made are 7,680 wide (8K at 7,680 x 4,320, and the 32:9 ones
// at 7,680 x 2,160), or that high when turned upright, and no window shows more than its screen. The
// frame buffer is then at most 225 MiB (4 bytes a pixel), where a request of 20,000 x 20,000 took 1.5 GB and
// 0.4 s a paint.
constexpr std::int32_t greatest_side = 7680;

/// A side of a rectangle, in 64 bits: right - left of an extreme rectangle does not fit in 32.
std::int64_t side(Steinberg::int32 from, Steinberg::int32 to) {
    return std::int64_t{to} - std::int64_t{from};
}

std::int32_t clamped(std::int64_t length, std::int32_t least) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(length, least, greatest_side));
}

bool usable(View_size size) {
    return size.width >= least_size.width && size.height >= least_size.height &&
           size.width <= greatest_side && size.height <= greatest_side;
}

/// The rectangle's low edge where the range allows it; one that would carry the high edge past the 32-bit
/// range keeps the high edge there.
void place(Steinberg::int32& low, Steinberg::int32& high, std::int32_t length) {
    const std::int64_t top = std::numeric_limits<Steinberg::int32>::max();
    if (std::int64_t{low} + length > top)
        low = static_cast<Steinberg::int32>(top - length);
    high = low + length;
}

} // namespace

Vst3_view::Vst3_view(Vst3_controller* controller, Plug_editor* editor, Ui_receiver receiver,
                     Task_manager* tasks)
    : Steinberg::CPluginView(nullptr), _controller(controller), _session{.receiver = std::move(receiver)},
      _editor(editor), _tasks(tasks) {
    _state_adapter.load = [] { return Load_model{&param_tree(), product_param_count}; };
    _state_adapter.save = [this] { return make_save_model(); };
}

Vst3_view::~Vst3_view() {
    if (_platform_view) {
        _close();
        _hand_editor_on();
    }
}

tresult PLUGIN_API Vst3_view::isPlatformTypeSupported(Steinberg::FIDString type) {
    return type != nullptr && std::strcmp(type, Steinberg::kPlatformTypeHWND) == 0 ? kResultTrue
                                                                                   : kResultFalse;
}

tresult PLUGIN_API Vst3_view::attached(void* parent, Steinberg::FIDString type) {
    // A parent that is no window (gone, or made up) would leave the editor's window on the desktop.
    if (!Platform_view::is_window(parent) || _controller == nullptr || _editor == nullptr)
        return kResultFalse;
    try {
        const View_size size = _controller->bridge().editor_size().value_or(editor_design_size);
        Editor_window window = make_editor_window(
            size, [this](View_context& view) { on_frame(view); }, *_editor);
        // Attached again without removed: the old window goes once the new one exists.
        if (_platform_view)
            _close();
        if (Vst3_view* older = _controller->bridge().newest_view())
            older->_release_editor();
        _controller->bridge().view_attached(this);
        _editor->create_gui_once();
        _tasks->set_ui_thread(std::this_thread::get_id());
        _delegate = std::move(window.delegate);
        _platform_view = std::move(window.view);
        // Shown before the window is parented: parenting paints at once, and that first frame must already
        // belong to this view (its actions, and no resize grip).
        _take_editor();
        _platform_view->attach(parent);
        _platform_view->on_show();
    } catch (...) {
        _close();
        _hand_editor_on();
        return kResultFalse;
    }
    Steinberg::CPluginView::attached(parent, type);
    return kResultOk;
}

tresult PLUGIN_API Vst3_view::removed() {
    if (!_platform_view)
        return kResultOk;
    _close();
    _hand_editor_on();
    Steinberg::CPluginView::removed();
    return kResultOk;
}

void Vst3_view::_take_editor() {
    // The window shows a plain background, or nothing yet: the first frame draws the editor in whole.
    _session.shown = {};
    _background.reset();
    for (std::uint32_t id = 0; id < _session.values.size(); ++id)
        _session.values[id] = _session.receiver.value(id);
    _editor->on_gui_show(
        Edit_context{&_session.actions, Format_code::vst3, &_state_adapter, &_session.history});
    _shows_editor = true;
}

void Vst3_view::_release_editor() {
    if (!_shows_editor)
        return;
    _shows_editor = false;
    // Each step is taken whatever the one before did: above all the host must see the gestures it saw
    // begin end, or its automation stays latched.
    try {
        _editor->on_gui_hide();
    } catch (...) {
    }
    try {
        _session.gestures.end_all(_session.receiver);
    } catch (...) {
    }
    _session.actions.clear();
}

void Vst3_view::_close() {
    _release_editor();
    if (_controller)
        _controller->bridge().view_removed(this);
    if (_platform_view) {
        try {
            _platform_view->on_hide();
        } catch (...) {
            // A clock thread that cannot be joined still goes with its window below.
        }
    }
    _platform_view.reset();
    _delegate.reset();
}

void Vst3_view::_hand_editor_on() {
    if (!_controller)
        return;
    Vst3_view* newest = _controller->bridge().newest_view();
    if (newest == nullptr || newest->_shows_editor)
        return;
    try {
        newest->_take_editor();
    } catch (...) {
        // That view keeps its plain background; the host's next attached shows the editor again.
    }
}

tresult PLUGIN_API Vst3_view::onWheel(float) {
    return kResultFalse;
}

tresult PLUGIN_API Vst3_view::onKeyDown(Steinberg::char16, Steinberg::int16, Steinberg::int16) {
    return kResultFalse;
}

tresult PLUGIN_API Vst3_view::onKeyUp(Steinberg::char16, Steinberg::int16, Steinberg::int16) {
    return kResultFalse;
}

tresult PLUGIN_API Vst3_view::getSize(Steinberg::ViewRect* size) {
    if (size == nullptr)
        return kInvalidArgument;
    // The stored size is always usable; a window the host made smaller keeps it.
    View_size live = editor_design_size;
    if (_controller)
        live = _controller->bridge().editor_size().value_or(editor_design_size);
    if (_delegate && usable(_delegate->size()))
        live = _delegate->size();
    if (_controller)
        _controller->bridge().set_editor_size(live);
    *size = Steinberg::ViewRect(0, 0, live.width, live.height);
    return kResultOk;
}

tresult PLUGIN_API Vst3_view::onSize(Steinberg::ViewRect* newSize) {
    if (newSize == nullptr)
        return kResultFalse;
    // The window follows down to nothing (a host that minimises sends 0 x 0), but only a usable size is
    // kept for the views that come later.
    const View_size size{clamped(side(newSize->left, newSize->right), 0),
                         clamped(side(newSize->top, newSize->bottom), 0)};
    rect = Steinberg::ViewRect(0, 0, size.width, size.height);
    if (_controller && usable(size))
        _controller->bridge().set_editor_size(size);
    if (_platform_view)
        _platform_view->set_size(size.width, size.height);
    return kResultOk;
}

tresult PLUGIN_API Vst3_view::onFocus(Steinberg::TBool) {
    return kResultFalse;
}

tresult PLUGIN_API Vst3_view::setFrame(Steinberg::IPlugFrame* frame) {
    // The SDK's own hosts set a null frame before removed() and may free theirs then: let go of it now.
    Steinberg::CPluginView::setFrame(frame);
    return kResultOk;
}

tresult PLUGIN_API Vst3_view::canResize() {
    return kResultTrue;
}

tresult PLUGIN_API Vst3_view::checkSizeConstraint(Steinberg::ViewRect* proposed) {
    if (proposed == nullptr)
        return kInvalidArgument;
    const std::int32_t width = clamped(side(proposed->left, proposed->right), least_size.width);
    const std::int32_t height = clamped(side(proposed->top, proposed->bottom), least_size.height);
    place(proposed->left, proposed->right, width);
    place(proposed->top, proposed->bottom, height);
    return kResultTrue;
}

void Vst3_view::on_frame(View_context& view) {
    if (!_shows_editor) {
        _draw_background(view);
        return;
    }
    _controller->bridge().take_values(_session.values);
    run_editor_frame(frame_parts(_session, *_editor, *_tasks), view);
}

void Vst3_view::_draw_background(View_context& view) {
    // A newer view of this instance shows the editor: this window has the background of a hidden one,
    // drawn again only when the window lost its picture, its size or the colour scheme changed.
    const Background wanted{view.size, _editor->dark()};
    if (view.surface && view.surface->has_picture() && _background == wanted)
        return;
    if (SkCanvas* canvas = view.draw_all()) {
        _editor->fill_background(*canvas, view.size, view.scale);
        _background = wanted;
    }
}

Save_model Vst3_view::make_save_model() const {
    return save_model(_session, _editor);
}

} // namespace moxa
