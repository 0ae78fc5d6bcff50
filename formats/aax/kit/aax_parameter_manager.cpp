/*
 * Keeps parameters in insertion order and finds them by a linear search on the identifier.
 * Additions and lookups by identifier both go through GetParameterIndex, which keeps identifiers
 * unique.
 */
#include "formats/aax/kit/aax_parameter_manager.h"

#include <cstring>

AAX_Result AAX_CParameterManager::AddParameter(AAX_IParameter* parameter) {
    // Owned before any check, so each early return frees the parameter.
    std::unique_ptr<AAX_IParameter> owned(parameter);
    if (!owned)
        return AAX_ERROR_NULL_OBJECT;
    if (GetParameterByID(owned->Identifier()))
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // Reaches parameters added after SetAutomationDelegate ran, which updates just those already
    // stored.
    owned->SetAutomationDelegate(_automation);
    _parameters.push_back(std::move(owned));
    return AAX_SUCCESS;
}

AAX_IParameter* AAX_CParameterManager::GetParameterByID(AAX_CParamID id) const {
    const std::int32_t index = GetParameterIndex(id);
    // Tested before the cast, since -1 would become a huge index.
    return index < 0 ? nullptr : _parameters[static_cast<std::size_t>(index)].get();
}

AAX_IParameter* AAX_CParameterManager::GetParameter(std::size_t index) const {
    return index < _parameters.size() ? _parameters[index].get() : nullptr;
}

std::int32_t AAX_CParameterManager::GetParameterIndex(AAX_CParamID id) const {
    if (!id)
        return -1;
    // Compares text, so the caller's pointer may differ from the stored one.
    for (std::size_t i = 0; i < _parameters.size(); ++i)
        if (std::strcmp(_parameters[i]->Identifier(), id) == 0)
            return static_cast<std::int32_t>(i);
    return -1;
}

void AAX_CParameterManager::SetAutomationDelegate(AAX_IAutomationDelegate* delegate) {
    _automation = delegate;
    for (auto& p : _parameters)
        p->SetAutomationDelegate(delegate);
}
