/*
 * Tabulates the kernel once per object, sizes the ring, and turns a fractional position into eight
 * weights by linear interpolation in the table.
 */
#include "dsp/lanczos_delay.h"

#include "dsp/fast_math.h"

#include <algorithm>
#include <cmath>

namespace zpk {

void make_lanczos_table(Lanczos_table& table) {
    for (int i = 0; i < 1024; ++i) {
        const double x = double(i) / 1023.0 * 8.0 - 4.0;
        if (std::fabs(x) < double(1e-7f))
            table[i] = 1.0;
        else
            table[i] = fast_sin(pi * x) * fast_sin(pi * x / 4.0) * 4.0 / (pi * pi * x * x);
    }
}

Lanczos_delay::Lanczos_delay() {
    make_lanczos_table(table_);
}

void Lanczos_delay::prepare(std::size_t min_length) {
    // Starting at 8 keeps the furthest tap read, index length + 6, inside the doubled ring.
    std::size_t n = 8;
    while (n < min_length)
        n *= 2;
    length_ = n;
    mask_ = n - 1;
    ring_.assign(2 * n, float64x2{0.0});
    position_ = 0;
}

Lanczos_weights Lanczos_delay::weights(double fraction) const {
    Lanczos_weights w{};
    for (int k = -3; k <= 4; ++k) {
        const double t = std::clamp(fraction - double(k), -4.0, 4.0);
        const double p = (t + 4.0) * 0.125 * 1023.0;
        const int i = int(p);
        // A fraction of 1 with k = -3 gives p = 1023; next then wraps to 0 to stay in bounds, and
        // its share is zero.
        const int next = i < 1023 ? i + 1 : 0;
        w[k + 3] = float64x2{table_[i] + (table_[next] - table_[i]) * (p - double(i))};
    }
    return w;
}

} // namespace zpk
