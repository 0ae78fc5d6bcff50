#pragma once
// The parameters of one effect instance, owned, in the order they were added.

#include <cstddef>
#include <memory>
#include <vector>

#include "formats/aax/kit/aax_parameter.h"

class AAX_CParameterManager {
public:
    /// Takes ownership. A null parameter or one whose identifier is taken is refused (and freed).
    AAX_Result AddParameter(AAX_IParameter* parameter);
    /// Null when no parameter has the identifier.
    AAX_IParameter* GetParameterByID(AAX_CParamID id) const;
    AAX_IParameter* GetParameter(std::size_t index) const;
    /// -1 when no parameter has the identifier.
    std::int32_t GetParameterIndex(AAX_CParamID id) const;
    std::size_t NumParameters() const { return _parameters.size(); }
    /// Gives every parameter, present and future, the same automation delegate.
    void SetAutomationDelegate(AAX_IAutomationDelegate* delegate);
    void RemoveAllParameters() { _parameters.clear(); }

private:
    std::vector<std::unique_ptr<AAX_IParameter>> _parameters;
    AAX_IAutomationDelegate* _automation = nullptr;
};
