/*
 * Registers the parameters with the SDK's controller and carries values between host, editor and
 * saved state. Host values and restored state both pass through setParamNormalized, which limits
 * them, hands them to the editor bridge and then stores them in the SDK's parameter objects. In
 * the other direction the view's callbacks read those values and meters, and send the editor's
 * actions to apply_ui_action, which turns them into the host's begin, perform and end edit calls.
 * Product parameters are looked up by id in params_by_id, while bypass, latency and meters have
 * ids far above that table and are handled separately.
 */
#include "formats/vst3/vst3_controller.h"

#include "core/param_values.h"
#include "core/product_params.h"
#include "core/value_text.h"
#include "formats/vst3/host_text.h"
#include "formats/vst3/param_units.h"
#include "formats/vst3/vst3_chunks.h"
#include "formats/vst3/vst3_ids.h"
#include "formats/vst3/vst3_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace moxa {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr auto bypass_id = static_cast<ParamID>(Vst3_param::bypass);
constexpr auto latency_id = static_cast<ParamID>(Vst3_param::latency);

/// Host-side outputs that no host may show or automate.
constexpr int32 hidden_output = ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden;

/// Toggles and real ranges show their normalized value; the stepped kinds their plain one.
bool shows_normalized(const Param_kind& kind) {
    return std::holds_alternative<Toggle>(kind) || std::holds_alternative<Real_range>(kind);
}

// Builds the parameters that have no entry in the product's table. The title doubles as the short
// title; a step count of 0 means continuous and 1 a switch.
ParameterInfo host_param(ParamID id, const char* title, int32 steps, ParamValue default_value, UnitID unit,
                         int32 flags) {
    ParameterInfo info{};
    info.id = id;
    to_string128(title, info.title);
    to_string128(title, info.shortTitle);
    info.stepCount = steps;
    info.defaultNormalizedValue = default_value;
    info.unitId = unit;
    info.flags = flags;
    return info;
}

// Product ids run from 0 without gaps, so one comparison is enough before indexing params_by_id.
// Meter ids start at 0x40000000 and fall outside, as do latency and bypass.
bool is_product_param(ParamID tag) {
    return tag < params_by_id.size();
}

} // namespace

Vst3_controller::Vst3_controller() {
    // The editor needs the task manager's actor, but _editor is declared first and so is
    // constructed first. It starts empty and is filled here, once _tasks exists; the declaration
    // order then lets the task manager go before the editor on destruction.
    _editor.emplace(_tasks.actor());
}

Vst3_controller::~Vst3_controller() = default;

FUnknown* Vst3_controller::create_instance(void*) {
    // A task manager thread that cannot start (std::system_error), or no memory: no object, and the
    // host sees a failed creation.
    try {
        // The controller inherits FUnknown through several interfaces, so the cast picks one of
        // them; a direct conversion would be ambiguous.
        return static_cast<IEditController*>(new Vst3_controller);
    } catch (...) {
        return nullptr;
    }
}

tresult PLUGIN_API Vst3_controller::initialize(FUnknown* context) try {
    if (const auto result = EditControllerEx1::initialize(context); result != kResultOk)
        return result;

    const auto units = collect_units(param_tree());
    for (const auto& unit : units.units) {
        UnitInfo info{};
        info.id = unit.id;
        info.parentUnitId = unit.parent;
        to_string128(unit.name, info.name);
        info.programListId = kNoProgramListId;
        // The SDK's unit list takes over ownership of the new Unit.
        addUnit(new Unit(info));
    }

    for (const auto& spec : param_list) {
        ParameterInfo info{};
        info.id = spec.id;
        to_string128(spec.name, info.title);
        // Without a short name the short title stays empty, as the record was zeroed above.
        if (spec.short_name && *spec.short_name)
            to_string128(spec.short_name, info.shortTitle);
        info.stepCount = step_count(spec.kind);
        info.defaultNormalizedValue = default_normalized(spec);
        info.unitId = units.unit_of(spec.id);
        info.flags = spec.role == Param_role::automatable ? ParameterInfo::kCanAutomate : 0;
        // Added to the flags rather than assigned, so a list that can be automated keeps both.
        if (std::holds_alternative<Choice_list>(spec.kind))
            info.flags |= ParameterInfo::kIsList;
        parameters.addParameter(info);
    }
    // Meters take consecutive ids: indices 0 and 1 become 0x40000000 and 0x40000001. The processor
    // sends its meter values under the same ids.
    for (std::uint32_t i = 0; i < meter_specs.size(); ++i)
        parameters.addParameter(host_param(meter_param(i), "Meter", 0, 0, kRootUnitId, hidden_output));
    parameters.addParameter(host_param(latency_id, "Latency", 0, 0, kRootUnitId, hidden_output));
    parameters.addParameter(host_param(bypass_id, "Bypass", 1, 0, kRootUnitId,
                                       ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass));
    return kResultOk;
} catch (...) {
    return kInternalError;
}

tresult PLUGIN_API Vst3_controller::terminate() {
    return EditControllerEx1::terminate();
}

tresult PLUGIN_API Vst3_controller::setParamNormalized(ParamID tag, ParamValue value) try {
    // Tested before the clamp, which would let a NaN through unchanged.
    if (!std::isfinite(value))
        return kInvalidArgument;
    value = std::clamp(value, 0.0, 1.0);
    // Ids that were never registered stop here, before the bridge could pass them to the editor.
    if (!getParameterObject(tag))
        return kResultFalse;
    // The editor's copy first: a value it has no room for (std::bad_alloc) fails the call before
    // anything has changed.
    _bridge.on_host_value(tag, value);
    const auto result = EditControllerEx1::setParamNormalized(tag, value);
    if (result != kResultOk)
        return result;
    // The latency value is a counter that the processor changes with each announcement, not a
    // number of samples. Its arrival is what matters: the host is asked to query the latency
    // again. Until the host has set a handler there is nobody to ask.
    if (tag == latency_id && componentHandler)
        componentHandler->restartComponent(kLatencyChanged);
    return result;
} catch (...) {
    return kInternalError;
}

ParamValue PLUGIN_API Vst3_controller::normalizedParamToPlain(ParamID tag, ParamValue value) {
    if (tag == bypass_id)
        return value >= 0.5 ? 1.0 : 0.0;
    // Meters and latency have no plain range in the table, so they give 0, as do unknown ids.
    if (!is_product_param(tag))
        return 0.0;
    const auto& spec = params_by_id[tag];
    if (std::isnan(value))
        return plain_default(spec);
    return to_plain(std::clamp(value, 0.0, 1.0), spec.kind);
}

ParamValue PLUGIN_API Vst3_controller::plainParamToNormalized(ParamID tag, ParamValue value) {
    // The same threshold as in the other direction, so 0.5 counts as on and 0.49 as off; a NaN
    // compares false and gives off.
    if (tag == bypass_id)
        return value >= 0.5 ? 1.0 : 0.0;
    if (!is_product_param(tag))
        return 0.0;
    const auto& spec = params_by_id[tag];
    if (std::isnan(value))
        return default_normalized(spec);
    // Held to the range before the curve, which need not be defined beyond it; the result to 0..1
    // against rounding.
    return std::clamp(to_normalized(clamp_to_range(value, spec.kind), spec.kind), 0.0, 1.0);
}

tresult PLUGIN_API Vst3_controller::getParamStringByValue(ParamID tag, ParamValue valueNormalized,
                                                          String128 string) try {
    if (!string)
        return kInvalidArgument;
    if (tag == bypass_id) {
        to_string128(valueNormalized >= 0.5 ? "On" : "Off", string);
        return kResultOk;
    }
    if (!is_product_param(tag))
        return kResultFalse;
    if (!std::isfinite(valueNormalized))
        return kInvalidArgument;
    const auto& kind = params_by_id[tag].kind;
    const double normalized = std::clamp(valueNormalized, 0.0, 1.0);
    // value_to_text takes either form depending on the kind, so the kinds named by
    // shows_normalized must not go through to_plain first.
    const double value = shows_normalized(kind) ? normalized : to_plain(normalized, kind);
    to_string128(value_to_text(value, kind, true), string);
    return kResultOk;
} catch (...) {
    return kInternalError;
}

tresult PLUGIN_API Vst3_controller::getParamValueByString(ParamID tag, TChar* string,
                                                          ParamValue& valueNormalized) try {
    if (!is_product_param(tag))
        return kResultFalse;
    const auto text = to_utf8(string);
    if (!text)
        return kResultFalse;
    const auto& kind = params_by_id[tag].kind;
    const auto plain = text_to_value(*text, kind);
    if (!plain || !std::isfinite(*plain))
        return kResultFalse;
    const double normalized = to_normalized(*plain, kind);
    if (!std::isfinite(normalized))
        return kResultFalse;
    // The only write to the caller's variable, so a text that cannot be read leaves it as it was.
    valueNormalized = std::clamp(normalized, 0.0, 1.0);
    return kResultOk;
} catch (...) {
    return kInternalError;
}

tresult PLUGIN_API Vst3_controller::setComponentState(IBStream* state) try {
    // The host hands over the processor's chunk so that the controller shows the same values. It
    // is read completely before the first parameter changes, so a broken chunk changes none.
    const auto restore = read_processor_chunk(state);
    if (!restore)
        return kResultFalse;
    // The index is the parameter id. An empty entry keeps the current value, and a value that is
    // refused does not stop the ones after it.
    for (std::uint32_t id = 0; id < restore->normalized.size(); ++id)
        if (const auto& value = restore->normalized[id])
            setParamNormalized(id, *value);
    if (restore->bypass)
        setParamNormalized(bypass_id, *restore->bypass);
    // Asked once, after all values are in place, so that the host reads the finished state.
    if (componentHandler)
        componentHandler->restartComponent(kParamValuesChanged);
    return kResultOk;
} catch (...) {
    return kInternalError;
}

tresult PLUGIN_API Vst3_controller::setState(IBStream* state) try {
    auto model = read_controller_chunk(state);
    // Checked before the editor is touched: a chunk that fails leaves its current model alone.
    if (!model)
        return kResultFalse;
    editor().set_edit_model(*model);
    return kResultOk;
} catch (...) {
    return kInternalError;
}

tresult PLUGIN_API Vst3_controller::getState(IBStream* state) try {
    if (!state)
        return kResultFalse;
    return write_controller_chunk(state, editor().edit_model()) ? kResultOk : kResultFalse;
} catch (...) {
    return kInternalError;
}

IPlugView* PLUGIN_API Vst3_controller::createView(FIDString name) try {
    if (!name || std::strcmp(name, ViewType::kEditor) != 0)
        return nullptr;
    // The callbacks capture this controller, and the view below also receives pointers to its
    // editor and task manager, so none of them may be used once the controller is gone.
    Ui_receiver receiver{
        .value = [this](std::uint32_t id) { return getParamNormalized(id); },
        .meter = [this](Set_meter& update) { return _bridge.pop_meter(update); },
        .action = [this](const Ui_action& action) { apply_ui_action(action); },
    };
    _bridge.push_last_meters();
    return new Vst3_view(this, &editor(), std::move(receiver), &_tasks);
} catch (...) {
    return nullptr;
}

void Vst3_controller::apply_ui_action(const Ui_action& action) try {
    // An edit that cannot be made (a host call that throws, a lock that fails) is dropped.
    std::visit(
        [this](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            // The host hears of the edit first; if beginEdit throws, the bridge is not told of a
            // gesture.
            if constexpr (std::is_same_v<A, Action_start>) {
                beginEdit(a.id);
                _bridge.begin_gesture(a.id);
            } else if constexpr (std::is_same_v<A, Set_param>) {
                // The value is stored before the host is told, and performEdit gets what was
                // stored: an action with 1.2 reports 1.0. A value that was refused, such as a NaN
                // or one for an unknown id, is not reported at all.
                if (setParamNormalized(a.id, a.value) == kResultOk)
                    performEdit(a.id, getParamNormalized(a.id));
            } else if constexpr (std::is_same_v<A, Action_end>) {
                endEdit(a.id);
                _bridge.end_gesture(a.id);
            }
            // A VST3 view is sized by the host: Request_resize changes nothing.
        },
        action);
} catch (...) {
}

} // namespace moxa
