#include "formats/aax/source/aax_gui.h"

#include <exception>
#include <thread>

#include "core/product_params.h"
#include "formats/aax/source/aax_param_id.h"
#include "formats/aax/source/aax_parameters.h"
#include "formats/common/editor_window.h"
#include "ui/editor/plug_editor.h"

namespace moxa {

Aax_gui::Aax_gui() {
    _state_adapter.load = [] { return Load_model{&param_tree(), product_param_count}; };
    _state_adapter.save = [this] { return save_model(_session, _editor); };
    _session.receiver.value = [](std::uint32_t) { return 0.0; };
    _session.receiver.meter = [](Set_meter&) { return false; };
    _session.receiver.action = [](const Ui_action&) {};
}

Aax_gui::~Aax_gui() {
    if (_platform_view)
        _close_window();
}

Aax_parameters* Aax_gui::_params() const {
    return dynamic_cast<Aax_parameters*>(GetEffectParameters());
}

bool Aax_gui::_make_window() {
    Aax_parameters* params = _params();
    if (!params)
        return false;
    _editor = &params->editor();
    _tasks = &params->tasks();
    try {
        Editor_window window = make_editor_window(
            design_size, [this](View_context& view) { on_frame(view); }, *_editor);
        // A window made again goes once the new one exists.
        if (_platform_view)
            _close_window();
        _delegate = std::move(window.delegate);
        _platform_view = std::move(window.view);
        _editor->create_gui_once();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void Aax_gui::CreateViewContents() {
    _make_window();
}

void Aax_gui::CreateViewContainer() {
    AAX_IViewContainer* container = GetViewContainer();
    void* parent = container ? container->GetPtr() : nullptr;
    if (!parent)
        return;
    // Handed a container again after the last one took the window with it: the window is made anew.
    if (!_platform_view && !_make_window())
        return;
    // Out of memory or threads part of the way: no window rather than half of one, and nothing thrown
    // at the host.
    try {
        Aax_parameters* params = _params();

        // The render alone fills the meter ring; the new window starts from the levels it sent last. What
        // the ring kept while no window read it is older than those, and would be shown first.
        _meter_seed.clear();
        if (params) {
            params->render().drop_meters();
            const auto levels = params->render().last_sent_meters();
            _meter_seed = {Set_meter{0, levels[0]}, Set_meter{1, levels[1]}};
        }
        _session.receiver.value = [params](std::uint32_t index) {
            AAX_IParameter* p = nullptr;
            if (!params || params->GetParameter(aax_param_id(index).c_str(), &p) != AAX_SUCCESS || !p)
                return 0.0;
            return p->GetNormalizedValue();
        };
        _session.receiver.meter = [this, params](Set_meter& update) {
            if (!_meter_seed.empty()) {
                update = _meter_seed.front();
                _meter_seed.erase(_meter_seed.begin());
                return true;
            }
            return params ? params->render().pop_meter(update) : false;
        };
        _session.receiver.action = [this, container, params](const Ui_action& action) {
            dispatch_ui_action(*this, container, params, action);
        };
        for (std::uint32_t i = 0; i < _session.values.size(); ++i)
            _session.values[i] = _session.receiver.value(i);
        _tasks->set_ui_thread(std::this_thread::get_id());
        // Shown before the window is parented: the first frame must already belong to this view.
        _editor->on_gui_show(
            Edit_context{&_session.actions, Format_code::aax, &_state_adapter, &_session.history});
        _platform_view->attach(parent);
        _platform_view->on_show();
    } catch (const std::exception&) {
        _close_window();
    }
}

void Aax_gui::DeleteViewContainer() {
    if (_platform_view) {
        _close_window();
        return;
    }
    if (_editor)
        _editor->on_gui_hide();
}

void Aax_gui::_close_window() {
    try {
        if (_editor)
            _editor->on_gui_hide();
        // The host saw these gestures begin; it must see them end, or the parameter stays touched.
        _session.gestures.end_all(_session.receiver);
        _session.actions.clear();
        _platform_view->on_hide();
    } catch (const std::exception&) {
        // A clock that cannot be joined still goes with its window below.
    }
    _platform_view.reset();
    _delegate.reset();
    _session.receiver.action = [](const Ui_action&) {};
}

AAX_Result Aax_gui::Uninitialize() {
    // With a container the base's DeleteViewContainer closes the window; without one it is closed here.
    if (_platform_view && !GetViewContainer())
        _close_window();
    const AAX_Result r = AAX_CEffectGUI::Uninitialize();
    _editor = nullptr;
    _tasks = nullptr;
    _session.receiver.value = [](std::uint32_t) { return 0.0; };
    _session.receiver.meter = [](Set_meter&) { return false; };
    return r;
}

AAX_Result Aax_gui::GetViewSize(AAX_Point* size) const {
    if (!size)
        return AAX_ERROR_NULL_OBJECT;
    const View_size live = _delegate && _platform_view ? _delegate->size() : design_size;
    *size = AAX_Point{static_cast<float>(live.height), static_cast<float>(live.width)};
    return AAX_SUCCESS;
}

AAX_Result Aax_gui::ParameterUpdated(AAX_CParamID id) {
    const auto index = parse_aax_param_id(id);
    if (!index || *index >= _session.values.size() || _gesture_set.count(*index) != 0)
        return AAX_SUCCESS;
    Aax_parameters* params = _params();
    AAX_IParameter* p = nullptr;
    if (!params || params->GetParameter(id, &p) != AAX_SUCCESS || !p)
        return AAX_SUCCESS;
    _session.values[*index] = p->GetNormalizedValue();
    return AAX_SUCCESS;
}

void Aax_gui::dispatch_ui_action(Aax_gui& gui, AAX_IViewContainer* container, Aax_parameters* params,
                                 const Ui_action& action) {
    const auto lookup = [params](const std::string& identifier) -> AAX_IParameter* {
        AAX_IParameter* p = nullptr;
        if (!params || params->GetParameter(identifier.c_str(), &p) != AAX_SUCCESS)
            return nullptr;
        return p;
    };
    if (const auto* start = std::get_if<Action_start>(&action)) {
        const std::string identifier = aax_param_id(start->id);
        gui._gesture_set.insert(start->id);
        if (container)
            container->HandleParameterMouseDown(identifier.c_str(), 0);
        if (AAX_IParameter* p = lookup(identifier); p && p->Automatable())
            p->Touch();
    } else if (const auto* set = std::get_if<Set_param>(&action)) {
        const std::string identifier = aax_param_id(set->id);
        if (container)
            container->HandleParameterMouseDrag(identifier.c_str(), 0);
        if (AAX_IParameter* p = lookup(identifier)) {
            p->SetNormalizedValue(set->value);
            // Not synchronized: the value goes to the render directly.
            if (!p->Automatable() && params)
                params->render().push_ui_action(action);
        }
    } else if (const auto* end = std::get_if<Action_end>(&action)) {
        end_param_gesture(gui, container, params, end->id);
    } else if (const auto* resize = std::get_if<Request_resize>(&action)) {
        AAX_Point size{static_cast<float>(resize->height), static_cast<float>(resize->width)};
        if (container && container->SetViewSize(size) == AAX_SUCCESS && gui._platform_view)
            gui._platform_view->set_size(resize->width, resize->height);
    }
}

void Aax_gui::end_param_gesture(Aax_gui& gui, AAX_IViewContainer* container, Aax_parameters* params,
                                std::uint32_t id) {
    const std::string identifier = aax_param_id(id);
    if (container)
        container->HandleParameterMouseUp(identifier.c_str(), 0);
    AAX_IParameter* p = nullptr;
    if (params && params->GetParameter(identifier.c_str(), &p) == AAX_SUCCESS && p && p->Automatable())
        p->Release();
    gui._gesture_set.erase(id);
}

void Aax_gui::on_frame(View_context& view) {
    if (!_editor || !_tasks)
        return;
    run_editor_frame(frame_parts(_session, *_editor, *_tasks), view);
}

} // namespace moxa
