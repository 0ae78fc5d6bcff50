#pragma once
// One stereo sample (left, right) as a SIMD pair of doubles.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wvx {

using f64v = double __attribute__((vector_size(16)));
using i64v = std::int64_t __attribute__((vector_size(16)));

struct float64x2 {
    f64v v;

    /// Uninitialised, as a double is; float64x2{} is zero.
    float64x2() = default;
    constexpr float64x2(double both) : v{both, both} {}
    constexpr float64x2(double l, double r) : v{l, r} {}
    constexpr explicit float64x2(f64v raw) : v(raw) {}

    double left() const { return v[0]; }
    double right() const { return v[1]; }
    double operator[](int lane) const { return v[lane]; }

    friend constexpr float64x2 operator+(float64x2 a, float64x2 b) { return float64x2{a.v + b.v}; }
    friend constexpr float64x2 operator-(float64x2 a, float64x2 b) { return float64x2{a.v - b.v}; }
    friend constexpr float64x2 operator*(float64x2 a, float64x2 b) { return float64x2{a.v * b.v}; }
    friend constexpr float64x2 operator/(float64x2 a, float64x2 b) { return float64x2{a.v / b.v}; }
    friend constexpr float64x2 operator-(float64x2 a) { return float64x2{-a.v}; }
    float64x2& operator+=(float64x2 b) {
        v += b.v;
        return *this;
    }
    float64x2& operator-=(float64x2 b) {
        v -= b.v;
        return *this;
    }
    float64x2& operator*=(float64x2 b) {
        v *= b.v;
        return *this;
    }
    float64x2& operator/=(float64x2 b) {
        v /= b.v;
        return *this;
    }

    friend bool operator==(float64x2 a, float64x2 b) { return a.v[0] == b.v[0] && a.v[1] == b.v[1]; }
};

/// Lane mask: all bits set where the comparison holds.
using mask64x2 = i64v;

inline mask64x2 less(float64x2 a, float64x2 b) {
    return a.v < b.v;
}
inline mask64x2 less_equal(float64x2 a, float64x2 b) {
    return a.v <= b.v;
}

/// Per lane: the lane of a where mask is set, else the lane of b.
inline float64x2 select(mask64x2 mask, float64x2 a, float64x2 b) {
    const i64v ia = reinterpret_cast<i64v>(a.v);
    const i64v ib = reinterpret_cast<i64v>(b.v);
    return float64x2{reinterpret_cast<f64v>((ia & mask) | (ib & ~mask))};
}

inline float64x2 abs(float64x2 a) {
    const i64v bits = reinterpret_cast<i64v>(a.v) & INT64_MAX;
    return float64x2{reinterpret_cast<f64v>(bits)};
}

/// As std::max(a, b) per lane: b when a < b, else a (maxpd(b, a) is exactly that, NaN and zeros alike).
inline float64x2 max(float64x2 a, float64x2 b) {
#if defined(__SSE2__)
    return float64x2{_mm_max_pd(b.v, a.v)};
#else
    return select(less(a, b), b, a);
#endif
}
/// As std::min(a, b) per lane: b when b < a, else a.
inline float64x2 min(float64x2 a, float64x2 b) {
#if defined(__SSE2__)
    return float64x2{_mm_min_pd(b.v, a.v)};
#else
    return select(less(b, a), b, a);
#endif
}
inline float64x2 clamp(float64x2 x, float64x2 lo, float64x2 hi) {
    return min(max(x, lo), hi);
}

/// For masks made by comparisons (every lane all ones or all zeros).
inline bool any(mask64x2 m) {
#if defined(__SSE2__)
    return _mm_movemask_pd(_mm_castsi128_pd(__m128i(m))) != 0;
#else
    return (m[0] | m[1]) != 0;
#endif
}
inline bool all(mask64x2 m) {
#if defined(__SSE2__)
    return _mm_movemask_pd(_mm_castsi128_pd(__m128i(m))) == 3;
#else
    return (m[0] & m[1]) != 0;
#endif
}

/// Truncation toward zero per lane, for |x| < 2^31.
inline float64x2 trunc_small(float64x2 x) {
#if defined(__SSE2__)
    return float64x2{_mm_cvtepi32_pd(_mm_cvttpd_epi32(x.v))};
#else
    return float64x2{double(std::int32_t(x.v[0])), double(std::int32_t(x.v[1]))};
#endif
}

/// Floor per lane, for |x| < 2^31.
inline float64x2 floor_small(float64x2 x) {
    const float64x2 t = trunc_small(x);
    // t - 1 where truncation went up: t plus -1 in those lanes.
    const i64v minus_one = reinterpret_cast<i64v>(float64x2{-1.0}.v) & less(x, t);
    return t + float64x2{reinterpret_cast<f64v>(minus_one)};
}

} // namespace wvx
