#pragma once
// Skia typefaces of the embedded fonts, for drawing what the Typesetter laid out.

#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "include/core/SkFont.h"
#include "include/core/SkFontMgr.h"
#include "include/core/SkRefCnt.h"
#include "include/core/SkTypeface.h"
#include "platform/win/embedded_fonts.h"

namespace moxa {

/// [UI thread] One per editor. The typefaces read the font bytes in place.
class Typeface_registry {
public:
    explicit Typeface_registry(std::span<const Embedded_font> fonts);
    /// Also drops the glyphs cached for these typefaces, which would otherwise keep them alive.
    ~Typeface_registry();
    Typeface_registry(Typeface_registry&&) noexcept = default;
    Typeface_registry& operator=(Typeface_registry&&) noexcept = default;

    /// The key's typeface at size × scale, subpixel antialiased and positioned; empty for an unknown key.
    std::optional<SkFont> make_font(const std::string& key, double size, double scale) const;

private:
    sk_sp<SkFontMgr> _font_manager;
    std::unordered_map<std::string, sk_sp<SkTypeface>> _typefaces;
};

} // namespace moxa
