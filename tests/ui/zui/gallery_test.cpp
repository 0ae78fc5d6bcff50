// Renders the widgets together the way an editor would put them, at twice the design size, and checks a
// few pixels of each state. With PELMOT_TEST_PICTURES set, the frames are also written as PNG files.

#include "ui/zui/button.h"
#include "ui/zui/continuous_controls.h"
#include "ui/zui/layout_resolver.h"
#include "ui/zui/panels.h"
#include "ui/zui/peak_meter.h"
#include "ui/zui/pointer_wiring.h"
#include "ui/zui/shared_layouts.h"
#include "ui/zui/stepped_control.h"

#include "tests/ui/zui/zui_fixture.h"

#include "include/core/SkCanvas.h"

#include <gtest/gtest.h>

namespace zui {
namespace {

using namespace zui::testing;

/// A quiet grey scheme with a red accent, enough to judge shapes, states and contrast.
Palette sample_scheme() {
    // Takes a colour as 0xRRGGBB and keeps the low byte of each shift: for 0xcc2233 the three
    // casts give 0xcc, 0x22 and 0x33. Alpha is a separate argument and opaque unless given.
    const auto rgb = [](std::uint32_t v, std::uint8_t a = 0xff) {
        return Color{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                     static_cast<std::uint8_t>(v), a};
    };
    Palette p;
    // The sixteen colours are assigned by position, so moving one hands it to another
    // Palette_entry. The last two carry their own alpha, 0xc8 and 0x48, and let what lies below
    // show through.
    p.entries = {rgb(0xf0f0f0), rgb(0xfafafa), rgb(0xe6e6e6),       rgb(0xc4c4c4),
                 rgb(0x9a9a9a), rgb(0xf6e0e0), rgb(0x303030),       rgb(0x666666),
                 rgb(0x101010), rgb(0xffffff), rgb(0x101010),       rgb(0xcc2233),
                 rgb(0xe8b8b8), rgb(0x999988), rgb(0xfafafa, 0xc8), rgb(0x000000, 0x48)};
    return p;
}

Node controls(Layout_context context) {
    auto elements = context.elements();
    return Column{.children = {
                      Row{.height = Flex{2},
                          .children = {Box{.element = elements.add<Knob>(Knob::Spec{
                                               .control = {.param = 1, .alternate = 1},
                                               .style = Knob_style::knob_right,
                                               .sensitivity = 0.8,
                                           })}}},
                      Row{.height = Flex{1},
                          .children = {Box{.element = elements.add<H_slider>(H_slider::Spec{
                                               .control = {.param = 2, .alternate = 2},
                                               .compact = true,
                                               .small_value = true,
                                           })},
                                       Box{.element = elements.add<H_slider>(H_slider::Spec{
                                               .control = {.param = 3, .alternate = 3, .skew_mid = 0.33},
                                               .compact = true,
                                               .small_value = true,
                                           })},
                                       Box{.element = elements.add<Button_ctrl>(Button_ctrl::Spec{
                                               .control = {.param = 4, .alternate = 4},
                                               .style = Stepped_style::key_above_name,
                                               .name_across = true,
                                           })}}},
                  }};
}

// Builds the root of the gallery: the enable panel beside a column 64 units wide that holds the
// meters and two pills. The pixel checks in the tests depend on these sizes. The lower pill, for
// example, ends 16 units above the bottom edge and is 24 high, so at twice the size it covers rows
// 400 to 448 of 480, and the check at row 412 falls inside it.
Node face(Layout_context context) {
    auto elements = context.elements();
    const auto pill = [&](const char* label) {
        return elements.add<Button>(
            Button::Spec{.content = Text_source{std::string(label)}, .style = Button_style::pill});
    };
    const auto meter = [&](std::uint32_t index, const char* label) {
        return Box{.padding = {.top = 8, .bottom = 8},
                   .element = elements.add<Peak_meter>(Peak_meter::Spec{.index = index, .label = label})};
    };
    // The boxes of zero size are spacers: they take no room themselves, but a gap is added on both
    // sides of them. In the meter row they put 8 units before the first meter and after the last,
    // which leaves 64 - 3 * 8 = 40 units for two meters. In the column they double the gap of 4
    // above each pill.
    return Row{
        .padding = {16, 16, 16, 16},
        .gap = {8},
        .children = {
            Shared_layouts::enable_panel("Pelmot", 0, controls, context),
            Column{.width = Fixed{64},
                   .gap = {4},
                   .children = {Row{.gap = {8},
                                    .background = make_panel_bg(elements, Palette_entry::panel, 12),
                                    .children = {Box{.width = Fixed{0}}, meter(0, "I"), meter(1, "O"),
                                                 Box{.width = Fixed{0}}}},
                                Box{.height = Fixed{0}}, Box{.height = Fixed{24}, .element = pill("Light")},
                                Box{.height = Fixed{0}}, Box{.height = Fixed{24}, .element = pill("Info")}}},
        }};
}

// Holds the whole scene for one test. GoogleTest makes a new fixture per test, so a test may
// change world without affecting the next. The world is declared before the resolver and is
// therefore destroyed after it.
struct Gallery : ::testing::Test {
    Test_world world;
    std::unique_ptr<Layout_resolver> resolver;
    Test_canvas canvas{632, 480};

    // Palette, parameter values and meter levels are in place before the resolver is made, so the
    // first frame already shows them. The second meter level is 1.0, which the resting test relies
    // on to see a clipped output.
    Gallery() {
        world.environment->palette = sample_scheme();
        world.values = {1.0, 0.6, 0.3, 0.5, 1.0 / 3};
        world.meters = {0.3, 1.0};
        world.time = 100 * 10'000'000LL;
        resolver = std::make_unique<Layout_resolver>(world.environment, face);
    }
    // Runs one frame on a freshly cleared canvas. Held pointers are passed apart from the events,
    // because a press arrives as an event once but has to be reported as held in each later frame.
    void frame(std::vector<moxa::Pointer_event> events = {}, std::vector<moxa::Pressed_pointer> held = {}) {
        // White is part of the expectations: the modal test computes its backdrop colour over this
        // clear.
        canvas.canvas()->clear(SK_ColorWHITE);
        Frame_context f = world.frame({632, 480}, std::move(events), canvas.canvas());
        for (const auto& p : held)
            f.input.pressed.insert(p);
        resolver->run_frame(f);
        // The clock moves after the run, by a sixtieth of 10'000'000, so no two frames of a test
        // share a time.
        world.time += 166'667;
    }
    Color at(int x, int y) const { return canvas.pixel(x, y); }
};

TEST_F(Gallery, RestingFace) {
    frame();
    frame();
    canvas.write_png(picture_path("gallery_resting"));
    const Palette p = sample_scheme();
    EXPECT_EQ(at(40, 300), p[Palette_entry::panel]);    // enable panel
    EXPECT_EQ(at(333, 218), p[Palette_entry::surface]); // knob body, right of its texts
    EXPECT_EQ(at(500, 40), p[Palette_entry::panel]);    // meter panel
    EXPECT_EQ(at(554, 412), p[Palette_entry::accent]);  // the pills are lit
    // The output meter clips: its label box is red.
    EXPECT_EQ(at(564, 278), (Color{0xe8, 0x4d, 0x3d, 0xff}));
}

// The first frame gives the controls their bounds, the second delivers a click with button 1 on
// the stepped control at the lower right, and the third draws the list that this click opened. The
// control sits low in the window, so the list goes above it.
TEST_F(Gallery, GradeListPopover) {
    frame();
    frame({click(370, 360, 1, 1)});
    frame();
    canvas.write_png(picture_path("gallery_grade_list"));
    ASSERT_TRUE(resolver->popover());
    const Rect r = resolver->popover()->placement;
    EXPECT_EQ(resolver->popover()->side, Popover_side::above);
    // The sample point is derived from the placement, 12 pixels in from the right edge at half
    // height, so it follows the list wherever it is put.
    EXPECT_EQ(at(static_cast<int>(r.x + r.w - 12), static_cast<int>(r.y + r.h / 2)),
              sample_scheme()[Palette_entry::surface]);
}

TEST_F(Gallery, PressedKnobPowerOffAndAHint) {
    world.values[0] = 0.0;
    frame();
    frame({down(333, 218)});
    request_hint(*world.environment, {200, 16, 80, 80}, "Sets the amount of compression.");
    // The hint is requested directly instead of by resting the pointer. The first of these frames
    // opens it and the second draws it, with the knob held throughout.
    frame({}, {{333, 218, 0}});
    frame({}, {{333, 218, 0}});
    canvas.write_png(picture_path("gallery_pressed_off_hint"));
    ASSERT_TRUE(resolver->hint());
    // The veil darkens the panel while the power is off.
    const Color veiled = at(40, 300);
    const Color panel = sample_scheme()[Palette_entry::panel];
    // A comparison, not an exact colour, so the strength of the veil can change without breaking
    // the test.
    EXPECT_LT(veiled.r, panel.r);
}

} // namespace
} // namespace zui

namespace zui {
namespace {

TEST_F(Gallery, ModalOverABackdrop) {
    frame();
    request_open(world.environment->modal_slot,
                 Modal_request{240, 210, [](Layout_context context) {
                                   return Node{Column{.background = make_solid_color(
                                                          context.elements(), Palette_entry::panel, 12),
                                                      .children = {Box{}}}};
                               }});
    frame();
    frame();
    canvas.write_png(picture_path("gallery_modal"));
    const Palette p = sample_scheme();
    EXPECT_EQ(at(316, 240), p[Palette_entry::panel]); // the modal's content, centred
    // Far from the panel the light backdrop is the surface colour at half strength over the face.
    const Color surface = p[Palette_entry::surface];
    // Both weights add up to 255, which keeps white over white at 255. A surface channel of 200
    // would give (255 * 127 + 200 * 128) / 255 = 227. The tolerance of 2 below absorbs rounding in
    // the blend.
    const int backdrop_over_white = (255 * 127 + surface.r * 128) / 255;
    // The window's corner lies outside the face's padding, over the white the window was cleared to.
    for (const Color corner : {at(1, 1), at(630, 1), at(1, 478)}) {
        EXPECT_NEAR(corner.r, backdrop_over_white, 2);
        EXPECT_EQ(corner.r, corner.g);
        EXPECT_EQ(corner.r, corner.b);
    }
    // Just above the panel, over the white window, its shadow darkens the backdrop.
    EXPECT_LT(at(316, 22).r, backdrop_over_white - 10);
    // The grip is not drawn for this format.
    EXPECT_NEAR(at(631, 479).r, at(600, 479).r, 3);
}

} // namespace
} // namespace zui
