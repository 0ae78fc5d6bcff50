/*
 * Passes copies of changed parameter values to the render in numbered lists and takes the lists
 * back for freeing. GenerateCoefficients clones the dirty values, queues the list and posts its
 * number; _render takes the due lists, lends their pairs to RenderAudio and sends each finished
 * list back through a second queue. A list is finished once all its pairs were taken and none is
 * left in the current array, which taken and in_use record. StaticDescribe registers the fields
 * and the callback, and ResetFieldData stores the instance pointer through which StaticRenderAudio
 * finds the object to render.
 */
#include "formats/aax/source/aax_monolithic_parameters.h"

#include <cstring>

#include "formats/aax/kit/aax_assert.h"
#include "formats/aax/kit/aax_result.h"

namespace moxa {

AAX_CMonolithicParameters::AAX_CMonolithicParameters() = default;

AAX_CMonolithicParameters::~AAX_CMonolithicParameters() {
    // The host has stopped rendering this instance, so the render's side is ours now.
    release_returned();
    // A list is in one place at a time: queued, returned or kept here. One that was only partly
    // taken is still in the queue, so the loop below frees it, and no list is freed twice.
    for (std::size_t i = 0; i < mUnreturnedCount; ++i)
        _free_list(mUnreturned[i]);
    mUnreturnedCount = 0;
    while (TNumberedStateList* list = mQueuedParameterLists.Pop())
        _free_list(list);
}

void AAX_CMonolithicParameters::AddSynchronizedParameter(const AAX_IParameter& parameter) {
    mSynchronizedParameters.insert(parameter.Identifier());
    if (!parameter.Automatable())
        AAX_report_assertion("inParameter.Automatable()");
    // Checked after the insertion, so a sixth identifier is reported but still synchronized.
    if (mSynchronizedParameters.size() > min_queue_size)
        AAX_report_assertion("min_queue_size >= mSynchronizedParameters.size()");
}

AAX_Result AAX_CMonolithicParameters::UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                                                     AAX_EUpdateSource source) {
    return AAX_answer_without_exception([&] {
        // Marked before its value changes: a change that cannot be queued for the render changes nothing.
        AAX_IParameter* p = mParameterManager.GetParameterByID(id);
        // The set holds each parameter once, so several changes between two generations send one
        // pair, cloned from the value current at that time.
        if (p && mSynchronizedParameters.count(p->Identifier()) != 0)
            mDirtyParameters.insert(p);
        return AAX_CEffectParameters::UpdateParameterNormalizedValue(id, value, source);
    });
}

AAX_Result AAX_CMonolithicParameters::GenerateCoefficients() {
    const AAX_Result r = AAX_CEffectParameters::GenerateCoefficients();
    if (r != AAX_SUCCESS)
        return r;
    release_returned();

    // The list and the packet share this number, taken before the counter moves on. The addition
    // is done unsigned because signed overflow at the top of the range would be undefined.
    const std::int64_t number = mStateCounter;
    mStateCounter = static_cast<std::int64_t>(static_cast<std::uint64_t>(mStateCounter) + 1);

    if (!mDirtyParameters.empty()) {
        // Parameters whose values could not be queued stay dirty and go out with a later generation.
        std::vector<AAX_IParameter*> sent;
        TNumberedStateList* list = nullptr;
        bool queued = false;
        try {
            sent.assign(mDirtyParameters.begin(), mDirtyParameters.end());
            list = new TNumberedStateList{number, {}, 0, 0};
            // Reserving first means push_back never has to reallocate, so a new pair cannot be
            // lost to a failed growth.
            list->pairs.reserve(sent.size());
            for (AAX_IParameter* p : sent) {
                // Until the pair exists nothing else owns the clone, so a failed pair allocation
                // has to delete it here before rethrowing.
                AAX_IParameterValue* copy = p->CloneValue();
                try {
                    list->pairs.push_back(new TParamValPair{p->Identifier(), copy});
                } catch (...) {
                    delete copy;
                    throw;
                }
            }
            queued = mQueuedParameterLists.Push(list) == AAX_IContainer::eStatus_Success;
            if (!queued)
                AAX_report_assertion("AAX_IContainer::eStatus_Success == pushResult");
        } catch (...) {
            // A failed allocation or clone ends here, and the number is still posted below. If
            // generation 7 fails this way, no list carries 7 and its values go out with a later
            // number.
            queued = false;
        }
        // After a successful push the list belongs to the render and must not be touched here.
        // Otherwise the partly or fully built list is freed with its clones, and the dirty set
        // stays as it was.
        if (queued)
            mDirtyParameters.clear();
        else if (list)
            _free_list(list);
    }

    // Posted after the push, so a list is already in the queue when its number reaches the render.
    // The number goes out even when nothing was dirty.
    AAX_IController* controller = Controller();
    return controller ? controller->PostPacket(kField_StateNumber, &number, sizeof number)
                      : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CMonolithicParameters::ResetFieldData(AAX_CFieldIndex field, void* data,
                                                     std::uint32_t size) const {
    if (field != kField_PrivateData)
        return AAX_CEffectParameters::ResetFieldData(field, data, size);
    if (size != sizeof(AAX_SInstrumentPrivateData))
        AAX_report_assertion("iDataSize == sizeof(AAX_SInstrumentPrivateData)");
    if (!data)
        return AAX_SUCCESS;
    std::memset(data, 0, size);
    if (size >= sizeof(AAX_SInstrumentPrivateData)) {
        // The method is const but the render changes the instance, hence the cast. Copying the
        // bytes with memcpy asks no particular alignment of the host's block.
        AAX_SInstrumentPrivateData held{const_cast<AAX_CMonolithicParameters*>(this)};
        std::memcpy(data, &held, sizeof held);
    }
    return AAX_SUCCESS;
}

AAX_Result AAX_CMonolithicParameters::TimerWakeup() {
    release_returned();
    // What is still dirty here either changed since the last generation or could not be queued; a
    // new generation sends it under a fresh number.
    if (!mDirtyParameters.empty())
        GenerateCoefficients();
    return AAX_CEffectParameters::TimerWakeup();
}

// With cur = 5, lists 4 and 5 are due and 6 waits. The second clause covers a list numbered near
// the top of the range that is still queued after cur has wrapped to a large negative value. The
// margin of 65535 on both sides keeps small numbers around zero out of it: n = 3 is not due at cur
// = -1.
bool AAX_CMonolithicParameters::is_due(std::int64_t n, std::int64_t cur) {
    return n <= cur || (cur < -65535 && n > 65535);
}

// Runs on the side that allocated the lists, which keeps every delete out of the render.
void AAX_CMonolithicParameters::release_returned() {
    while (TNumberedStateList* list = mReturnedParameterLists.Pop())
        _free_list(list);
}

// The identifier is not deleted, because its text belongs to the parameter. Lists that were only
// partly filled can be freed here too.
void AAX_CMonolithicParameters::_free_list(TNumberedStateList* list) {
    for (TParamValPair* pair : list->pairs) {
        delete pair->value;
        delete pair;
    }
    delete list;
}

// Once the push succeeds the other side may free the list at any moment, so callers must not read
// it afterwards. The fallback array has no bounds check of its own and relies on the capacity test
// in _render.
void AAX_CMonolithicParameters::_return_list(TNumberedStateList* list) {
    if (mReturnedParameterLists.Push(list) == AAX_IContainer::eStatus_Success)
        return;
    // _render takes a new list only while there is room here for every list it holds.
    mUnreturned[mUnreturnedCount++] = list;
}

// Puts one pair into the render's array, matching identifiers by text. The search comes before the
// capacity test, so a full array still accepts a newer value for a parameter it already holds.
// False means no slot was free, and then neither the array nor the list has changed.
bool AAX_CMonolithicParameters::_take_pair(TFixedPairList& array, TNumberedStateList* list,
                                           TParamValPair* pair) {
    // A newer value of a parameter replaces the older one in its slot: the engine needs only the newest.
    for (std::int64_t i = 0; i < array.mSize; ++i) {
        if (std::strcmp(array.mPairs[i]->identifier, pair->identifier) != 0)
            continue;
        TNumberedStateList* older = array.mOrigins[i];
        array.mPairs[i] = pair;
        array.mOrigins[i] = list;
        // Counted up before the older list is counted down, so if both are the same list its count
        // cannot touch zero in between.
        ++list->in_use;
        // If list 4 holds one parameter and list 5 brings a newer value for it, list 4 drops to
        // zero here and goes back at once. That is possible because the slot already points at
        // list 5's pair.
        if (--older->in_use == 0 && older != list && older->taken == older->pairs.size())
            _return_list(older);
        return true;
    }
    if (array.mSize >= TFixedPairList::sCap)
        return false;
    array.mPairs[array.mSize] = pair;
    array.mOrigins[array.mSize] = list;
    ++array.mSize;
    ++list->in_use;
    return true;
}

void AAX_CMonolithicParameters::_render(AAX_SInstrumentRenderInfo* info, std::int32_t channel_count) {
    // Lists that found the return queue full last time go back first.
    std::size_t kept = 0;
    // Compacts in place: kept never passes i, so no entry is overwritten before it has been tried.
    for (std::size_t i = 0; i < mUnreturnedCount; ++i)
        if (mReturnedParameterLists.Push(mUnreturned[i]) != AAX_IContainer::eStatus_Success)
            mUnreturned[kept++] = mUnreturned[i];
    mUnreturnedCount = kept;

    TFixedPairList array;
    // Without a state number no list is taken, and the audio is still rendered, with zero pairs.
    if (info->mCurrentStateNum) {
        const std::int64_t cur = *info->mCurrentStateNum;
        // The head is only peeked at, so a list whose pairs do not all fit stays first in the
        // queue and later lists cannot overtake it.
        while (TNumberedStateList* head = mQueuedParameterLists.Peek()) {
            if (!is_due(head->number, cur))
                break;
            // Every list in hand (at most one per slot of the array, and this one) must find a place to
            // go back to, even if the return queue is full.
            if (mUnreturnedCount + static_cast<std::size_t>(array.mSize) + 1 > cUnreturnedCapacity)
                break;
            // The taken count outlives the call. A list of 25 distinct parameters meeting an empty
            // array gives 20 pairs now and stays queued with taken = 20; the next call starts at
            // pair 20 and takes the remaining 5.
            while (head->taken < head->pairs.size() && _take_pair(array, head, head->pairs[head->taken]))
                ++head->taken;
            if (head->taken < head->pairs.size()) {
                // More distinct parameters than slots: the rest of this list waits for the next call.
                AAX_report_assertion("sCap >= mSize + (int64_t)inOther.size()");
                break;
            }
            TNumberedStateList* popped = mQueuedParameterLists.Pop();
            if (popped != head)
                AAX_report_assertion("poppedPair == numberedStateList");
            // A list with pairs has at least one in the array by now and goes back later; this
            // returns a list that had none.
            if (head->in_use == 0)
                _return_list(head);
        }
    }

    // The pairs are lent for this call only: their lists may be on the way to being freed as soon
    // as the loop below has run.
    RenderAudio(info, channel_count, array.mPairs.data(), static_cast<std::int32_t>(array.mSize));

    // A list that fills three slots is counted down three times and returned on the third. The
    // test on taken holds back a partly taken list, which is still at the head of the queue.
    for (std::int64_t i = 0; i < array.mSize; ++i) {
        TNumberedStateList* origin = array.mOrigins[i];
        if (--origin->in_use == 0 && origin->taken == origin->pairs.size())
            _return_list(origin);
    }
}

template <int N>
void AAX_CMonolithicParameters::StaticRenderAudio(AAX_SInstrumentRenderInfo* const instances_begin[],
                                                  const void* instances_end) {
    for (AAX_SInstrumentRenderInfo* const* it = instances_begin; static_cast<const void*>(it) < instances_end;
         ++it) {
        AAX_SInstrumentRenderInfo* info = *it;
        // A context whose instance pointer has not been set is skipped, and the others in the
        // batch still render.
        if (!info || !info->mPrivateData || !info->mPrivateData->mMonolithicParameters)
            continue;
        info->mPrivateData->mMonolithicParameters->_render(info, N);
    }
}

// The template's body is visible only in this file, so another channel count needs an
// instantiation here and a matching extern declaration in the header.
template void AAX_CMonolithicParameters::StaticRenderAudio<1>(AAX_SInstrumentRenderInfo* const[],
                                                              const void*);
template void AAX_CMonolithicParameters::StaticRenderAudio<2>(AAX_SInstrumentRenderInfo* const[],
                                                              const void*);

AAX_Result AAX_CMonolithicParameters::StaticDescribe(AAX_IEffectDescriptor* descriptor,
                                                     const AAX_SInstrumentSetupInfo& setup) {
    AAX_CheckedResult result;
    AAX_IComponentDescriptor* component = descriptor ? descriptor->NewComponentDescriptor() : nullptr;
    if (!component)
        result = AAX_ERROR_NULL_OBJECT;

    // Optional fields that are not wanted are registered as small private data instead of being
    // left out, so every later index still matches its slot in the context.
    if (setup.mNeedsGlobalMIDI)
        result = component->AddMIDINode(kField_GlobalMIDI, AAX_eMIDINodeType_Global,
                                        setup.mGlobalMIDINodeName, setup.mGlobalMIDIEventMask);
    else
        result = component->AddPrivateData(kField_GlobalMIDI, 4, 0);
    if (setup.mNeedsInputMIDI)
        result = component->AddMIDINode(kField_InputMIDI, AAX_eMIDINodeType_LocalInput,
                                        setup.mInputMIDINodeName, setup.mInputMIDIChannelMask);
    else
        result = component->AddPrivateData(kField_InputMIDI, 4, 0);
    if (setup.mNeedsTransport)
        result = component->AddMIDINode(kField_Transport, AAX_eMIDINodeType_Transport, "Transport", 0xffff);
    else
        result = component->AddPrivateData(kField_Transport, 4, 0);

    // A larger count is reported, but the loop ends at the limit. With a count of 2, fields 7 and
    // 8 become MIDI nodes and 9 to 21 placeholders.
    if (setup.mNumAdditionalInputMIDINodes > kMaxAdditionalMIDINodes)
        AAX_report_assertion("setupInfo.mNumAdditionalInputMIDINodes <= kMaxAdditionalMIDINodes");
    for (std::int32_t i = 0; i < kMaxAdditionalMIDINodes; ++i) {
        if (i < setup.mNumAdditionalInputMIDINodes)
            result = component->AddMIDINode(kField_AdditionalMIDI + i, AAX_eMIDINodeType_LocalInput,
                                            setup.mInputMIDINodeName, setup.mInputMIDIChannelMask);
        else
            result = component->AddPrivateData(kField_AdditionalMIDI + i, 4, 0);
    }

    result = component->AddAudioIn(kField_AudioIn);
    result = component->AddAudioOut(kField_AudioOut);
    result = component->AddAudioBufferLength(kField_BufferLength);
    result = component->AddClock(kField_Clock);

    if (setup.mNumMeters > 0)
        result = component->AddMeters(kField_Meters, setup.mMeterIDs,
                                      static_cast<std::uint32_t>(setup.mNumMeters));
    else
        result = component->AddPrivateData(kField_Meters, 4, 0);

    if (setup.mNumAuxOutputStems > kMaxAuxOutputStems)
        AAX_report_assertion("setupInfo.mNumAuxOutputStems <= kMaxAuxOutputStems");
    // Only as many stems as the record has room for.
    for (std::int32_t i = 0; i < setup.mNumAuxOutputStems && i < kMaxAuxOutputStems; ++i)
        result = component->AddAuxOutputStem(0, setup.mAuxOutputStemFormats[static_cast<std::size_t>(i)],
                                             setup.mAuxOutputStemNames[static_cast<std::size_t>(i)]);

    result = component->AddPrivateData(kField_PrivateData, sizeof(AAX_SInstrumentPrivateData), 0);
    // The size has to match the number that GenerateCoefficients posts to this field.
    result = component->AddDataInPort(kField_StateNumber, sizeof(std::int64_t), 1);
    // This is the highest index, so it can be left out without a placeholder.
    if (setup.mWantsSideChain)
        result = component->AddSideChainIn(kField_SideChain);

    AAX_IPropertyMap* properties = component->NewPropertyMap();
    if (!properties)
        result = AAX_ERROR_NULL_OBJECT;
    if (setup.mUseHostGeneratedGUI)
        result = properties->AddProperty(151, 1);
    const bool hybrid_in = setup.mHybridInputStemFormat != AAX_eStemFormat_None;
    const bool hybrid_out = setup.mHybridOutputStemFormat != AAX_eStemFormat_None;
    if (hybrid_in != hybrid_out)
        AAX_report_assertion("(AAX_eStemFormat_None != setupInfo.mHybridInputStemFormat) == "
                             "(AAX_eStemFormat_None != setupInfo.mHybridOutputStemFormat)");
    if (hybrid_in && hybrid_out) {
        result = properties->AddProperty(91, setup.mHybridInputStemFormat);
        result = properties->AddProperty(90, setup.mHybridOutputStemFormat);
    }
    result = properties->AddProperty(56, setup.mProperty56);
    result = properties->AddProperty(51, setup.mInputStemFormat);
    result = properties->AddProperty(52, setup.mOutputStemFormat);
    result = properties->AddProperty(60, setup.mCanBypass ? 1 : 0);
    if (setup.mWantsSideChain)
        result = properties->AddProperty(116, 1);
    result = properties->AddProperty(300, 1);
    if (setup.mNeedsTransport) {
        result = properties->AddProperty(306, 1);
        result = properties->AddProperty(309, 1);
    }
    result = properties->AddProperty(11, static_cast<AAX_CPropertyValue>(setup.mManufacturerID));
    result = properties->AddProperty(12, static_cast<AAX_CPropertyValue>(setup.mProductID));
    result = properties->AddProperty(13, static_cast<AAX_CPropertyValue>(setup.mPluginID));
    if (setup.mOfflineID != aax_four_cc("none"))
        result = properties->AddProperty(14, static_cast<AAX_CPropertyValue>(setup.mOfflineID));
    if (!setup.mNoProperty304)
        result = properties->AddProperty(304, 0);

    // The input format alone selects the callback, and with it the channel count passed to
    // RenderAudio. Formats other than mono and stereo register none.
    if (setup.mInputStemFormat == AAX_eStemFormat_Mono)
        result = component->AddProcessProc_Native(&StaticRenderAudio<1>, properties);
    else if (setup.mInputStemFormat == AAX_eStemFormat_Stereo)
        result = component->AddProcessProc_Native(&StaticRenderAudio<2>, properties);

    // The component is added last, when its fields, properties and callback are in place.
    result = descriptor->AddComponent(component);
    return result;
}

} // namespace moxa
