#pragma once
// The vinyl stage: tone, recording curve, groove tracing, surface noise, wow and flutter, playback curve.

#include "dsp/biquad.h"
#include "dsp/float64x2.h"
#include "dsp/lanczos_delay.h"
#include "dsp/lcg64.h"
#include "dsp/leaky_integrator.h"
#include "dsp/one_pole.h"
#include "dsp/sine_osc.h"
#include "dsp/tilt_filter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hrvn {

using wvx::float64x2;

struct Vinyl_params {
    double tone = 1.0;            ///< 0 .. 1
    double tracing_depth = 0.0;   ///< depth of the tracing-delay modulation
    double tilt = 0.0;            ///< tilt amount of the modulation signal
    double crackle_density = 0.0; ///< crackle rate factor
    double hiss_gain = 0.0;       ///< linear
    double wow_depth = 0.0;       ///< 0 .. 1
    double wow_shape = 0.0;       ///< blend from wow toward flutter
};

/// Recording pre-emphasis: matched-z RIAA, gain 0.1 at 0 Hz, undivided (a0 = 1).
zpk::Biquad_coeffs design_riaa_recording(float sample_rate);
/// Playback de-emphasis: the inverse curve, gain 10 at 0 Hz.
zpk::Biquad_coeffs design_riaa_playback(float sample_rate);

struct Tone_filters {
    float sample_rate = 48000.0f;
    float64x2 amount{0.0};
    zpk::Biquad highpass, peaking, lowpass;

    void prepare(float rate);
    void update(float64x2 new_amount);
    /// Lowpass, then peak, then highpass.
    void process(float64x2* x, std::size_t n) {
        zpk::process_cascade<3>({&lowpass, &peaking, &highpass}, x, n);
    }
};

struct Crackle_filter {
    float sample_rate = 48000.0f;
    double progress = 1.0; ///< 0 .. 1 through the running pulse; 1 and above: none
    double step = 0.0;
    float64x2 gain{0.0};
    float64x2 amplitude{0.0};
    bool alternate = false;
    zpk::Biquad resonant, highpass, low_shelf, high_shelf;

    void prepare(float rate);
    /// Starts a pulse unless one is running.
    void start(double duration_s, float64x2 new_gain, float64x2 frequency, float64x2 new_amplitude);
    float64x2 process();
    /// n samples of the running pulse's sound; no pulse starts among them.
    void process(float64x2* out, std::size_t n);

    bool running() const { return progress < 1.0; }
    /// Silent from here on until the next pulse: no pulse, every section rung out.
    bool idle() const;
    void silence();
    /// When idle, silences the sections and rests until the next start. Called at fixed sample
    /// positions, so that the output does not depend on how the samples are split into blocks.
    void rest_if_idle();
    bool resting() const { return resting_; }

private:
    bool resting_ = false;
};

struct Vinyl_noise {
    float sample_rate = 48000.0f;
    double hiss_gain = 0.0;
    double crackle_density = 0.0;
    zpk::Lcg64 crackle_rng{808, 0.0, 1.0, 808};
    zpk::Lcg64 hiss_left{303, -1.0, 1.0, 303};
    zpk::Lcg64 hiss_right{909, -1.0, 1.0, 909};
    Crackle_filter crackle;

    void prepare(float rate);
    float64x2 process();
    /// Adds n noise samples to x, as n calls of process.
    void add_to(float64x2* x, std::size_t n);
    void new_crackle();

    static constexpr std::uint64_t rest_check_interval =
        64; ///< samples between checks for a rung-out crackle

private:
    std::uint64_t position_ = 0; // samples since prepare
};

struct Tracing_delay {
    float sample_rate = 48000.0f;
    double input_scale = 1.0;
    double depth_target = 0.0;
    double tilt_amount = 0.0; ///< kept with the settings; the processing does not read it
    zpk::Lanczos_delay integrated;
    std::vector<double> modulation; ///< power-of-two ring
    std::int64_t modulation_position = 0;
    std::size_t modulation_mask = 0;
    zpk::Leaky_integrator differentiator;
    zpk::Leaky_integrator integrator;
    zpk::One_pole<double> depth{};
    zpk::Tilt_filter tilt;

    void prepare(float rate);
    float64x2 process(float64x2 x) {
        process(&x, 1);
        return x;
    }
    void process(float64x2* x, std::size_t n);
    /// Runs the modulation over the inputs kept while unmodulated, so that its filter and ring are
    /// where they would be had it run all along (exactly after a rest shorter than the kept inputs).
    /// [audio thread] Up to the kept inputs, a sixth of a second at 48 kHz, of the tilt filter at once.
    void catch_up();

    /// Seconds of unmodulated input kept for catch_up (at least; the ring's length is a power of two):
    /// the tilt's slowest section (20 Hz) forgets by e^-12 in that time, so a longer rest restarts it
    /// from rest that far back, below 1e-6 from where it would be. Every instance keeps them: 128 KiB
    /// at 48 kHz.
    static constexpr float kept_seconds = 0.1f;
    /// Inputs the store holds.
    std::size_t kept_capacity() const { return kept_.size(); }
    /// For tests: the count of kept inputs not yet through the modulation, as a setup racing a block
    /// can leave it: beyond the store, or wrapped below 0.
    void set_unmodulated(std::size_t count) { unmodulated_ = count; }

private:
    /// The tilt filter's input for the input x.
    double _mix(const float64x2& x) const { return (x.left() + x.right()) * 0.5 * input_scale; }
    /// Filters the n mixed inputs m in place and writes them into the ring.
    void _modulate(double* m, std::size_t n);
    double _modulation_at(std::int64_t back) const {
        return modulation[std::size_t(modulation_position + 1 + back) & modulation_mask];
    }
    std::vector<float64x2> kept_; ///< power-of-two ring of inputs, written upward while unmodulated
    std::size_t kept_position_ = 0;
    std::size_t unmodulated_ = 0; ///< kept inputs not yet through the modulation (at most the ring)
    double fixed_fraction_ = -1.0;
    zpk::Lanczos_weights fixed_weights_{};
};

struct Wow_lfo {
    double shape = 0.0;
    double jitter_share = 0.0;
    zpk::Sine_osc wow{};
    zpk::Sine_osc flutter{};
    float sample_rate = 48000.0f;
    double hold_frequency = 440.0;
    double phase_offset = 0.0;
    double hold_phase = 0.0;
    double hold_increment = 0.0;
    double held = 0.0;
    zpk::Lcg64 jitter{808, -1.0, 1.0, 808};
    zpk::Biquad_coeffs jitter_lowpass{};
    double jitter_s1 = 0.0, jitter_s2 = 0.0;

    void prepare(float rate);
    double process();
    /// Moves every state on as n calls of process would, without their output: the phases, the stream
    /// and the holds exactly, the jitter lowpass a hold at a time, in closed form within each hold.
    /// Over a minute of holds that form keeps within 3e-10 of the exact recursion at 48 and 192 kHz,
    /// closer than stepping itself, which drifts from it by 2.6e-9 and 2.3e-8 (its own rounding,
    /// magnified by the 2 Hz poles). The steps gather and are taken together, at the latest by the next
    /// process.
    void skip(std::size_t n);

private:
    /// Takes the gathered steps.
    void _catch_up();
    /// The jitter's next value: a draw, the sample and hold, the lowpass.
    double _jitter_step();
    /// k steps of the jitter lowpass on the held value.
    void _settle(std::size_t k);

    /// The jitter lowpass's poles r e^(+-i angle), a complex pair at every rate (its Q is above 0.5),
    /// and its gain at 0 Hz: what its steps on a constant input come to in closed form.
    struct Poles {
        double log_radius = 0.0;
        double angle = 0.0;
        double cot_angle = 0.0;
        double inverse_imag = 0.0; ///< 1 / (r sin angle)
        double dc_gain = 0.0;
    };
    Poles poles_{};
    std::size_t skipped_ = 0; // steps gathered by skip
    static constexpr std::size_t skips_gathered = 1 << 16;
};

class Vinyl_sim {
public:
    Vinyl_sim();

    void prepare(float sample_rate);
    void set_params(const Vinyl_params& p);
    float64x2 process(float64x2 x) {
        process(&x, 1);
        return x;
    }
    /// In place over n samples, as n calls of the one-sample form.
    void process(float64x2* x, std::size_t n);

    float sample_rate() const { return sample_rate_; }
    const Tracing_delay& tracing() const { return tracing_; }
    const Vinyl_params& params() const { return params_; }

private:
    void _run(float64x2* x, std::size_t n);

    float sample_rate_ = 48000.0f;
    Vinyl_params params_{};
    Tone_filters tone_filters_{};
    zpk::Biquad recording_{};
    Vinyl_noise noise_{};
    Tracing_delay tracing_{};
    zpk::Lanczos_delay wow_line_{};
    zpk::Biquad playback_{};
    Wow_lfo wow_lfo_{};
    zpk::One_pole<double> tone_{1.0};
    zpk::One_pole<double> wow_depth_{0.0};
    zpk::Lanczos_weights still_wow_weights_{};
    double designed_tilt_ = 0.0; // the tilt the tracing filter was last designed for
};

} // namespace hrvn
