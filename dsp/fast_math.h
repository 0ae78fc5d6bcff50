#pragma once
// Polynomial approximations of the elementary functions. Every per-sample and per-tick design uses these,
// never the runtime's: the sound is defined by their exact results, so each keeps its evaluation order.

#include "dsp/float64x2.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace zpk {

inline constexpr double pi = 3.141592653589793;
inline constexpr double two_pi = 6.283185307179586;
inline constexpr double half_pi = 1.5707963267948966;

/// floor(x) for |x| < 2^62, without a library call.
inline double floor_small(double x) {
    const double t = double(std::int64_t(x));
    return t > x ? t - 1.0 : t;
}

namespace detail {

/// 2^k for an integer-valued k, built from the exponent bits; k is held to the normal range.
inline double pow2_int(double k) {
    k = k < -1022.0 ? -1022.0 : (k > 1023.0 ? 1023.0 : k);
    return std::bit_cast<double>(std::uint64_t(std::int64_t(k) + 1023) << 52);
}

/// x held to [-limit, limit]; a NaN stays NaN.
inline double hold(double x, double limit) {
    return x < -limit ? -limit : (x > limit ? limit : x);
}

/// floor of a held argument; a NaN floors to 0 here, where converting it would be undefined, and stays
/// NaN in the fraction.
inline double floor_held(double x) {
    return floor_small(x == x ? x : 0.0);
}

/// Reduces x to [-half, half) by whole periods; period is 2 half, inverse 1 / period.
inline double reduce_to_period(double x, double half, double period, double inverse) {
    const double y = x + half;
    const double k = std::trunc(y * inverse);
    double r = y - period * k;
    if (y < 0.0)
        r += period;
    return r - half;
}

/// Reduces x to [-pi, pi).
inline double reduce_to_pi(double x) {
    return reduce_to_period(x, pi, two_pi, 0.15915494309189535);
}

} // namespace detail

inline double fast_sin(double x) {
    const double r = detail::reduce_to_pi(x);
    const double u = r * r;
    return r * (0.999999699 +
                u * (-0.166665244 +
                     u * (0.00833211548 + u * (-0.000198004157 + u * (2.6904794e-6 + u * (-2.0001629e-8))))));
}

inline double fast_cos(double x) {
    const double r = detail::reduce_to_pi(x);
    const double u = r * r;
    return 0.99999999 +
           u * (-0.499999924 +
                u * (0.0416665522 +
                     u * (-0.00138881637 + u * (2.47784807e-5 + u * (-2.71696877e-7 + u * 1.75939307e-9)))));
}

inline double fast_tan(double x) {
    const double r = detail::reduce_to_period(x, half_pi, pi, 0.3183098861837907);
    const double u = r * r;
    return r * (1.0 + u * (-0.137254883 + u * (0.00392156623 + u * (-2.87293887e-5 + u * 2.90195033e-8)))) /
           (1.0 + u * (-0.470588217 + u * (0.0274509718 + u * (-0.000402211733 + u * 1.30587986e-6))));
}

/// The exponents' arguments are held to these, beyond which 2^k stands at the end of the double range;
/// holding the argument itself, not only k, keeps the polynomial on its interval.
inline constexpr double exp2_limit = 2000.0;
inline constexpr double exp_limit = exp2_limit * 0.6931471805599453;

inline double fast_exp(double x) {
    x = detail::hold(x, exp_limit);
    const double k = detail::floor_held(x * 1.4426950408889634);
    const double r = x - k * 0.6931471805599453;
    return (1.0 +
            r * (0.99999972 +
                 r * (0.50000694 + r * (0.16660428 + r * (0.04192972 + r * (0.00777467 + r * 0.0019568)))))) *
           detail::pow2_int(k);
}

template <class T>
inline T exp2_poly(T f) {
    return 0.99999993 +
           f * (0.69315307 + f * (0.24015362 + f * (0.05582632 + f * (0.00898934 + f * 0.00187758))));
}

inline double fast_exp2(double x) {
    x = detail::hold(x, exp2_limit);
    const double k = detail::floor_held(x);
    return exp2_poly(x - k) * detail::pow2_int(k);
}

template <class T>
inline T log2_poly(T m) {
    return m * (1.44269469 +
                m * (-0.72130752 +
                     m * (0.48003618 +
                          m * (-0.35326465 +
                               m * (0.25569301 + m * (-0.1549388 + m * (0.06333335 - m * 0.01224645)))))));
}

/// For x > 0 (normal numbers); other arguments give a meaningless value.
inline double fast_log2(double x) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const double e = double(std::int64_t((bits >> 52) & 0x7ff) - 1023);
    const double m = std::bit_cast<double>((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull) - 1.0;
    return e + log2_poly(m);
}

inline double fast_pow(double x, double y) {
    return x == 0.0 ? 0.0 : fast_exp2(y * fast_log2(x));
}

/// The [7/6] Pade approximant of tanh at 0, without a clamp.
inline double fast_tanh(double x) {
    const double v = x * x;
    return x * (1.0 + v * (0.1282051282051282 + v * (0.002797202797202797 + v * 7.4000074000074e-6))) /
           (1.0 + v * (0.46153846153846156 + v * (0.023310023310023312 + v * 0.0002072002072002072)));
}

/// The argument held to the exponents of normal floats.
inline float fast_exp2f(float x) {
    x = x < -126.0f ? -126.0f : (x > 127.0f ? 127.0f : x);
    const float c = x == x ? x : 0.0f; // a NaN stays NaN in the fraction
    const float t = float(std::int32_t(c));
    const float k = t > c ? t - 1.0f : t; // floor
    const float f = x - k;
    const float p =
        0.99999994f +
        f * (0.6931531f + f * (0.24015363f + f * (0.05582632f + f * (0.00898934f + f * 0.00187758f))));
    return p * std::bit_cast<float>(std::uint32_t(std::int32_t(k) + 127) << 23);
}

inline float fast_log2f(float x) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    const float e = float(std::int32_t((bits >> 23) & 0xff) - 127);
    const float m = std::bit_cast<float>((bits & 0x007fffffu) | 0x3f800000u) - 1.0f;
    return e +
           m * (1.4426947f + m * (-0.7213075f +
                                  m * (0.48003617f +
                                       m * (-0.35326466f +
                                            m * (0.25569302f +
                                                 m * (-0.1549388f + m * (0.06333335f - m * 0.01224645f)))))));
}

/// Decibels to a linear gain, in single precision; exactly 0 at -96 dB and below.
inline float db_to_gain(float db) {
    if (db <= -96.0f)
        return 0.0f;
    return fast_exp2f((db * 0.05f) * 3.321928f);
}

// Pair forms, lane by lane the same results as the scalar functions above.

inline wvx::float64x2 fast_exp2(wvx::float64x2 x) {
    using namespace wvx;
    x = clamp(x, -exp2_limit, exp2_limit); // a NaN lane stays NaN
    // A NaN lane converts to the saturated integer: its fraction stays NaN.
    const float64x2 k = floor_small(x);
    const float64x2 p = exp2_poly(x - k);
    const float64x2 kc = clamp(k, -1022.0, 1023.0);
#if defined(__SSE2__)
    const __m128i e32 = _mm_add_epi32(_mm_cvttpd_epi32(kc.v), _mm_set1_epi32(1023));
    const __m128i e64 = _mm_slli_epi64(_mm_unpacklo_epi32(e32, _mm_setzero_si128()), 52);
    return p * float64x2{_mm_castsi128_pd(e64)};
#else
    return p * float64x2{detail::pow2_int(kc.v[0]), detail::pow2_int(kc.v[1])};
#endif
}

/// For lanes > 0 (normal numbers); other lanes give a meaningless value.
inline wvx::float64x2 fast_log2(wvx::float64x2 x) {
    using namespace wvx;
    const i64v bits = reinterpret_cast<i64v>(x.v);
    // The biased exponent placed in the mantissa of 2^52 converts to double exactly.
    const i64v biased = ((bits >> 52) & 0x7ff) | 0x4330000000000000ll;
    const float64x2 e = float64x2{reinterpret_cast<f64v>(biased)} - (4503599627370496.0 + 1023.0);
    const i64v mant = (bits & 0x000fffffffffffffll) | 0x3ff0000000000000ll;
    const float64x2 m = float64x2{reinterpret_cast<f64v>(mant)} - 1.0;
    return e + log2_poly(m);
}

/// Per lane: 0 where x is exactly 0.
inline wvx::float64x2 fast_pow(wvx::float64x2 x, wvx::float64x2 y) {
    const wvx::float64x2 r = fast_exp2(y * fast_log2(x));
    return wvx::select(x.v == 0.0, wvx::float64x2{0.0}, r);
}

} // namespace zpk
