#pragma once
// How a plug-in describes its effects at registration.

#include <cstdint>

#include "formats/aax/kit/aax_records.h"
#include "formats/aax/kit/aax_types.h"

class AAX_IPropertyMap {
public:
    virtual ~AAX_IPropertyMap() = default;
    virtual AAX_Result AddProperty(std::int32_t id, AAX_CPropertyValue value) = 0;
};

class AAX_IComponentDescriptor {
public:
    virtual ~AAX_IComponentDescriptor() = default;
    virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddClock(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                                   std::uint32_t mask) = 0;
    virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, std::int32_t size, std::uint32_t options) = 0;
    virtual AAX_Result AddDataInPort(AAX_CFieldIndex field, std::uint32_t size, std::int32_t type) = 0;
    virtual AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* ids, std::uint32_t count) = 0;
    virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, std::int32_t stem_format,
                                        const char* name) = 0;
    /// A new, empty map that the descriptor owns.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddProcessProcGeneric(AAX_CProcessProc proc, AAX_IPropertyMap* properties,
                                             void* init_proc, void* background_proc,
                                             std::int32_t* proc_id) = 0;

    /// A native render procedure taking the batch as an array of the plug-in's context pointers.
    template <class Context>
    AAX_Result AddProcessProc_Native(void (*proc)(Context* const[], const void*),
                                     AAX_IPropertyMap* properties, void* init_proc = nullptr,
                                     void* background_proc = nullptr, std::int32_t* proc_id = nullptr) {
        return AddProcessProcGeneric(reinterpret_cast<AAX_CProcessProc>(proc), properties, init_proc,
                                     background_proc, proc_id);
    }
};

class AAX_IEffectDescriptor {
public:
    virtual ~AAX_IEffectDescriptor() = default;
    /// A new component descriptor that this descriptor owns.
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
    virtual AAX_Result AddName(const char* name) = 0;
    virtual AAX_Result AddCategory(std::uint32_t category) = 0;
    virtual AAX_Result AddProcPtr(void* proc, std::int32_t id) = 0;
};

class AAX_ICollection {
public:
    virtual ~AAX_ICollection() = default;
    /// A new effect descriptor that the collection owns.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(const char* effect_id, AAX_IEffectDescriptor* descriptor) = 0;
    virtual AAX_Result SetManufacturerName(const char* name) = 0;
    virtual AAX_Result AddPackageName(const char* name) = 0;
    virtual AAX_Result SetPackageVersion(std::uint32_t version) = 0;
};

/// Provided by the plug-in: describes its effects into the collection. Called once by registration.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);
