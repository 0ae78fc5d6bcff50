/*
 * Designs symmetric half-band taps from closed-form formulas, without iterating towards a
 * solution. design_halfband picks the order, blends two polynomials of neighbouring degree and
 * scales the result by a gain that response_magnitude measures; prepare feeds it a clamped rate.
 */
#include "dsp/halfband.h"

#include "dsp/fast_math.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>

namespace zpk {

std::vector<double> halfband_polynomial(int n, double x) {
    std::vector<double> a(std::size_t(2 * n + 5), 0.0);
    const double x2 = x * x;
    // Only even indices of a are used. The top one is seeded and the loop fills the rest downward;
    // its first round, k = n + 1, reads up to index 2n + 4, where the entries are still zero.
    a[2 * std::size_t(n)] = std::pow(1.0 / (1.0 - x2), double(n));
    const std::int64_t nn = n;
    for (std::int64_t k = nn + 1; k >= 2; --k) {
        const double p1 =
            double(3 * nn * (nn + 2) - 3 * k * k + 2 * k + 2) + double(2 * (k - 1) * (2 * k - 1)) * x2;
        const double p2 =
            double(3 * nn * (nn + 2) - 3 * k * k - 2 * k + 2) + double(2 * (k + 1) * (2 * k + 1)) * x2;
        const double p3 = double((nn - k) * (nn + k + 2));
        const double q = double((nn + k) * (nn - k + 2));
        a[std::size_t(2 * k - 4)] =
            -(p1 * a[std::size_t(2 * k - 2)] + p2 * a[std::size_t(2 * k)] + p3 * a[std::size_t(2 * k + 2)]) /
            q;
    }
    std::vector<double> h(std::size_t(4 * n + 3), 0.0);
    const int centre = 2 * n + 1;
    // For n = 1 the centre is 3: the values land at 4 and 2, then at 6 and 0, and the centre stays
    // zero.
    for (int j = 0; j <= n; ++j) {
        const double b = a[2 * std::size_t(j)] / double(2 * j + 1);
        h[std::size_t(centre) + 2 * std::size_t(j) + 1] = b / 2.0;
        h[std::size_t(centre - 2 * j - 1)] = b / 2.0;
    }
    return h;
}

double response_magnitude(const std::vector<double>& taps, double omega) {
    const std::complex<double> rotation{std::cos(omega), -std::sin(omega)};
    std::complex<double> phasor{1.0, 0.0};
    std::complex<double> sum{0.0, 0.0};
    for (double h : taps) {
        sum += h * phasor;
        phasor *= rotation;
    }
    return std::hypot(sum.real(), sum.imag());
}

std::vector<double> design_halfband(double passband_edge, double attenuation_db) {
    const double w = passband_edge * pi;
    // At 88.2 kHz prepare's request gives 24.4, so c = 25 and 103 taps; at 192 kHz it gives 3.07,
    // so c = 4 and 19 taps.
    const int c = int(std::ceil((-std::fabs(attenuation_db) - w * 18.18840664 + 33.647753) /
                                (w * 18.54155181 - 29.13196871)));
    const double cd = c;
    const double x = (cd * w - cd * 1.57111377 + 0.00665857) / (0.37221484 - cd * 1.0192756);
    const double d = (cd * 0.01525753 + 0.03682344 + 9.24760314 / cd) * x + 1.01701407 + 0.73512298 / cd;
    const double e = (cd * 0.00233667 - 1.35418408 + 5.75145813 / cd) * x + 1.0299965 - 0.72759508 / cd;

    std::vector<double> h = halfband_polynomial(c, x);
    const std::vector<double> p0 = halfband_polynomial(c - 1, x);
    for (std::size_t i = 0; i < h.size(); ++i) {
        // The lower degree has four taps fewer, so a shift of two lines up the centres.
        const double lower = (i >= 2 && i - 2 < p0.size()) ? p0[i - 2] : 0.0;
        h[i] = e * lower + d * h[i];
    }

    const double cosine = std::cos(pi / double(2 * c + 1));
    const double v = std::sqrt((1.0 - x * x) * cosine * cosine + x * x);
    const double omega = std::fabs(v) <= 1.0 ? std::acos(-v) : pi;
    const double g = c % 2 == 0 ? response_magnitude(h, pi) : -response_magnitude(h, omega);
    for (double& tap : h)
        tap /= 2.0 * g;
    // Set last, because g is measured with the centre at zero and the scaling must not touch it.
    h[2 * std::size_t(c) + 1] = 0.5;
    return h;
}

void Halfband_fir::prepare(float sample_rate) {
    rate = std::clamp(sample_rate, 88200.0f, 192000.0f);
    taps = design_halfband(20000.0 / double(rate * 0.5f), 74.0);
}

} // namespace zpk
