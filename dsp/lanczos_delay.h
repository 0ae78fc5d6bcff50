#pragma once
// Fractional delay line read through an eight-tap Lanczos kernel (a = 4).

#include "dsp/float64x2.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zpk {

using wvx::float64x2;

using Lanczos_table = std::array<double, 1024>;

/// table[i] is the kernel at x = i / 1023 * 8 - 4.
void make_lanczos_table(Lanczos_table& table);

/// The eight tap weights for a fractional position f, taps k = -3 .. 4.
/// (Both lanes of each pair hold the same weight.)
using Lanczos_weights = std::array<float64x2, 8>;

class Lanczos_delay {
public:
    Lanczos_delay();

    /// Zeroed ring of the smallest power-of-two length not below min_length (at least 8).
    void prepare(std::size_t min_length);

    /// The eight taps from tap[0] on, weighted. (The ring is stored twice over, so that eight taps in a
    /// row never wrap.)
    [[gnu::always_inline]] static float64x2 weighted(const float64x2* tap, const Lanczos_weights& w) {
        float64x2 sum{0.0};
        for (int k = 0; k < 8; ++k)
            sum += w[k] * tap[k];
        return sum;
    }

    /// The ring and its write position in registers over a run of writes and reads.
    struct Cursor {
        float64x2* ring;
        std::size_t length, mask;
        std::int64_t position;

        /// The newest sample is then one position above the write position.
        [[gnu::always_inline]] void write(float64x2 x) {
            const std::size_t i = std::size_t(position) & mask;
            ring[i] = x;
            ring[i + length] = x;
            --position;
        }
        /// The point d + 3 samples back for d = (D - 1) + f: taps at delays D - 1 .. D + 6.
        [[gnu::always_inline]] float64x2 read(std::int64_t whole, const Lanczos_weights& w) const {
            return weighted(&ring[std::size_t(position + whole) & mask], w);
        }
    };
    Cursor cursor() { return {ring_.data(), length_, mask_, position_}; }
    void keep(const Cursor& c) { position_ = c.position; }

    void write(float64x2 x) {
        Cursor c = cursor();
        c.write(x);
        keep(c);
    }
    float64x2 read(std::int64_t whole, double fraction) const { return read(whole, weights(fraction)); }
    float64x2 read(std::int64_t whole, const Lanczos_weights& w) const {
        return weighted(&ring_[std::size_t(position_ + whole) & mask_], w);
    }

    /// Writes each sample and replaces it by the read at a fixed delay.
    void process(float64x2* x, std::size_t n, std::int64_t whole, const Lanczos_weights& w) {
        Cursor c = cursor();
        for (std::size_t i = 0; i < n; ++i) {
            c.write(x[i]);
            x[i] = c.read(whole, w);
        }
        keep(c);
    }

    Lanczos_weights weights(double fraction) const;
    std::size_t length() const { return length_; }

private:
    std::vector<float64x2> ring_; // 2 * length_: each sample at i and at i + length_
    std::int64_t position_ = 0;
    std::size_t length_ = 0;
    std::size_t mask_ = 0;
    Lanczos_table table_;
};

} // namespace zpk
