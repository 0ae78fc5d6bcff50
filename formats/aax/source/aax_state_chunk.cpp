/*
 * Writes, reads and compares the state chunk through a parser that finds entries by name.
 * build_state_chunk stores the parameters as floats and lists the model's keys with their types;
 * restore_state_chunk needs that list to know which model entries to look for and how to read
 * them. state_chunk_equals applies the same conversions as restore_param_value without setting
 * anything, so a change to one of them has to be made in the other. The marker -FLT_MAX stands for
 * a parameter whose value is deliberately not kept.
 */
#include "formats/aax/source/aax_state_chunk.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "core/param_spec.h"
#include "core/product_params.h"
#include "formats/aax/source/aax_param_id.h"

namespace moxa {

namespace {

constexpr std::uint32_t stored_param_count = product_param_count;

// With none, restoring leaves the parameter alone, while comparing reports a difference.
enum class Value_type { none, boolean, integer, real };

// The getters' results alone tell the type, so they have to accept a null pointer. The order
// boolean, integer, real matches the one in build_state_chunk, which keeps writing and reading in
// step.
Value_type type_of(const AAX_IParameter& p) {
    if (p.GetValueAsBool(nullptr))
        return Value_type::boolean;
    if (p.GetValueAsInt32(nullptr))
        return Value_type::integer;
    if (p.GetValueAsDouble(nullptr))
        return Value_type::real;
    return Value_type::none;
}

bool not_stored(std::uint32_t id) {
    // An id beyond the table counts as stored.
    return id < params_by_id.size() && params_by_id[id].role == Param_role::not_stored;
}

/// Truncated toward zero after limiting to the 32-bit range, where the conversion is defined.
std::int32_t truncate_to_int32(float f) {
    // The limits are applied in double because float cannot hold 2147483647 exactly. 2.9 gives 2,
    // -2.9 gives -2 and 3e9 gives 2147483647.
    const double limited = std::fmin(std::fmax(static_cast<double>(f), -2147483648.0), 2147483647.0);
    return static_cast<std::int32_t>(limited);
}

} // namespace

std::string edit_keys_text(const Edit_model& model) {
    std::string text;
    for (const auto& [key, value] : model) {
        if (!text.empty())
            text += ',';
        // A boolean under "a" and a string under "b" give "a:0,b:3". Keys must contain neither ','
        // nor ':', since parse_edit_keys splits at both.
        text += key + ':' + std::to_string(value.index());
    }
    return text;
}

std::optional<std::vector<std::pair<std::string, std::int32_t>>> parse_edit_keys(const std::string& text) {
    std::vector<std::pair<std::string, std::int32_t>> pairs;
    std::istringstream pieces(text);
    std::string piece;
    // An empty text yields no piece, so the result is an empty list and not a failure.
    while (std::getline(pieces, piece, ',')) {
        const std::size_t colon = piece.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string type_text = piece.substr(colon + 1);
        const char* begin = type_text.c_str();
        char* end = nullptr;
        // strtoll does not reset errno on success, so an older ERANGE would make a good number
        // look out of range.
        errno = 0;
        const long long type = std::strtoll(begin, &end, 10);
        // One bad type rejects the whole text: "a:" and "a:x" fail, while "a:2x" passes as 2
        // because what follows the digits is not looked at.
        if (end == begin || errno == ERANGE || type < std::numeric_limits<std::int32_t>::min() ||
            type > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        pairs.emplace_back(piece.substr(0, colon), static_cast<std::int32_t>(type));
    }
    return pairs;
}

void build_state_chunk(AAX_CChunkDataParser& parser, const AAX_CParameterManager& manager,
                       const Edit_model& model, bool requested_bypass) {
    // Entries left from an earlier use of the parser would otherwise end up in this chunk.
    parser.Clear();
    parser.AddInt32(cNum_params_key, static_cast<std::int32_t>(stored_param_count));
    parser.AddString(cEdit_keys_key, edit_keys_text(model));
    for (std::uint32_t id = 0; id < stored_param_count; ++id) {
        const AAX_IParameter* p = manager.GetParameterByID(aax_param_id(id).c_str());
        if (!p)
            continue;
        float value = 0;
        bool b = false;
        std::int32_t i = 0;
        double d = 0;
        if (p->GetValueAsBool(&b))
            value = b ? 1.0f : 0.0f;
        else if (p->GetValueAsInt32(&i))
            value = static_cast<float>(i);
        else if (p->GetValueAsDouble(&d))
            value = static_cast<float>(d);
        else
            continue;
        // The marker is written instead of leaving the entry out, because state_chunk_equals takes
        // a missing entry as a difference but skips the marker.
        if (not_stored(id))
            value = -FLT_MAX;
        parser.AddFloat(p->Identifier(), value);
    }
    for (const auto& [key, value] : model) {
        // The case numbers are the indices that edit_keys_text writes and restore_state_chunk
        // switches on. A new alternative in Pref_value needs a case in both switches; here it
        // would fall to the string branch, where std::get throws.
        switch (value.index()) {
        case 0:
            parser.AddInt32(key.c_str(), std::get<bool>(value) ? 1 : 0);
            break;
        case 1:
            parser.AddInt32(key.c_str(), std::get<std::int32_t>(value));
            break;
        case 2:
            parser.AddDouble(key.c_str(), std::get<double>(value));
            break;
        default:
            parser.AddString(key.c_str(), std::get<std::string>(value));
            break;
        }
    }
    parser.AddFloat(cHost_bypass_key, requested_bypass ? 1.0f : 0.0f);
}

void restore_param_value(const AAX_CChunkDataParser& parser, AAX_IParameter& parameter,
                         const char* identifier) {
    const Value_type type = type_of(parameter);
    float f = 0;
    // The lookup comes before the tests on f, which is still 0 until then.
    if (type == Value_type::none || !parser.FindFloat(identifier, &f) || f == -FLT_MAX || !std::isfinite(f))
        return;
    switch (type) {
    case Value_type::boolean:
        // Anything above zero is true, so 0.2 restores as true although build_state_chunk writes
        // just 1 and 0.
        parameter.SetValueWithBool(f > 0.0f);
        break;
    case Value_type::integer:
        parameter.SetValueWithInt32(truncate_to_int32(f));
        break;
    case Value_type::real:
        parameter.SetValueWithDouble(static_cast<double>(f));
        break;
    case Value_type::none:
        break;
    }
}

Chunk_restore restore_state_chunk(const AAX_CChunkDataParser& parser, AAX_CParameterManager& manager) {
    Chunk_restore out;
    std::int32_t n = 0;
    if (!parser.FindInt32(cNum_params_key, &n)) {
        out.result = AAX_ERROR_MALFORMED_CHUNK;
        return out;
    }
    std::string keys;
    // The result is not looked at: if the text stays empty, it parses to no pairs and the model
    // comes out empty.
    parser.FindString(cEdit_keys_key, &keys);
    // Parsed ahead of the parameter loop, so a malformed list is refused before any parameter has
    // changed.
    const auto pairs = parse_edit_keys(keys);
    if (!pairs) {
        out.result = AAX_ERROR_MALFORMED_CHUNK;
        return out;
    }

    // A negative count wraps to a large one, -1 to 4294967295, so every id then counts as stored
    // and a missing value leaves its parameter alone.
    const std::uint32_t stored = static_cast<std::uint32_t>(n);
    for (std::uint32_t id = 0; id < stored_param_count; ++id) {
        if (not_stored(id))
            continue;
        const std::string identifier = aax_param_id(id);
        AAX_IParameter* p = manager.GetParameterByID(identifier.c_str());
        if (!p)
            continue;
        // A chunk with a count of 3 covers ids 0 to 2. Later ids go to their defaults, so that
        // they do not keep values from the state before the load.
        if (id < stored)
            restore_param_value(parser, *p, identifier.c_str());
        else
            p->SetNormalizedValue(default_normalized(params_by_id[id]));
    }

    for (const auto& [key, type] : *pairs) {
        // A type outside 0 to 3 keeps these two starting values, so its key enters the model as a
        // boolean false.
        Pref_value value = false;
        bool found = true;
        switch (type) {
        case 0: {
            std::int32_t v = 0;
            found = parser.FindInt32(key.c_str(), &v);
            value = v > 0;
            break;
        }
        case 1: {
            std::int32_t v = 0;
            found = parser.FindInt32(key.c_str(), &v);
            value = v;
            break;
        }
        case 2: {
            double v = 0;
            found = parser.FindDouble(key.c_str(), &v);
            value = v;
            break;
        }
        case 3: {
            std::string v;
            found = parser.FindString(key.c_str(), &v);
            value = std::move(v);
            break;
        }
        default:
            break;
        }
        // A listed key without its entry fails the restore. The model is cleared so that the
        // caller gets no half-read one; parameters set above keep their restored values.
        if (!found) {
            out.result = AAX_ERROR_MALFORMED_CHUNK;
            out.model.clear();
            return out;
        }
        out.model.emplace(key, std::move(value));
    }

    // Without the entry, out.bypass stays empty, which the caller can tell from a stored "off".
    float bypass = 0;
    if (parser.FindFloat(cHost_bypass_key, &bypass))
        out.bypass = bypass >= 0.5f;
    return out;
}

// Compares the parameters alone; the model and the host bypass have no part in the answer.
bool state_chunk_equals(const AAX_CChunkDataParser& parser, const AAX_CParameterManager& manager) {
    std::int32_t n = 0;
    // The count has to match exactly, since a smaller one would make a restore reset the later
    // parameters to their defaults.
    if (!parser.FindInt32(cNum_params_key, &n) || n != static_cast<std::int32_t>(stored_param_count))
        return false;
    for (std::uint32_t id = 0; id < stored_param_count; ++id) {
        const AAX_IParameter* p = manager.GetParameterByID(aax_param_id(id).c_str());
        if (!p)
            continue;
        const Value_type type = type_of(*p);
        if (type == Value_type::none)
            return false;
        float f = 0;
        if (!parser.FindFloat(p->Identifier(), &f))
            return false;
        // Restoring these would leave the parameter alone, so they match whatever it holds.
        if (f == -FLT_MAX || !std::isfinite(f))
            continue;
        bool equal = false;
        switch (type) {
        case Value_type::boolean: {
            bool b = false;
            p->GetValueAsBool(&b);
            equal = b == (f > 0.0f);
            break;
        }
        case Value_type::integer: {
            std::int32_t i = 0;
            p->GetValueAsInt32(&i);
            equal = i == truncate_to_int32(f);
            break;
        }
        case Value_type::real: {
            double d = 0;
            // Both tests below are needed. For 0.1 the float is off by about 1.5e-9, within the
            // tolerance; for 1000.1 it is off by about 2.4e-5, and just the comparison as floats
            // finds the match.
            p->GetValueAsDouble(&d);
            // A value written into the chunk comes back as the nearest float, so that float is a match too.
            equal = std::fabs(d - static_cast<double>(f)) <= 1e-7 || static_cast<float>(d) == f;
            break;
        }
        case Value_type::none:
            break;
        }
        if (!equal)
            return false;
    }
    return true;
}

} // namespace moxa
