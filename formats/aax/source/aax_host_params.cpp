/*
 * Builds the host's parameters from the product's table. add_host_parameters pairs each table
 * entry with the identifier at the same index and visits the entry's kind, which selects a make
 * function. That function chooses the value type, taper, display and step count, then moves the
 * parameter into finish_param, which completes it, synchronizes it if automatable and gives it to
 * the manager. Table order is therefore registration order, with the master bypass last.
 */
#include "formats/aax/source/aax_host_params.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "core/product_params.h"
#include "formats/aax/kit/aax_parameter.h"
#include "formats/aax/source/aax_param_id.h"
#include "formats/aax/source/aax_taper_delegates.h"

namespace moxa {

namespace {

// Ceiling on the step count a parameter reports. make_fixed_real_param writes the same ceiling as
// 2048.0, so the two must change together.
constexpr std::uint32_t max_steps = 2048;

/// Hands the parameter to the manager, and to the render's delivery when it is automatable.
template <class T>
void finish_param(std::unique_ptr<AAX_CParameter<T>> p, const char* short_name,
                  AAX_CMonolithicParameters& params, std::uint32_t steps, AAX_EParameterType type) {
    // A null or empty short name adds no shortened name.
    if (short_name && short_name[0])
        p->AddShortenedName(short_name);
    p->SetNumberOfSteps(steps);
    p->SetType(type);
    if (p->Automatable())
        params.AddSynchronizedParameter(*p);
    // Must stay last: release() leaves p null, and the steps above still go through p.
    params.ParameterManager().AddParameter(p.release());
}

// With another role the parameter is not synchronized, and the GUI pushes its edits to the render
// itself.
bool automatable(const Param_spec& spec) {
    return spec.role == Param_role::automatable;
}

/// A number with the parameter's unit after it.
template <class T, int Precision>
AAX_CUnitDisplayDelegateDecorator<T> unit_display(Param_unit unit) {
    return AAX_CUnitDisplayDelegateDecorator<T>(AAX_CNumberDisplayDelegate<T, Precision, 1>(),
                                                unit_suffix(unit).c_str());
}

} // namespace

void make_bool_param(const std::string& id, const Param_spec& spec, AAX_CMonolithicParameters& params,
                     const Toggle& kind) {
    auto p = std::make_unique<AAX_CParameter<bool>>(
        id.c_str(), spec.name, kind.default_value, AAX_CBinaryTaperDelegate<bool>(),
        AAX_CBinaryDisplayDelegate<bool>("False", "True"), automatable(spec));
    finish_param(std::move(p), spec.short_name, params, 2, AAX_eParameterType_Discrete);
}

void make_choice_param(const std::string& id, const Param_spec& spec, AAX_CMonolithicParameters& params,
                       const Choice_list& kind) {
    // Values are indexes into the choices: four choices give a taper from 0 to 3 and four steps.
    const int n = static_cast<int>(kind.choices.size());
    auto p = std::make_unique<AAX_CParameter<std::int32_t>>(
        id.c_str(), spec.name, static_cast<std::int32_t>(kind.default_value),
        AAX_CStateTaperDelegate<std::int32_t>(0, n - 1),
        AAX_CStateDisplayDelegate<std::int32_t>(n, kind.choices.data(), 0), automatable(spec));
    finish_param(std::move(p), spec.short_name, params, std::min(static_cast<std::uint32_t>(n), max_steps),
                 AAX_eParameterType_Discrete);
}

void make_int_param(const std::string& id, const Param_spec& spec, AAX_CMonolithicParameters& params,
                    const Int_range& kind) {
    // The taper gets the whole range even when the step count below is capped.
    auto p = std::make_unique<AAX_CParameter<std::int32_t>>(
        id.c_str(), spec.name, kind.default_value, AAX_CStateTaperDelegate<std::int32_t>(kind.min, kind.max),
        unit_display<std::int32_t, 0>(kind.unit), automatable(spec));
    // Counted in 64 bits: the span of a full 32-bit range does not fit in 32.
    const std::int64_t count = std::int64_t{kind.max} - std::int64_t{kind.min} + 1;
    // A range of -24 to 24 gives 49 steps, and 0 to 5000 gives 5001, held to 2048. An inverted
    // range such as 10 to 5 counts -4 and is raised to 0 before the unsigned cast.
    finish_param(std::move(p), spec.short_name, params,
                 static_cast<std::uint32_t>(std::clamp<std::int64_t>(count, 0, max_steps)),
                 AAX_eParameterType_Discrete);
}

void make_fixed_real_param(const std::string& id, const Param_spec& spec, AAX_CMonolithicParameters& params,
                           const Fixed_range& kind) {
    auto p = std::make_unique<AAX_CParameter<double>>(id.c_str(), spec.name, kind.default_value,
                                                      Fixed_semanticsTaperDelegate<double>(kind),
                                                      unit_display<double, 1>(kind.unit), automatable(spec));
    // The added 1 counts both ends: 0 to 10 in steps of 0.5 gives 20 + 1 = 21.
    const double count = std::min(2048.0, (kind.max - kind.min) / kind.step + 1.0);
    // The cast drops a fraction, so 4.3 becomes 4. A count of zero or less is replaced by 0 first,
    // because converting a negative double such as -4 to unsigned is undefined.
    finish_param(std::move(p), spec.short_name, params, count > 0 ? static_cast<std::uint32_t>(count) : 0,
                 AAX_eParameterType_Continuous);
}

void make_real_param(const std::string& id, const Param_spec& spec, AAX_CMonolithicParameters& params,
                     const Real_range& kind) {
    auto p = std::make_unique<AAX_CParameter<double>>(id.c_str(), spec.name, kind.default_value,
                                                      Real_semanticsTaperDelegate<double>(kind),
                                                      unit_display<double, 1>(kind.unit), automatable(spec));
    // Real_range supplies no step size to this function, so the ceiling itself is reported.
    finish_param(std::move(p), spec.short_name, params, max_steps, AAX_eParameterType_Continuous);
}

void add_host_parameters(AAX_CMonolithicParameters& params) {
    // A static initializer runs once, so the check is made on the first call and later instances
    // skip it.
    static const bool unique = check_unique_param_ids(param_tree());
    (void)unique;

    const std::vector<std::string> ids = collect_param_ids(param_tree());
    // Identifiers and specs are matched by index alone, so the tree must flatten in the order of
    // param_list. If the lengths differ, the loop stops at the shorter one.
    for (std::size_t i = 0; i < param_list.size() && i < ids.size(); ++i) {
        const Param_spec& spec = param_list[i];
        std::visit(
            [&](const auto& kind) {
                using K = std::decay_t<decltype(kind)>;
                // The branch is chosen at compile time. A new kind without its own branch falls to
                // make_real_param, which compiles only if the kind converts to Real_range.
                if constexpr (std::is_same_v<K, Toggle>)
                    make_bool_param(ids[i], spec, params, kind);
                else if constexpr (std::is_same_v<K, Choice_list>)
                    make_choice_param(ids[i], spec, params, kind);
                else if constexpr (std::is_same_v<K, Int_range>)
                    make_int_param(ids[i], spec, params, kind);
                else if constexpr (std::is_same_v<K, Fixed_range>)
                    make_fixed_real_param(ids[i], spec, params, kind);
                else
                    make_real_param(ids[i], spec, params, kind);
            },
            spec.kind);
    }

    // Bypass has no entry in param_list, so it is built by hand. The final true makes it
    // automatable, and finish_param then synchronizes it like the automatable table entries.
    auto bypass = std::make_unique<AAX_CParameter<bool>>(
        MasterBypassID, "Bypass", false, AAX_CBinaryTaperDelegate<bool>(),
        AAX_CBinaryDisplayDelegate<bool>("Bypass", "On"), true);
    finish_param(std::move(bypass), "Bypass", params, 2, AAX_eParameterType_Discrete);
}

} // namespace moxa
