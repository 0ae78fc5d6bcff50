#pragma once
// The edit side of one VST3 instance: registers the parameters, converts values and texts for the host,
// keeps the controller chunk and carries host values to the editor through the editor bridge.

#include "core/task_manager.h"
#include "core/ui_action.h"
#include "formats/vst3/editor_bridge.h"
#include "ui/editor/plug_editor.h"

#include "public.sdk/source/vst/vsteditcontroller.h"

#include <optional>

namespace moxa {

class Vst3_controller : public Steinberg::Vst::EditControllerEx1 {
public:
    /// [UI thread] Throws std::system_error when the task manager's threads cannot start.
    Vst3_controller();
    ~Vst3_controller() override;

    /// [UI thread] The factory's create function; no object when construction fails.
    static Steinberg::FUnknown* create_instance(void* context);

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    /// [any non-audio thread] Values that are not finite are refused; others are limited to 0..1. A value
    /// there is no memory to hand to the editor gives kInternalError and changes nothing.
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID tag,
                                                     Steinberg::Vst::ParamValue value) override;

    // [any thread] These read only the read-only tables.
    /// Both conversions keep to the parameter's range; a NaN gives its default.
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(Steinberg::Vst::ParamID tag,
                                                                 Steinberg::Vst::ParamValue value) override;
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID tag,
                                                                 Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID tag,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID tag,
                                                        Steinberg::Vst::TChar* string,
                                                        Steinberg::Vst::ParamValue& valueNormalized) override;

    // [UI thread]
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
    Steinberg::tresult PLUGIN_API openHelp(Steinberg::TBool) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API openAboutBox(Steinberg::TBool) override { return Steinberg::kResultFalse; }

    /// [UI thread] Carries out one of the editor's actions as the VST3 edit calls.
    void apply_ui_action(const Ui_action& action);

    // What a view of this controller reaches. [UI thread]
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): the constructor makes the editor
    Plug_editor& editor() { return *_editor; }
    Task_manager& task_manager() { return _tasks; }
    Editor_bridge& bridge() { return _bridge; }

private:
    // Destroyed in reverse: the bridge, the task manager, then the editor, then the SDK base.
    std::optional<Plug_editor> _editor;
    Task_manager _tasks;
    Editor_bridge _bridge;
};

} // namespace moxa
