/*
 * Defines the setup record that describes a component and the context of pointers that its render
 * callback receives. The two meet in the field indices: StaticDescribe registers each field under
 * an enum value, and the context struct keeps the pointer for index n in its nth pointer-sized
 * slot. The enum, the struct's member order and the MIDI node limit therefore have to change
 * together. The instance pointer travels in the private data field, which is how a static callback
 * reaches its object.
 */
#pragma once
// The description of one component and the algorithm context the host hands to its render callback.

#include <array>
#include <cstddef>
#include <cstdint>

#include "formats/aax/kit/aax_transport.h"
#include "formats/aax/kit/aax_types.h"

namespace moxa {

class AAX_CMonolithicParameters;

inline constexpr std::int32_t kMaxAdditionalMIDINodes = 15;
inline constexpr std::int32_t kMaxAuxOutputStems = 32;

/// Filled by make_setup_info, read by AAX_CMonolithicParameters::StaticDescribe.
struct AAX_SInstrumentSetupInfo {
    bool mNeedsGlobalMIDI = false;
    const char* mGlobalMIDINodeName = "GlobalMIDI";
    std::uint32_t mGlobalMIDIEventMask = 0xffff;
    bool mNeedsInputMIDI = false;
    const char* mInputMIDINodeName = "InputMIDI";
    std::uint32_t mInputMIDIChannelMask = 0xffff;
    std::int32_t mNumAdditionalInputMIDINodes = 0;
    bool mNeedsTransport = false;
    const char* mTransportMIDINodeName = "Transport";
    std::int32_t mNumMeters = 0;
    const std::uint32_t* mMeterIDs = nullptr;
    std::int32_t mNumAuxOutputStems = 0;
    std::array<const char*, kMaxAuxOutputStems> mAuxOutputStemNames{};
    // Mono is filled in explicitly, so a stem for which only a name is set is still registered
    // with a mono format.
    std::array<std::int32_t, kMaxAuxOutputStems> mAuxOutputStemFormats = _mono_stems();
    // Set both hybrid formats or neither: with just one set, StaticDescribe reports an assertion
    // and registers neither.
    std::int32_t mHybridInputStemFormat = AAX_eStemFormat_None;
    std::int32_t mHybridOutputStemFormat = AAX_eStemFormat_None;
    std::int32_t mProperty56 = 0;
    std::int32_t mInputStemFormat = AAX_eStemFormat_Mono;
    std::int32_t mOutputStemFormat = AAX_eStemFormat_Mono;
    bool mUseHostGeneratedGUI = false;
    bool mCanBypass = true;
    bool mWantsSideChain = false;
    AAX_CTypeID mManufacturerID = 0;
    AAX_CTypeID mProductID = 0;
    std::uint32_t mPluginID = 0;
    // The "none" code marks an absent id; StaticDescribe then leaves property 14 out.
    AAX_CTypeID mOfflineID = aax_four_cc("none");
    bool mNoProperty304 = false;

private:
    static constexpr std::array<std::int32_t, kMaxAuxOutputStems> _mono_stems() {
        std::array<std::int32_t, kMaxAuxOutputStems> stems{};
        stems.fill(AAX_eStemFormat_Mono);
        return stems;
    }
};

/// The 8 bytes of field 22: the instance that renders this context.
struct AAX_SInstrumentPrivateData {
    AAX_CMonolithicParameters* mMonolithicParameters;
};
static_assert(sizeof(AAX_SInstrumentPrivateData) == 8);

/// Context field indices, as StaticDescribe registers them.
enum AAX_EInstrumentField : AAX_CFieldIndex {
    kField_AudioIn = 0,
    kField_AudioOut = 1,
    kField_BufferLength = 2,
    kField_Clock = 3,
    kField_InputMIDI = 4,
    kField_GlobalMIDI = 5,
    kField_Transport = 6,
    // Fifteen nodes from index 7 end at 7 + 15 - 1 = 21, directly before the private data.
    kField_AdditionalMIDI = 7, // to 21
    kField_PrivateData = 22,
    kField_Meters = 23,
    kField_StateNumber = 24,
    kField_SideChain = 25,
};

/// One pointer per field index, in index order.
struct AAX_SInstrumentRenderInfo {
    float** mAudioInputs;
    float** mAudioOutputs;
    std::int32_t* mNumSamples;
    void* mClock;
    void* mInputMIDINode;
    void* mGlobalMIDINode;
    AAX_IMIDINode* mTransportNode;
    void* mAdditionalInputMIDINodes[kMaxAdditionalMIDINodes];
    AAX_SInstrumentPrivateData* mPrivateData;
    void* mMeters;
    std::int64_t* mCurrentStateNum;
    std::int32_t* mSideChainP;
};
// Stops the build if kMaxAdditionalMIDINodes changes without the later indices being renumbered.
static_assert(offsetof(AAX_SInstrumentRenderInfo, mPrivateData) == kField_PrivateData * sizeof(void*));
static_assert(offsetof(AAX_SInstrumentRenderInfo, mCurrentStateNum) == kField_StateNumber * sizeof(void*));

} // namespace moxa
