#pragma once
// Parts of the converter simulation: the switchable filter banks, the band-limited impulse train,
// the antiderivative-antialiased shapers and the mu-law quantiser.

#include "dsp/biquad.h"
#include "dsp/float64x2.h"
#include "dsp/one_pole.h"
#include "dsp/pole_zero.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace hrvn {

using wvx::float64x2;

/// Digital lowpass designs of the converter for one target rate.
struct Adc_designs {
    zpk::Pole_zero_set first_order;        ///< at 0.5 x the target rate
    zpk::Pole_zero_set butterworth6;       ///< at 0.4 x
    zpk::Pole_zero_set inverse_chebyshev9; ///< at 0.6 x
    zpk::Pole_zero_set butterworth9;       ///< at 0.454 x

    static Adc_designs make(const zpk::Prototypes& prototypes, double target_rate, float stage_rate);
};

/// Filters grouped by type, cross-faded by a smoothed selector so that a change of type glides.
class Filter_bank {
public:
    enum class Kind { anti_alias, post };

    /// Anti-alias: 0 sixth-order Butterworth, 1 inverse Chebyshev, 2 ninth-order Butterworth, 3 and
    /// above silence. Post: 0 pass-through, 1 first-order lowpass, 2 .. 4 as anti-alias 0 .. 2, 5 and
    /// above silence.
    explicit Filter_bank(Kind kind) : kind_(kind) {}

    double target_type = 0.0;

    /// Selector restarts at 0; every group pass-through.
    void prepare(float rate);
    /// New coefficients for every group; states kept.
    void set_designs(const Adc_designs& d);

    float64x2 process(float64x2 x) {
        process(&x, 1);
        return x;
    }
    void process(float64x2* x, std::size_t n);

    const zpk::One_pole<double>& selector() const { return selector_; }

private:
    struct Group {
        std::size_t first = 0, count = 0;
        bool pass = false; ///< passes its input unchanged
        bool exists = false;
    };
    Group _group(std::uint64_t type) const;
    void _run(std::uint64_t type, float64x2* x, std::size_t n);
    double _selected(double s) const;

    Kind kind_;
    std::array<bool, 4> shaped_{}; // per group: its sections have the forms the designs give them
    zpk::One_pole<double> selector_{0.0};
    std::array<zpk::Biquad, 14> sections_{}; // Butterworth 6 [0, 3), inverse Chebyshev [3, 8),
                                             // Butterworth 9 [8, 13), first order [13]
};

/// Band-limited impulse train: M odd harmonics of a period of P samples.
struct Blit_osc {
    float sample_rate = 48000.0f;
    double frequency = 440.0;
    double phase = 0.0;
    double increment = 0.0; ///< in use for the current period
    double harmonics = 0.0; ///< M
    double period = 0.0;    ///< P
    double pending = -1.0;  ///< the increment the next period takes; -1: none
    std::array<double, 1024> table{};
    std::array<double, 1025> wrapped{}; ///< the table with table[0] again at the end

    Blit_osc();

    /// Retunes to f at the given rate: M and P now, the increment from the next period on.
    void set_frequency(double f, double rate) {
        frequency = f;
        pending = f / rate;
        period = rate / f;
        harmonics = 2.0 * std::floor(rate / f * 0.5) + 1.0;
    }

    double table_sin(double x) const {
        const double a = x / zpk::two_pi;
        return table_at(a - zpk::floor_small(a));
    }

    /// The table interpolated at u cycles, 0 <= u < 1.
    double table_at(double u) const { return table_at_position(u * 1023.0); }
    /// The same at p = 1023 u.
    double table_at_position(double p) const {
        const int i = int(p);
        return wrapped[std::size_t(i)] +
               (wrapped[std::size_t(i) + 1] - wrapped[std::size_t(i)]) * (p - double(i));
    }

    /// table_at_position for two positions at once, lane by lane the same arithmetic.
    wvx::float64x2 table_at_positions(wvx::float64x2 p) const {
#if defined(__SSE2__)
        const __m128i i = _mm_cvttpd_epi32(p.v);
        const __m128d a = _mm_loadu_pd(&wrapped[std::size_t(_mm_cvtsi128_si32(i))]);
        const __m128d b = _mm_loadu_pd(&wrapped[std::size_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1)))]);
        const wvx::float64x2 lo{_mm_unpacklo_pd(a, b)}, hi{_mm_unpackhi_pd(a, b)};
        return lo + (hi - lo) * (p - wvx::float64x2{_mm_cvtepi32_pd(i)});
#else
        return {table_at_position(p.left()), table_at_position(p.right())};
#endif
    }

    /// n samples into out, with frequency f (as set_frequency(f, rate) before each): M and P hold
    /// throughout, the increment is taken at each period's start.
    void run(double f, double rate, double* out, std::size_t n) {
        frequency = f;
        _run<true>(f / rate, out, n);
    }

    /// One sample, the same in both lanes; the pending increment, if any, is taken at a period's start.
    double next_value() {
        double v;
        _run<false>(pending, &v, 1);
        return v;
    }
    float64x2 next() {
        return float64x2{next_value()};
    }

private:
    /// Refresh: the pending increment is set to `incoming` before every sample (run's callers retune
    /// every sample); otherwise the one pending stands until a period takes it.
    template <bool Refresh>
    void _run(double incoming, double* out, std::size_t n) {
        const bool forward = phase >= 0.0 && increment >= 0.0 &&
                             (Refresh ? incoming >= 0.0 : (pending >= 0.0 || pending == -1.0));
        if (forward)
            _loop<Refresh, true>(incoming, out, n);
        else
            _loop<Refresh, false>(incoming, out, n);
    }

    /// Forward: the phase stays at or above 0, where floor is truncation.
    template <bool Refresh, bool Forward>
    void _loop(double incoming, double* out, std::size_t n) {
        auto fraction = [](double a) {
            return a - (Forward ? double(std::int64_t(a)) : zpk::floor_small(a));
        };
        const double half_m = harmonics * 0.5;
        const double floor_value = harmonics / period;
        double ph = phase, inc = increment, pend = pending;
        for (std::size_t i = 0; i < n; ++i) {
            if (Refresh)
                pend = incoming;
            if (ph <= inc && pend != -1.0) {
                inc = pend;
                pend = -1.0;
            }
            // M pi phase / 2 pi and pi phase / 2 pi in cycles of the table, times 1023 for its position.
            const wvx::float64x2 both = table_at_positions(
                {fraction(ph * half_m) * 1023.0, Forward ? ph * 511.5 : fraction(ph * 0.5) * 1023.0});
            const double s1 = both.left();
            const double s2 = both.right() * period;
            out[i] = std::fabs(s2) > double(1e-6f) ? s1 / s2 : floor_value;
            ph += inc;
            ph = fraction(ph);
        }
        phase = ph;
        increment = inc;
        pending = pend;
    }
};

/// First-order antiderivative antialiasing around a memoryless shaper.
struct Adaa_shaper {
    using Function = double (*)(double);

    float rate = 48000.0f;
    bool oversampled = false; ///< rate at least 88.2 kHz
    float64x2 previous_input{0.0};
    float64x2 previous_integral{0.0};
    Function shape = nullptr;
    Function antiderivative = nullptr;

    void prepare(float sample_rate) {
        rate = sample_rate;
        oversampled = sample_rate >= 88200.0f;
        previous_input = previous_integral = 0.0;
    }
    float64x2 process(float64x2 x);
};

/// x clamped to [-1, 1], then x - 0.1768 x^5.
double soft_clip(double x);
double soft_clip_antiderivative(double x);
/// x - 0.08192 x^5 below 1.25 in magnitude, its sign beyond.
double wide_clip(double x);
double wide_clip_antiderivative(double x);

/// Both lanes through an 8-bit G.711 mu-law encoder and decoder.
float64x2 mulaw_quantise(float64x2 v);

} // namespace hrvn
