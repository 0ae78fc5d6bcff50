#pragma once
// Carries the host's values of synchronized parameters from the data-model side to the render, in step
// with the host's timing: each coefficient generation queues the values changed since the last one as a
// numbered list and posts the number; the render takes every list whose number the host has delivered.
// Nothing is locked; the render allocates and frees nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "formats/aax/kit/aax_atomic_queue.h"
#include "formats/aax/kit/aax_description.h"
#include "formats/aax/kit/aax_effect_parameters.h"
#include "formats/aax/source/aax_instrument_info.h"

namespace moxa {

/// One value copy on its way to the render; the pair owns the copy.
struct TParamValPair {
    AAX_CParamID identifier; ///< The parameter's own text, which lives as long as the parameter.
    AAX_IParameterValue* value;
};

/// The values of one coefficient generation. The list keeps its pairs until the data-model side frees
/// them, so the render only borrows them. `taken` and `in_use` belong to the render while the list is
/// queued or in its hands.
struct TNumberedStateList {
    std::int64_t number = 0;
    std::vector<TParamValPair*> pairs;
    std::size_t taken = 0;    ///< Pairs already handed to a render.
    std::uint32_t in_use = 0; ///< Pairs of this list in the current render's array.
};

/// The render's fixed array of the pairs it applies, at most one per parameter.
struct TFixedPairList {
    static constexpr std::int64_t sCap = 20;
    std::array<const TParamValPair*, sCap> mPairs{};
    std::array<TNumberedStateList*, sCap> mOrigins{};
    std::int64_t mSize = 0;
};

class AAX_CMonolithicParameters : public AAX_CEffectParameters {
public:
    /// Parameters with more than this many synchronized identifiers trip an assertion.
    static constexpr std::size_t min_queue_size = 5;
    static constexpr std::size_t cQueuedListCapacity = 256;
    static constexpr std::size_t cReturnedListCapacity = 256;
    /// Lists the render keeps while the return queue is full.
    static constexpr std::size_t cUnreturnedCapacity = 64;

    AAX_CMonolithicParameters();
    ~AAX_CMonolithicParameters() override;

    /// [main thread] AAX_ERROR_NULL_OBJECT, and the value unchanged, when memory runs out.
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                              AAX_EUpdateSource source) override;
    /// [main thread] Also frees what the render handed back, so a host that never calls the timer
    /// accumulates nothing.
    AAX_Result GenerateCoefficients() override;
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t size) const override;
    /// [main thread] Frees what the render handed back; values that could not be queued go out again.
    AAX_Result TimerWakeup() override;

    /// [audio thread] Applies the due values and renders one context.
    virtual void RenderAudio(AAX_SInstrumentRenderInfo* info, std::int32_t channel_count,
                             const TParamValPair* const* pairs, std::int32_t pair_count) = 0;

    /// [main thread] Registers the component that a setup record describes.
    static AAX_Result StaticDescribe(AAX_IEffectDescriptor* descriptor,
                                     const AAX_SInstrumentSetupInfo& setup);

    /// [audio thread] The native render callbacks for one and two channels.
    template <int N>
    static void StaticRenderAudio(AAX_SInstrumentRenderInfo* const instances_begin[],
                                  const void* instances_end);

    /// [main thread] The parameter's values reach the render through the queues from now on. Called by
    /// EffectInit for each automatable parameter and the master bypass.
    void AddSynchronizedParameter(const AAX_IParameter& parameter);

    /// The due rule: n is due at cur, also across the counter's wrap.
    static bool is_due(std::int64_t n, std::int64_t cur);

private:
    void release_returned();
    static void _free_list(TNumberedStateList* list);
    void _render(AAX_SInstrumentRenderInfo* info, std::int32_t channel_count);
    void _return_list(TNumberedStateList* list);
    bool _take_pair(TFixedPairList& array, TNumberedStateList* list, TParamValPair* pair);

    std::set<std::string> mSynchronizedParameters;
    std::int64_t mStateCounter = 0;
    std::set<AAX_IParameter*> mDirtyParameters;
    AAX_CAtomicQueue<TNumberedStateList, cQueuedListCapacity> mQueuedParameterLists;
    AAX_CAtomicQueue<TNumberedStateList, cReturnedListCapacity> mReturnedParameterLists;
    // [audio thread] Lists that found the return queue full; handed back at the next render.
    std::array<TNumberedStateList*, cUnreturnedCapacity> mUnreturned{};
    std::size_t mUnreturnedCount = 0;
};

extern template void AAX_CMonolithicParameters::StaticRenderAudio<1>(AAX_SInstrumentRenderInfo* const[],
                                                                     const void*);
extern template void AAX_CMonolithicParameters::StaticRenderAudio<2>(AAX_SInstrumentRenderInfo* const[],
                                                                     const void*);

} // namespace moxa
