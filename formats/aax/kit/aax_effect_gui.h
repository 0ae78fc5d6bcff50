#pragma once
// The GUI side of one effect instance, and the host's view container that shows it.

#include <cstdint>

#include "formats/aax/kit/aax_controller.h"
#include "formats/aax/kit/aax_effect_parameters.h"
#include "formats/aax/kit/aax_ref_counted.h"

/// The host's window for the plug-in's view; every call on the host's UI thread.
class AAX_IViewContainer {
public:
    virtual ~AAX_IViewContainer() = default;
    /// The native parent window (an HWND on Windows); null when there is none.
    virtual void* GetPtr() = 0;
    /// AAX_SUCCESS when the host accepts the size.
    virtual AAX_Result SetViewSize(AAX_Point& size) = 0;
    virtual AAX_Result HandleParameterMouseDown(AAX_CParamID id, std::uint32_t modifiers) = 0;
    virtual AAX_Result HandleParameterMouseDrag(AAX_CParamID id, std::uint32_t modifiers) = 0;
    virtual AAX_Result HandleParameterMouseUp(AAX_CParamID id, std::uint32_t modifiers) = 0;
};

/// What the host calls, on its UI thread.
class AAX_IEffectGUI : public AAX_IRefCounted {
public:
    /// Keeps (and references) the instance's effect parameters; ends by making the view's contents.
    virtual AAX_Result Initialize(AAX_IEffectParameters* parameters, AAX_IController* controller) = 0;
    /// Takes the container back when there is one, then lets the effect parameters go.
    virtual AAX_Result Uninitialize() = 0;
    /// A container shows the view; null takes the current one away.
    virtual AAX_Result SetViewContainer(AAX_IViewContainer* container) = 0;
    virtual AAX_Result GetViewSize(AAX_Point* size) const = 0;
    /// The host's value of the parameter changed.
    virtual AAX_Result ParameterUpdated(AAX_CParamID id) = 0;
    virtual AAX_Result TimerWakeup() = 0;
};

class AAX_CEffectGUI : public AAX_IEffectGUI {
public:
    AAX_CEffectGUI();
    ~AAX_CEffectGUI() override;

    std::uint32_t AddRef() override { return _refs.add(); }
    std::uint32_t Release() override;

    AAX_Result Initialize(AAX_IEffectParameters* parameters, AAX_IController* controller) override;
    AAX_Result Uninitialize() override;
    AAX_Result SetViewContainer(AAX_IViewContainer* container) override;
    AAX_Result GetViewSize(AAX_Point* size) const override;
    AAX_Result ParameterUpdated(AAX_CParamID id) override;
    AAX_Result TimerWakeup() override { return AAX_SUCCESS; }

    AAX_IEffectParameters* GetEffectParameters() const { return _parameters; }
    AAX_IViewContainer* GetViewContainer() const { return _container; }
    AAX_IController* GetController() const { return _controller; }

protected:
    virtual void CreateViewContents() {}
    virtual void CreateViewContainer() {}
    virtual void DeleteViewContainer() {}

private:
    void _update_all_parameters();

    AAX_CRefCount _refs;
    AAX_IEffectParameters* _parameters = nullptr;
    AAX_IController* _controller = nullptr;
    AAX_IViewContainer* _container = nullptr;
};
