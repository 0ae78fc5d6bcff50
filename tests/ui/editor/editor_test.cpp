/*
 * Drives the editor through the harness and judges it by what comes out: placed rectangles,
 * pixels, the settings file and the actions sent to the host. Pointer input is queued and takes
 * effect at the next frame, so a click is followed by a frame before its result is checked. Many
 * tests give positions in design units, which equal pixels at 316 x 240 and double at 632 x 480.
 * The harnesses of this program share one settings folder, and the last part makes chosen
 * allocations fail to test a creation that is cut short.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <new>
#include <numbers>
#include <string>
#include <variant>

#include "include/core/SkSurface.h"
#include "tests/support/allocation_watch.h"
#include "tests/ui/editor/editor_harness.h"
#include "ui/editor/info_panel.h"
#include "ui/editor/palettes.h"
#include "ui/editor/tooltips.h"
#include "ui/zui/button.h"
#include "ui/zui/continuous_controls.h"
#include "ui/zui/panels.h"
#include "ui/zui/peak_meter.h"
#include "ui/zui/stepped_control.h"

namespace moxa::testing {
namespace {

const bool settings_isolated = (use_private_settings_folder("pelmot-editor-test"), true);

using zui::Rect;

// placed points into the resolver's own list, so a figure is to be checked before another frame is
// drawn. It is null when there is no such element.
struct Figure {
    const char* what;
    Rect design; // at the 316 x 240 design size
    const Rect* placed;
};

void expect_rect(const char* what, const Rect& expected, const Rect* actual) {
    // This leaves just the helper, so the remaining figures are still compared.
    ASSERT_NE(actual, nullptr) << what;
    EXPECT_NEAR(actual->x, expected.x, 0.01) << what;
    EXPECT_NEAR(actual->y, expected.y, 0.01) << what;
    EXPECT_NEAR(actual->w, expected.w, 0.01) << what;
    EXPECT_NEAR(actual->h, expected.h, 0.01) << what;
}

TEST(EditorLayout, PlacesTheDesignFiguresScaledAndCentredInAnyWindow) {
    // The scale and the left and top margins expected. At 700 x 480 the height limits the scale to
    // 2, so the content is 632 wide and (700 - 632) / 2 = 34 is left on either side.
    struct Window {
        int width;
        int height;
        double scale;
        double x0;
        double y0;
    };
    Editor_harness h;
    for (const Window w : {Window{316, 240, 1, 0, 0}, Window{632, 480, 2, 0, 0}, Window{700, 480, 2, 34, 0},
                           Window{632, 600, 2, 0, 60}}) {
        SCOPED_TRACE(std::to_string(w.width) + " x " + std::to_string(w.height));
        h.frame(w.width, w.height);
        // The lower three controls share 196 units, 65.333 each, from x = 24, 89.333 and 154.667.
        // The heights of 106.667 and 53.333 split 160 units two to one. The index counts elements
        // of one type in placement order, so a new element placed earlier shifts the ones after
        // it.
        const Figure figures[] = {
            {"enable panel", {16, 16, 212, 208}, placed_rect<zui::Panel_bg>(h.editor, 0)},
            {"meter panel", {236, 16, 64, 144}, placed_rect<zui::Panel_bg>(h.editor, 1)},
            {"input meter", {244, 24, 20, 128}, placed_rect<zui::Peak_meter>(h.editor, 0)},
            {"output meter", {272, 24, 20, 128}, placed_rect<zui::Peak_meter>(h.editor, 1)},
            {"scheme button", {236, 168, 64, 24}, placed_rect<zui::Button>(h.editor, 0)},
            {"info button", {236, 200, 64, 24}, placed_rect<zui::Button>(h.editor, 1)},
            {"power button", {180, 24, 40, 32}, placed_rect<zui::Button>(h.editor, 2)},
            {"slam", {24, 56, 196, 106.667}, placed_rect<zui::Knob>(h.editor)},
            {"noise", {24, 162.667, 65.333, 53.333}, placed_rect<zui::H_slider>(h.editor, 0)},
            {"drive", {89.333, 162.667, 65.333, 53.333}, placed_rect<zui::H_slider>(h.editor, 1)},
            {"grade", {154.667, 162.667, 65.333, 53.333}, placed_rect<zui::Button_ctrl>(h.editor)},
        };
        // In the 700 x 480 window the input meter is expected at x = 34 + 244 * 2 = 522 and y = 24
        // * 2 = 48.
        for (const Figure& f : figures)
            expect_rect(f.what,
                        Rect{w.x0 + f.design.x * w.scale, w.y0 + f.design.y * w.scale, f.design.w * w.scale,
                             f.design.h * w.scale},
                        f.placed);
        const zui::Knob* slam = find_widget<zui::Knob>(h.editor);
        ASSERT_NE(slam, nullptr);
        // The knob's centre lies half the control's height in from its right edge: 220 - 53.333 =
        // 166.667 across, and 56 + 53.333 = 109.333 down.
        const Rect& knob = slam->knob_rect();
        EXPECT_NEAR(knob.x + knob.w / 2, w.x0 + 166.667 * w.scale, 0.01);
        EXPECT_NEAR(knob.y + knob.h / 2, w.y0 + 109.333 * w.scale, 0.01);
    }
}

TEST(EditorLayout, InfoModalKeepsItsDesignSizeCentredInTheWindow) {
    Editor_harness h;
    h.frame(632, 480);
    // The button's design rectangle of 236, 200, 64, 24 has its centre at (268, 212), doubled here
    // for the window's scale of 2.
    h.click(2 * 268, 2 * 212); // the info button
    h.frame(632, 480);
    h.frame(632, 480);
    const auto& modal = h.editor.resolver()->modal();
    ASSERT_TRUE(modal.has_value());
    // The modal is 240 x 210 design units, so 480 x 420 pixels here, which leaves margins of 76
    // and 30.
    expect_rect("modal", {(632 - 480) / 2.0, (480 - 420) / 2.0, 480, 420}, &modal->rect);

    const zui::Rect* background = nullptr;
    const zui::Rect* body = nullptr;
    // The first plain colour found becomes the background and a later one the body. A body
    // therefore implies a background, and the check below covers both pointers.
    for (const zui::Placed_element& p : modal->layer.placed)
        if (dynamic_cast<zui::Solid_color*>(p.element))
            (background ? body : background) = &p.bounds;
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->y - background->y, 80, 0.01) << "a title bar 40 design units tall";
    EXPECT_NEAR(background->y + background->h - (body->y + body->h), 24, 0.01) << "12 units below the body";

    // The close button fills the 33 units left of the title bar's last 8, the bar's whole height.
    h.click(modal->rect.x + 2 * (240 - 8 - 33 / 2.0), modal->rect.y + 2 * 20);
    h.frame(632, 480);
    h.frame(632, 480);
    EXPECT_FALSE(h.editor.resolver()->modal().has_value());
}

/// Where the knob is drawn: its centre and radius, in pixels of a window at one pixel per unit.
struct Knob_geometry {
    double cx;
    double cy;
    double r;
};

// The radius is half the knob's rectangle less 4 design units, so the inset grows with the scale.
// The editor must hold a knob already.
Knob_geometry slam_geometry(const Plug_editor& editor) {
    const Rect& k = find_widget<zui::Knob>(editor)->knob_rect();
    const double s = editor.environment()->scale;
    return {k.x + k.w / 2, k.y + k.h / 2, k.w / 2 - 4 * s};
}

TEST(EditorLayout, TheGradeListStaysInsideTheSmallestWindow) {
    Editor_harness h(Format_code::aax);
    const View_size least = h.editor.resolver()->minimum_size();
    h.frame(least.width, least.height);
    // Copied, because the frame below may rebuild the list that the pointer leads into.
    const Rect grade = *placed_rect<zui::Button_ctrl>(h.editor);
    h.click(grade.x + grade.w / 2, grade.y + grade.h / 2, pointer_button_right);
    h.frame(least.width, least.height);
    ASSERT_TRUE(h.editor.resolver()->popover());
    const Rect r = h.editor.resolver()->popover()->placement;
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.x + r.w, least.width);
    EXPECT_LE(r.y + r.h, least.height);
}

TEST(EditorLook, EachSchemeClearsAndPaintsItsOwnColours) {
    struct Scheme {
        const char* setting;
        std::uint32_t ground;
        std::uint32_t body;
        std::uint32_t accent;
    };
    Editor_harness h;
    for (const Scheme s : {Scheme{"light", 0xffffffff, 0xffc8c8c8, 0xffd62938},
                           Scheme{"dark", 0xff000000, 0xff2b2732, 0xffd52941}}) {
        SCOPED_TRACE(s.setting);
        // Set directly on one open editor, without the file, so the second round also checks the
        // change from light to dark.
        h.editor.apply_prefs({{"color_scheme", std::string(s.setting)}});
        h.frame(632, 480);
        const Knob_geometry k = slam_geometry(h.editor);
        EXPECT_EQ(h.pixel(3, 3), s.ground);
        // Half a radius from the centre is well inside the disc, where no antialiased edge alters
        // the exact colour.
        EXPECT_EQ(h.pixel(int(k.cx + k.r / 2), int(k.cy)), s.body) << "right of the centre, off the pointer";
        // Slam at 0 points 135 degrees anticlockwise from the top, down to the left.
        const double d = k.r / 2 / std::numbers::sqrt2;
        // Equal steps left and down of r / (2 * sqrt 2) come to half a radius along the diagonal.
        EXPECT_EQ(h.pixel(int(std::lround(k.cx - d)), int(std::lround(k.cy + d))), s.accent);
    }
}

TEST(EditorLook, OnlyTheExactNameDarkSelectsTheDarkScheme) {
    Editor_harness h;
    // The first entry spells out the pair type for the rest. The text is case-sensitive, and a
    // setting of the wrong type, here a bool, counts as light.
    for (const auto& [value, dark] : {std::pair<Pref_value, bool>{std::string("dark"), true},
                                      {std::string("Dark"), false},
                                      {true, false},
                                      {std::string("light"), false}}) {
        h.editor.apply_prefs({{"color_scheme", value}});
        EXPECT_EQ(h.editor.dark(), dark);
        EXPECT_EQ(h.editor.environment()->palette.entries, make_palette(dark).entries);
    }
    h.editor.apply_prefs({});
    EXPECT_FALSE(h.editor.dark()) << "no setting means light";
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds a state with nothing but the preferences in it and asks for the label directly, without
// drawing.
std::string scheme_label(const Plug_editor& editor) {
    zui::State_view state;
    state.prefs = editor.prefs();
    return Plug_editor::color_scheme_label(state);
}

TEST(EditorLook, TheSchemeButtonStoresTheSchemeAndASecondInstancePicksItUp) {
    Editor_harness first;
    // Both editors use the same settings file, which is how a change in one can reach the other.
    Editor_harness second;
    const Rect* button = placed_rect<zui::Button>(first.editor, 0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(scheme_label(first.editor), "Light");

    first.click(button->x + button->w / 2, button->y + button->h / 2);
    // The click goes out through the settings store, so frames are drawn until the new scheme has
    // come back.
    first.frame_until([&] { return first.editor.dark(); });
    const std::string stored = read_file(settings_file());
    EXPECT_NE(stored.find("\"color_scheme\": \"dark\""), std::string::npos) << stored;
    EXPECT_NE(stored.find("\"harness\": true"), std::string::npos) << "other settings survive";

    // This editor got no input: the change can reach it just through the shared settings.
    second.frame_until([&] { return second.editor.dark(); });
    EXPECT_EQ(scheme_label(second.editor), "Dark");
    second.frame();
    EXPECT_EQ(second.pixel(3, 3), 0xff000000u);

    // Both windows have the same size, so the button found in the first editor is at the same
    // place in the second.
    second.click(button->x + button->w / 2, button->y + button->h / 2);
    // One frame takes in the queued click; after that it is the first editor that has to notice.
    second.frame();
    first.frame_until([&] { return !first.editor.dark(); });
}

TEST(EditorLook, TheSystemsDarkModeChangesNothingOnScreen) {
    Editor_harness h;
    // The editor keeps the system's setting apart from the scheme it draws with, which follows the
    // stored preference.
    h.editor.on_dark_mode_changed(Dark_mode_changed{true});
    EXPECT_TRUE(h.editor.system_dark());
    EXPECT_FALSE(h.editor.environment()->dark);
    h.frame();
    EXPECT_EQ(h.pixel(3, 3), 0xffffffffu);
}

TEST(Tooltips, ParametersWithoutAHintGetAnEmptyText) {
    EXPECT_EQ(tooltip_text(0), "Enables Pelmot.");
    // Id 5 is the first past the harness's five values and 1000 is far beyond; the lookup has to
    // answer both with an empty text.
    EXPECT_EQ(tooltip_text(5), "");
    EXPECT_EQ(tooltip_text(1000), "");
}

TEST(PlugEditor, ASecondViewFindsTheSameWorldAndTheMetersHeldLevels) {
    Editor_harness h;
    const zui::Environment* environment = h.editor.environment();
    const zui::Layout_resolver* resolver = h.editor.resolver();
    h.meters = {0.5, 0.25};
    h.frame();
    h.hide();
    // A repeated call has to keep what the first one built, which the unchanged pointers below
    // show.
    h.editor.create_gui_once();
    h.show();
    EXPECT_EQ(h.editor.environment(), environment);
    EXPECT_EQ(h.editor.resolver(), resolver);
    // No frame has been drawn since the view was shown, so the level of 0.5 was kept from the view
    // before.
    EXPECT_EQ(find_widget<zui::Peak_meter>(h.editor, 0)->held(), 0.5);
}

TEST(PlugEditor, ReopeningAfterAGripResizeAsksOnceForTheLastSize) {
    Editor_harness h(Format_code::aax);
    h.frame();
    // The grip is 12 units in from the bottom right corner. Dragging it by 84 and 60 takes 316 x
    // 240 to 400 x 300.
    h.press(304, 228);
    h.frame();
    h.move(388, 288);
    h.frame();
    h.release(388, 288, pointer_button_left, 0);
    h.frame();
    EXPECT_EQ(h.editor.resolver()->stored_size(), (View_size{400, 300}));
    h.hide();
    // Drops the requests made during the drag, so that what is left at the end comes from
    // reopening.
    h.take_actions();

    h.show(Format_code::aax);
    h.frame(400, 300);
    // The second frame shows that the request is made once and not repeated.
    h.frame(400, 300);
    const std::vector<Ui_action> actions = h.take_actions();
    ASSERT_EQ(actions.size(), 1u);
    const auto* resize = std::get_if<Request_resize>(&actions[0]);
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(resize->width, 400);
    EXPECT_EQ(resize->height, 300);
}

TEST(PlugEditor, AtTheDesignSizeReopeningAsksForNoSize) {
    Editor_harness h(Format_code::aax);
    h.frame();
    h.hide();
    h.show(Format_code::aax);
    h.frame();
    // Nothing was taken earlier, so this covers the first opening as well as the second.
    EXPECT_TRUE(h.take_actions().empty());
}

TEST(PlugEditor, HidingInMidDragLeavesNoDragForTheNextView) {
    Editor_harness h;
    h.frame();
    const Knob_geometry k = slam_geometry(h.editor);
    h.press(k.cx, k.cy);
    h.frame();
    h.move(k.cx, k.cy - 20);
    h.frame();
    // Taking the actions also empties the list, so the last check sees just what the new view was
    // sent.
    EXPECT_FALSE(h.take_actions().empty()) << "the drag began";

    h.hide();
    h.show();
    // A move with no press in this view: if the editor still held the drag, it would change the
    // value.
    h.move(k.cx, k.cy - 60);
    h.frame();
    // The release has no click, so it could produce nothing but the end of a drag left over.
    h.release(k.cx, k.cy - 60, pointer_button_left, 0);
    h.frame();
    EXPECT_TRUE(h.take_actions().empty()) << "neither a stray value nor a stray end reaches the new view";
}

TEST(PlugEditor, HidingDropsTheShadowImagesAndShowingPaintsThemAgain) {
    Editor_harness h;
    h.frame();
    h.click(268, 212); // Info
    h.frame();
    h.frame();
    ASSERT_TRUE(h.editor.resolver()->modal());
    // At least one image of the whole window at four bytes a pixel, 303,360 bytes.
    EXPECT_GE(h.editor.resolver()->shadow_bytes(), 316u * 240 * 4);
    // The modal covers x from 38 and y from 15 at this size, so (5, 5) shows the backdrop beside
    // it.
    const std::uint32_t backdrop = h.pixel(5, 5);
    h.hide();
    EXPECT_EQ(h.editor.resolver()->shadow_bytes(), 0u);
    h.show();
    h.frame();
    // The modal stays open across hiding; the images are what is given up and painted again.
    ASSERT_TRUE(h.editor.resolver()->modal());
    EXPECT_EQ(h.pixel(5, 5), backdrop);
}

TEST(PlugEditor, AHiddenEditorOnlyFillsItsBackground) {
    Editor_harness h(Format_code::aax);
    h.frame();
    EXPECT_EQ(h.pixel(311, 235), 0xff000000u) << "the grip of a resizable view";
    // Called on the editor itself, not through h.hide(), so the harness keeps its view, goes on
    // drawing and would still collect actions.
    h.editor.on_gui_hide(); // the view still exists, and its window paints once more
    h.click(200, 40);       // the power button
    h.frame();
    // frame() clears the canvas to black first, so white here shows that the editor did paint its
    // background.
    EXPECT_EQ(h.pixel(311, 235), 0xffffffffu);
    EXPECT_EQ(h.pixel(200, 40), 0xffffffffu);
    EXPECT_TRUE(h.take_actions().empty()) << "nothing reaches the view after it was hidden";
}

TEST(PlugEditor, ACreationThatFailsLeavesNothingForShowOrDrawAndTheNextOneWorks) {
    if (!Allocation_watch::available())
        GTEST_SKIP() << "allocations cannot be made to fail here";
    // Every allocation of the resolver's size fails in turn, the resolver's own among them, until a
    // creation gets through.
    bool created = false;
    // If a creation makes two allocations of this size, rounds 1 and 2 fail and round 3 gets
    // through. The bound ends the loop should creation keep failing.
    for (std::size_t nth = 1; !created && nth < 100; ++nth) {
        SCOPED_TRACE("allocation " + std::to_string(nth) + " of the resolver's size fails");
        Task_manager tasks;
        Plug_editor editor(tasks.actor());
        try {
            // Lives inside the try block, so it is gone before the handler runs and the checks
            // below allocate normally.
            Allocation_watch watch;
            watch.fail(sizeof(zui::Layout_resolver), nth);
            editor.on_gui_create();
            created = true;
        } catch (const std::bad_alloc&) {
        }
        if (created)
            break;
        // The environment must not outlive a failed creation, or showing and drawing would find
        // half of what they need.
        ASSERT_EQ(editor.environment(), nullptr) << "an environment without its resolver";
        Action_list actions;
        // Showing after a failed creation has to be ignored and leave the editor not shown.
        editor.on_gui_show(Edit_context{&actions, Format_code::aax});
        EXPECT_FALSE(editor.shown());
        const sk_sp<SkSurface> surface = SkSurface::MakeRasterN32Premul(316, 240);
        // A ground of its own colour, so that one untouched pixel tells that draw_frame() left the
        // canvas alone.
        surface->getCanvas()->clear(SK_ColorBLUE);
        zui::Frame_context frame{.canvas = surface->getCanvas(), .size = {316, 240}};
        editor.draw_frame(frame);
        SkPixmap pixels;
        ASSERT_TRUE(surface->peekPixels(&pixels));
        EXPECT_EQ(pixels.getColor(100, 100), SK_ColorBLUE) << "nothing is drawn";
        // The same editor is tried again with no failure armed, so remains of the failed attempt
        // must not get in its way.
        editor.on_gui_create();
        EXPECT_NE(editor.resolver(), nullptr);
        EXPECT_NE(editor.environment(), nullptr);
    }
    EXPECT_TRUE(created);
}

} // namespace
} // namespace moxa::testing
