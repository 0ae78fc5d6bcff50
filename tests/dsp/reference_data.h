#pragma once
// The reference renders compiled into the test programs, so that they run the same natively and
// under Wine, from any folder.

#include <cstddef>
#include <span>
#include <string_view>

namespace pelmot_test {

/// The bytes of a file of tests/dsp/reference by its name; empty when there is none.
std::span<const unsigned char> reference_file(std::string_view name);

/// Names of the cases (NAME of NAME.txt).
std::span<const std::string_view> reference_case_names();

} // namespace pelmot_test
