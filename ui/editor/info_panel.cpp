// The info modal:
//
//   +----------------------------------+
//   |  Info                        [x] |
//   |----------------------------------|
//   |     PELMOT has a compressor      |
//   |     ...                          |
//   |                                  |
//   |        [    Meet Harvane    ]    |
//   |----------------------------------|
//   +----------------------------------+

#include "ui/editor/info_panel.h"

#include "core/product.h"
#include "platform/win/platform_dialogs.h"
#include "ui/zui/button.h"
#include "ui/zui/icons.h"
#include "ui/zui/panels.h"
#include "ui/zui/requests.h"
#include "ui/zui/text.h"

namespace moxa {
namespace {

using namespace zui;

// Serves as both the text and the sample of the about element, so edit the wording here and both
// stay equal. The line breaks are part of the string.
constexpr const char* about_text = "PELMOT has a compressor\n"
                                   "based on the vinyl simulator\n"
                                   "in a workhorse sampler from\n"
                                   "the early 00s. It also has\n"
                                   "noise, drive, and four\n"
                                   "sample grades to choose.";

// Passes on the actor from the context, as open_url() takes one beside the address.
void open_link(const Action_context& context) {
    Platform_dialogs::open_url(product::info_link_url, context.actor);
}

} // namespace

// Hands over the content as a function, so no element is created here; info_content() builds them
// from the layout context it is given. The size in the request is the one its fixed heights have
// to fit into.
void open_info(const Action_context& context) {
    request_open(context.modal_slot, Modal_request{info_width, info_height, info_content});
}

void close_info(const Action_context& context) {
    request_close(context.modal_slot);
}

// Creates the three interactive or text elements first, then returns a tree whose boxes refer to
// them by pointer.
Node info_content(Layout_context context) {
    Layout::Ui_elements elements = context.elements();
    // The button closes the modal through the slot in its action context, so it needs no link to
    // whoever opened the panel.
    Button* close = elements.add<Button>(Button::Spec{
        .content = Icon_source{std::string(icons::close_icon)},
        .action = close_info,
        .style = Button_style::plain,
        .padding = {8, 8, 8, 8},
    });
    Button* link = elements.add<Button>(Button::Spec{
        .content = Text_source{std::string("Meet Harvane")},
        .action = open_link,
        .style = Button_style::raised_key,
        .padding = {16, 8, 16, 8},
    });
    Text* about = elements.add<Text>(Text::Spec{
        .align = Align::start,
        .color = Palette_entry::text,
        .text = std::string(about_text),
        .font = "SourceCodePro_Regular",
        .sample = about_text,
        .size = 12,
    });
    // The title row and the bottom strip take 40 + 12 = 52 of the 210 units of info_height, which
    // leaves 158 for the middle column; adding lines to the text or raising its size uses up that
    // space. Across the title row the fixed boxes take 16 + 33 + 8 = 57 of the 240 units. The
    // panel colour shows behind the title and the strip because only the middle column lays the
    // surface colour over it.
    return Column{
        .background = make_solid_color(elements, Palette_entry::panel, 12),
        .children =
            {
                Row{
                    .height = Fixed{40},
                    .children = {Box{.width = Fixed{16}},
                                 make_label(elements, Label_spec{.text = "Info",
                                                                 .sample = "Info",
                                                                 .text_fn = {},
                                                                 .font = "GT_Maru_Mono_Regular",
                                                                 .size = 18,
                                                                 .align = Align::centre,
                                                                 .color = Label_color::caption}),
                                 Box{}, Box{.width = Fixed{33}, .element = close}, Box{.width = Fixed{8}}},
                },
                Column{
                    .background = make_solid_color(elements, Palette_entry::surface, 0),
                    .children = {Box{.height = Fixed{8}}, boxed(about), Box{.element = link}},
                },
                Box{.height = Fixed{12}},
            },
    };
}

} // namespace moxa
