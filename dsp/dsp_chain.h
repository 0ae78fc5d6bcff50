#pragma once
// The product's sound: vinyl stage, converter simulation (oversampled below 88.2 kHz) and slam
// compressor in series, with the mapping of the five user parameters onto their settings.

#include "dsp/adc_sim.h"
#include "dsp/compressor.h"
#include "dsp/conditionally_oversampled.h"
#include "dsp/float64x2.h"
#include "dsp/vinyl_sim.h"

#include <array>
#include <cstddef>

namespace hrvn {

using Oversampled_adc = zpk::Conditionally_oversampled<Adc_sim<wvx::float64x2>, 88200, 1, 0>;

/// The settings the chain derives from the five parameters, in single precision.
struct Chain_mapping {
    Vinyl_params vinyl;
    Adc_params adc;
    float slam_amount;
    float slam_makeup;

    /// values: enabled, slam %, noise %, drive dB, grade, as plain values.
    static Chain_mapping from(const std::array<float, 5>& values);
};

class Dsp_chain {
public:
    /// [UI thread, processing stopped]
    void prepare(float sample_rate);
    /// [audio thread] The smoothed plain values in parameter-id order.
    void set_params(const std::array<float, 5>& values);

    wvx::float64x2 process(wvx::float64x2 x) {
        process(&x, 1);
        return x;
    }
    /// [audio thread] In place over n host samples; the settings stay as they are.
    void process(wvx::float64x2* x, std::size_t n);

    float sample_rate() const { return sample_rate_; }
    bool oversampled() const { return converter_.active; }
    const Vinyl_sim& vinyl() const { return vinyl_; }
    const Oversampled_adc& converter() const { return converter_; }
    const Compressor& compressor() const { return compressor_; }
    const std::array<float, 5>& values() const { return values_; }

private:
    float sample_rate_ = 48000.0f;
    std::array<float, 5> values_{};
    Vinyl_sim vinyl_{};
    Oversampled_adc converter_{};
    Compressor compressor_{};
};

} // namespace hrvn
