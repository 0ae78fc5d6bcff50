#pragma once
// The GUI side of one instance: the editor's window inside the host's view container, the per-frame
// editor work, and the editor's gestures carried out on the host's parameters.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/edit_history.h"
#include "core/meter_spec.h"
#include "core/ui_action.h"
#include "formats/aax/kit/aax_effect_gui.h"
#include "formats/common/editor_session.h"
#include "platform/win/platform_view.h"
#include "platform/win/view_delegate.h"

namespace moxa {

class Aax_parameters;

/// [UI thread] throughout, but for the dark-mode event, which the theme watcher delivers.
class Aax_gui : public AAX_CEffectGUI {
public:
    static constexpr View_size design_size{316, 240};

    Aax_gui();
    ~Aax_gui() override;

    /// The window goes before the borrowed editor and task manager can.
    AAX_Result Uninitialize() override;
    AAX_Result GetViewSize(AAX_Point* size) const override;
    AAX_Result ParameterUpdated(AAX_CParamID id) override;

    /// One editor action on the host's side: gestures on the host's parameters and the container.
    static void dispatch_ui_action(Aax_gui& gui, AAX_IViewContainer* container, Aax_parameters* params,
                                   const Ui_action& action);
    static void end_param_gesture(Aax_gui& gui, AAX_IViewContainer* container, Aax_parameters* params,
                                  std::uint32_t id);

    /// The draw callback, inside WM_PAINT.
    void on_frame(View_context& view);

    /// For tests: what the editor shows.
    const Shown_values& cached_values() const { return _session.values; }
    const std::array<Meter_state, 2>& meter_states() const { return _session.meters; }
    bool has_window() const { return _platform_view != nullptr; }
    void* window() const { return _platform_view ? _platform_view->window() : nullptr; }

protected:
    void CreateViewContents() override;
    void CreateViewContainer() override;
    void DeleteViewContainer() override;

private:
    Aax_parameters* _params() const;
    bool _make_window();
    void _close_window();

    Editor_session _session;
    Plug_editor* _editor = nullptr;
    Task_manager* _tasks = nullptr;
    State_adapter _state_adapter;
    std::shared_ptr<View_delegate> _delegate;
    std::unique_ptr<Platform_view> _platform_view;
    std::unordered_set<std::uint32_t> _gesture_set;
    // The levels a new window starts at, handed to the frame before anything the render sends.
    std::vector<Set_meter> _meter_seed;
};

} // namespace moxa
