/*
 * Registers one effect with the host's collection: names, category, creation procedures and two
 * components, followed by the package data. describe_effect obtains a descriptor, fills it
 * completely and only then passes it to AddEffect. Both components come from make_setup_info,
 * where the stereo flag changes nothing but the stem formats and the plug-in ID.
 */
#include "formats/aax/source/aax_description.h"

#include "core/product.h"
#include "formats/aax/source/aax_monolithic_parameters.h"

namespace moxa {

AAX_SInstrumentSetupInfo make_setup_info(bool stereo) {
    AAX_SInstrumentSetupInfo setup;
    setup.mNeedsGlobalMIDI = false;
    setup.mGlobalMIDINodeName = "GlobalMIDI";
    setup.mGlobalMIDIEventMask = 0xffff;
    setup.mNeedsInputMIDI = false;
    setup.mInputMIDINodeName = "InputMIDI";
    setup.mInputMIDIChannelMask = 0xffff;
    setup.mNumAdditionalInputMIDINodes = 0;
    setup.mNeedsTransport = true;
    setup.mTransportMIDINodeName = "Transport";
    setup.mNumMeters = 0;
    setup.mMeterIDs = nullptr;
    setup.mNumAuxOutputStems = 0;
    setup.mHybridInputStemFormat = AAX_eStemFormat_None;
    setup.mHybridOutputStemFormat = AAX_eStemFormat_None;
    setup.mProperty56 = 0;
    setup.mInputStemFormat = stereo ? AAX_eStemFormat_Stereo : AAX_eStemFormat_Mono;
    // Output follows input, so a component is stereo to stereo or mono to mono.
    setup.mOutputStemFormat = setup.mInputStemFormat;
    setup.mUseHostGeneratedGUI = false;
    setup.mCanBypass = true;
    setup.mWantsSideChain = false;
    setup.mManufacturerID = product::maker_code;
    setup.mProductID = product::product_code;
    // The two components share manufacturer and product codes; this number alone tells their IDs
    // apart.
    setup.mPluginID = stereo ? 0 : 1;
    setup.mOfflineID = aax_four_cc("none");
    setup.mNoProperty304 = false;
    return setup;
}

AAX_Result describe_effect(AAX_ICollection* collection, const Aax_creators& creators) {
    AAX_IEffectDescriptor* descriptor = collection ? collection->NewDescriptor() : nullptr;
    if (!descriptor)
        return AAX_ERROR_NULL_OBJECT;
    descriptor->AddName(product::full_name);
    descriptor->AddName(product::short_name);
    descriptor->AddCategory(0x40);
    descriptor->AddProcPtr(creators.create_parameters, kAAX_ProcPtrID_Create_EffectParameters);
    descriptor->AddProcPtr(creators.create_gui, kAAX_ProcPtrID_Create_EffectGUI);
    // A throw from either component leaves before AddEffect, so the collection receives neither
    // the effect nor the package data.
    AAX_CMonolithicParameters::StaticDescribe(descriptor, make_setup_info(true));
    AAX_CMonolithicParameters::StaticDescribe(descriptor, make_setup_info(false));
    collection->AddEffect(product::aax_effect_id, descriptor);
    collection->SetManufacturerName(product::maker);
    collection->AddPackageName(product::full_name);
    collection->AddPackageName(product::short_name);
    collection->SetPackageVersion(product::aax_package_version);
    return AAX_SUCCESS;
}

} // namespace moxa
