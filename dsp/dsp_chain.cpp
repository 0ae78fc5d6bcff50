/*
 * Maps five user values to stage settings and runs blocks through the three stages in place.
 * prepare comes first, since it fixes the rate and whether the converter oversamples. After it,
 * set_params reaches every stage once, then again only when a value changes.
 */
#include "dsp/dsp_chain.h"

#include "dsp/fast_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hrvn {

using zpk::db_to_gain;
using zpk::fast_exp2f;
using zpk::fast_log2f;

Chain_mapping Chain_mapping::from(const std::array<float, 5>& v) {
    Chain_mapping m{};

    const float noise = v[2] / 100.0f;
    const float a = std::isnan(noise) ? 0.0f : std::clamp(noise, 0.0f, 1.0f);
    // Noise of 25 % gives 0.5 * 48 - 76.5 = -52.5 dB; at 0 % the gain is still -76.5 dB, not zero.
    const float hiss_db = (std::sqrt(a) * 48.0f - 72.0f) - 4.5f;
    m.vinyl = {double(0.85f), 0.0, 0.0, double(a * a), double(db_to_gain(hiss_db)), 0.0, 0.0};

    const float r = db_to_gain(v[3]);
    // A drive gain r of 2 gives t = 1.78 and q near 1.67, so the last converter setting falls to
    // about 0.6.
    const float t = (r - 1.0f) * 0.78f + 1.0f;
    const float q = t == 0.0f ? 0.0f : fast_exp2f(fast_log2f(t) * (1.0f / (t * 0.073f + 1.0f)));

    // Truncates, so 1.9 still counts as grade 1; values outside 1 to 3 take 44100.
    const unsigned grade = unsigned(v[4]);
    const double target = grade == 1 ? 22050.0 : grade == 2 ? 11025.0 : grade == 3 ? 5512.5 : 44100.0;
    m.adc = {double(r), 1.0, 2.0, target, 3.0, 0.0, double(1.0f / q)};

    // The slam ramp may end a rounding error below 0: held at 0 so that its root stays real.
    const float g = std::max(v[1] / 100.0f, 0.0f);
    // About (9^g - 1) / 8: slam 0 % gives 0, 50 % gives 0.25, 100 % gives 1.
    m.slam_amount = fast_exp2f(g * 3.169925f) * 0.125f - 0.125f;
    m.slam_makeup = db_to_gain(std::sqrt(g) * 3.0f);
    return m;
}

void Dsp_chain::prepare(float sr) {
    sample_rate_ = sr;
    values_.fill(std::numeric_limits<float>::quiet_NaN());
    vinyl_.prepare(sr);
    converter_.active = Oversampled_adc::oversamples_at(sr);
    const float doubled = 2.0f * sr;
    // The inner stage must be told the rate it really runs at, doubled only when oversampling.
    converter_.inner().prepare(converter_.active ? doubled : sr);
    converter_.prepare_filters(doubled);
    compressor_.prepare(sr);
}

void Dsp_chain::set_params(const std::array<float, 5>& v) {
    // The same values again map to the same settings: nothing to do. (Never true after prepare,
    // which leaves NaN here.)
    if (v == values_)
        return;
    values_ = v;
    const Chain_mapping m = Chain_mapping::from(v);
    vinyl_.set_params(m.vinyl);
    converter_.inner().set_params(m.adc);

    Compressor_settings& c = compressor_.settings;
    c.input_gain = 1.0;
    c.amount = double(m.slam_amount);
    c.attack_ms = double(0.1f);
    c.release_ms = 40.0;
    c.detector_mix = 0.75;
    c.makeup = double(m.slam_makeup);
    c.wet = 1.0;
    compressor_.set_envelope_times(c.attack_ms, c.release_ms);
    compressor_.detector().set_times(c.attack_ms, c.release_ms);
}

void Dsp_chain::process(wvx::float64x2* x, std::size_t n) {
    vinyl_.process(x, n);
    if (converter_.active)
        converter_.process_oversampled(x, n);
    else
        converter_.process_direct(x, n);
    compressor_.process(x, n);
}

} // namespace hrvn
