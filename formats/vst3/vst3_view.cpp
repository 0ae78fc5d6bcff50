#include "formats/vst3/vst3_view.h"

#include <cstring>
#include <optional>
#include <thread>

#include "core/product_params.h"
#include "formats/common/editor_window.h"
#include "formats/vst3/vst3_controller.h"

namespace moxa {
namespace {

using Steinberg::kInvalidArgument;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;
using Steinberg::tresult;

} // namespace

Vst3_view::Vst3_view(Vst3_controller* controller, Plug_editor* editor, Ui_receiver receiver,
                     Task_manager* tasks)
    : Steinberg::CPluginView(nullptr), _controller(controller), _session{.receiver = std::move(receiver)},
      _editor(editor), _tasks(tasks) {
    _state_adapter.load = [] { return Load_model{&param_tree(), product_param_count}; };
    _state_adapter.save = [this] { return make_save_model(); };
}

Vst3_view::~Vst3_view() {
    if (_platform_view)
        _close();
}

tresult PLUGIN_API Vst3_view::isPlatformTypeSupported(Steinberg::FIDString type) {
    return type != nullptr && std::strcmp(type, Steinberg::kPlatformTypeHWND) == 0 ? kResultTrue
                                                                                   : kResultFalse;
}

tresult PLUGIN_API Vst3_view::attached(void* parent, Steinberg::FIDString type) {
    if (parent == nullptr || _controller == nullptr || _editor == nullptr)
        return kResultFalse;
    try {
        const View_size size = _controller->bridge().editor_size().value_or(editor_design_size);
        Editor_window window = make_editor_window(
            size, [this](View_context& view) { on_frame(view); }, *_editor);
        // Attached again without removed: the old window goes once the new one exists.
        if (_platform_view)
            _close();
        _editor->create_gui_once();
        _tasks->set_ui_thread(std::this_thread::get_id());
        for (std::uint32_t id = 0; id < _session.values.size(); ++id)
            _session.values[id] = _session.receiver.value(id);
        _delegate = std::move(window.delegate);
        _platform_view = std::move(window.view);
        // Shown before the window is parented: parenting paints at once, and that first frame must already
        // belong to this view (its actions, and no resize grip).
        _editor->on_gui_show(
            Edit_context{&_session.actions, Format_code::vst3, &_state_adapter, &_session.history});
        _platform_view->attach(parent);
        _platform_view->on_show();
    } catch (...) {
        if (_platform_view)
            _close();
        return kResultFalse;
    }
    Steinberg::CPluginView::attached(parent, type);
    return kResultOk;
}

tresult PLUGIN_API Vst3_view::removed() {
    if (!_platform_view)
        return kResultOk;
    _close();
    Steinberg::CPluginView::removed();
    return kResultOk;
}

void Vst3_view::_close() {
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
    try {
        _platform_view->on_hide();
    } catch (...) {
        // A clock thread that cannot be joined still goes with its window below.
    }
    _platform_view.reset();
    _delegate.reset();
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
    View_size live = editor_design_size;
    if (_delegate)
        live = _delegate->size();
    else if (_controller)
        live = _controller->bridge().editor_size().value_or(editor_design_size);
    if (_controller)
        _controller->bridge().set_editor_size(live);
    *size = Steinberg::ViewRect(0, 0, live.width, live.height);
    return kResultOk;
}

tresult PLUGIN_API Vst3_view::onSize(Steinberg::ViewRect* newSize) {
    if (newSize == nullptr)
        return kResultFalse;
    const View_size size{newSize->right - newSize->left, newSize->bottom - newSize->top};
    rect = *newSize;
    if (_controller)
        _controller->bridge().set_editor_size(size);
    if (_platform_view)
        _platform_view->set_size(size.width, size.height);
    return kResultOk;
}

tresult PLUGIN_API Vst3_view::onFocus(Steinberg::TBool) {
    return kResultFalse;
}

tresult PLUGIN_API Vst3_view::setFrame(Steinberg::IPlugFrame* frame) {
    if (frame == nullptr)
        return kResultFalse;
    Steinberg::CPluginView::setFrame(frame);
    return kResultOk;
}

tresult PLUGIN_API Vst3_view::canResize() {
    return kResultTrue;
}

tresult PLUGIN_API Vst3_view::checkSizeConstraint(Steinberg::ViewRect*) {
    return kResultTrue;
}

void Vst3_view::on_frame(View_context& view) {
    _controller->bridge().take_values(_session.values);
    run_editor_frame(frame_parts(_session, *_editor, *_tasks), view);
}

Save_model Vst3_view::make_save_model() const {
    return save_model(_session, _editor);
}

} // namespace moxa
