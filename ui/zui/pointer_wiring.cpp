/*
 * Connects recognisers to a widget's look and to the environment's hint slot. The hover, press and
 * dwell-end callbacks hold references, so the look and the environment pointer must stay at the
 * same address for as long as the recognisers live. Opening a hint and ending a dwell write to the
 * same slot, where the later request replaces the earlier.
 */
#include "ui/zui/pointer_wiring.h"

#include "ui/zui/text.h"

namespace zui {

void add_hover_and_press(moxa::Recognizers& recognizers, Pointer_look& look) {
    recognizers.push_back(moxa::make_over_recognizer({
        .began = [&look](const moxa::Over_recognizer::Info&) { look.hovered = true; },
        .ended = [&look](const moxa::Over_recognizer::Info&) { look.hovered = false; },
        .cancelled = [&look] { look.hovered = false; },
    }));
    recognizers.push_back(moxa::make_down_recognizer({
        .began = [&look](const moxa::Down_recognizer::Info&) { look.pressed = true; },
        .ended = [&look](const moxa::Down_recognizer::Info&) { look.pressed = false; },
        .cancelled = [&look] { look.pressed = false; },
    }));
}

void add_hint_dwell(moxa::Recognizers& recognizers, std::function<void()> show,
                    const std::shared_ptr<const Environment>& environment) {
    recognizers.push_back(moxa::make_dwell_recognizer({
        .began = [show = std::move(show)](const moxa::Dwell_recognizer::Info&) { show(); },
        .ended =
            [&environment](const moxa::Dwell_recognizer::Info&) {
                if (environment)
                    request_close(environment->hint_slot);
            },
    }));
}

void request_hint(const Environment& environment, const Rect& anchor, const std::string& text) {
    Text::Spec spec{
        .align = Align::start,
        .color = Palette_entry::text,
        .text = text,
        .font = "SourceCodePro_Regular",
        .sample = text,
        .size = 11.0,
    };
    // Measured first because the request carries a fixed size: a text of 50 by 14 asks for 66 by
    // 30.
    const Block_size size = Text::measure(spec);
    // The content function owns a copy of the spec, as it may run after this call has returned.
    request_open(
        environment.hint_slot,
        Popover_request{
            .anchor = anchor,
            .width = size.width + 16,
            .height = size.height + 16,
            .content = [spec](Layout_context context) { return make_text(context.elements(), spec); },
        });
}

} // namespace zui
