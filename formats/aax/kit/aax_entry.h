#pragma once
// The module's seven entry points, the only names it exports. A host calls ACFStartup first and
// ACFShutdown last, all on its main thread.

#include <cstdint>

#include "formats/aax/kit/aax_assert.h"
#include "formats/aax/kit/aax_records.h"
#include "formats/aax/kit/aax_types.h"

/// The kit interface version that ACFGetSDKVersion reports.
inline constexpr std::uint64_t cAAX_kit_version = 0x0001000000000000ull;

/// ACFCanUnloadNow's answer while objects of the module are alive.
inline constexpr AAX_Result cAAX_objects_alive = 1;

extern "C" {

/// Takes the host's services (may be null) for assertions and the log.
AAX_Result ACFStartup(const AAX_Host_services* services);

/// Runs the plug-in's description once and gives its record; a failed description is not kept, and a
/// later call tries again.
AAX_Result ACFRegisterPlugin(const AAX_Plugin_record** plugin);

/// One component of a registered effect.
AAX_Result ACFRegisterComponent(std::int32_t effect_index, std::int32_t component_index,
                                const AAX_Component_record** component);

/// The creation procedure that a registered effect gave under proc_id.
AAX_Result ACFGetClassFactory(std::int32_t effect_index, std::int32_t proc_id, void** procedure);

/// AAX_SUCCESS when no object of the module is alive, else cAAX_objects_alive.
AAX_Result ACFCanUnloadNow();

AAX_Result ACFGetSDKVersion(std::uint64_t* version);

/// Frees the registration; the host's services are no longer used.
AAX_Result ACFShutdown();
}
