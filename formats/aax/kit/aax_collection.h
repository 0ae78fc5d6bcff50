/*
 * Implements the description interfaces as a tree of owners: the collection owns effect
 * descriptors, these own components, and components own property maps. Unique pointers hold the
 * objects, so an address given to the plug-in stays good while the owner's lists grow. Further
 * lists name the objects that were added and are in use. The pointer lists and lower-level records
 * are members because the records handed out refer to them.
 */
#pragma once
// The kit's collection: records what a plug-in describes and keeps it as plain records for the host.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "formats/aax/kit/aax_description.h"

// Keeps properties in the order in which they were first added, each id at most once.
class AAX_CPropertyMap : public AAX_IPropertyMap {
public:
    /// A property added again takes its new value in its old place.
    AAX_Result AddProperty(std::int32_t id, AAX_CPropertyValue value) override;
    // The reference shows later additions too, but the address of its data may change when one is
    // added.
    const std::vector<AAX_Property_record>& properties() const { return _properties; }

private:
    std::vector<AAX_Property_record> _properties;
};

// Describes one component: its fields, its extra stems and the procedure that processes it. Field
// records point into _texts and _meter_ids, so entries there must not be removed or changed while
// a field uses them.
class AAX_CComponentDescriptor : public AAX_IComponentDescriptor {
public:
    AAX_Result AddAudioIn(AAX_CFieldIndex field) override;
    AAX_Result AddAudioOut(AAX_CFieldIndex field) override;
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override;
    AAX_Result AddClock(AAX_CFieldIndex field) override;
    AAX_Result AddSideChainIn(AAX_CFieldIndex field) override;
    AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                           std::uint32_t mask) override;
    AAX_Result AddPrivateData(AAX_CFieldIndex field, std::int32_t size, std::uint32_t options) override;
    AAX_Result AddDataInPort(AAX_CFieldIndex field, std::uint32_t size, std::int32_t type) override;
    AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* ids, std::uint32_t count) override;
    AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, std::int32_t stem_format, const char* name) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result AddProcessProcGeneric(AAX_CProcessProc proc, AAX_IPropertyMap* properties, void* init_proc,
                                     void* background_proc, std::int32_t* proc_id) override;

    /// Valid while the descriptor lives and is not changed.
    const AAX_Component_record& record();

private:
    AAX_Result _add_field(AAX_Field_record field);
    const char* _keep(const char* text);

    std::vector<AAX_Field_record> _fields;
    std::vector<AAX_Aux_stem_record> _aux_stems;
    // A deque, because growth at the end leaves its strings in place. In a vector they could move,
    // and a short string's characters may lie inside the string object itself, so kept pointers
    // would dangle.
    std::deque<std::string> _texts;
    std::deque<std::vector<AAX_CTypeID>> _meter_ids;
    std::vector<std::unique_ptr<AAX_CPropertyMap>> _maps;
    // Points into _maps; null until a process procedure has been added.
    const AAX_CPropertyMap* _process_properties = nullptr;
    AAX_CProcessProc _process_proc = nullptr;
    AAX_Component_record _record{};
};

class AAX_CEffectDescriptor : public AAX_IEffectDescriptor {
public:
    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
    AAX_Result AddName(const char* name) override;
    AAX_Result AddCategory(std::uint32_t category) override;
    AAX_Result AddProcPtr(void* proc, std::int32_t id) override;

    // Valid while the descriptor and the id text live, the descriptor is unchanged and record() is
    // not called again. The id is not copied.
    AAX_Effect_record record(const char* id);

private:
    std::vector<std::unique_ptr<AAX_CComponentDescriptor>> _made;
    // The components added, in that order; _made owns them.
    std::vector<AAX_CComponentDescriptor*> _components;
    std::deque<std::string> _names;
    std::vector<const char*> _name_pointers;
    std::vector<std::uint32_t> _categories;
    std::vector<AAX_Proc_record> _procs;
    std::vector<AAX_Component_record> _component_records;
};

class AAX_CCollection : public AAX_ICollection {
public:
    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect(const char* effect_id, AAX_IEffectDescriptor* descriptor) override;
    AAX_Result SetManufacturerName(const char* name) override;
    AAX_Result AddPackageName(const char* name) override;
    AAX_Result SetPackageVersion(std::uint32_t version) override;

    /// Valid while the collection lives and is not changed.
    const AAX_Plugin_record& record();

private:
    // Pairs a copied id with a descriptor that _made owns. The same descriptor may stand under
    // several ids.
    struct Effect {
        std::string id;
        AAX_CEffectDescriptor* descriptor;
    };
    std::vector<std::unique_ptr<AAX_CEffectDescriptor>> _made;
    // Records point at the id texts in here, and growth may move them, so an earlier record ends
    // with the next AddEffect.
    std::vector<Effect> _effects;
    std::string _manufacturer;
    std::deque<std::string> _package_names;
    std::vector<const char*> _package_name_pointers;
    std::uint32_t _package_version = 0;
    std::vector<AAX_Effect_record> _effect_records;
    AAX_Plugin_record _record{};
};
