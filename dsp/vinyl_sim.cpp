#include "dsp/vinyl_sim.h"

#include "dsp/fast_math.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hrvn {

using zpk::Biquad_coeffs;
using zpk::fast_exp;

namespace {

constexpr std::size_t max_run = 128; // samples per pass through the stage's scratch buffers

std::size_t power_of_two_at_least(std::size_t n) {
    std::size_t p = 1;
    while (p < n)
        p *= 2;
    return p;
}

/// Matched-z section from two analogue zeros and two poles (time constants in seconds), scaled to
/// dc_gain at 0 Hz.
Biquad_coeffs matched_z(double zero1, double zero2, double pole1, double pole2, double dc_gain, float rate) {
    const double sr = rate;
    const double z1 = fast_exp(-1.0 / (zero1 * sr));
    const double z2 = fast_exp(-1.0 / (zero2 * sr));
    const double p1 = fast_exp(-1.0 / (pole1 * sr));
    const double p2 = fast_exp(-1.0 / (pole2 * sr));
    const double num_dc = 1.0 - (z1 + z2) + z1 * z2;
    const double den_dc = 1.0 - (p1 + p2) + p1 * p2;
    const double g = dc_gain / (num_dc / den_dc);
    return {g, -(z1 + z2) * g, z1 * z2 * g, 1.0, -(p1 + p2), p1 * p2};
}

} // namespace

Biquad_coeffs design_riaa_recording(float sample_rate) {
    return matched_z(0.00318, 7.5e-5, 3.18e-4, 3.18e-6, double(0.1f), sample_rate);
}

Biquad_coeffs design_riaa_playback(float sample_rate) {
    return matched_z(3.18e-4, 3.18e-6, 0.00318, 7.5e-5, 10.0, sample_rate);
}

// Tone filters

void Tone_filters::prepare(float rate) {
    sample_rate = rate;
    highpass.reset();
    peaking.reset();
    lowpass.reset();
    update(float64x2{0.0});
}

void Tone_filters::update(float64x2 new_amount) {
    amount = new_amount;
    struct Lane {
        Biquad_coeffs hp, pk, lp;
    };
    auto design = [this](double a) {
        const double b = std::sqrt(1.0 - std::clamp(a, 0.0, 1.0));
        return Lane{zpk::normalized(zpk::design_highpass(195.0 * (b * b) + 5.0,
                                                         double(0.533f) * b + double(0.707f), sample_rate)),
                    zpk::normalized(zpk::design_peaking(650.0, double(0.24f), 2.5 * b, sample_rate)),
                    zpk::normalized(zpk::design_lowpass((1.0 - b) * 18000.0 + 2000.0,
                                                        double(0.148f) * b + double(0.707f), sample_rate))};
    };
    const Lane l = design(amount.left());
    const Lane r = amount.left() == amount.right() ? l : design(amount.right());
    highpass.set(l.hp, r.hp);
    peaking.set(l.pk, r.pk);
    lowpass.set(l.lp, r.lp);
}

// Crackle

void Crackle_filter::prepare(float rate) {
    sample_rate = rate;
    resonant.reset();
    highpass.reset();
    low_shelf.reset();
    high_shelf.reset();
    resting_ = false;
    highpass.set(zpk::normalized(zpk::design_highpass(200.0, double(0.707f), rate)));
    low_shelf.set(zpk::normalized(zpk::design_low_shelf(2500.0, double(0.707f), -8.5, rate)));
    high_shelf.set(zpk::normalized(zpk::design_high_shelf(6000.0, double(0.707f), 5.5, rate)));
}

void Crackle_filter::start(double duration_s, float64x2 new_gain, float64x2 frequency,
                           float64x2 new_amplitude) {
    if (running())
        return;
    gain = new_gain;
    amplitude = new_amplitude;
    progress = 0.0;
    resting_ = false;
    step = 1.0 / (double(sample_rate) * duration_s);
    auto design = [this](double f) {
        const zpk::Cookbook_angle w = zpk::cookbook_angle(f, sample_rate);
        return zpk::normalized(alternate ? zpk::lowpass_from(w, w.sin_w0 / (2.0 * double(0.7f)))
                                         : zpk::highpass_from(w, w.sin_w0 / (2.0 * 0.5)));
    };
    const Biquad_coeffs l = design(frequency.left());
    const Biquad_coeffs r = frequency.left() == frequency.right() ? l : design(frequency.right());
    resonant.set(l, r);
    alternate = !alternate;
}

float64x2 Crackle_filter::process() {
    float64x2 y;
    process(&y, 1);
    return y;
}

void Crackle_filter::rest_if_idle() {
    if (!resting_ && idle()) {
        silence();
        resting_ = true;
    }
}

void Crackle_filter::process(float64x2* out, std::size_t n) {
    if (resting_) {
        // Rung out and no pulse: silence until the next start. (The progress, already at 1 or
        // above, is only ever compared with 1.)
        std::fill(out, out + n, float64x2{0.0});
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = float64x2{running() ? 1.0 : 0.0};
        progress += step;
    }
    resonant.process(out, n);
    const float64x2 level = amplitude * gain;
    for (std::size_t i = 0; i < n; ++i)
        out[i] = out[i] * level;
    zpk::process_cascade<3>({&high_shelf, &low_shelf, &highpass}, out, n);
}

bool Crackle_filter::idle() const {
    // Far below any sound that can follow it, and the filters only decay from there.
    constexpr double rung_out = 1e-10;
    return !running() && resonant.state_peak() < rung_out && high_shelf.state_peak() < rung_out &&
           low_shelf.state_peak() < rung_out && highpass.state_peak() < rung_out;
}

void Crackle_filter::silence() {
    resonant.clear_state();
    high_shelf.clear_state();
    low_shelf.clear_state();
    highpass.clear_state();
}

// Noise

void Vinyl_noise::prepare(float rate) {
    crackle_rng.reset();
    sample_rate = rate;
    hiss_left.reset();
    hiss_right.reset();
    crackle.prepare(rate);
    position_ = 0;
}

void Vinyl_noise::new_crackle() {
    const double u1 = crackle_rng.next();
    const double u2 = crackle_rng.next();
    const double u3 = crackle_rng.next();
    crackle_rng.next(); // drawn, not used
    const double u5 = crackle_rng.next();
    const double u6 = crackle_rng.next();
    crackle.start(u1 * double(0.00004f), float64x2{u2}, float64x2{u3 * 18000.0}, float64x2{u5, u6});
}

float64x2 Vinyl_noise::process() {
    float64x2 out{0.0};
    add_to(&out, 1);
    return out;
}

void Vinyl_noise::add_to(float64x2* x, std::size_t n) {
    const double threshold = crackle_density * 100.0 / double(sample_rate);
    const float f = std::sqrt(std::max(sample_rate / 48000.0f, 0.0f));
    const double scale = double(f) * hiss_gain;
    const float64x2 level{crackle_density * double(0.707f)};

    // Triggers and hiss sample by sample; the crackle filter runs over the stretches between
    // triggers, whose coefficients stand still.
    std::array<float64x2, max_run> crackles, hiss;
    while (n > 0) {
        const std::size_t m = std::min(n, max_run);
        std::size_t stretch = 0;
        // The streams in registers; a trigger hands the crackle stream back first. A draw is
        // k 2^-53 span + lo, with 2^-53 span exact.
        std::uint64_t cs = crackle_rng.state, hl = hiss_left.state, hr = hiss_right.state;
        const double cstep = 0x1p-53 * (crackle_rng.hi - crackle_rng.lo), clo = crackle_rng.lo;
        const float64x2 hiss_step{0x1p-53 * (hiss_left.hi - hiss_left.lo),
                                  0x1p-53 * (hiss_right.hi - hiss_right.lo)};
        const float64x2 hiss_lo{hiss_left.lo, hiss_right.lo};
        std::size_t i = 0;
        while (i < m) {
            const std::uint64_t phase = (position_ + i) % rest_check_interval;
            if (phase == 0) {
                crackle.process(&crackles[stretch], i - stretch);
                stretch = i;
                crackle.rest_if_idle();
            }
            // Up to the next check.
            const std::size_t end = std::min<std::size_t>(m, i + (rest_check_interval - phase));
            for (; i < end; ++i) {
                cs = cs * 6364136223846793005ull + 1442695040888963407ull;
                if (double(std::int64_t(cs >> 11)) * cstep + clo < threshold) {
                    crackle.process(&crackles[stretch], i - stretch);
                    stretch = i;
                    crackle_rng.state = cs;
                    new_crackle();
                    cs = crackle_rng.state;
                }
                // Both hiss draws as one pair: the same arithmetic lane by lane.
                hl = hl * 6364136223846793005ull + 1442695040888963407ull;
                hr = hr * 6364136223846793005ull + 1442695040888963407ull;
                const float64x2 k{double(std::int64_t(hl >> 11)), double(std::int64_t(hr >> 11))};
                hiss[i] = (k * hiss_step + hiss_lo) * scale;
            }
        }
        crackle_rng.state = cs;
        hiss_left.state = hl;
        hiss_right.state = hr;
        crackle.process(&crackles[stretch], m - stretch);
        for (std::size_t j = 0; j < m; ++j)
            x[j] += level * crackles[j] + hiss[j];
        position_ += m;
        x += m;
        n -= m;
    }
}

// Tracing

void Tracing_delay::prepare(float rate) {
    sample_rate = rate;
    for (zpk::Leaky_integrator* li : {&differentiator, &integrator}) {
        li->rate = rate;
        li->leak = zpk::Leaky_integrator::leak_for(rate);
        li->state = 0.0;
    }
    tilt.prepare(rate);
    zpk::design_tilt(tilt, 0.0, 20.0, 20000.0);
    const float span = rate * 0.00067f;
    integrated.prepare(std::size_t(std::int64_t(2.0f * span + 1.0f)) + 6);
    const std::size_t newest_read = std::size_t(std::int64_t(span + 3.0f)) + 1;
    modulation.assign(power_of_two_at_least(newest_read + 1), 0.0);
    modulation_position = 0;
    modulation_mask = modulation.size() - 1;
    depth.prepare(rate);
    kept_.assign(power_of_two_at_least(std::size_t(rate * kept_seconds)), float64x2{0.0});
    kept_position_ = 0;
    unmodulated_ = 0;
    fixed_fraction_ = -1.0;
}

void Tracing_delay::_modulate(double* m, std::size_t n) {
    tilt.process(m, n);
    // Only the newest writes can still be read.
    const std::size_t from = n > modulation.size() ? n - modulation.size() : 0;
    modulation_position -= std::int64_t(from);
    for (std::size_t i = from; i < n; ++i) {
        modulation[std::size_t(modulation_position) & modulation_mask] = m[i] * tilt.overall_gain;
        --modulation_position;
    }
}

void Tracing_delay::catch_up() {
    // The store bounds the work whatever the count says: a count beyond it, however it came about,
    // catches up as the longest rest the store supports.
    const std::size_t size = kept_.size();
    const std::size_t count = std::min(unmodulated_, size);
    unmodulated_ = 0;
    if (count == 0)
        return;
    if (count == size) // maybe longer: restart from rest where the kept inputs begin
        for (zpk::Tilt_filter::Section& k : tilt.sections)
            k.x1 = k.y1 = 0.0;
    std::array<double, max_run> m;
    const std::size_t first = kept_position_ - count;
    for (std::size_t done = 0; done < count;) {
        const std::size_t len = std::min(count - done, max_run);
        for (std::size_t i = 0; i < len; ++i)
            m[i] = _mix(kept_[(first + done + i) & (size - 1)]);
        _modulate(m.data(), len);
        done += len;
    }
}

void Tracing_delay::process(float64x2* x, std::size_t n) {
    const double rate = sample_rate;
    if (depth.at_rest(depth_target) && depth.y == 0.0) {
        // Unmodulated: a fixed 0.67 ms read. The modulation's input is kept for catch_up, so that a
        // depth set later finds the modulation as if it had always run.
        const double d = double(0.67f) * double(0.001f) * rate;
        const std::int64_t whole = std::int64_t(d);
        const double fraction = d - double(whole);
        if (fraction != fixed_fraction_) {
            fixed_fraction_ = fraction;
            fixed_weights_ = integrated.weights(fraction);
        }
        const float64x2 leak = integrator.leak;
        float64x2 w = integrator.state, previous = differentiator.state;
        zpk::Lanczos_delay::Cursor line = integrated.cursor();
        unmodulated_ = std::min(unmodulated_ + n, kept_.size());
        // Up to the end of the kept ring at a time, so that keeping costs one store.
        for (std::size_t done = 0; done < n;) {
            const std::size_t at = kept_position_ & (kept_.size() - 1);
            const std::size_t len = std::min(n - done, kept_.size() - at);
            float64x2* const kept = kept_.data() + at;
            float64x2* const y = x + done;
            for (std::size_t i = 0; i < len; ++i) {
                const float64x2 in = y[i];
                kept[i] = in;
                w = in / rate + leak * w;
                line.write(w);
                const float64x2 v = line.read(whole + 1, fixed_weights_);
                y[i] = (v - previous) * rate;
                previous = v;
            }
            kept_position_ += len;
            done += len;
        }
        integrated.keep(line);
        integrator.state = w;
        differentiator.state = previous;
        return;
    }
    catch_up();
    const float r = sample_rate * 0.00067f + 3.0f;
    const std::int64_t back = std::int64_t(r);
    const double between = double(r) - double(back);
    zpk::Lanczos_delay::Cursor line = integrated.cursor();
    for (std::size_t i = 0; i < n; ++i) {
        const double dep = depth.process(depth_target);
        const float64x2 iv = integrator.integrate(x[i]);
        double m = _mix(x[i]);
        _modulate(&m, 1);
        line.write(iv);
        const double s0 = _modulation_at(back);
        const double w = s0 + (_modulation_at(back + 1) - s0) * between;
        const double d = (w * dep * double(0.33f) + double(0.67f)) * double(0.001f) * rate;
        const std::int64_t whole = std::int64_t(d);
        x[i] = differentiator.differentiate(line.read(whole + 1, integrated.weights(d - double(whole))));
    }
    integrated.keep(line);
}

// Wow and flutter

void Wow_lfo::prepare(float rate) {
    _catch_up(); // the stream carries over, as moved on by the steps gathered so far
    const float inv = 1.0f / rate;
    wow.inv_rate = inv;
    flutter.inv_rate = inv;
    wow.phase = 0.0;
    flutter.phase = 0.0;
    wow.increment = double(inv) * double(1.1f);
    flutter.increment = double(inv) * double(8.3f);
    sample_rate = rate;
    hold_frequency = double(1.1f);
    phase_offset = 0.0;
    hold_phase = 0.0;
    hold_increment = double(1.1f / rate);
    jitter_lowpass = zpk::normalized(zpk::design_lowpass(2.0, double(0.7f), rate));
    jitter_s1 = jitter_s2 = 0.0;
    skipped_ = 0;

    // z^2 + a1 z + a2 has the roots r e^(+-i angle): r^2 = a2, r cos angle = -a1 / 2. Here and in
    // _settle the runtime's exact functions: the fast ones are too coarse for a form that is to agree
    // with stepping.
    const Biquad_coeffs& c = jitter_lowpass;
    const double real = -0.5 * c.a1, imag = 0.5 * std::sqrt(4.0 * c.a2 - c.a1 * c.a1);
    poles_.log_radius = 0.5 * std::log(c.a2);
    poles_.angle = std::atan2(imag, real);
    poles_.cot_angle = real / imag;
    poles_.inverse_imag = 1.0 / imag;
    poles_.dc_gain = (c.b0 + c.b1 + c.b2) / ((1.0 + c.a1) + c.a2);
}

void Wow_lfo::_settle(std::size_t k) {
    // On a constant input h the state s steps as s' = M s + v h towards the fixed point s*, and
    // s_k = s* + M^k (s - s*). With u(k) = r^k sin(k angle) / (r sin angle), M^k has the rows
    // (u(k+1), u(k)) and (-a2 u(k), -a2 u(k-1)): one rounding per entry, however large k is.
    if (k == 0)
        return;
    const Biquad_coeffs& c = jitter_lowpass;
    const double fixed1 = held * (poles_.dc_gain - c.b0), fixed2 = held * (c.b2 - c.a2 * poles_.dc_gain);
    const double d1 = jitter_s1 - fixed1, d2 = jitter_s2 - fixed2;
    const double w = std::exp(double(k) * poles_.log_radius);
    const double sine = std::sin(double(k) * poles_.angle), cosine = std::cos(double(k) * poles_.angle);
    const double u = w * sine * poles_.inverse_imag;
    const double u_next = w * (cosine + sine * poles_.cot_angle);
    const double a2_u_previous = w * (sine * poles_.cot_angle - cosine);
    jitter_s1 = fixed1 + (u_next * d1 + u * d2);
    jitter_s2 = fixed2 - (c.a2 * u * d1 + a2_u_previous * d2);
}

double Wow_lfo::_jitter_step() {
    const double r = jitter.next();
    if (zpk::wrap_phase(hold_phase + phase_offset) + hold_increment > 1.0)
        held = r;
    hold_phase = zpk::wrap_phase(hold_phase + hold_increment);
    const Biquad_coeffs& c = jitter_lowpass;
    const double j = c.b0 * held + jitter_s1;
    jitter_s1 = c.b1 * held - c.a1 * j + jitter_s2;
    jitter_s2 = c.b2 * held - c.a2 * j;
    return j;
}

double Wow_lfo::process() {
    if (skipped_ > 0)
        _catch_up();
    const double a = wow.next();
    const double b = flutter.next();
    const double j = _jitter_step();
    const double f = zpk::fast_tanh(double(1.7f) * b);
    return ((1.0 - shape) * a + shape * double(0.11f) * f) * (1.0 - jitter_share) + jitter_share * j;
}

void Wow_lfo::skip(std::size_t n) {
    skipped_ += n;
    if (skipped_ >= skips_gathered)
        _catch_up();
}

void Wow_lfo::_catch_up() {
    std::size_t n = skipped_;
    skipped_ = 0;
    wow.advance(n);
    flutter.advance(n);
    // Only the draws that the sample and hold takes matter: the stream jumps between them, and the
    // lowpass settles on each held value in closed form. The samples that hold run as they are.
    while (n > 0) {
        const std::size_t k = phase_offset == 0.0 ? zpk::step_below_one(hold_phase, hold_increment, n) : 0;
        jitter.skip(k);
        _settle(k);
        n -= k;
        if (n > 0) {
            _jitter_step();
            --n;
        }
    }
}

// The stage

Vinyl_sim::Vinyl_sim() = default;

void Vinyl_sim::prepare(float sr) {
    sample_rate_ = sr;
    tone_filters_.prepare(sr);
    recording_.reset();
    recording_.set(zpk::normalized(design_riaa_recording(sr)));
    noise_.prepare(sr);
    tracing_.prepare(sr);
    playback_.reset();
    playback_.set(zpk::normalized(design_riaa_playback(sr)));
    wow_lfo_.prepare(sr);
    wow_line_.prepare(std::size_t(std::int64_t(sr * 0.016f + 1.0f)) + 6);
    still_wow_weights_ = wow_line_.weights(0.0);
    tone_.prepare(sr);
    wow_depth_.prepare(sr);
    designed_tilt_ = std::nan("");
    set_params(Vinyl_params{});
}

void Vinyl_sim::set_params(const Vinyl_params& p) {
    params_ = p;
    tracing_.input_scale = 1.0;
    tracing_.depth_target = p.tracing_depth;
    tracing_.tilt_amount = p.tilt;
    if (!(p.tilt == designed_tilt_)) {
        designed_tilt_ = p.tilt;
        tracing_.catch_up(); // the kept inputs went through the filter as it was
        zpk::design_tilt(tracing_.tilt, (1.0 - p.tilt) * -24.0, 20.0, 20000.0);
    }
    noise_.hiss_gain = p.hiss_gain;
    noise_.crackle_density = p.crackle_density;
    wow_lfo_.shape = p.wow_shape;
    wow_lfo_.jitter_share = double(0.4f);
}

void Vinyl_sim::process(float64x2* x, std::size_t n) {
    while (n > 0) {
        const std::size_t m = std::min(n, max_run);
        _run(x, m);
        x += m;
        n -= m;
    }
}

void Vinyl_sim::_run(float64x2* x, std::size_t n) {
    if (tone_.at_rest(params_.tone)) {
        zpk::process_cascade<4>(
            {&tone_filters_.lowpass, &tone_filters_.peaking, &tone_filters_.highpass, &recording_}, x, n);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const double a = tone_.process(params_.tone);
            tone_filters_.update(float64x2{a});
            tone_filters_.process(&x[i], 1);
        }
        recording_.process(x, n);
    }
    tracing_.process(x, n);

    noise_.add_to(x, n);

    if (wow_depth_.at_rest(params_.wow_depth) && wow_depth_.y == 0.0) {
        // No wow: a plain 3-sample read. The oscillators and the jitter move on without their
        // output, so that a depth set later finds them where they would be had they run.
        wow_line_.process(x, n, 1, still_wow_weights_);
        wow_lfo_.skip(n);
    } else {
        const double span = double(sample_rate_ * 0.016f);
        zpk::Lanczos_delay::Cursor line = wow_line_.cursor();
        for (std::size_t i = 0; i < n; ++i) {
            const double depth = wow_depth_.process(params_.wow_depth);
            const double m = wow_lfo_.process();
            const double d = ((m + 1.0) * depth * 0.5) * span;
            const std::int64_t whole = std::int64_t(d);
            line.write(x[i]);
            x[i] = line.read(whole + 1, wow_line_.weights(d - double(whole)));
        }
        wow_line_.keep(line);
    }
    playback_.process(x, n);
}

} // namespace hrvn
