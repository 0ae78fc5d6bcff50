/*
 * Turns result codes into names, and results that are not accepted into exceptions. An assignment
 * to an AAX_CheckedResult searches its accepted list; a miss is traced first, then thrown as a
 * ResultError that carries the number and uses AAX_result_name for its message.
 */
#include "formats/aax/kit/aax_result.h"

#include "formats/aax/kit/aax_assert.h"

#include <algorithm>

std::string AAX_result_name(AAX_Result result) {
    switch (result) {
    case AAX_SUCCESS:
        return "AAX_SUCCESS";
    case AAX_ERROR_INVALID_PARAMETER_ID:
        return "AAX_ERROR_INVALID_PARAMETER_ID";
    case AAX_ERROR_NULL_OBJECT:
        return "AAX_ERROR_NULL_OBJECT";
    case AAX_ERROR_INVALID_CHUNK_INDEX:
        return "AAX_ERROR_INVALID_CHUNK_INDEX";
    case AAX_ERROR_INVALID_CHUNK_ID:
        return "AAX_ERROR_INVALID_CHUNK_ID";
    case AAX_ERROR_INCORRECT_CHUNK_SIZE:
        return "AAX_ERROR_INCORRECT_CHUNK_SIZE";
    case AAX_ERROR_MALFORMED_CHUNK:
        return "AAX_ERROR_MALFORMED_CHUNK";
    case AAX_ERROR_INVALID_FIELD_INDEX:
        return "AAX_ERROR_INVALID_FIELD_INDEX";
    case AAX_ERROR_INVALID_ARGUMENT:
        return "AAX_ERROR_INVALID_ARGUMENT";
    case AAX_ERROR_WRONG_VALUE_TYPE:
        return "AAX_ERROR_WRONG_VALUE_TYPE";
    default:
        // A number without a case keeps its sign: -5 gives "AAX_RESULT_-5".
        return "AAX_RESULT_" + std::to_string(result);
    }
}

namespace AAX::Exception {

ResultError::ResultError(AAX_Result result) : std::runtime_error(AAX_result_name(result)), _result(result) {}

} // namespace AAX::Exception

AAX_CheckedResult& AAX_CheckedResult::operator=(AAX_Result result) {
    // Stored before the check, so a caller that catches the exception can still read the rejected
    // result from this object.
    _last = result;
    if (std::find(_accepted.begin(), _accepted.end(), result) == _accepted.end()) {
        AAX_trace(("AAX_CheckedResult - throwing " + AAX_result_name(result)).c_str());
        throw AAX::Exception::ResultError(result);
    }
    return *this;
}
