#pragma once
// The data-model side of one effect instance: its parameters, state chunks, notifications and the
// coefficients it hands to the render.

#include <cstdint>

#include "formats/aax/kit/aax_chunk.h"
#include "formats/aax/kit/aax_chunk_data_parser.h"
#include "formats/aax/kit/aax_controller.h"
#include "formats/aax/kit/aax_parameter_manager.h"
#include "formats/aax/kit/aax_ref_counted.h"

/// What the host calls, on its main thread unless a function says otherwise.
class AAX_IEffectParameters : public AAX_IRefCounted {
public:
    /// Keeps the controller (and the automation delegate, which may be null) and initialises the effect.
    virtual AAX_Result Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation) = 0;
    virtual AAX_Result Uninitialize() = 0;
    /// [any thread but the audio thread]
    virtual AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, std::uint32_t size) = 0;

    virtual AAX_Result GetNumberOfParameters(std::int32_t* count) const = 0;
    virtual AAX_Result GetMasterBypassParameter(AAX_CParamID* id) const = 0;
    virtual AAX_Result GetParameterIDFromIndex(std::int32_t index, AAX_CParamID* id) const = 0;
    virtual AAX_Result GetParameterIndex(AAX_CParamID id, std::int32_t* index) const = 0;
    /// Copies at most size - 1 characters and a zero byte.
    virtual AAX_Result GetParameterName(AAX_CParamID id, char* name, std::int32_t size) const = 0;
    virtual AAX_Result GetParameterValueString(AAX_CParamID id, char* text, std::int32_t size) const = 0;
    virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) const = 0;
    virtual AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const = 0;
    virtual AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, std::int32_t* steps) const = 0;
    virtual AAX_Result GetParameterType(AAX_CParamID id, AAX_EParameterType* type) const = 0;
    virtual AAX_Result GetParameterIsAutomatable(AAX_CParamID id, bool* automatable) const = 0;
    /// The host sets a parameter: UpdateParameterNormalizedValue, then GenerateCoefficients.
    virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value) = 0;

    virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                                      AAX_EUpdateSource source) = 0;
    virtual AAX_Result GenerateCoefficients() = 0;
    /// Initialises the private data of a context field before the first render.
    virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t size) const = 0;
    virtual AAX_Result TimerWakeup() = 0;

    virtual AAX_Result GetNumberOfChunks(std::int32_t* count) const = 0;
    virtual AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const = 0;
    virtual AAX_Result GetChunkSize(AAX_CTypeID id, std::uint32_t* size) = 0;
    virtual AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) = 0;
    virtual AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) = 0;
    virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* is_equal) = 0;
};

/// The kit's implementation; an effect derives from it and overrides what it needs.
class AAX_CEffectParameters : public AAX_IEffectParameters {
public:
    AAX_CEffectParameters();
    ~AAX_CEffectParameters() override;

    std::uint32_t AddRef() override { return _refs.add(); }
    std::uint32_t Release() override;

    AAX_Result Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation) override;
    AAX_Result Uninitialize() override;
    AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, std::uint32_t size) override;

    AAX_Result GetNumberOfParameters(std::int32_t* count) const override;
    AAX_Result GetMasterBypassParameter(AAX_CParamID* id) const override;
    AAX_Result GetParameterIDFromIndex(std::int32_t index, AAX_CParamID* id) const override;
    AAX_Result GetParameterIndex(AAX_CParamID id, std::int32_t* index) const override;
    AAX_Result GetParameterName(AAX_CParamID id, char* name, std::int32_t size) const override;
    AAX_Result GetParameterValueString(AAX_CParamID id, char* text, std::int32_t size) const override;
    AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) const override;
    AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const override;
    AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, std::int32_t* steps) const override;
    AAX_Result GetParameterType(AAX_CParamID id, AAX_EParameterType* type) const override;
    AAX_Result GetParameterIsAutomatable(AAX_CParamID id, bool* automatable) const override;
    AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value) override;

    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                              AAX_EUpdateSource source) override;
    AAX_Result GenerateCoefficients() override;
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t size) const override;
    AAX_Result TimerWakeup() override;

    AAX_Result GetNumberOfChunks(std::int32_t* count) const override;
    AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const override;
    AAX_Result GetChunkSize(AAX_CTypeID id, std::uint32_t* size) override;
    AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) override;
    AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;
    AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* is_equal) override;

    /// AAX_ERROR_INVALID_PARAMETER_ID when no parameter has the identifier.
    AAX_Result GetParameter(AAX_CParamID id, AAX_IParameter** parameter) const;
    AAX_IController* Controller() const { return _controller; }
    AAX_CParameterManager& ParameterManager() { return mParameterManager; }
    const AAX_CParameterManager& ParameterManager() const { return mParameterManager; }

protected:
    /// The end of Initialize; the kit's last operation.
    virtual AAX_Result EffectInit() { return AAX_SUCCESS; }

    AAX_CParameterManager mParameterManager;
    /// One per instance; each chunk call clears or reloads it before use.
    AAX_CChunkDataParser mChunkParser;
    /// The size the last GetChunkSize gave, which GetChunk must match; 0 before the first.
    std::uint32_t mChunkSize = 0;

private:
    /// Without a host delegate, requests change the value at once, as a host would.
    class Local_automation : public AAX_IAutomationDelegate {
    public:
        explicit Local_automation(AAX_CEffectParameters& effect) : _effect(effect) {}
        AAX_Result PostTouchRequest(AAX_CParamID) override { return AAX_SUCCESS; }
        AAX_Result PostSetValueRequest(AAX_CParamID id, double normalized) override {
            return _effect.SetParameterNormalizedValue(id, normalized);
        }
        AAX_Result PostReleaseRequest(AAX_CParamID) override { return AAX_SUCCESS; }

    private:
        AAX_CEffectParameters& _effect;
    };

    AAX_IParameter* _find(AAX_CParamID id) const { return mParameterManager.GetParameterByID(id); }

    AAX_CRefCount _refs;
    AAX_IController* _controller = nullptr;
    Local_automation _local_automation{*this};
};
