#pragma once
// Result names, and the checked result that turns a failed call into an exception.

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/aax/kit/aax_types.h"

/// The name of a result as the host's logs show it; "AAX_RESULT_<number>" for one the kit does not know.
std::string AAX_result_name(AAX_Result result);

namespace AAX::Exception {

/// A result that an AAX_CheckedResult did not accept.
class ResultError : public std::runtime_error {
public:
    explicit ResultError(AAX_Result result);
    AAX_Result Result() const noexcept { return _result; }

private:
    AAX_Result _result;
};

} // namespace AAX::Exception

/// Runs a call from the host so that no exception reaches it: one that leaves the call (memory ran out)
/// is answered with AAX_ERROR_NULL_OBJECT, as the entry points answer one.
template <class Call>
AAX_Result AAX_answer_without_exception(Call&& call) noexcept {
    try {
        return call();
    } catch (...) {
        return AAX_ERROR_NULL_OBJECT;
    }
}

/// Collects the results of a run of calls: every assigned result must be one of the accepted ones, or the
/// assignment reports "AAX_CheckedResult - throwing <name>" and throws AAX::Exception::ResultError.
class AAX_CheckedResult {
public:
    AAX_CheckedResult() = default;
    explicit AAX_CheckedResult(std::initializer_list<AAX_Result> accepted) : _accepted(accepted) {}

    AAX_CheckedResult& operator=(AAX_Result result);
    operator AAX_Result() const noexcept { return _last; }

private:
    std::vector<AAX_Result> _accepted{AAX_SUCCESS};
    AAX_Result _last = AAX_SUCCESS;
};
