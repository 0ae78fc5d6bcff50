#pragma once
// The host-visible parameters made from the product's parameter table.

#include <string>

#include "core/param_spec.h"
#include "formats/aax/source/aax_monolithic_parameters.h"

namespace moxa {

// Each creates one parameter with its taper and display, synchronizes it when it is automatable and adds
// it to the parameter manager, which owns it from then on.
void make_bool_param(const std::string& id, const Param_spec& spec, AAX_CMonolithicParameters& params,
                     const Toggle& kind);
void make_choice_param(const std::string& id, const Param_spec& spec, AAX_CMonolithicParameters& params,
                       const Choice_list& kind);
void make_int_param(const std::string& id, const Param_spec& spec, AAX_CMonolithicParameters& params,
                    const Int_range& kind);
void make_fixed_real_param(const std::string& id, const Param_spec& spec, AAX_CMonolithicParameters& params,
                           const Fixed_range& kind);
void make_real_param(const std::string& id, const Param_spec& spec, AAX_CMonolithicParameters& params,
                     const Real_range& kind);

/// [main thread] One parameter per entry of the flat parameter list, in tree order, then the host's
/// master bypass.
void add_host_parameters(AAX_CMonolithicParameters& params);

} // namespace moxa
