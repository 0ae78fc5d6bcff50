// The engine against the reference renders, at block sizes that split ticks and chunks every way.

#include "tests/dsp/reference_case.h"
#include "tests/dsp/reference_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>

namespace pelmot_test {
namespace {

// The parameters are a case name and a block size.
class Reference : public testing::TestWithParam<std::tuple<std::string_view, std::size_t>> {};

TEST_P(Reference, MatchesTheRenderWithinTolerance) {
    const auto [name, block] = GetParam();
    const Reference_case c = load_case(name);
    // Stops the test here, because render's output is as long as the input while compare indexes
    // it by the reference's length.
    ASSERT_EQ(c.input.frames(), c.expected.frames());
    const Wav out = render(c, block);
    const Residual r = compare(out, c.expected);
    std::printf("%-18s block %4zu: residual %7.1f dB, peak %.2e\n", std::string(name).c_str(), block,
                r.relative_db, r.peak);
    EXPECT_TRUE(r.finite);
    // -110 dB is an error of about 3 millionths of the reference's rms level. The peak limit below
    // catches a short click that the average would hide.
    EXPECT_LE(r.relative_db, -110.0);
    EXPECT_LE(r.peak, 1e-4);
}

// Runs 8 cases at 6 sizes, 48 tests. Size 1 makes every sample a block of its own.
INSTANTIATE_TEST_SUITE_P(Cases, Reference,
                         testing::Combine(testing::ValuesIn(reference_case_names()),
                                          testing::Values(std::size_t(1), std::size_t(7), std::size_t(64),
                                                          std::size_t(129), std::size_t(256),
                                                          std::size_t(1000))),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "slam-48000" at 64 becomes "slam_48000_block64".
                             std::string n(std::get<0>(info.param));
                             for (char& ch : n)
                                 if (ch == '-')
                                     ch = '_';
                             return n + "_block" + std::to_string(std::get<1>(info.param));
                         });

} // namespace
} // namespace pelmot_test
