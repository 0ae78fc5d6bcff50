#pragma once
// Taper delegates that give the host the product's own value curves.

#include <type_traits>

#include "core/param_spec.h"
#include "core/param_values.h"
#include "formats/aax/kit/aax_delegates.h"

namespace moxa {

namespace detail {
/// Limits to the record's min and max; a NaN passes through.
inline double constrain(double v, double min, double max) {
    return v > max ? max : v < min ? min : v;
}
} // namespace detail

/// A stepped range: positions snap to the step grid.
template <class T>
class Fixed_semanticsTaperDelegate : public AAX_ITaperDelegate<T> {
    static_assert(std::is_same_v<T, double>);

public:
    explicit Fixed_semanticsTaperDelegate(const Fixed_range& range) : _range(range) {}
    Fixed_semanticsTaperDelegate* Clone() const override { return new Fixed_semanticsTaperDelegate(*this); }
    T GetMaximumValue() const override { return _range.max; }
    T GetMinimumValue() const override { return _range.min; }
    T ConstrainRealValue(T v) const override { return detail::constrain(v, _range.min, _range.max); }
    T NormalizedToReal(double x) const override { return to_plain(x, Param_kind{_range}); }
    double RealToNormalized(T v) const override { return to_normalized(v, Param_kind{_range}); }

private:
    Fixed_range _range;
};

/// A continuous range on its curve; neither direction clamps.
template <class T>
class Real_semanticsTaperDelegate : public AAX_ITaperDelegate<T> {
    static_assert(std::is_same_v<T, double>);

public:
    explicit Real_semanticsTaperDelegate(Real_range range) : _range(std::move(range)) {}
    Real_semanticsTaperDelegate* Clone() const override { return new Real_semanticsTaperDelegate(*this); }
    T GetMaximumValue() const override { return _range.max; }
    T GetMinimumValue() const override { return _range.min; }
    T ConstrainRealValue(T v) const override { return detail::constrain(v, _range.min, _range.max); }
    T NormalizedToReal(double x) const override { return _range.curve.to_plain(x, _range.min, _range.max); }
    double RealToNormalized(T v) const override {
        return _range.curve.to_normalized(v, _range.min, _range.max);
    }

private:
    Real_range _range;
};

} // namespace moxa
