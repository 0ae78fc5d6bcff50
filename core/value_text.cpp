/*
 * Turns parameter values into display text and typed text back into values. Both directions visit
 * the parameter kind; kinds with a unit go through format_unit or parse_with_unit, and numbers end
 * in number_to_text or text_to_number. The two directions are not exact inverses: formatting
 * rounds, and for a real range it takes a normalized value while parsing returns the plain one.
 */
#include "core/value_text.h"

#include "core/param_values.h"
#include "core/read_number.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <type_traits>

namespace moxa {

namespace {

bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool starts_with_hex_prefix(std::string_view s) {
    return s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
}

bool starts_with_hex_digit_or_point(std::string_view s) {
    const char c = s.empty() ? '\0' : s.front();
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '.';
}

std::string format_unit(double v, Param_unit unit, bool with_unit) {
    const auto suffixed = [with_unit](const std::string& number, const char* suffix) {
        return with_unit ? number + suffix : number;
    };
    const auto signed_text = [](double value, int decimals) {
        // The conversion writes only a minus sign, so the plus is added here: 3 dB reads "+3.0
        // dB".
        return (value >= 0.0 ? "+" : "") + number_to_text(value, decimals);
    };
    switch (unit) {
    case Param_unit::none:
        return number_to_text(v, 2);
    case Param_unit::percent:
        return suffixed(number_to_text(v, 0), " %");
    case Param_unit::decibel:
        return suffixed(signed_text(v, 1), " dB");
    case Param_unit::hertz:
        // Without the unit the value stays in hertz, as nothing in the text would mark it as
        // kilohertz: 1500 gives "1.5 kHz" or "1500".
        if (v >= 1000.0 && with_unit)
            return number_to_text(v / 1000.0, 1) + " kHz";
        return suffixed(number_to_text(v, 0), " Hz");
    case Param_unit::milliseconds:
        // The test uses the unrounded value: 9.5 gives "9.5 ms", 12.3 gives "12 ms" and 9.96 gives
        // "10.0 ms".
        return suffixed(number_to_text(v, v < 10.0 ? 1 : 0), " ms");
    case Param_unit::degrees:
        return suffixed(signed_text(v, 0), " \u00B0");
    }
    return {};
}

/// Parses the number part of a real value by its unit.
std::optional<double> parse_with_unit(std::string_view text, Param_unit unit) {
    const auto with_suffix = [text](std::string_view suffix) -> std::optional<double> {
        // The unit is optional but case-sensitive: "6 dB" and "6" both give 6, while "6 db" goes
        // whole to text_to_number, which refuses it.
        if (const auto number = strip_unit_suffix(text, suffix))
            return text_to_number(*number);
        return text_to_number(text);
    };
    switch (unit) {
    case Param_unit::none:
        return text_to_number(text);
    case Param_unit::percent:
        return with_suffix("%");
    case Param_unit::decibel:
        return with_suffix("dB");
    case Param_unit::milliseconds:
        return with_suffix("ms");
    case Param_unit::degrees:
        return with_suffix("\u00B0");
    case Param_unit::hertz:
        // kHz is tried first because it also ends in "Hz": stripping only that from "1.5 kHz"
        // would leave "1.5 k", which is no number. Here it gives 1500.
        if (const auto number = strip_unit_suffix(text, "kHz"))
            if (const auto khz = text_to_number(*number))
                return *khz * 1000.0;
        return with_suffix("Hz");
    }
    return std::nullopt;
}

} // namespace

std::string bool_to_text(double value) {
    return value >= 0.5 ? "True" : "False";
}

std::string number_to_text(double value, int decimals) {
    if (decimals < 0)
        decimals = 0;
    // Fixed notation of the largest double needs 309 digits before the point.
    std::string out(330 + static_cast<std::size_t>(decimals), '\0');
    const auto result =
        std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc{})
        return {};
    out.resize(static_cast<std::size_t>(result.ptr - out.data()));
    return out;
}

std::optional<double> text_to_number(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    // This plus is taken before the sign handling below, so "+-3" reads as -3, and a lone "+" ends
    // up as an empty body and is refused.
    if (text.front() == '+')
        text.remove_prefix(1);
    // The grammar of the C library's conversion in the "C" locale: white space, a sign, then a decimal or
    // hexadecimal number, an infinity or a NaN.
    std::size_t i = 0;
    while (i < text.size() && is_c_space(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        // The sign is kept apart and applied at the end, which lets it stand before a prefix:
        // "-0x10" gives -16.
        negative = text[i] == '-';
        ++i;
    }
    std::string_view body = text.substr(i);
    auto form = Number_form::decimal;
    if (starts_with_hex_prefix(body)) {
        body.remove_prefix(2);
        form = Number_form::hexadecimal;
    }
    // The one sign allowed has been consumed by now, so "--3" and "0x-3" are refused, as is a bare
    // "0x".
    if (body.empty() || body.front() == '+' || body.front() == '-')
        return std::nullopt;
    // After "0x" only hexadecimal digits: the C library reads "0xinf" as a 0 followed by junk.
    if (form == Number_form::hexadecimal && !starts_with_hex_digit_or_point(body))
        return std::nullopt;
    const Number_read read = read_number(body, form);
    // Anything left over after the number makes the text invalid, trailing spaces included.
    if (read.length != body.size() || read.out_of_range)
        return std::nullopt;
    return negative ? -read.value : read.value;
}

std::optional<std::string> strip_unit_suffix(std::string_view text, std::string_view suffix) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ')
        --end;
    // The length test comes first: with a shorter text the subtraction would wrap and substr would
    // throw.
    if (end < suffix.size() || text.substr(end - suffix.size(), suffix.size()) != suffix)
        return std::nullopt;
    end -= suffix.size();
    while (end > 0 && text[end - 1] == ' ')
        --end;
    return std::string(text.substr(0, end));
}

std::string value_to_text(double value, const Param_kind& kind, bool with_unit) {
    return std::visit(
        [&](const auto& k) -> std::string {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Toggle>) {
                return bool_to_text(value);
            } else if constexpr (std::is_same_v<K, Choice_list>) {
                // The negated test also turns NaN away.
                if (!(value >= 0.0 && value < static_cast<double>(k.choices.size())))
                    return {};
                // The cast drops the fraction: with three choices 2.7 picks index 2, while 3.0 was
                // turned away above.
                return k.choices[static_cast<std::size_t>(value)];
            } else if constexpr (std::is_same_v<K, Int_range>) {
                return number_to_text(value, 0);
            } else if constexpr (std::is_same_v<K, Fixed_range>) {
                // The value is already plain here; the trip through normalized and back makes the
                // text show what the parameter conversions yield for it.
                return format_unit(to_plain(to_normalized(value, kind), kind), k.unit, with_unit);
            } else {
                return format_unit(k.curve.to_plain(value, k.min, k.max), k.unit, with_unit);
            }
        },
        kind);
}

std::optional<double> text_to_value(std::string_view text, const Param_kind& kind) {
    return std::visit(
        [text](const auto& k) -> std::optional<double> {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Toggle>) {
                if (text == "True")
                    return 1.0;
                if (text == "False")
                    return 0.0;
                return std::nullopt;
            } else if constexpr (std::is_same_v<K, Choice_list>) {
                // Compared as zero-terminated texts: an embedded zero ends the typed text.
                const std::string_view typed = text.substr(0, text.find('\0'));
                // With duplicate names the lowest index wins.
                for (std::size_t i = 0; i < k.choices.size(); ++i)
                    if (typed == k.choices[i])
                        return static_cast<double>(i);
                return std::nullopt;
            } else if constexpr (std::is_same_v<K, Int_range>) {
                // A fraction is not rounded: "2.5" gives 2.5.
                return text_to_number(text);
            } else {
                return parse_with_unit(text, k.unit);
            }
        },
        kind);
}

} // namespace moxa
