#pragma once
// The instance's one state chunk: the parameter count, the editor model's keys, each parameter's plain
// value under its host identifier, the model's entries and the host bypass.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/pref_value.h"
#include "formats/aax/kit/aax_chunk_data_parser.h"
#include "formats/aax/kit/aax_parameter_manager.h"

namespace moxa {

inline constexpr AAX_CTypeID cAax_chunk_id = aax_four_cc("moxa");
inline constexpr const char* cAax_chunk_name = "AAX Plug-in State";
inline constexpr const char* cNum_params_key = "moxaplug-num-params";
inline constexpr const char* cEdit_keys_key = "moxaplug-edit-keys";
inline constexpr const char* cHost_bypass_key = "moxaplug-host-bypass";

/// "key:type" per entry in the model's order, joined with ","; type is the index in Pref_value.
std::string edit_keys_text(const Edit_model& model);

/// The (key, type) pairs of an edit-keys text; pieces without ":" are skipped. Nothing when a type does not
/// start with a decimal integer within 32 bits.
std::optional<std::vector<std::pair<std::string, std::int32_t>>> parse_edit_keys(const std::string& text);

/// Fills the parser with the entries of a chunk of the present state.
void build_state_chunk(AAX_CChunkDataParser& parser, const AAX_CParameterManager& manager,
                       const Edit_model& model, bool requested_bypass);

/// Sets one parameter from the float stored under the identifier. A missing value, the "not stored"
/// marker -FLT_MAX or a value that is not finite leaves the parameter alone.
void restore_param_value(const AAX_CChunkDataParser& parser, AAX_IParameter& parameter,
                         const char* identifier);

/// What SetChunk found in a loaded chunk.
struct Chunk_restore {
    AAX_Result result = AAX_SUCCESS;
    Edit_model model;           ///< To hand to the editor; only when result is AAX_SUCCESS.
    std::optional<bool> bypass; ///< The stored host bypass, when there is one.
};

/// [main thread] Restores the parameters from the loaded parser (changes go to the host as parameter
/// requests) and reads the model and the bypass.
Chunk_restore restore_state_chunk(const AAX_CChunkDataParser& parser, AAX_CParameterManager& manager);

/// Whether restoring the loaded parser would leave every parameter as it is.
bool state_chunk_equals(const AAX_CChunkDataParser& parser, const AAX_CParameterManager& manager);

} // namespace moxa
