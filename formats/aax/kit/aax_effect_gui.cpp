/*
 * Ties a plug-in's view to the host's container and to the effect parameters, on which it holds a
 * reference. Initialize comes first, containers come and go through SetViewContainer, and
 * Uninitialize or the last Release ends both ties. DeleteViewContainer runs before the container
 * pointer is cleared, so an override can still reach it.
 */
#include "formats/aax/kit/aax_effect_gui.h"

AAX_CEffectGUI::AAX_CEffectGUI() = default;

AAX_CEffectGUI::~AAX_CEffectGUI() {
    if (_parameters)
        _parameters->Release();
}

std::uint32_t AAX_CEffectGUI::Release() {
    const std::uint32_t left = _refs.remove();
    if (left == 0) {
        // The derived view goes while its container may still be shown.
        Uninitialize();
        delete this;
    }
    return left;
}

AAX_Result AAX_CEffectGUI::Initialize(AAX_IEffectParameters* parameters, AAX_IController* controller) {
    if (!parameters)
        return AAX_ERROR_NULL_OBJECT;
    // The new reference is taken before the old one is dropped, so passing the same object again
    // cannot destroy it in between.
    parameters->AddRef();
    if (_parameters)
        _parameters->Release();
    _parameters = parameters;
    _controller = controller;
    CreateViewContents();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::Uninitialize() {
    if (_container) {
        DeleteViewContainer();
        _container = nullptr;
    }
    if (_parameters) {
        _parameters->Release();
        _parameters = nullptr;
    }
    _controller = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IViewContainer* container) {
    if (_container) {
        DeleteViewContainer();
        _container = nullptr;
    }
    if (container) {
        _container = container;
        CreateViewContainer();
        // Brings a newly shown view up to the current values, with one ParameterUpdated call for
        // each parameter that has an id.
        _update_all_parameters();
    }
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::GetViewSize(AAX_Point* size) const {
    if (!size)
        return AAX_ERROR_INVALID_ARGUMENT;
    *size = {};
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::ParameterUpdated(AAX_CParamID) {
    return AAX_SUCCESS;
}

void AAX_CEffectGUI::_update_all_parameters() {
    std::int32_t count = 0;
    if (!_parameters || _parameters->GetNumberOfParameters(&count) != AAX_SUCCESS)
        return;
    for (std::int32_t i = 0; i < count; ++i) {
        AAX_CParamID id = nullptr;
        if (_parameters->GetParameterIDFromIndex(i, &id) == AAX_SUCCESS && id)
            ParameterUpdated(id);
    }
}
