#include "dsp/plug_dsp.h"

#include "core/param_spec.h"
#include "core/product_params.h"
#include "dsp/fp_mode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace hrvn {

using wvx::float64x2;

namespace {

/// The range a parameter's plain value is held to, in single precision.
struct Float_range {
    float lo, hi;
};

Float_range range_of(const moxa::Param_kind& kind) {
    return std::visit(
        [](const auto& k) -> Float_range {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, moxa::Toggle>)
                return {0.0f, 1.0f};
            else if constexpr (std::is_same_v<K, moxa::Choice_list>)
                return {0.0f, float(k.choices.empty() ? 0 : k.choices.size() - 1)};
            else
                return {float(k.min), float(k.max)};
        },
        kind);
}

/// Host samples are finite or count as silence: x - x is 0 exactly for finite x, NaN otherwise.
inline float64x2 finite_or_zero(float64x2 x) {
    return wvx::select((x - x).v == 0.0, x, float64x2{0.0});
}

/// What the chain takes in is held to 80 dB above full scale. The converter clips at full scale, so no
/// input that can be heard changes; what the bound limits is the state a burst at the float limit
/// leaves in the filters. Designs held just below half the rate drain at a fixed share per sample, at
/// the lowest host rates under 200 dB a second: from the float limit that took about four seconds, from
/// the bound a few tenths of one. The dry path takes the input as it is.
constexpr float chain_input_limit = 1.0e4f;

/// Host samples into pairs, non-finite ones as 0.
inline void from_host(const float* left, const float* right, float64x2* x, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        x[i] = finite_or_zero(float64x2{left[i], right[i]});
}

/// Host samples into pairs when every one lies within the chain's bound (and so is finite): true then.
/// Otherwise x holds 0 for the others, and the caller converts again with from_host.
inline bool from_host_within(const float* left, const float* right, float64x2* x, std::size_t n) {
    std::size_t i = 0;
    bool within = true;
#if defined(__SSE2__)
    // Two frames at a time, checked in single precision: NaN fails the comparison, and the bound is a
    // float.
    const __m128 bound = _mm_set1_ps(chain_input_limit);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
    for (; i + 2 <= n; i += 2) {
        const __m128 l = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(left + i)));
        const __m128 r = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(right + i)));
        const __m128 frames = _mm_unpacklo_ps(l, r); // l0 r0 l1 r1
        const __m128 in = _mm_cmple_ps(_mm_and_ps(frames, magnitude), bound);
        all = _mm_and_ps(all, in);
        const __m128 v = _mm_and_ps(frames, in);
        x[i] = float64x2{_mm_cvtps_pd(v)};
        x[i + 1] = float64x2{_mm_cvtps_pd(_mm_movehl_ps(v, v))};
    }
    within = _mm_movemask_ps(all) == 0xf;
#endif
    for (; i < n; ++i) {
        const float l = left[i], r = right[i];
        const bool in = std::fabs(l) <= chain_input_limit && std::fabs(r) <= chain_input_limit;
        within = within && in;
        x[i] = in ? float64x2{l, r} : float64x2{0.0};
    }
    return within;
}

/// Back to the host's float within its range: the dry path's all-pass can overshoot an input near the
/// float limit, which would otherwise reach the host as infinity.
inline float to_host(double x) {
    constexpr double limit = std::numeric_limits<float>::max();
    return float(std::clamp(x, -limit, limit));
}

/// Both lanes at once into the left and right host samples.
inline void to_host(float64x2 x, float& left, float& right) {
    constexpr double limit = std::numeric_limits<float>::max();
    const float64x2 held = wvx::clamp(x, -limit, limit);
#if defined(__SSE2__)
    const __m128 f = _mm_cvtpd_ps(held.v);
    _mm_store_ss(&left, f);
    _mm_store_ss(&right, _mm_shuffle_ps(f, f, 1));
#else
    left = float(held.left());
    right = float(held.right());
#endif
}

} // namespace

Plug_dsp::Plug_dsp() {
    for (const moxa::Param_spec& spec : moxa::params_by_id)
        set_param(spec.id, float(moxa::plain_default(spec)));
}

void Plug_dsp::set_param(std::uint32_t index, float value) {
    if (index >= param_count || index >= moxa::params_by_id.size() || std::isnan(value))
        return;
    const Float_range r = range_of(moxa::params_by_id[index].kind);
    const float d = std::clamp(value, r.lo, r.hi);
    if (index == enabled_index)
        enable_.retarget(d >= 0.5f ? 1.0f : 0.0f);
    smoothers_[index].retarget(d);
}

void Plug_dsp::on_event(const Param_event& event) {
    if (const auto* v = std::get_if<Param_value>(&event.change))
        set_param(v->index, float(v->value));
    else if (const auto* r = std::get_if<Param_ramp>(&event.change))
        set_param(r->index, float(r->target));
}

double Plug_dsp::latency_ms() const {
    const Vinyl_sim& vinyl = chain_.vinyl();
    double ms =
        3000.0 / double(vinyl.sample_rate()) + double(0.67f) + 3000.0 / double(vinyl.tracing().sample_rate);
    if (chain_.oversampled()) {
        const Oversampled_adc& os = chain_.converter();
        ms += double((os.interpolator.size() - 1) >> 1) * 1000.0 / double(os.interpolator.rate) +
              double((os.decimator.size() - 1) >> 1) * 1000.0 / double(os.decimator.rate);
    }
    return ms;
}

bool Plug_dsp::prepare_at_host_rate(double sample_rate) {
    return supports_rate(sample_rate) && prepare(float(sample_rate));
}

bool Plug_dsp::prepare(float sr) {
    if (!supports_rate(double(sr)))
        return false;
    sample_counter_ = 0;
    sample_rate_ = sr;
    enable_.seconds = 0.01f;
    enable_.prepare(sr);
    chain_.prepare(sr);
    const std::uint32_t n = sr <= 48000.0f ? 16 : (sr <= 96000.0f ? 32 : 64);
    for (Linear_ramp& s : smoothers_)
        s.prepare(sr / float(n));
    tick_mask_ = n - 1;
    const double ms = latency_ms();
    dry_.prepare(sr, ms);
    latency_ = std::int32_t(std::ceil(ms * double(0.001f) * double(sr)));
    return true;
}

void Plug_dsp::_tick() {
    std::array<float, param_count> values;
    for (std::uint32_t i = 0; i < param_count; ++i) {
        smoothers_[i].tick();
        values[i] = smoothers_[i].current;
    }
    chain_.set_params(values);
}

void Plug_dsp::_track_transport(const Process_block& b) {
    playing_ = b.playing;
    const double spm = double(sample_rate_) * 60.0; // samples per minute
    double advance_tempo = b.second_tempo;
    if (b.playing) {
        if (std::fabs(b.musical_position - musical_position_) > 0.001) {
            musical_position_ = b.musical_position;
            sample_position_ = b.sample_position;
        } else {
            const double t = double(b.sample_count) * b.tempo / spm;
            if (t != 0.0)
                advance_tempo = b.tempo * (t + b.musical_position - musical_position_) / t;
            sample_position_ = b.sample_position;
        }
    }
    musical_position_ += advance_tempo / spm * double(b.sample_count);
    sample_position_ += b.sample_count;
}

void Plug_dsp::_run(const float64x2* host, float64x2* x, std::size_t n, float& input_peak,
                    float& output_peak) {
    std::array<float64x2, chunk_size> dry;
    std::array<double, chunk_size> gain;
    dry_.process(host, dry.data(), n);
    std::size_t pos = 0;
    while (pos < n) {
        const std::uint64_t phase = sample_counter_ & tick_mask_;
        if (phase == 0)
            _tick();
        // Up to the next tick the settings stand still: the chain runs the stretch stage by stage.
        // With every smoother at rest the ticks in between change nothing, and the stretch runs on.
        const bool resting = std::all_of(smoothers_.begin(), smoothers_.end(), [](const Linear_ramp& r) {
            return r.remaining == 0 && r.current == r.target;
        });
        const std::size_t len = resting ? n - pos : std::min<std::size_t>(n - pos, tick_mask_ + 1 - phase);
        float64x2* wet = x + pos;
        // Switched fully on, the mix is the wet signal alone (dry times 0 plus wet times 1).
        const bool fully_on = enable_.remaining == 0 && enable_.target == 1.0f && enable_.current == 1.0f;
        if (fully_on) {
            chain_.process(wet, len);
        } else {
            for (std::size_t i = 0; i < len; ++i) {
                enable_.tick();
                gain[i] = double(enable_.current);
                wet[i] = wet[i] * gain[i];
            }
            chain_.process(wet, len);
            for (std::size_t i = 0; i < len; ++i) {
                const double e = gain[i];
                wet[i] = dry[pos + i] * (1.0 - e) + e * wet[i];
            }
        }
        sample_counter_ += len;
        pos += len;
    }
    // Peaks compared in double and rounded once: the same as rounding every sample first.
    float64x2 din{0.0}, dout{0.0};
    for (std::size_t i = 0; i < n; ++i) {
        din = wvx::max(din, wvx::abs(dry[i]));
        dout = wvx::max(dout, wvx::abs(x[i]));
    }
    input_peak = std::max(input_peak, float(std::max(din.left(), din.right())));
    output_peak = std::max(output_peak, float(std::max(dout.left(), dout.right())));
}

void Plug_dsp::process(Process_block& b) {
    Denormals_off fp_mode;
    _track_transport(b);
    const std::int64_t total = b.sample_count;
    if (total <= 0)
        return;
    float* const* out = b.outputs.channels;
    const std::int64_t out_count = b.outputs.count;
    if (dry_.ring.empty()) {
        // Not prepared: silence rather than filters without taps.
        for (std::int64_t c = 0; c < out_count; ++c)
            std::fill(out[c], out[c] + total, 0.0f);
        return;
    }
    const float* in_left = b.inputs.channels[0];
    const float* in_right = b.inputs.count != 1 ? b.inputs.channels[1] : b.inputs.channels[0];
    float input_peak = b.meters.values[0];
    float output_peak = b.meters.values[1];

    std::array<float64x2, chunk_size> unbounded;
    for (std::int64_t start = 0; start < total; start += std::int64_t(chunk_size)) {
        const std::size_t n = std::size_t(std::min<std::int64_t>(total - start, std::int64_t(chunk_size)));
        const float64x2* host = chunk_.data();
        // Rarely a sample is not finite or lies beyond the bound: then the dry path takes the input
        // as it is, and the chain the same held to the bound.
        if (!from_host_within(in_left + start, in_right + start, chunk_.data(), n)) {
            from_host(in_left + start, in_right + start, unbounded.data(), n);
            constexpr double limit = chain_input_limit;
            for (std::size_t i = 0; i < n; ++i)
                chunk_[i] = wvx::clamp(unbounded[i], -limit, limit);
            host = unbounded.data();
        }
        _run(host, chunk_.data(), n, input_peak, output_peak);
        float* left = out[0] + start;
        if (out_count >= 2) {
            float* right = out[1] + start;
            for (std::size_t i = 0; i < n; ++i)
                to_host(chunk_[i], left[i], right[i]);
        } else {
            for (std::size_t i = 0; i < n; ++i)
                left[i] = to_host(chunk_[i].left());
        }
    }
    b.meters.values[0] = input_peak;
    b.meters.values[1] = output_peak;
}

} // namespace hrvn
