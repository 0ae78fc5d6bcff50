/*
 * Answers the host's questions about one effect instance and passes value changes on to the
 * parameters held by mParameterManager. Initialize connects the controller and the automation
 * delegate and then hands over to EffectInit; Uninitialize undoes the connection and leaves the
 * parameters in place. Lookups go by parameter id, and an unknown id gives an error code. Several
 * calls, such as those for notifications, timer and chunks, have only a plain default answer here.
 */
#include "formats/aax/kit/aax_effect_parameters.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "formats/aax/kit/aax_result.h"

namespace {

// Cuts the text to fit and ends it with a zero: with a size of 4, "Bypass" becomes "Byp". The size
// counts bytes and includes the zero.
AAX_Result copy_text(const std::string& text, char* out, std::int32_t size) {
    if (!out || size <= 0)
        return AAX_ERROR_INVALID_ARGUMENT;
    // size is at least 1 here, so size - 1 is not negative when it is cast.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return AAX_SUCCESS;
}

/// One property of a parameter for the host: the parameter must exist and the answer have somewhere to go.
template <class T, class Read>
AAX_Result answer(const AAX_IParameter* p, T* out, Read read) {
    // The parameter is checked before the output pointer: when both are bad, the host gets the
    // invalid id error.
    if (!p)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    if (!out)
        return AAX_ERROR_INVALID_ARGUMENT;
    *out = read(*p);
    return AAX_SUCCESS;
}

} // namespace

AAX_CEffectParameters::AAX_CEffectParameters() = default;
AAX_CEffectParameters::~AAX_CEffectParameters() = default;

// The object deletes itself with its last reference, so it must not be used after a result of 0.
// The count is kept in a local because members are gone by the return.
std::uint32_t AAX_CEffectParameters::Release() {
    const std::uint32_t left = _refs.remove();
    if (left == 0)
        delete this;
    return left;
}

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* controller,
                                             AAX_IAutomationDelegate* automation) {
    if (!controller)
        return AAX_ERROR_NULL_OBJECT;
    _controller = controller;
    // Without a host delegate the instance's own takes its place. Controller and delegate are set
    // before EffectInit runs, so both are there for it to use, and its result becomes the result
    // of Initialize.
    mParameterManager.SetAutomationDelegate(automation ? automation : &_local_automation);
    return EffectInit();
}

AAX_Result AAX_CEffectParameters::Uninitialize() {
    // Puts the instance's own delegate back, so the manager keeps no pointer to the host's.
    mParameterManager.SetAutomationDelegate(&_local_automation);
    // The host's controller may be gone once it has uninitialised the effect.
    _controller = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::NotificationReceived(AAX_CTypeID, const void*, std::uint32_t) {
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(std::int32_t* count) const {
    if (!count)
        return AAX_ERROR_INVALID_ARGUMENT;
    *count = static_cast<std::int32_t>(mParameterManager.NumParameters());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetMasterBypassParameter(AAX_CParamID* id) const {
    if (!id)
        return AAX_ERROR_INVALID_ARGUMENT;
    // The bypass is an ordinary parameter recognised by its id. An effect without one answers with
    // a null id and an error.
    const AAX_IParameter* p = _find(MasterBypassID);
    *id = p ? p->Identifier() : nullptr;
    return p ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(std::int32_t index, AAX_CParamID* id) const {
    // A negative index is caught before the cast, which would turn -1 into the largest
    // std::size_t.
    const AAX_IParameter* p =
        index < 0 ? nullptr : mParameterManager.GetParameter(static_cast<std::size_t>(index));
    if (!id)
        return AAX_ERROR_INVALID_ARGUMENT;
    *id = p ? p->Identifier() : nullptr;
    return p ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}

AAX_Result AAX_CEffectParameters::GetParameterIndex(AAX_CParamID id, std::int32_t* index) const {
    if (!index)
        return AAX_ERROR_INVALID_ARGUMENT;
    *index = mParameterManager.GetParameterIndex(id);
    // A negative index from the manager means that the id is unknown; it stays in *index along
    // with the error.
    return *index < 0 ? AAX_ERROR_INVALID_PARAMETER_ID : AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID id, char* name, std::int32_t size) const {
    const AAX_IParameter* p = _find(id);
    return p ? copy_text(p->Name(), name, size) : AAX_ERROR_INVALID_PARAMETER_ID;
}

AAX_Result AAX_CEffectParameters::GetParameterValueString(AAX_CParamID id, char* text,
                                                          std::int32_t size) const {
    const AAX_IParameter* p = _find(id);
    if (!p)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // Building the text may allocate and so throw, hence the wrapper around both steps. value
    // starts empty, so a parameter that writes nothing gives an empty text.
    return AAX_answer_without_exception([&] {
        std::string value;
        p->GetValueString(&value);
        return copy_text(value, text, size);
    });
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID id, double* value) const {
    return answer(_find(id), value, [](const AAX_IParameter& p) { return p.GetNormalizedValue(); });
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const {
    return answer(_find(id), value, [](const AAX_IParameter& p) { return p.GetNormalizedDefaultValue(); });
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID id, std::int32_t* steps) const {
    return answer(_find(id), steps,
                  [](const AAX_IParameter& p) { return static_cast<std::int32_t>(p.GetNumberOfSteps()); });
}

AAX_Result AAX_CEffectParameters::GetParameterType(AAX_CParamID id, AAX_EParameterType* type) const {
    return answer(_find(id), type, [](const AAX_IParameter& p) { return p.GetType(); });
}

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable(AAX_CParamID id, bool* automatable) const {
    return answer(_find(id), automatable, [](const AAX_IParameter& p) { return p.Automatable(); });
}

// Works in two steps: store the value, then recompute what depends on it. An unknown id ends the
// call before the second step.
AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID id, double value) {
    const AAX_Result r = UpdateParameterNormalizedValue(id, value, AAX_eUpdateSource_Parameter);
    if (r != AAX_SUCCESS)
        return r;
    return GenerateCoefficients();
}

// Changes the value without calling GenerateCoefficients, so a caller that comes here directly has
// to do that itself. The source of the update is ignored.
AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                                                 AAX_EUpdateSource) {
    AAX_IParameter* p = _find(id);
    if (!p)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    p->UpdateNormalizedValue(value);
    return AAX_SUCCESS;
}

// The base derives nothing from its parameters. SetParameterNormalizedValue passes this result on
// to its own caller.
AAX_Result AAX_CEffectParameters::GenerateCoefficients() {
    return AAX_SUCCESS;
}

// Fills the field with zero bytes, whatever its index. A null pointer or a size of 0 is accepted
// and nothing is written.
AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex, void* data, std::uint32_t size) const {
    if (data && size > 0)
        std::memset(data, 0, size);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::TimerWakeup() {
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(std::int32_t* count) const {
    if (!count)
        return AAX_ERROR_INVALID_ARGUMENT;
    *count = 1;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(std::int32_t, AAX_CTypeID* id) const {
    if (id)
        *id = 0;
    return AAX_ERROR_INVALID_CHUNK_INDEX;
}

// The size is set to 0 along with the error, so the caller's variable does not stay unset.
AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID, std::uint32_t* size) {
    if (size)
        *size = 0;
    return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID, AAX_SPlugInChunk*) {
    return AAX_ERROR_INVALID_CHUNK_ID;
}

// The base accepts no chunk id, so the parameters keep their values and the chunk is not read.
AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID, const AAX_SPlugInChunk*) {
    return AAX_ERROR_INVALID_CHUNK_ID;
}

// The chunk is not looked at: the base answers equal for whatever it is given.
AAX_Result AAX_CEffectParameters::CompareActiveChunk(const AAX_SPlugInChunk*, bool* is_equal) {
    if (is_equal)
        *is_equal = true;
    return AAX_SUCCESS;
}

// With a null output pointer this only tests whether the id exists. Otherwise the pointer is
// written on failure too, as null.
AAX_Result AAX_CEffectParameters::GetParameter(AAX_CParamID id, AAX_IParameter** parameter) const {
    AAX_IParameter* p = _find(id);
    if (parameter)
        *parameter = p;
    return p ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}
