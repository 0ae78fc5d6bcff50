#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "include/core/SkRect.h"
#include "include/core/SkRefCnt.h"

class SkCanvas;
class SkSVGDOM;

namespace zui {

/// The embedded icons: complete SVG documents drawn in black on a transparent background; drawing tints them.
namespace icons {
extern const std::string_view power_icon;
extern const std::string_view enter_value_icon;
extern const std::string_view restore_default_icon;
extern const std::string_view sync_param_icon;
extern const std::string_view sync_morph_icon;
extern const std::string_view swap_icon;
extern const std::string_view check_icon;
extern const std::string_view close_icon;
} // namespace icons

/// Draws an SVG document fitted into a rectangle and tinted with one colour. The document is parsed again
/// only when its text changes. [UI thread]
class Icon_painter {
public:
    Icon_painter();
    ~Icon_painter();
    Icon_painter(Icon_painter&&) noexcept;
    Icon_painter& operator=(Icon_painter&&) noexcept;

    /// An empty text, or one that does not parse, leaves no document.
    void set_source(const std::string& svg);
    bool has_document() const { return static_cast<bool>(_document); }
    const std::string& source() const { return _shown; }

    /// Fits the document into rect less margin on every side, centred on whole pixels, clipped to rect, and
    /// replaces its colours with tint (sRGB with alpha in the top byte) while keeping its coverage.
    void draw(SkCanvas& canvas, const SkRect& rect, float margin, std::uint32_t tint) const;

private:
    std::string _shown;
    sk_sp<SkSVGDOM> _document;
};

} // namespace zui
