#pragma once

#include "ui/zui/element.h"
#include "ui/zui/environment.h"
#include "ui/zui/layout.h"

#include "platform/win/typesetter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zui {

/// A text block's size in design units at its font size, without letter spacing.
struct Block_size {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

/// One or more lines whose content may change from frame to frame; the text element every widget embeds.
/// Text is shaped only when it changes; each frame only places and draws the glyphs.
class Text final : public Ui_element {
public:
    struct Spec {
        Align align = Align::start; // of every line
        Color_spec color = Palette_entry::text;
        Text_source text = std::string{};
        std::string font = {};   // embedded font key
        std::string sample = {}; // sizes the box and the measure, whatever the content
        double size = 12;        // design units
        double tracking = 0;     // layout units after every glyph of a line but the last; not scaled
    };

    explicit Text(Spec spec);

    void on_environment(std::shared_ptr<const Environment> environment) override;
    void set_bounds(const Rect& bounds) override;
    void update(Frame_context& frame) override;
    void draw(const Frame_context& frame) override;

    Block_size block_size() const;
    static Block_size measure(const Spec& spec);
    /// The width letter spacing adds to the widest line.
    double tracking_extent() const;
    /// The lines of the shown text (empty until a non-empty text was shown).
    const std::optional<std::vector<moxa::Typesetter::Setting>>& lines() const { return _lines; }

private:
    void _refresh(const Frame_context& frame);

    Spec _spec;
    std::shared_ptr<const Environment> _environment;
    Rect _bounds;
    std::vector<moxa::Typesetter::Setting> _sizing;
    std::string _shown;
    std::optional<std::vector<moxa::Typesetter::Setting>> _lines;
};

/// Splits at line feeds as std::getline does and lays each line out; the empty text gives no line.
std::vector<moxa::Typesetter::Setting> set_lines(const std::string& text, const std::string& font,
                                                 double size);

/// A Box sized by the Text's sample; a null Text gives an empty default Box.
Box boxed(Text* text);
Node make_text(Layout::Ui_elements elements, Text::Spec spec);

enum class Label_color : std::int32_t { text = 0, caption = 1 };

struct Label_spec {
    std::string text = {};
    std::string sample = {};
    std::optional<std::function<std::string(const State_view&)>> text_fn = {};
    std::string font = {};
    double size = 12;
    double tracking = 0;
    Align align = Align::centre;
    Label_color color = Label_color::text;
};

/// A single line of fixed look.
struct Label final : Ui_element {
    explicit Label(Label_spec spec);

    void on_environment(std::shared_ptr<const Environment> environment) override;
    void set_bounds(const Rect& bounds) override;
    void update(Frame_context&) override {}
    void draw(const Frame_context& frame) override;
    /// Lays out again only when the text changed.
    void layout_text(const std::string& text);

    std::shared_ptr<const Environment> environment;
    Rect bounds;
    Label_spec spec;
    moxa::Typesetter::Setting sizing;
    moxa::Typesetter::Setting current;
};

/// A Box of the sample's width and height, rounded up.
Node make_label(Layout::Ui_elements elements, Label_spec spec);

/// Draws one laid-out line with its origin (in pixels) at left, baseline.
void draw_line(SkCanvas& canvas, const SkFont& font, std::uint32_t color,
               const moxa::Typesetter::Setting& line, double left, double baseline, double em_scale,
               double tracking_px);

namespace Texts {
/// The title of an enable panel.
Text* panel_title(Layout::Ui_elements elements, const std::string& title);
} // namespace Texts

} // namespace zui
