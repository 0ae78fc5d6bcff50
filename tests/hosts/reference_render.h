#pragma once
// The reference cases rendered through a loaded module, for the play tests of both formats.

#include "tests/dsp/reference_case.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmot_host {

using Case_channels = std::vector<std::vector<float>>;
/// The host's change of a product parameter, by id, to a normalized value.
using Case_set = std::function<void(std::uint32_t id, double normalized)>;
/// One block through the module.
using Case_process = std::function<Case_channels(const Case_channels& input)>;

/// Runs the case's input through the module in blocks of at most max_block samples that end where the
/// case changes a parameter; each change is set just before the block that starts at its sample.
pelmot_test::Wav render_through(const pelmot_test::Reference_case& c, std::int64_t max_block,
                                const Case_set& set, const Case_process& process);

/// Expects the output within the tolerance of the case's reference, and prints how close it came.
void expect_matches_reference(const pelmot_test::Reference_case& c, const pelmot_test::Wav& out);

/// A test name for a case: its name with the hyphens made underscores.
std::string case_test_name(const ::testing::TestParamInfo<std::string_view>& info);

} // namespace pelmot_host
