#include "core/read_number.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

namespace moxa {

namespace {

// IEEE binary64.
constexpr int mantissa_bits = 52;
constexpr int exponent_bias = 1023;
constexpr int max_exponent = 1023;
constexpr int min_exponent = -1022;
constexpr std::uint64_t hidden_bit = std::uint64_t{1} << mantissa_bits;
constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;

/// Exponents in the text are read up to this magnitude; anything beyond is out of range either way.
constexpr int exponent_cap = 100000;

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool starts_with_word(std::string_view text, std::string_view word) {
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(text[i]) != word[i])
            return false;
    return true;
}

int digit_value(char c, Number_form form) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (form == Number_form::hexadecimal) {
        const char l = lower(c);
        if (l >= 'a' && l <= 'f')
            return l - 'a' + 10;
    }
    return -1;
}

/// Reads an exponent's optional sign and digits at `i`; nothing is read when no digit follows.
bool read_exponent(std::string_view text, std::size_t& i, int& exponent) {
    std::size_t j = i;
    bool negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
        negative = text[j] == '-';
        ++j;
    }
    if (j == text.size() || text[j] < '0' || text[j] > '9')
        return false;
    int e = 0;
    for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j)
        if (e < exponent_cap)
            e = e * 10 + (text[j] - '0');
    exponent = negative ? -e : e;
    i = j;
    return true;
}

/// A decimal number as its significant digits (no leading or trailing zeros) and the position of the
/// point: the value is 0.d[0]d[1]... × 10^point. Shifting by powers of two keeps it exact up to
/// `capacity` digits; digits that fall beyond it are remembered as `truncated` when not zero. 800
/// digits exceed the 767 that decide the rounding of any double.
struct Big_decimal {
    static constexpr int capacity = 800;
    /// Shifts at most this many bits at once, so that a digit's carry stays within 64 bits.
    static constexpr int max_shift = 60;

    std::uint8_t digits[capacity] = {};
    int count = 0;
    int point = 0;
    bool truncated = false;

    void trim() {
        while (count > 0 && digits[count - 1] == 0)
            --count;
        if (count == 0)
            point = 0;
    }

    void shift_left(int k) {
        // The new digits, from the last one backwards; a shift by k adds at most 19 digits in front.
        std::uint8_t out[capacity + 20];
        int w = capacity + 20;
        std::uint64_t n = 0;
        for (int r = count - 1; r >= 0; --r) {
            n += std::uint64_t{digits[r]} << k;
            out[--w] = static_cast<std::uint8_t>(n % 10);
            n /= 10;
        }
        for (; n > 0; n /= 10)
            out[--w] = static_cast<std::uint8_t>(n % 10);
        const int total = capacity + 20 - w;
        const int kept = std::min(total, capacity);
        for (int i = 0; i < total; ++i) {
            if (i < kept)
                digits[i] = out[w + i];
            else if (out[w + i] != 0)
                truncated = true;
        }
        point += total - count;
        count = kept;
        trim();
    }

    void shift_right(int k) {
        int r = 0;
        int w = 0;
        std::uint64_t n = 0;
        for (; (n >> k) == 0; ++r) {
            if (r >= count) {
                if (n == 0) {
                    count = 0;
                    return;
                }
                for (; (n >> k) == 0; ++r)
                    n *= 10;
                break;
            }
            n = n * 10 + digits[r];
        }
        point -= r - 1;
        const std::uint64_t mask = (std::uint64_t{1} << k) - 1;
        for (; r < count; ++r) {
            digits[w++] = static_cast<std::uint8_t>(n >> k);
            n = (n & mask) * 10 + digits[r];
        }
        for (; n > 0; n = (n & mask) * 10) {
            const auto digit = static_cast<std::uint8_t>(n >> k);
            if (w < capacity)
                digits[w++] = digit;
            else if (digit != 0)
                truncated = true;
        }
        count = w;
        trim();
    }

    /// Multiplies by 2^k (k > 0) or divides by 2^-k (k < 0).
    void shift(int k) {
        if (count == 0)
            return;
        for (; k > max_shift; k -= max_shift)
            shift_left(max_shift);
        for (; k < -max_shift; k += max_shift)
            shift_right(max_shift);
        if (k > 0)
            shift_left(k);
        else if (k < 0)
            shift_right(-k);
    }

    /// The integer part rounded to nearest, ties to even; the value must be below 2^64.
    std::uint64_t rounded_integer() const {
        std::uint64_t n = 0;
        int i = 0;
        for (; i < point && i < count; ++i)
            n = n * 10 + digits[i];
        for (; i < point; ++i)
            n *= 10;
        if (point >= 0 && point < count) {
            const bool half = digits[point] == 5 && point + 1 == count;
            const bool up = half ? truncated || (n & 1) != 0 : digits[point] >= 5;
            if (up)
                ++n;
        }
        return n;
    }

    /// The nearest double's bits without the sign; false when it is infinite.
    bool to_bits(std::uint64_t& bits) {
        bits = 0;
        if (count == 0 || point < -330)
            return true;
        if (point > 310)
            return false;
        // Bring the value into [0.5, 1) by powers of two, counting them in `exponent`; the shift
        // sizes keep the decimal's point from moving by more than one digit at each step.
        constexpr int shift_for_digits[] = {1, 3, 6, 9, 13, 16, 19, 23, 26};
        constexpr int table_size = static_cast<int>(std::size(shift_for_digits));
        int exponent = 0;
        while (point > 0) {
            const int n = point >= table_size ? 27 : shift_for_digits[point];
            shift(-n);
            exponent += n;
        }
        while (point < 0 || (point == 0 && digits[0] < 5)) {
            const int n = -point >= table_size ? 27 : shift_for_digits[-point];
            shift(n);
            exponent -= n;
        }
        // [0.5, 1) is [1, 2) × 2^-1.
        --exponent;
        if (exponent < min_exponent) {
            shift(-(min_exponent - exponent));
            exponent = min_exponent;
        }
        if (exponent > max_exponent)
            return false;
        shift(1 + mantissa_bits);
        std::uint64_t mantissa = rounded_integer();
        if (mantissa == 2 * hidden_bit) {
            mantissa >>= 1;
            if (++exponent > max_exponent)
                return false;
        }
        // Without the hidden bit the number is subnormal: the exponent field is 0.
        const std::uint64_t field = (mantissa & hidden_bit) ? std::uint64_t(exponent + exponent_bias) : 0;
        bits = (field << mantissa_bits) | (mantissa & (hidden_bit - 1));
        return true;
    }
};

/// The digits, point and exponent of a decimal number at `i`; false when there is no digit.
bool read_decimal(std::string_view text, std::size_t& i, Big_decimal& d) {
    bool any_digit = false;
    bool seen_point = false;
    int significant = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !seen_point) {
            seen_point = true;
            d.point = significant;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        any_digit = true;
        if (c == '0' && significant == 0) {
            --d.point;
            continue;
        }
        if (d.count < Big_decimal::capacity)
            d.digits[d.count++] = static_cast<std::uint8_t>(c - '0');
        else if (c != '0')
            d.truncated = true;
        ++significant;
    }
    if (!any_digit)
        return false;
    if (!seen_point)
        d.point = significant;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        int exponent = 0;
        if (read_exponent(text, j, exponent)) {
            i = j;
            d.point += exponent;
        }
    }
    d.trim();
    return true;
}

/// A hexadecimal number at `i` as its nearest double's bits without the sign; false when there is no
/// digit. `out_of_range` tells an overflow or an underflow to zero.
bool read_hexadecimal(std::string_view text, std::size_t& i, std::uint64_t& bits, bool& out_of_range) {
    // The value is mantissa × 2^exponent, plus less than one unit of the mantissa when `sticky`; the
    // mantissa keeps at most 60 bits, more than the 54 that decide the rounding.
    constexpr std::uint64_t mantissa_room = std::uint64_t{1} << 56;
    std::uint64_t mantissa = 0;
    long long exponent = 0;
    bool sticky = false;
    bool any_digit = false;
    bool seen_point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !seen_point) {
            seen_point = true;
            continue;
        }
        const int v = digit_value(c, Number_form::hexadecimal);
        if (v < 0)
            break;
        any_digit = true;
        if (mantissa < mantissa_room) {
            mantissa = mantissa * 16 + static_cast<unsigned>(v);
            if (seen_point)
                exponent -= 4;
        } else {
            sticky = sticky || v != 0;
            if (!seen_point)
                exponent += 4;
        }
    }
    if (!any_digit)
        return false;
    if (i < text.size() && (text[i] == 'p' || text[i] == 'P')) {
        std::size_t j = i + 1;
        int e = 0;
        if (read_exponent(text, j, e)) {
            i = j;
            exponent += e;
        }
    }
    bits = 0;
    out_of_range = false;
    if (mantissa == 0)
        return true;
    const int length = std::bit_width(mantissa);
    // The value lies in [2^top, 2^(top + 1)).
    const long long top = exponent + length - 1;
    if (top > max_exponent) {
        out_of_range = true;
        return true;
    }
    // Significant bits the result keeps: 53, fewer for a subnormal; none below half the smallest one.
    const long long kept = top >= min_exponent ? mantissa_bits + 1 : top - (min_exponent - mantissa_bits - 1);
    if (kept < 0) {
        out_of_range = true;
        return true;
    }
    const int drop = length - static_cast<int>(kept);
    std::uint64_t q = 0;
    if (drop <= 0) {
        q = mantissa << -drop;
    } else {
        q = mantissa >> drop;
        const std::uint64_t rest = mantissa & ((std::uint64_t{1} << drop) - 1);
        const std::uint64_t half = std::uint64_t{1} << (drop - 1);
        if (rest > half || (rest == half && (sticky || (q & 1) != 0)))
            ++q;
    }
    if (q == 0) {
        out_of_range = true;
        return true;
    }
    if (top < min_exponent) {
        // Subnormal: q counts units of the smallest one, and a carry into 2^52 makes the smallest
        // normal number, as the bits read.
        bits = q;
        return true;
    }
    long long e = top;
    if (q == 2 * hidden_bit) {
        q >>= 1;
        ++e;
    }
    if (e > max_exponent) {
        out_of_range = true;
        return true;
    }
    bits = (std::uint64_t(e + exponent_bias) << mantissa_bits) | (q - hidden_bit);
    return true;
}

} // namespace

Number_read read_number(std::string_view text, Number_form form) {
    Number_read read;
    std::size_t i = 0;
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        ++i;
    const std::string_view rest = text.substr(i);
    const auto with_sign = [negative](double v) { return negative ? -v : v; };
    if (starts_with_word(rest, "inf")) {
        read.value = with_sign(std::numeric_limits<double>::infinity());
        read.length = i + (starts_with_word(rest, "infinity") ? 8 : 3);
        return read;
    }
    if (starts_with_word(rest, "nan")) {
        read.value = with_sign(std::numeric_limits<double>::quiet_NaN());
        std::size_t end = 3;
        if (end < rest.size() && rest[end] == '(') {
            std::size_t j = end + 1;
            while (j < rest.size() && (digit_value(rest[j], Number_form::decimal) >= 0 ||
                                       (lower(rest[j]) >= 'a' && lower(rest[j]) <= 'z') || rest[j] == '_'))
                ++j;
            if (j < rest.size() && rest[j] == ')')
                end = j + 1;
        }
        read.length = i + end;
        return read;
    }

    std::uint64_t bits = 0;
    if (form == Number_form::decimal) {
        Big_decimal d;
        if (!read_decimal(text, i, d))
            return read;
        const bool nonzero = d.count > 0;
        read.out_of_range = !d.to_bits(bits) || (nonzero && bits == 0);
    } else if (!read_hexadecimal(text, i, bits, read.out_of_range)) {
        return read;
    }
    read.length = i;
    if (read.out_of_range)
        return read;
    read.value = std::bit_cast<double>(bits | (negative ? sign_bit : 0));
    return read;
}

} // namespace moxa
