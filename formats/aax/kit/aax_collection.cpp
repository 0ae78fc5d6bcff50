/*
 * Gathers a plug-in's description call by call and turns it, on request, into flat records made of
 * pointers and counts. The collection, the effect descriptors and the components hand out objects
 * that they own, and such an object counts only once it is passed back to the owner that made it.
 * Calling record() on the collection walks down through effects and components, so one call builds
 * the whole tree. The records point into the storage of these objects, so a later change to one of
 * them calls for a new record().
 */
#include "formats/aax/kit/aax_collection.h"

#include <algorithm>

namespace {

/// The object of `made` that `candidate` points to; null for one made elsewhere.
template <class Made, class Candidate>
Made* made_here(const std::vector<std::unique_ptr<Made>>& made, const Candidate* candidate) {
    // Only addresses are compared, so a foreign object is never read or cast. The result has the
    // concrete type because it comes from the owner's own list. A null candidate finds nothing,
    // since the lists hold only objects that were made.
    const auto found =
        std::find_if(made.begin(), made.end(), [&](const auto& m) { return m.get() == candidate; });
    return found == made.end() ? nullptr : found->get();
}

/// Points `pointers` at the texts, for a record that lists them.
void point_at(const std::deque<std::string>& texts, std::vector<const char*>& pointers) {
    // Starting from empty keeps a second record() from listing each text twice.
    pointers.clear();
    for (const std::string& text : texts)
        pointers.push_back(text.c_str());
}

} // namespace

AAX_Result AAX_CPropertyMap::AddProperty(std::int32_t id, AAX_CPropertyValue value) {
    for (AAX_Property_record& p : _properties)
        if (p.id == id) {
            p.value = value;
            return AAX_SUCCESS;
        }
    _properties.push_back({id, value});
    return AAX_SUCCESS;
}

// Copies the text, so the caller's buffer may go after the call; null stays null. The pointer
// returned is good for as long as the descriptor lives.
const char* AAX_CComponentDescriptor::_keep(const char* text) {
    if (!text)
        return nullptr;
    return _texts.emplace_back(text).c_str();
}

// Field indices must be zero or more and unique within the component, whatever the kind of field:
// after AddAudioIn(0), AddClock(0) is refused and the first entry stays.
AAX_Result AAX_CComponentDescriptor::_add_field(AAX_Field_record field) {
    if (field.index < 0)
        return AAX_ERROR_INVALID_FIELD_INDEX;
    for (const AAX_Field_record& f : _fields)
        if (f.index == field.index)
            return AAX_ERROR_INVALID_FIELD_INDEX;
    _fields.push_back(field);
    return AAX_SUCCESS;
}

// The braces fill the record by position: index, kind, size, type, mask or options, name, meter
// ids and number of ids. An entry that is not used is zero or null.
AAX_Result AAX_CComponentDescriptor::AddAudioIn(AAX_CFieldIndex field) {
    return _add_field({field, AAX_eField_AudioIn, 0, 0, 0, nullptr, nullptr, 0});
}
AAX_Result AAX_CComponentDescriptor::AddAudioOut(AAX_CFieldIndex field) {
    return _add_field({field, AAX_eField_AudioOut, 0, 0, 0, nullptr, nullptr, 0});
}
AAX_Result AAX_CComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex field) {
    return _add_field({field, AAX_eField_AudioBufferLength, 4, 0, 0, nullptr, nullptr, 0});
}
AAX_Result AAX_CComponentDescriptor::AddClock(AAX_CFieldIndex field) {
    return _add_field({field, AAX_eField_Clock, 8, 0, 0, nullptr, nullptr, 0});
}
AAX_Result AAX_CComponentDescriptor::AddSideChainIn(AAX_CFieldIndex field) {
    return _add_field({field, AAX_eField_SideChainIn, 0, 0, 0, nullptr, nullptr, 0});
}
AAX_Result AAX_CComponentDescriptor::AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type,
                                                 const char* name, std::uint32_t mask) {
    // A missing name becomes an empty text, so the name in this record is never null.
    return _add_field({field, AAX_eField_MIDINode, 0, type, mask, _keep(name ? name : ""), nullptr, 0});
}
AAX_Result AAX_CComponentDescriptor::AddPrivateData(AAX_CFieldIndex field, std::int32_t size,
                                                    std::uint32_t options) {
    // Tested while still signed: after the cast, -1 would be 4294967295 and pass as a size.
    if (size <= 0)
        return AAX_ERROR_INVALID_ARGUMENT;
    return _add_field(
        {field, AAX_eField_PrivateData, static_cast<std::uint32_t>(size), 0, options, nullptr, nullptr, 0});
}
AAX_Result AAX_CComponentDescriptor::AddDataInPort(AAX_CFieldIndex field, std::uint32_t size,
                                                   std::int32_t type) {
    if (size == 0)
        return AAX_ERROR_INVALID_ARGUMENT;
    return _add_field({field, AAX_eField_DataInPort, size, type, 0, nullptr, nullptr, 0});
}
AAX_Result AAX_CComponentDescriptor::AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* ids,
                                               std::uint32_t count) {
    // A null list is accepted with a count of 0 and gives a field without meters.
    if (!ids && count > 0)
        return AAX_ERROR_NULL_OBJECT;
    // The ids are copied because the record keeps a pointer to them. The size is 4 for each meter,
    // so three meters give 12.
    const auto& kept = _meter_ids.emplace_back(ids, ids + count);
    return _add_field(
        {field, AAX_eField_Meters, 4 * count, 0, 0, nullptr, kept.data(), static_cast<std::int32_t>(count)});
}
// Stems are kept in a list of their own, apart from the fields. A null name stays null here,
// unlike in AddMIDINode.
AAX_Result AAX_CComponentDescriptor::AddAuxOutputStem(AAX_CFieldIndex field, std::int32_t stem_format,
                                                      const char* name) {
    _aux_stems.push_back({field, stem_format, _keep(name)});
    return AAX_SUCCESS;
}

// The map has no effect until AddProcessProcGeneric receives it.
AAX_IPropertyMap* AAX_CComponentDescriptor::NewPropertyMap() {
    return _maps.emplace_back(std::make_unique<AAX_CPropertyMap>()).get();
}

AAX_Result AAX_CComponentDescriptor::AddProcessProcGeneric(AAX_CProcessProc proc,
                                                           AAX_IPropertyMap* properties, void*, void*,
                                                           std::int32_t* proc_id) {
    if (!proc || !properties)
        return AAX_ERROR_NULL_OBJECT;
    // The component keeps the pointer, so only a map from its own NewPropertyMap passes: that one
    // is sure to live as long as the component.
    AAX_CPropertyMap* owned = made_here(_maps, properties);
    if (!owned)
        return AAX_ERROR_INVALID_ARGUMENT;
    // There is room for one procedure: a second call replaces both it and its properties, and the
    // id given back is 0 each time.
    _process_proc = proc;
    _process_properties = owned;
    if (proc_id)
        *proc_id = 0;
    return AAX_SUCCESS;
}

const AAX_Component_record& AAX_CComponentDescriptor::record() {
    // Static, because the record keeps a pointer to the list's data beyond this call.
    static const std::vector<AAX_Property_record> no_properties;
    // The map is read now, not when it was attached, so properties added after
    // AddProcessProcGeneric still reach the next record.
    const auto& properties = _process_properties ? _process_properties->properties() : no_properties;
    _record = {_fields.data(),    static_cast<std::int32_t>(_fields.size()),
               _aux_stems.data(), static_cast<std::int32_t>(_aux_stems.size()),
               properties.data(), static_cast<std::int32_t>(properties.size()),
               _process_proc};
    return _record;
}

AAX_IComponentDescriptor* AAX_CEffectDescriptor::NewComponentDescriptor() {
    return _made.emplace_back(std::make_unique<AAX_CComponentDescriptor>()).get();
}

// Puts a component into the effect's record; one that was made but not added stays out. Null and a
// component from another descriptor give the same error. Adding the same one twice lists it twice.
AAX_Result AAX_CEffectDescriptor::AddComponent(AAX_IComponentDescriptor* component) {
    AAX_CComponentDescriptor* owned = made_here(_made, component);
    if (!owned)
        return AAX_ERROR_NULL_OBJECT;
    _components.push_back(owned);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::AddName(const char* name) {
    if (!name)
        return AAX_ERROR_NULL_OBJECT;
    _names.emplace_back(name);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::AddCategory(std::uint32_t category) {
    _categories.push_back(category);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::AddProcPtr(void* proc, std::int32_t id) {
    if (!proc)
        return AAX_ERROR_NULL_OBJECT;
    _procs.push_back({proc, id});
    return AAX_SUCCESS;
}

AAX_Effect_record AAX_CEffectDescriptor::record(const char* id) {
    point_at(_names, _name_pointers);
    // The components' records are copied side by side, because the effect's record gives a single
    // address and a count for them.
    _component_records.clear();
    for (AAX_CComponentDescriptor* c : _components)
        _component_records.push_back(c->record());
    return {id,
            _name_pointers.data(),
            static_cast<std::int32_t>(_name_pointers.size()),
            _categories.data(),
            static_cast<std::int32_t>(_categories.size()),
            _procs.data(),
            static_cast<std::int32_t>(_procs.size()),
            _component_records.data(),
            static_cast<std::int32_t>(_component_records.size())};
}

AAX_IEffectDescriptor* AAX_CCollection::NewDescriptor() {
    return _made.emplace_back(std::make_unique<AAX_CEffectDescriptor>()).get();
}

// The id is copied but the descriptor is not, so what the plug-in adds to the descriptor after
// this call still reaches the next record.
AAX_Result AAX_CCollection::AddEffect(const char* effect_id, AAX_IEffectDescriptor* descriptor) {
    AAX_CEffectDescriptor* owned = made_here(_made, descriptor);
    if (!effect_id || !owned)
        return AAX_ERROR_NULL_OBJECT;
    _effects.push_back({effect_id, owned});
    return AAX_SUCCESS;
}

AAX_Result AAX_CCollection::SetManufacturerName(const char* name) {
    if (!name)
        return AAX_ERROR_NULL_OBJECT;
    _manufacturer = name;
    return AAX_SUCCESS;
}

AAX_Result AAX_CCollection::AddPackageName(const char* name) {
    if (!name)
        return AAX_ERROR_NULL_OBJECT;
    _package_names.emplace_back(name);
    return AAX_SUCCESS;
}

AAX_Result AAX_CCollection::SetPackageVersion(std::uint32_t version) {
    _package_version = version;
    return AAX_SUCCESS;
}

const AAX_Plugin_record& AAX_CCollection::record() {
    point_at(_package_names, _package_name_pointers);
    _effect_records.clear();
    // By reference: a copy of the effect would take its id text with it at the end of each round
    // and leave the record pointing at freed memory.
    for (Effect& e : _effects)
        _effect_records.push_back(e.descriptor->record(e.id.c_str()));
    _record = {_manufacturer.c_str(),
               _package_name_pointers.data(),
               static_cast<std::int32_t>(_package_name_pointers.size()),
               _package_version,
               _effect_records.data(),
               static_cast<std::int32_t>(_effect_records.size())};
    return _record;
}
