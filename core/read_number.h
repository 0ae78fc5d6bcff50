#pragma once
// Reading a double from text without the C library or its locale: the decimal point is always ".".
// The result is the nearest double (ties to even), exactly, for any number of digits.

#include <cstddef>
#include <string_view>

namespace moxa {

enum class Number_form {
    /// Digits with an optional point and an optional exponent "e" or "E" with its sign: "-1.5e3".
    decimal,
    /// Hexadecimal digits with an optional point and an optional binary exponent "p" or "P": "1.8p3",
    /// without any "0x" prefix.
    hexadecimal,
};

struct Number_read {
    /// Meaningful only when `length` is not 0 and the number is not out of range.
    double value = 0.0;
    /// The characters read from the text's start; 0 when it does not start with a number.
    std::size_t length = 0;
    /// The number's magnitude rounds to infinity, or, the number not being zero, to zero.
    bool out_of_range = false;
};

/// [any thread] Reads the longest number at the start of `text`: an optional '-', then a number of the
/// given form, or an infinity ("inf", "infinity") or a NaN ("nan", "nan(" letters, digits, '_' ")"),
/// in any case. No white space and no '+' is skipped. What follows the number is not looked at.
Number_read read_number(std::string_view text, Number_form form);

} // namespace moxa
