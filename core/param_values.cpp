#include "core/param_values.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace moxa {

namespace {

/// a when a < b, else b; so a NaN gives b.
double below_or(double a, double b) {
    return a < b ? a : b;
}

double bipolar_to_plain(double x, double min, double max, double mid) {
    const double centre = (min + max) * 0.5;
    if (x >= 0.5)
        return skew_curve(2.0 * x - 1.0, centre, max, mid);
    const double s = skew_curve(1.0 - 2.0 * x, 0.0, 1.0, mid);
    return min + (1.0 - s) * (centre - min);
}

double breakpoint_to_plain(double x, const Breakpoint_curve& curve, double min, double max) {
    const auto& pts = curve.points;
    if (x <= 0.0)
        return min;
    if (pts.empty())
        return min + (max - min) * x;
    if (x <= pts.front().second)
        return min + (x / pts.front().second) * (pts.front().first - min);
    for (std::size_t i = 1; i < pts.size(); ++i) {
        if (x <= pts[i].second) {
            const auto& [p0, x0] = pts[i - 1];
            const auto& [p1, x1] = pts[i];
            return p0 + (x - x0) / (x1 - x0) * (p1 - p0);
        }
    }
    const auto& [last_plain, last_pos] = pts.back();
    if (x <= 1.0)
        return last_plain + (x - last_pos) / (1.0 - last_pos) * (max - last_plain);
    return max;
}

double breakpoint_to_normalized(double p, const Breakpoint_curve& curve, double min, double max) {
    const auto& pts = curve.points;
    if (p <= min)
        return 0.0;
    if (pts.empty())
        return (p - min) / (max - min);
    if (p <= pts.front().first)
        return (p - min) / (pts.front().first - min) * pts.front().second;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        if (p <= pts[i].first) {
            const auto& [p0, x0] = pts[i - 1];
            const auto& [p1, x1] = pts[i];
            return x0 + (p - p0) / (p1 - p0) * (x1 - x0);
        }
    }
    const auto& [last_plain, last_pos] = pts.back();
    if (p <= max)
        return last_pos + (p - last_plain) / (max - last_plain) * (1.0 - last_pos);
    return 1.0;
}

} // namespace

std::int64_t int_span(const Int_range& range) {
    return std::int64_t{range.max} - std::int64_t{range.min};
}

double skew_curve(double x, double lo, double hi, double mid) {
    double t = x;
    if (mid != 0.5) {
        const double s = (1.0 / mid - 1.0) * (1.0 / mid - 1.0);
        const double k = 1.0 / (s - 1.0);
        t = std::pow(s, x) * k - k;
    }
    return lo + (hi - lo) * t;
}

double inverse_skew_curve(double plain, double lo, double hi, double mid) {
    const double a = (plain - lo) / (hi - lo);
    if (mid == 0.5)
        return a;
    const double s = (1.0 / mid - 1.0) * (1.0 / mid - 1.0);
    const double k = 1.0 / (s - 1.0);
    return std::log2((k + a) / k) / std::log2(s);
}

double skew_to_position(double value, double lo, double hi, double mid, bool bipolar) {
    if (!bipolar)
        return inverse_skew_curve(value, lo, hi, mid);
    const double centre = (lo + hi) * 0.5;
    if (value >= centre)
        return (inverse_skew_curve(value, centre, hi, mid) + 1.0) * 0.5;
    const double t = 1.0 - (value - lo) / (centre - lo);
    return (1.0 - inverse_skew_curve(t, 0.0, 1.0, mid)) * 0.5;
}

double Range_curve::to_plain(double x, double min, double max) const {
    return std::visit(
        [&](const auto& c) -> double {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Linear_curve>)
                return min + (max - min) * x;
            else if constexpr (std::is_same_v<C, Log_curve>)
                return std::exp2(std::log2(min) + (std::log2(max) - std::log2(min)) * x);
            else if constexpr (std::is_same_v<C, Power_curve>)
                return min + (max - min) * std::pow(x, c.exponent);
            else if constexpr (std::is_same_v<C, Skew_curve>)
                return c.bipolar ? bipolar_to_plain(x, min, max, c.mid) : skew_curve(x, min, max, c.mid);
            else
                return breakpoint_to_plain(x, c, min, max);
        },
        shape);
}

double Range_curve::to_normalized(double p, double min, double max) const {
    return std::visit(
        [&](const auto& c) -> double {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Linear_curve>)
                return (p - min) / (max - min);
            else if constexpr (std::is_same_v<C, Log_curve>)
                return (std::log2(p) - std::log2(min)) / (std::log2(max) - std::log2(min));
            else if constexpr (std::is_same_v<C, Power_curve>)
                return std::pow((p - min) / (max - min), 1.0 / c.exponent);
            else if constexpr (std::is_same_v<C, Skew_curve>)
                return skew_to_position(p, min, max, c.mid, c.bipolar);
            else
                return breakpoint_to_normalized(p, c, min, max);
        },
        shape);
}

double real_to_normalized(double plain, const Real_range& range) {
    return range.curve.to_normalized(plain, range.min, range.max);
}

Plain_range plain_range(const Param_kind& kind) {
    return std::visit(
        [](const auto& k) -> Plain_range {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Toggle>)
                return {0.0, 1.0};
            else if constexpr (std::is_same_v<K, Choice_list>)
                return {0.0, k.choices.empty() ? 0.0 : static_cast<double>(k.choices.size() - 1)};
            else
                return {static_cast<double>(k.min), static_cast<double>(k.max)};
        },
        kind);
}

double clamp_to_range(double plain, const Param_kind& kind) {
    const Plain_range range = plain_range(kind);
    return std::clamp(plain, range.min, range.max);
}

double to_plain(double x, const Param_kind& kind) {
    return std::visit(
        [x](const auto& k) -> double {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Toggle>) {
                return std::floor(below_or(2.0 * x, 1.0));
            } else if constexpr (std::is_same_v<K, Choice_list>) {
                const double n = static_cast<double>(k.choices.size());
                return std::floor(below_or(n * x, n - 1.0));
            } else if constexpr (std::is_same_v<K, Int_range>) {
                const auto d = static_cast<double>(int_span(k));
                return std::floor(below_or((d + 1.0) * x, d)) + k.min;
            } else if constexpr (std::is_same_v<K, Fixed_range>) {
                const double steps = (k.max - k.min) / k.step;
                return std::floor(below_or((steps + 1.0) * x, steps)) * k.step + k.min;
            } else {
                return k.curve.to_plain(x, k.min, k.max);
            }
        },
        kind);
}

double to_normalized(double p, const Param_kind& kind) {
    return std::visit(
        [p](const auto& k) -> double {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Toggle>)
                return p;
            else if constexpr (std::is_same_v<K, Choice_list>)
                return p / (static_cast<double>(k.choices.size()) - 1.0);
            else if constexpr (std::is_same_v<K, Int_range>)
                return (p - k.min) / static_cast<double>(int_span(k));
            else if constexpr (std::is_same_v<K, Fixed_range>)
                return (p - k.min) / (((k.max - k.min) / k.step) * k.step);
            else
                return real_to_normalized(p, k);
        },
        kind);
}

} // namespace moxa
