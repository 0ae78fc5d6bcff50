#pragma once
// What a host reads of a registered plug-in: plain records, valid from registration to shutdown.

#include <cstdint>

#include "formats/aax/kit/aax_types.h"

/// The generic form of a native render procedure: the batch of instance contexts and its end.
using AAX_CProcessProc = void (*)(void* const instances_begin[], const void* instances_end);

enum AAX_EField_kind : std::int32_t {
    AAX_eField_AudioIn = 0,
    AAX_eField_AudioOut = 1,
    AAX_eField_AudioBufferLength = 2,
    AAX_eField_Clock = 3,
    AAX_eField_MIDINode = 4,
    AAX_eField_PrivateData = 5,
    AAX_eField_DataInPort = 6,
    AAX_eField_Meters = 7,
    AAX_eField_SideChainIn = 8,
};

/// One field of a component's algorithm context.
struct AAX_Field_record {
    AAX_CFieldIndex index;
    AAX_EField_kind kind;
    std::uint32_t size; ///< Private data and data-in ports: bytes.
    std::int32_t type;  ///< MIDI nodes: AAX_EMIDINodeType; data-in ports: the port type.
    std::uint32_t mask; ///< MIDI nodes: the channel or event mask; private data: the options.
    const char* name;   ///< MIDI nodes: the node's name; else null.
    const AAX_CTypeID* meter_ids;
    std::int32_t meter_count;
};

struct AAX_Property_record {
    std::int32_t id;
    AAX_CPropertyValue value;
};

struct AAX_Aux_stem_record {
    AAX_CFieldIndex field;
    std::int32_t stem_format;
    const char* name;
};

struct AAX_Component_record {
    const AAX_Field_record* fields;
    std::int32_t field_count;
    const AAX_Aux_stem_record* aux_stems;
    std::int32_t aux_stem_count;
    const AAX_Property_record* properties; ///< In the order they were added.
    std::int32_t property_count;
    AAX_CProcessProc process_proc; ///< Null when none was added.
};

struct AAX_Proc_record {
    void* proc;
    std::int32_t id;
};

struct AAX_Effect_record {
    const char* id;
    const char* const* names;
    std::int32_t name_count;
    const std::uint32_t* categories;
    std::int32_t category_count;
    const AAX_Proc_record* procs;
    std::int32_t proc_count;
    const AAX_Component_record* components;
    std::int32_t component_count;
};

struct AAX_Plugin_record {
    const char* manufacturer_name;
    const char* const* package_names;
    std::int32_t package_name_count;
    std::uint32_t package_version;
    const AAX_Effect_record* effects;
    std::int32_t effect_count;
};
