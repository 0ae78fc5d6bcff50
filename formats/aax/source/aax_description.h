#pragma once
// The one effect the module describes to the host.

#include "formats/aax/kit/aax_description.h"
#include "formats/aax/source/aax_instrument_info.h"

namespace moxa {

/// The component record of the product, stereo or mono.
AAX_SInstrumentSetupInfo make_setup_info(bool stereo);

/// The two creation procedures the host calls per instance.
struct Aax_creators {
    void* create_parameters;
    void* create_gui;
};

/// [main thread] The effect, its names and identifiers, its two components (stereo first) and the package.
/// AAX_ERROR_NULL_OBJECT, describing nothing, when the collection gives no descriptor; a failure inside a
/// component's description throws the kit's result error, which ends the registration.
AAX_Result describe_effect(AAX_ICollection* collection, const Aax_creators& creators);

} // namespace moxa
