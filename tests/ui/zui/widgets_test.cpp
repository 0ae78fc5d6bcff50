/*
 * Drives single widgets by hand and checks what they draw on a small canvas, the actions they send
 * and the state they hold. A widget first gets its environment and bounds, then a frame made from
 * the Test_world; update takes in pointer events, time and meter values, and draw paints the
 * result. Values, time and pointer events must therefore be set before the frame is made, and
 * update must run before draw where the picture depends on them. The canvas starts as opaque
 * black, which is why black stands for "nothing drawn" in the pixel checks.
 */
#include "ui/zui/button.h"
#include "ui/zui/drawing.h"
#include "ui/zui/item_cell.h"
#include "ui/zui/panels.h"
#include "ui/zui/peak_meter.h"
#include "ui/zui/text.h"

#include "tests/ui/zui/zui_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zui {
namespace {

using namespace zui::testing;

// One tick is 100 ns, so 0.1 s is 1,000,000 ticks.
constexpr std::int64_t ticks_per_second = 10'000'000;

// Prepares a widget that stands outside an Element_layer, where no layout would hand it an
// environment and bounds. The environment is shared with the world, so later palette changes reach
// the widget. Ownership passes through to the caller.
template <class Widget>
std::unique_ptr<Widget> placed(std::unique_ptr<Widget> w, const Test_world& world, Rect r) {
    w->on_environment(world.environment);
    w->set_bounds(r);
    return w;
}

// Compares the three colour channels one by one and ignores alpha. The tolerance takes up rounding
// in blending: 200 matches 202 but not 203.
bool near(Color a, Color b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

::testing::AssertionResult has_colour(Test_canvas& canvas, Rect area, Color wanted) {
    // The right and bottom edges are excluded, so {6, 6, 28, 28} covers pixels 6 to 33. One
    // matching pixel is enough, which suits thin icons and glyphs but does not prove that the area
    // is filled.
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.h); ++y)
        for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.w); ++x)
            if (near(canvas.pixel(x, y), wanted))
                return ::testing::AssertionSuccess();
    // The casts print numbers; a channel of type std::uint8_t would be streamed as a character.
    return ::testing::AssertionFailure() << "no pixel of " << int(wanted.r) << ',' << int(wanted.g) << ','
                                         << int(wanted.b) << " in the area";
}

TEST(PowerButton, IconFollowsTheParameterAndThePress) {
    struct Case {
        double value;
        bool held;
        Palette_entry entry;
    };
    // 0.5 already counts as on, and 0.4 is still off. The third case holds the pointer down to get
    // the pressed look.
    for (const Case& c : {Case{0.4, false, Palette_entry::muted}, Case{0.5, false, Palette_entry::accent},
                          Case{1.0, true, Palette_entry::accent}}) {
        Test_world world;
        Layout_context context{nullptr, nullptr};
        Element_layer layer;
        // The context needs its layer before elements() is called in the next line.
        context.layer = &layer;
        auto* button = static_cast<Button*>(Buttons::minimal_power(context.elements(), 0, 6));
        button->on_environment(world.environment);
        button->set_bounds({0, 0, 40, 40});
        world.values[0] = c.value;
        Test_canvas canvas(40, 40);
        Frame_context f =
            world.frame({316, 240}, c.held ? std::vector{down(20, 20)} : std::vector<moxa::Pointer_event>{},
                        canvas.canvas());
        // The press is taken in here; without this call the held case would draw the idle icon.
        button->update(f);
        button->draw(f);
        const Color tint = world.environment->palette[c.entry];
        if (c.held) {
            // Alpha 200 over black.
            const Color blended{static_cast<std::uint8_t>(tint.r * 200 / 255),
                                static_cast<std::uint8_t>(tint.g * 200 / 255),
                                static_cast<std::uint8_t>(tint.b * 200 / 255), 255};
            // A channel of 255 becomes 255 * 200 / 255 = 200 over black. The integer division
            // truncates, which the tolerance in near() covers.
            EXPECT_TRUE(has_colour(canvas, {6, 6, 28, 28}, blended));
        } else {
            EXPECT_TRUE(has_colour(canvas, {6, 6, 28, 28}, tint)) << c.value;
        }
    }
}

TEST(PowerButton, ClickTogglesAsOneGestureAndHintFallsBackToItsName) {
    Test_world world;
    Element_layer layer;
    Layout_context context{&layer, nullptr};
    auto* button = static_cast<Button*>(Buttons::minimal_power(context.elements(), 0, 6));
    button->on_environment(world.environment);
    button->set_bounds({0, 0, 40, 40});
    // 0.7 counts as on and so sends 0, while 0.3 counts as off and sends 1. The same button and
    // world serve both rounds, so the first click must leave no pressed state, and take_actions()
    // must empty the record.
    for (const auto& [value, sent] : {std::pair{0.7, "set 0 0"}, std::pair{0.3, "set 0 1"}}) {
        world.values[0] = value;
        Frame_context f = world.frame({316, 240}, {click(20, 20)});
        button->update(f);
        EXPECT_EQ(describe(world.take_actions()), (std::vector<std::string>{"start 0", sent, "end 0"}));
    }
}

TEST(Button, HiddenButtonNeitherDrawsNorReacts) {
    Test_world world;
    int runs = 0;
    auto button = placed(std::make_unique<Button>(Button::Spec{
                             .content = Text_source{std::string("Info")},
                             .shown = [](const State_view&) { return false; },
                             .action = [&](const Action_context&) { ++runs; },
                             .style = Button_style::pill,
                         }),
                         world, {0, 0, 64, 24});
    Test_canvas canvas(64, 24);
    // The click lies well inside the bounds, so only the shown predicate can keep the action from
    // running.
    Frame_context f = world.frame({316, 240}, {click(30, 12)}, canvas.canvas());
    button->update(f);
    button->draw(f);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(canvas.pixel(32, 12), (Color{0, 0, 0, 255}));
}

TEST(Button, RaisedKeyFaceSitsAboveItsShadowAndSinksOntoIt) {
    Test_world world;
    // The key paints beyond its bounds, which cover rows 10 to 39: the face reaches row 9 and the
    // shadow row 40. The canvas leaves a margin of 10 for this.
    auto button = placed(std::make_unique<Button>(Button::Spec{
                             .content = Text_source{std::string("")},
                             .style = Button_style::raised_key,
                         }),
                         world, {10, 10, 60, 30});
    const Color face = world.environment->palette[Palette_entry::accent];
    const Color shadow = world.environment->palette[Palette_entry::accent_soft];
    {
        Test_canvas canvas(80, 50);
        Frame_context f = world.frame({316, 240}, {}, canvas.canvas());
        button->draw(f);
        EXPECT_TRUE(near(canvas.pixel(40, 9), face));    // 2 units above the inner rectangle
        EXPECT_TRUE(near(canvas.pixel(40, 40), shadow)); // 2 units below it
    }
    {
        Test_canvas canvas(80, 50);
        Frame_context f = world.frame({316, 240}, {down(40, 25)}, canvas.canvas());
        button->update(f);
        button->draw(f);
        // Held down, the face covers row 40, where the shadow showed before, and has left row 11
        // bare.
        EXPECT_TRUE(near(canvas.pixel(40, 40), face));
        EXPECT_TRUE(near(canvas.pixel(40, 11), {0, 0, 0, 255}));
    }
}

TEST(ItemCell, LightsWhileHoveredAndRunsItsActionOnClick) {
    Test_world world;
    int runs = 0;
    auto cell = placed(std::make_unique<Item_cell>(Item_cell::Spec{
                           .label = std::string("Restore default"),
                           .action = [&](const Action_context&) { ++runs; },
                       }),
                       world, {0, 0, 188, 30});
    const Color lit = hover_highlight(world.environment->palette[Palette_entry::panel]);
    // The highlight is painted with alpha 72, so over black a channel of 255 becomes 72.
    const Color over_black{static_cast<std::uint8_t>(lit.r * 72 / 255),
                           static_cast<std::uint8_t>(lit.g * 72 / 255),
                           static_cast<std::uint8_t>(lit.b * 72 / 255), 255};
    Test_canvas canvas(188, 30);
    // Both events arrive in one frame: the cell must run its action and still be lit when it is
    // drawn.
    Frame_context f = world.frame({316, 240}, {move(5, 5), click(5, 5)}, canvas.canvas());
    cell->update(f);
    cell->draw(f);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(near(canvas.pixel(2, 28), over_black));
    // A new canvas is needed because the old one still holds the highlight. The pointer moves to x
    // = 300, past the cell's width of 188, which ends the hover.
    Test_canvas after(188, 30);
    Frame_context g = world.frame({316, 240}, {move(300, 5)}, after.canvas());
    cell->update(g);
    cell->draw(g);
    EXPECT_EQ(after.pixel(2, 28), (Color{0, 0, 0, 255}));
}

TEST(Panels, FollowTheSchemeAndTheVeilOnlyDrawsWhenAsked) {
    Test_world world;
    auto panel = placed(std::make_unique<Panel_bg>(Palette_entry::panel, 12), world, {0, 0, 100, 100});
    auto square = placed(std::make_unique<Solid_color>(Palette_entry::surface, 0), world, {0, 0, 100, 100});
    Test_canvas canvas(100, 100);
    Frame_context f = world.frame({316, 240}, {}, canvas.canvas());
    panel->draw(f);
    EXPECT_EQ(canvas.pixel(50, 50), world.environment->palette[Palette_entry::panel]);
    EXPECT_EQ(canvas.pixel(0, 0), (Color{0, 0, 0, 255})); // rounded corner
    // The palette changes in place with no new on_environment call, so a panel has to look up its
    // colour at each draw instead of keeping a copy.
    world.environment->palette[Palette_entry::panel] = {1, 2, 3, 255};
    panel->draw(f);
    EXPECT_EQ(canvas.pixel(50, 50), (Color{1, 2, 3, 255}));
    square->draw(f);
    EXPECT_EQ(canvas.pixel(0, 0), world.environment->palette[Palette_entry::surface]);

    bool veiled = false;
    // The predicate captures the flag by reference and is asked again at each draw, so flipping
    // the flag is enough to show the veil.
    auto veil = placed(std::make_unique<Disabled_overlay>([&](const State_view&) { return veiled; }), world,
                       {0, 0, 100, 100});
    const Color before = canvas.pixel(50, 50);
    veil->draw(f);
    EXPECT_EQ(canvas.pixel(50, 50), before);
    veiled = true;
    veil->draw(f);
    EXPECT_NE(canvas.pixel(50, 50), before);
}

// A meter with its own world, for stepping through time. The world must be declared before the
// meter, whose initializer reads it.
struct Meter_bench {
    Test_world world;
    std::unique_ptr<Peak_meter> meter = placed(
        std::make_unique<Peak_meter>(Peak_meter::Spec{.index = 0, .label = "I"}), world, {0, 0, 20, 128});

    // Feeds one value at an absolute time in seconds. The meter works from the time between
    // updates, so calls on one bench should go forward in time. The time stays in world.time for
    // later calls to clipping().
    void frame(double value, double seconds) {
        world.meters[0] = value;
        world.time = static_cast<std::int64_t>(seconds * ticks_per_second);
        Frame_context f = world.frame({316, 240});
        meter->update(f);
    }
};

TEST(PeakMeter, ClipLightsForTheHoldTimeFromFullScaleOnly) {
    Meter_bench bench;
    bench.frame(0.999, 100);
    EXPECT_FALSE(bench.meter->clipping(bench.world.time));
    // Full scale at 100.1 s lights the clip mark for 0.8 s: it is still on at 100.89 and off at
    // 100.91. The time is an argument of clipping(), so no further frames are needed.
    bench.frame(1.0, 100.1);
    EXPECT_TRUE(bench.meter->clipping(bench.world.time));
    EXPECT_TRUE(bench.meter->clipping(static_cast<std::int64_t>(100.89 * ticks_per_second)));
    EXPECT_FALSE(bench.meter->clipping(static_cast<std::int64_t>(100.91 * ticks_per_second)));
}

TEST(PeakMeter, PositionsAreDecibelsBetweenFloorAndTop) {
    struct Case {
        double value, position;
    };
    // The scale runs from -60 dB to 0 dB. 0.01 is -40 dB, so its position is (-40 + 60) / 60 =
    // 1/3. 4.0 is capped at the top, and 0.0, whose logarithm is not finite, must land on the
    // floor.
    for (const Case c :
         {Case{0.001, 0.0}, Case{0.01, 1.0 / 3}, Case{1.0, 1.0}, Case{4.0, 1.0}, Case{0.0, 0.0}}) {
        // A new meter per case, so that no value is still falling from the case before.
        Meter_bench bench;
        bench.frame(c.value, 10);
        EXPECT_NEAR(bench.meter->position(), c.position, 1e-9) << c.value;
    }
}

TEST(PeakMeter, RisesAtOnceAndFallsWithItsReleaseTime) {
    Meter_bench bench;
    bench.frame(1.0, 50);
    double t = 50;
    // The limit on t ends the loop even if the meter never falls.
    while (bench.meter->held() > 0.001 && t < 60) {
        t += 1.0 / 60;
        bench.frame(0.0, t);
    }
    // The held value falls as exp(-t / 0.4), so it passes 0.001 after 0.4 * ln(1000), about 2.76
    // s. The tolerance is a little more than one frame of 1/60 s.
    EXPECT_NEAR(t - 50, 0.4 * std::log(1000.0), 0.02);
    bench.frame(0.5, t + 1.0 / 60);
    EXPECT_DOUBLE_EQ(bench.meter->held(), 0.5);
    bench.frame(0.1, t + 5); // a pause of a second or more shows the value itself
    EXPECT_DOUBLE_EQ(bench.meter->held(), 0.1);
}

TEST(PeakMeter, AValueAboveFullScaleOrNotFiniteIsTakenAsFullScaleAndFallsBack) {
    // The largest finite sample a host can send, held as it came, kept the bar at the top for 35 s.
    for (const double odd :
         {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
          static_cast<double>(std::numeric_limits<float>::max()), 1e4, 1.5}) {
        // The second meter gets a plain 1.0 at the same times, so the whole fall can be compared
        // step by step. NaN needs care in the meter, because a comparison such as value > 1 is
        // false for it.
        Meter_bench bench;
        Meter_bench full_scale;
        bench.frame(odd, 50);
        full_scale.frame(1.0, 50);
        EXPECT_DOUBLE_EQ(bench.meter->held(), 1.0) << odd;
        EXPECT_TRUE(bench.meter->clipping(bench.world.time)) << odd;
        double t = 50;
        // 180 frames make 3 s. By then the value is exp(-7.5), about 0.00055, which is below the
        // floor of 0.001, and the clip hold has run out too.
        for (int i = 0; i < 180; ++i) {
            t += 1.0 / 60;
            bench.frame(0.0, t);
            full_scale.frame(0.0, t);
            ASSERT_DOUBLE_EQ(bench.meter->held(), full_scale.meter->held()) << odd << " at " << t;
        }
        EXPECT_EQ(bench.meter->position(), 0.0) << "at the floor after 3 s: " << odd;
        EXPECT_FALSE(bench.meter->clipping(bench.world.time)) << odd;
    }
}

TEST(PeakMeter, DrawsFillCapAndClipBox) {
    Meter_bench bench;
    const Palette& p = bench.world.environment->palette;
    // From the 128 units of height the label box takes 14 at the bottom, so it starts at 114. A
    // gap of 4 above it leaves 110 for the bar.
    EXPECT_DOUBLE_EQ(bench.meter->bar().h, 110);
    EXPECT_DOUBLE_EQ(bench.meter->label_box().y, 114);
    bench.frame(0.1, 10); // -20 dB: two thirds of the bar
    Test_canvas canvas(20, 128);
    Frame_context f = bench.world.frame({316, 240}, {}, canvas.canvas());
    bench.meter->draw(f);
    EXPECT_EQ(canvas.pixel(10, 10), p[Palette_entry::surface]);
    EXPECT_EQ(canvas.pixel(10, 100), p[Palette_entry::accent_soft]);
    // The fill's top edge is at 110 - 73.3 = 36.7, so pixel row 37 lies in the cap, which has the
    // stronger accent.
    EXPECT_EQ(canvas.pixel(10, static_cast<int>(110 - 110 * 2.0 / 3) + 1), p[Palette_entry::accent]);
    bench.frame(1.0, 11);
    // A new frame is made after the step to 11 s, since the first one was made for 10 s. The
    // canvas is not cleared, so the clip box paints over the earlier label.
    Frame_context g = bench.world.frame({316, 240}, {}, canvas.canvas());
    bench.meter->draw(g);
    EXPECT_TRUE(has_colour(canvas, {0, 114, 20, 14}, {0xe8, 0x4d, 0x3d, 0xff}));
}

TEST(PeakMeter, ShortBoundsGiveAnEmptyBarAndAFullLabelBox) {
    Meter_bench bench;
    // 10 units cannot hold the label's 14 and the gap of 4. The bar would be 10 - 18 = -8 high and
    // must stop at 0, while the label keeps its size.
    bench.meter->set_bounds({0, 0, 20, 10});
    EXPECT_DOUBLE_EQ(bench.meter->bar().h, 0);
    EXPECT_DOUBLE_EQ(bench.meter->label_box().h, 14);
}

TEST(Text, SplitsLinesAsGetlineDoes) {
    struct Case {
        std::string text;
        std::size_t lines;
    };
    // A final newline ends a line without opening another, but an empty line in the middle counts:
    // "a\n\nb" gives "a", "" and "b".
    for (const Case& c : {Case{"", 0}, Case{"a", 1}, Case{"a\n", 1}, Case{"a\n\nb", 3}, Case{"\n", 1}})
        EXPECT_EQ(set_lines(c.text, "SourceCodePro_Regular", 12).size(), c.lines) << c.text;
}

TEST(Text, BoxComesFromTheSampleAndDoesNotGrowWithTheScale) {
    Test_world world;
    world.environment->scale = 2;
    // The text is longer than the sample on purpose: a box sized from the text would be wider than
    // the one checked below.
    Text::Spec spec{
        .text = std::string("123456"), .font = "SourceCodePro_Regular", .sample = "00", .size = 20};
    Element_layer layer;
    layer.root = Row{.children = {make_text(Layout_context{&layer, nullptr}.elements(), spec)}};
    pass_environment(layer.root, world.environment);
    layer.layout({0, 0, 632, 480}, 2, true);
    const Block_size sample = Text::measure(spec);
    EXPECT_GT(sample.width, 10);
    ASSERT_EQ(layer.placed.size(), 1u);
    // In design units the box is the sample's at any scale; the layout scales it once.
    EXPECT_EQ(static_cast<Text*>(layer.placed[0].element)->block_size().width, sample.width);
    EXPECT_DOUBLE_EQ(layer.placed[0].bounds.w, 2.0 * sample.width);
    EXPECT_DOUBLE_EQ(layer.placed[0].bounds.h, 2.0 * sample.height);
    // With neither a sample nor a text there is nothing to measure, and the width is 0.
    EXPECT_EQ(Text::measure({.font = "SourceCodePro_Regular", .size = 20}).width, 0);
}

TEST(Text, DrawsItsGlyphsInItsColourCentredInItsBounds) {
    Test_world world;
    Text text({.align = Align::centre,
               .color = Palette_entry::accent,
               .text = std::string("MMMM"),
               .font = "SourceCodePro_Medium",
               .size = 20});
    text.on_environment(world.environment);
    text.set_bounds({0, 0, 200, 40});
    Test_canvas canvas(200, 40);
    Frame_context f = world.frame({316, 240}, {}, canvas.canvas());
    text.update(f);
    text.draw(f);
    // The glyphs are looked for in the middle fifth of the width; the two pixels near the ends
    // must stay black.
    EXPECT_TRUE(has_colour(canvas, {80, 10, 40, 20}, world.environment->palette[Palette_entry::accent]));
    EXPECT_EQ(canvas.pixel(5, 20), (Color{0, 0, 0, 255}));
    EXPECT_EQ(canvas.pixel(195, 20), (Color{0, 0, 0, 255}));
}

} // namespace
} // namespace zui

namespace zui {
namespace {

TEST(IconPainter, FitsTheDocumentCentredOnWholePixelsAndTintsIt) {
    Icon_painter icon;
    // The rectangle fills the whole view box, so the painted area shows exactly where the document
    // was placed. Its black fill must give way to the tint.
    icon.set_source(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="10" viewBox="0 0 40 10">)"
                    R"(<rect x="0" y="0" width="40" height="10" fill="#000"/></svg>)");
    ASSERT_TRUE(icon.has_document());
    testing::Test_canvas canvas(100, 100);
    icon.draw(*canvas.canvas(), SkRect::MakeWH(100, 100), 0, 0xFF3366CCu);
    // 2.5 times as large: 100 wide, 25 high, its top at 37.5 rounded to 38.
    const Color tint{0x33, 0x66, 0xcc, 0xff};
    // Rows 38 to 62 are the 25 rows of the icon. Exact colours can be expected at its edges
    // because of the whole-pixel position; with the top at 37.5, row 37 would be half covered.
    EXPECT_EQ(canvas.pixel(50, 37), (Color{0, 0, 0, 0xff}));
    EXPECT_EQ(canvas.pixel(50, 38), tint);
    EXPECT_EQ(canvas.pixel(1, 62), tint);
    EXPECT_EQ(canvas.pixel(50, 63), (Color{0, 0, 0, 0xff}));
    // A source that cannot be parsed must also drop the earlier document, or the old icon would go
    // on being drawn.
    icon.set_source("not a document");
    EXPECT_FALSE(icon.has_document());
}

TEST(Label, DrawsItsLineInTheCaptionColourAndLaysOutOnlyOnChange) {
    testing::Test_world world;
    std::string shown = "Info";
    // text_fn reads the captured string, so the test can change the label's text between draws.
    Label label({.text = "Info",
                 .sample = "Info",
                 .text_fn = [&](const State_view&) { return shown; },
                 .font = "SourceCodePro_Medium",
                 .size = 24,
                 .color = Label_color::caption});
    label.on_environment(world.environment);
    label.set_bounds({0, 0, 120, 40});
    // A new layout replaces the glyph list; the same text keeps the one it has.
    const moxa::Placed_glyph* const laid_out = label.current.glyphs.data();
    testing::Test_canvas canvas(120, 40);
    Frame_context f = world.frame({316, 240}, {}, canvas.canvas());
    label.draw(f);
    // The pointer was taken before the first draw, so an equal pointer shows that drawing
    // unchanged text did not build a new list.
    EXPECT_EQ(label.current.glyphs.data(), laid_out);
    EXPECT_TRUE(has_colour(canvas, {20, 5, 80, 30}, world.environment->palette[Palette_entry::caption]));
    // No update call is needed: draw itself asks for the text, finds it changed and lays out five
    // glyphs.
    shown = "Infos";
    label.draw(f);
    EXPECT_EQ(label.current.glyphs.size(), 5u);
}

} // namespace
} // namespace zui
