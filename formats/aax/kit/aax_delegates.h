/*
 * Lets the holder of a parameter map, format and parse its value through two interfaces, without
 * knowing the rule behind them. Tapers work on numbers and displays on text, and the two meet only
 * in the real value of type T. The display delegates here report failure by returning false and
 * then leave the output as it was.
 */
#pragma once
// Taper delegates (normalized position <-> real value) and display delegates (real value <-> text).
// A parameter keeps its own clones of both.

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "core/value_text.h"

// The two tapers below give a real value between minimum and maximum for any position, even one
// outside 0..1.
template <class T>
class AAX_ITaperDelegate {
public:
    virtual ~AAX_ITaperDelegate() = default;
    // Returns a new object that the caller owns and must delete.
    virtual AAX_ITaperDelegate* Clone() const = 0;
    virtual T GetMaximumValue() const = 0;
    virtual T GetMinimumValue() const = 0;
    virtual T ConstrainRealValue(T value) const = 0;
    virtual T NormalizedToReal(double normalized) const = 0;
    virtual double RealToNormalized(T real) const = 0;
};

template <class T>
class AAX_IDisplayDelegate {
public:
    // Clones are deleted through this base, as in the unit decorator, so the destructor must be
    // virtual.
    virtual ~AAX_IDisplayDelegate() = default;
    virtual AAX_IDisplayDelegate* Clone() const = 0;
    virtual bool ValueToString(T value, std::string* text) const = 0;
    virtual bool StringToValue(const std::string& text, T* value) const = 0;
};

/// Two states: positions from 0.5 up are true.
template <class T>
class AAX_CBinaryTaperDelegate : public AAX_ITaperDelegate<T> {
public:
    AAX_CBinaryTaperDelegate* Clone() const override { return new AAX_CBinaryTaperDelegate(*this); }
    T GetMaximumValue() const override { return T(true); }
    T GetMinimumValue() const override { return T(false); }
    // Any value other than T(false) becomes T(true), so for an int 3 turns into 1.
    T ConstrainRealValue(T value) const override { return T(value != T(false)); }
    // A NaN position compares false and so gives T(false).
    T NormalizedToReal(double normalized) const override { return T(normalized >= 0.5); }
    double RealToNormalized(T real) const override { return real != T(false) ? 1.0 : 0.0; }
};

/// Whole-numbered states from min to max, spread evenly over 0..1; a position picks the nearest state.
template <class T>
class AAX_CStateTaperDelegate : public AAX_ITaperDelegate<T> {
public:
    // min must not exceed max: ConstrainRealValue relies on that order, and the span would be
    // negative.
    AAX_CStateTaperDelegate(T min, T max) : _min(min), _max(max) {}
    AAX_CStateTaperDelegate* Clone() const override { return new AAX_CStateTaperDelegate(*this); }
    T GetMaximumValue() const override { return _max; }
    T GetMinimumValue() const override { return _min; }
    T ConstrainRealValue(T value) const override { return value > _max ? _max : value < _min ? _min : value; }
    T NormalizedToReal(double normalized) const override {
        // Written as a negation so that NaN also lands on the minimum; converting NaN to an
        // integer type would be undefined.
        if (!(normalized > 0.0))
            return _min;
        if (normalized >= 1.0)
            return _max;
        // Taken in double so that a wide integer range cannot overflow in the subtraction.
        const double span = static_cast<double>(_max) - static_cast<double>(_min);
        // Adding 0.5 before floor rounds to the nearest step. With states -2 to 2 the span is 4,
        // and position 0.7 gives floor(3.3) = 3, so the state is 1.
        return ConstrainRealValue(
            static_cast<T>(static_cast<double>(_min) + std::floor(normalized * span + 0.5)));
    }
    // The value is constrained first: with states -2 to 2, state 1 gives 3 / 4 = 0.75, and 9
    // counts as 2 and gives 1.0.
    double RealToNormalized(T real) const override {
        const double span = static_cast<double>(_max) - static_cast<double>(_min);
        // With min equal to max the span is 0, and the test avoids dividing by it.
        return span > 0 ? (static_cast<double>(ConstrainRealValue(real)) - static_cast<double>(_min)) / span
                        : 0.0;
    }

private:
    T _min;
    T _max;
};

// Shows one of two texts. Reading accepts exactly those texts, with case and spaces as given.
template <class T>
class AAX_CBinaryDisplayDelegate : public AAX_IDisplayDelegate<T> {
public:
    AAX_CBinaryDisplayDelegate(const char* false_text, const char* true_text)
        : _false(false_text ? false_text : ""), _true(true_text ? true_text : "") {}
    AAX_CBinaryDisplayDelegate* Clone() const override { return new AAX_CBinaryDisplayDelegate(*this); }
    bool ValueToString(T value, std::string* text) const override {
        *text = value != T(false) ? _true : _false;
        return true;
    }
    bool StringToValue(const std::string& text, T* value) const override {
        // If both texts are the same, reading gives T(true).
        if (text == _true || text == _false) {
            *value = T(text == _true);
            return true;
        }
        return false;
    }

private:
    std::string _false;
    std::string _true;
};

/// One text per state; state `offset + i` shows texts[i].
template <class T>
class AAX_CStateDisplayDelegate : public AAX_IDisplayDelegate<T> {
public:
    // Copies the texts, so the caller's array may go afterwards. The array must hold at least
    // count entries; a null entry becomes an empty text. With a count of 0 the delegate refuses
    // every value.
    AAX_CStateDisplayDelegate(int count, const char* const* texts, T offset = T(0)) : _offset(offset) {
        for (int i = 0; i < count; ++i)
            _texts.emplace_back(texts[i] ? texts[i] : "");
    }
    AAX_CStateDisplayDelegate* Clone() const override { return new AAX_CStateDisplayDelegate(*this); }
    bool ValueToString(T value, std::string* text) const override {
        // With an offset of 1 and two texts, value 2 gives index 1, the second text, while 3 gives
        // index 2 and is refused.
        const long long i = static_cast<long long>(value) - static_cast<long long>(_offset);
        if (i < 0 || i >= static_cast<long long>(_texts.size()))
            return false;
        *text = _texts[static_cast<std::size_t>(i)];
        return true;
    }
    bool StringToValue(const std::string& text, T* value) const override {
        // The first match wins, so of several states with equal texts only the lowest can be read
        // back.
        for (std::size_t i = 0; i < _texts.size(); ++i)
            if (_texts[i] == text) {
                *value = static_cast<T>(static_cast<long long>(_offset) + static_cast<long long>(i));
                return true;
            }
        return false;
    }

private:
    std::vector<std::string> _texts;
    T _offset;
};

/// A number with Precision decimal places, followed by a space when SpaceAfter is 1. Written and read with
/// a decimal point whatever locale the host has set.
template <class T, int Precision, int SpaceAfter>
class AAX_CNumberDisplayDelegate : public AAX_IDisplayDelegate<T> {
public:
    AAX_CNumberDisplayDelegate* Clone() const override { return new AAX_CNumberDisplayDelegate(*this); }
    bool ValueToString(T value, std::string* text) const override {
        // Room for every double in fixed notation.
        char buffer[400];
        // Rounds to Precision places: with Precision 1 and SpaceAfter 1, 3.14 becomes "3.1" and
        // then gets its space.
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                           std::chars_format::fixed, Precision);
        if (written.ec != std::errc{})
            return false;
        // to_chars writes no terminating zero, so the end of the text comes from written.ptr.
        text->assign(buffer, written.ptr);
        if (SpaceAfter)
            *text += ' ';
        return true;
    }
    /// The whole text must be one finite number, read as the editor and the VST3 module read typed text.
    bool StringToValue(const std::string& text, T* value) const override {
        const std::optional<double> number = moxa::text_to_number(text);
        if (!number || !std::isfinite(*number))
            return false;
        if constexpr (std::is_integral_v<T>) {
            // Outside the type's range the conversion is undefined: such a number is refused.
            const double top = std::ldexp(1.0, std::numeric_limits<T>::digits);
            // The conversion drops the fraction, so the limits lie one whole step outside the
            // range. For a 32-bit int, 2147483647.5 passes and becomes 2147483647; for an unsigned
            // type, -0.5 becomes 0 and -1 is refused.
            if (*number >= top || *number <= (std::is_signed_v<T> ? -top - 1.0 : -1.0))
                return false;
        }
        *value = static_cast<T>(*number);
        return true;
    }
};

/// Another delegate's text with a unit appended.
template <class T>
class AAX_CUnitDisplayDelegateDecorator : public AAX_IDisplayDelegate<T> {
public:
    // Clones the inner delegate, so the caller keeps its own and may pass a temporary.
    AAX_CUnitDisplayDelegateDecorator(const AAX_IDisplayDelegate<T>& inner, const char* unit)
        : _inner(inner.Clone()), _unit(unit ? unit : "") {}
    // Clone() needs this: a unique pointer cannot be copied, so the inner delegate is cloned and
    // each decorator owns a separate one.
    AAX_CUnitDisplayDelegateDecorator(const AAX_CUnitDisplayDelegateDecorator& other)
        : _inner(other._inner->Clone()), _unit(other._unit) {}
    AAX_CUnitDisplayDelegateDecorator& operator=(const AAX_CUnitDisplayDelegateDecorator&) = delete;
    AAX_CUnitDisplayDelegateDecorator* Clone() const override {
        return new AAX_CUnitDisplayDelegateDecorator(*this);
    }
    // The unit follows directly, so a space between must come from the inner delegate: "3.1 " and
    // "dB" give "3.1 dB".
    bool ValueToString(T value, std::string* text) const override {
        if (!_inner->ValueToString(value, text))
            return false;
        *text += _unit;
        return true;
    }
    /// The number with or without the unit; with it, what is left must be a number.
    bool StringToValue(const std::string& text, T* value) const override {
        // Once the unit has been taken off, the inner delegate's answer is final and the full text
        // is not tried again. An empty unit skips this step.
        if (!_unit.empty())
            if (const std::optional<std::string> number = moxa::strip_unit_suffix(text, _unit))
                return _inner->StringToValue(*number, value);
        return _inner->StringToValue(text, value);
    }

private:
    std::unique_ptr<AAX_IDisplayDelegate<T>> _inner;
    std::string _unit;
};
