/*
 * Converts strictly in one direction and leniently in the other. Host text with an unpaired
 * surrogate is refused as a whole, while malformed UTF-8 of ours still yields text with
 * replacement characters in it. `to_string128` builds on the second conversion and adds the limit
 * of the host's fixed buffer.
 */
#include "formats/vst3/host_text.h"

#include <algorithm>

namespace moxa {

namespace {

// Expects a code point that is no surrogate and at most 0x10FFFF, which `to_utf8` ensures. U+20AC
// takes the three-byte branch and becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_high_surrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low_surrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

std::optional<std::string> to_utf8(const Steinberg::Vst::TChar* text) {
    if (!text)
        return std::nullopt;
    std::string out;
    for (const char16_t* p = reinterpret_cast<const char16_t*>(text); *p != 0; ++p) {
        const char16_t unit = *p;
        // A low surrogate is consumed together with its high one, so one met here has no partner.
        if (is_low_surrogate(unit))
            return std::nullopt;
        if (!is_high_surrogate(unit)) {
            append_utf8(out, unit);
            continue;
        }
        // Reading one ahead stays within the text: at worst this is the terminator, which fails
        // the next test.
        const char16_t low = p[1];
        if (!is_low_surrogate(low))
            return std::nullopt;
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        append_utf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
        ++p;
    }
    return out;
}

std::u16string to_utf16(std::string_view text) {
    // Our own decoder rather than the SDK's, whose one converter object for the whole process would be
    // shared by host threads that ask for texts at the same time. A malformed sequence becomes U+FFFD.
    constexpr char16_t replacement = 0xFFFD;
    std::u16string out;
    // Enough for any input, as no sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p++;
        int more = 0;
        char32_t c = 0;
        // The smallest code point that needs this sequence length; anything below it is an
        // overlong form, such as C0 80 for zero.
        char32_t least = 0;
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            more = 1, c = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2, c = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3, c = lead & 0x07, least = 0x10000;
        } else {
            // A stray continuation byte or an impossible lead costs one replacement, and decoding
            // resumes at the next byte.
            out += replacement;
            continue;
        }
        int taken = 0;
        // Stops before a byte that does not continue the sequence, so that byte is decoded afresh:
        // E2 82 41 gives U+FFFD and then "A".
        while (taken < more && p < end && (*p & 0xC0) == 0x80) {
            c = (c << 6) | (*p++ & 0x3F);
            ++taken;
        }
        if (taken < more || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += replacement;
        } else if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

bool to_string128(std::string_view text, Steinberg::Vst::String128 target) {
    const auto units = to_utf16(text);
    constexpr std::size_t capacity = 128;
    // The last place is kept for the terminator, so at most 127 units fit. Testing before the copy
    // leaves the target untouched on failure.
    if (units.size() >= capacity)
        return false;
    std::copy(units.begin(), units.end(), target);
    target[units.size()] = 0;
    return true;
}

} // namespace moxa
