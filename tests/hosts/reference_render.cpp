#include "tests/hosts/reference_render.h"

#include "core/param_values.h"
#include "core/product_params.h"

#include <algorithm>
#include <cstdio>

namespace pelmot_host {

pelmot_test::Wav render_through(const pelmot_test::Reference_case& c, std::int64_t max_block,
                                const Case_set& set, const Case_process& process) {
    pelmot_test::Wav out;
    out.sample_rate = c.input.sample_rate;
    out.channels.resize(c.input.channels.size());
    std::size_t next = 0;
    const auto frames = static_cast<std::int64_t>(c.input.frames());
    for (std::int64_t at = 0; at < frames;) {
        while (next < c.events.size() && c.events[next].sample == at) {
            const auto& e = c.events[next++];
            set(e.index, moxa::to_normalized(e.value, moxa::params_by_id[e.index].kind));
        }
        std::int64_t end = std::min(frames, at + max_block);
        if (next < c.events.size())
            end = std::min(end, c.events[next].sample);
        Case_channels in(c.input.channels.size());
        for (std::size_t ch = 0; ch < in.size(); ++ch)
            in[ch].assign(c.input.channels[ch].begin() + at, c.input.channels[ch].begin() + end);
        const Case_channels block = process(in);
        for (std::size_t ch = 0; ch < in.size(); ++ch)
            out.channels[ch].insert(out.channels[ch].end(), block[ch].begin(), block[ch].end());
        at = end;
    }
    return out;
}

void expect_matches_reference(const pelmot_test::Reference_case& c, const pelmot_test::Wav& out) {
    const auto r = pelmot_test::compare(out, c.expected);
    std::printf("%-18s residual %7.1f dB, peak %.2e\n", c.name.c_str(), r.relative_db, r.peak);
    EXPECT_TRUE(r.finite) << c.name;
    EXPECT_LE(r.relative_db, -110.0) << c.name;
    EXPECT_LE(r.peak, 1e-4) << c.name;
}

std::string case_test_name(const ::testing::TestParamInfo<std::string_view>& info) {
    std::string name(info.param);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

} // namespace pelmot_host
