#include "platform/win/typeface_registry.h"

#include "include/core/SkData.h"
#include "include/core/SkGraphics.h"
#include "include/ports/SkTypeface_win.h"

namespace moxa {

Typeface_registry::Typeface_registry(std::span<const Embedded_font> fonts)
    : _font_manager(SkFontMgr_New_DirectWrite()) {
    for (const Embedded_font& font : fonts) {
        // The bytes live in the module for the process's life, so Skia reads them in place.
        sk_sp<SkData> data = SkData::MakeWithProc(
            font.data, font.size, [](const void*, void*) {}, nullptr);
        _typefaces[font.key] = _font_manager ? _font_manager->makeFromData(std::move(data), 0) : nullptr;
    }
}

Typeface_registry::~Typeface_registry() {
    if (_typefaces.empty())
        return;
    _typefaces.clear();
    // Skia's process-wide glyph cache holds a reference to the typeface of every size drawn; purged,
    // the typefaces (and their DirectWrite faces) are freed now instead of piling up per editor.
    SkGraphics::PurgeFontCache();
}

std::optional<SkFont> Typeface_registry::make_font(const std::string& key, double size, double scale) const {
    const auto found = _typefaces.find(key);
    if (found == _typefaces.end())
        return std::nullopt;
    SkFont font(found->second, SkScalar(size * scale));
    font.setEdging(SkFont::Edging::kSubpixelAntiAlias);
    font.setSubpixel(true);
    return font;
}

} // namespace moxa
