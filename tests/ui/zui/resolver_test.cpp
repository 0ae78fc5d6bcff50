/*
 * Runs a Layout_resolver frame by frame with hand-made input and checks how it scales and centres
 * the root, opens, places and closes pop-overs, hints and modals, and divides pointer events
 * between them. Requests go into slots of the environment and take effect when a frame runs, so a
 * test asks, runs a frame and then looks at the resolver. An overlay opened in one frame is drawn
 * in the next, which is why many checks need two frames. A probe as the root counts the updates,
 * draws and events that get through to it. Other tests read pixels from a canvas or the size of
 * the shadow images.
 */
#include "ui/zui/layout_resolver.h"

#include "tests/ui/zui/zui_fixture.h"
#include "ui/zui/requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zui {
namespace {

using namespace zui::testing;

/// Counts what the resolver does to it; asks for overlays when told to.
struct Probe final : Ui_element {
    void on_environment(std::shared_ptr<const Environment> env) override { environment = std::move(env); }
    void set_bounds(const Rect& b) override { bounds = b; }
    void update(Frame_context& frame) override {
        ++updates;
        // Cancels are counted even when marked consumed, while other events count only if nothing
        // above has taken them. Adding the bool to clicks adds 1 for a click and 0 for the rest.
        for (const auto& e : frame.input.events)
            if (std::holds_alternative<moxa::Pointer_cancel>(e.data))
                ++cancels;
            else if (!e.consumed) {
                ++unconsumed;
                clicks += std::holds_alternative<moxa::Pointer_click>(e.data);
            }
    }
    void draw(const Frame_context&) override { ++draws; }
    std::shared_ptr<const Environment> environment;
    Rect bounds;
    int updates = 0, draws = 0, clicks = 0, cancels = 0;
    int unconsumed = 0; // events other than cancels that no one above took
};

struct Resolver_test : ::testing::Test {
    // The default format has no resize grip, so the corner of the window behaves like the rest of
    // it. Tests of the grip pass another format.
    explicit Resolver_test(moxa::Format_code format = moxa::Format_code::vst3) : world(format) {}

    Test_world world;
    // Set when the layout is built and pointing at an element that belongs to that layout. It is
    // null until then.
    Probe* probe = nullptr;
    std::unique_ptr<Layout_resolver> resolver;

    // Called by the tests and not by the constructor, so a test can make the resolver with a root
    // of its own instead.
    void make() {
        resolver = std::make_unique<Layout_resolver>(world.environment, [this](Layout_context context) {
            probe = context.elements().add<Probe>();
            return Node{Box{.element = probe}};
        });
    }
    // Without a canvas the frame still handles requests, layout and input, which is all that most
    // of these tests look at.
    void run(moxa::View_size size, std::vector<moxa::Pointer_event> events = {}, SkCanvas* canvas = nullptr) {
        Frame_context frame = world.frame(size, std::move(events), canvas);
        resolver->run_frame(frame);
    }
    // The anchor is in window pixels, while w and h are design units that placing multiplies by
    // the scale.
    Popover_request request(Rect anchor, std::int32_t w, std::int32_t h) {
        return {anchor, w, h, [](Layout_context) { return Node{Box{}}; }};
    }
};

TEST_F(Resolver_test, ScalesAndCentresTheDesignInTheWindow) {
    make();
    struct Case {
        moxa::View_size window;
        double scale;
        Rect content;
    };
    // The smaller of the two ratios to the 316 x 240 design decides the scale. A window of 700 x
    // 480 could grow by 2.2 across but only by 2 down, so the scale is 2 and the spare 700 - 632 =
    // 68 pixels are split into 34 on either side. At 632 x 600 the spare 120 become 60 above and
    // below.
    for (const Case& c : {Case{{632, 480}, 2, {0, 0, 632, 480}}, Case{{700, 480}, 2, {34, 0, 632, 480}},
                          Case{{632, 600}, 2, {0, 60, 632, 480}}, Case{{316, 240}, 1, {0, 0, 316, 240}}}) {
        run(c.window);
        EXPECT_DOUBLE_EQ(world.environment->scale, c.scale);
        EXPECT_DOUBLE_EQ(probe->bounds.x, c.content.x);
        EXPECT_DOUBLE_EQ(probe->bounds.y, c.content.y);
        EXPECT_DOUBLE_EQ(probe->bounds.w, c.content.w);
        EXPECT_DOUBLE_EQ(probe->bounds.h, c.content.h);
    }
}

TEST_F(Resolver_test, PopoverGoesBelowThenAboveThenBesideAndIsKeptInTheWindow) {
    make();
    run({600, 480});
    // Running a frame of this size sets the scale to 600 / 316, about 1.9. It is replaced by 2 to
    // get round numbers, and no further frame may run before the placements, as it would set the
    // scale again.
    world.environment->scale = 2;
    // Room below; centred over an anchor at x 560 it would leave the window: 600 - 400 - 10.
    auto below = resolver->place_popover(request({540, 100, 40, 20}, 200, 84), {600, 480});
    EXPECT_EQ(below.side, Popover_side::below);
    // Centred on 560, a box 400 wide would reach from 360 to 760. It is pushed back to end 10
    // before the window's edge.
    EXPECT_FLOAT_EQ(below.placement.x, 190);
    EXPECT_FLOAT_EQ(below.placement.y, 130);
    EXPECT_DOUBLE_EQ(below.placement.w, 400);
    EXPECT_DOUBLE_EQ(below.placement.h, 168);
    // Below, the box would end at 400 + 20 + 10 + 168 = 598, past the window's 480, so it goes
    // above and starts at 222.
    auto above = resolver->place_popover(request({100, 400, 40, 20}, 100, 84), {600, 480});
    EXPECT_EQ(above.side, Popover_side::above);
    EXPECT_FLOAT_EQ(above.placement.y, 400 - 168 - 10);
    // At 200 x 400 the box fits neither under the anchor, which ends at 400, nor over it, where
    // there are 100 pixels. The left side has room from 190 on.
    auto left = resolver->place_popover(request({400, 100, 40, 300}, 100, 200), {600, 480});
    EXPECT_EQ(left.side, Popover_side::left);
    EXPECT_FLOAT_EQ(left.placement.x, 400 - 200 - 10);
    // An anchor that fills the window leaves no side free, and the answer falls back to below.
    auto none = resolver->place_popover(request({0, 0, 600, 480}, 100, 100), {600, 480});
    EXPECT_EQ(none.side, Popover_side::below);
}

TEST_F(Resolver_test, PopoverTakesASideOnlyWhereTheBoxAndItsGapBothFit) {
    make();
    run({600, 480});
    world.environment->scale = 1;
    // A 100 x 84 box in a 600 x 480 window, each side with room for the box and the 10 between it and
    // the anchor exactly, then one unit less: the next side is taken instead of a clamped box over the
    // anchor.
    struct Case {
        Rect anchor;
        Popover_side side;
        float x, y;
    };
    // The rows come in pairs. With the anchor at y 366, below starts at 366 + 20 + 10 = 396 and
    // ends at 396 + 84 = 480, an exact fit; at 367 it would end at 481, so above is taken at 367 -
    // 84 - 10 = 273. The same step of one unit moves the choice from above to left and from left
    // to right. In the last row nothing fits: the side reads below, but the box is centred on the
    // anchor, at 491 / 2 - 50 = 195.5 and 240 - 42 = 198.
    const Case cases[] = {
        {{250, 366, 40, 20}, Popover_side::below, 220, 396},
        {{250, 367, 40, 20}, Popover_side::above, 220, 273},
        {{250, 94, 40, 300}, Popover_side::above, 220, 0},
        {{250, 93, 40, 300}, Popover_side::left, 140, 201},
        {{110, 0, 40, 480}, Popover_side::left, 0, 198},
        {{109, 0, 40, 480}, Popover_side::right, 159, 198},
        {{0, 0, 490, 480}, Popover_side::right, 500, 198},
        {{0, 0, 491, 480}, Popover_side::below, 195.5f, 198},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "anchor " << c.anchor.x << ", " << c.anchor.y << ", "
                                          << c.anchor.w << " x " << c.anchor.h);
        const auto placed = resolver->place_popover(request(c.anchor, 100, 84), {600, 480});
        EXPECT_EQ(placed.side, c.side);
        EXPECT_FLOAT_EQ(placed.placement.x, c.x);
        EXPECT_FLOAT_EQ(placed.placement.y, c.y);
    }
}

TEST_F(Resolver_test, PopoversAndHintsStayInsideTheWindowAtAnySizeAndAnchor) {
    make();
    // The grade list, the parameter actions without and with a second parameter, and a hint, in design
    // units; each fits in the design, so in any window.
    const moxa::View_size boxes[] = {{200, 144}, {200, 84}, {200, 183}, {150, 30}};
    // The first four windows have the shape of the design, at scales from 0.25 to 2. The last two
    // are much wider or taller, so there the content is centred with empty bands beside it or
    // above and below it. With 25 anchors and four boxes this makes 600 placements.
    for (const moxa::View_size window :
         {moxa::View_size{79, 60}, moxa::View_size{158, 120}, moxa::View_size{316, 240},
          moxa::View_size{632, 480}, moxa::View_size{900, 240}, moxa::View_size{316, 700}}) {
        run(window);
        const double s = world.environment->scale;
        // Read again after each run, because the root's bounds follow the window.
        const Rect content = probe->bounds;
        // Anchors of a small control at the corners, the edges and the middle of the design.
        for (const double fx : {0.0, 0.3, 0.5, 0.7, 1.0})
            for (const double fy : {0.0, 0.3, 0.5, 0.7, 1.0})
                for (const moxa::View_size box : boxes) {
                    // Subtracting the anchor's own size keeps it inside the content: at fx = 1 its
                    // right edge lies exactly on the content's right edge.
                    const Rect anchor{content.x + fx * (content.w - 60 * s),
                                      content.y + fy * (content.h - 50 * s), 60 * s, 50 * s};
                    const Rect r =
                        resolver->place_popover(request(anchor, box.width, box.height), window).placement;
                    SCOPED_TRACE(::testing::Message()
                                 << window.width << " x " << window.height << ", anchor at " << anchor.x
                                 << ", " << anchor.y << ", box " << box.width << " x " << box.height);
                    // These check the window's edges alone. How far a box keeps from an edge is
                    // not fixed here.
                    EXPECT_GE(r.x, 0);
                    EXPECT_GE(r.y, 0);
                    EXPECT_LE(r.x + r.w, window.width);
                    EXPECT_LE(r.y + r.h, window.height);
                }
    }
}

TEST_F(Resolver_test, OutsideClickClosesThePopoverAndTheRootNeverSeesIt) {
    make();
    run({316, 240});
    request_open(world.environment->popover_slot, request({10, 10, 20, 20}, 50, 30));
    run({316, 240});
    ASSERT_TRUE(resolver->popover());
    // The click comes in the frame right after the opening, which still updates the root. That
    // accounts for the one extra update, and the click count of 0 shows that the root did not get
    // to act on the dismissing click. The second half runs one more frame first, so that this
    // update is used up and the count must stay the same.
    const int updates = probe->updates;
    run({316, 240}, {click(300, 200)});
    EXPECT_FALSE(resolver->popover());
    EXPECT_EQ(probe->updates, updates + 1);
    EXPECT_EQ(probe->clicks, 0);
    // A right click while it is open is swallowed and the root is not updated.
    request_open(world.environment->popover_slot, request({10, 10, 20, 20}, 50, 30));
    run({316, 240});
    run({316, 240}); // the frame after an opening still updates the root, to cancel its presses
    const int before = probe->updates;
    run({316, 240}, {click(300, 200, 1, 1)});
    EXPECT_TRUE(resolver->popover());
    EXPECT_EQ(probe->updates, before);
}

TEST_F(Resolver_test, OpeningAPopoverCancelsPressesBelowIt) {
    make();
    run({316, 240});
    request_open(world.environment->popover_slot, request({10, 10, 20, 20}, 50, 30));
    // The request is still pending while this frame hands out its events, so the root gets the
    // press and no cancel yet.
    run({316, 240}, {down(100, 100)});
    EXPECT_EQ(probe->cancels, 0);
    Frame_context frame = world.frame({316, 240});
    // The press is still held in the frame after the opening, and there the root gets its single
    // cancel. Without it an element under the pop-over would go on treating its press as active.
    frame.input.pressed.insert({100, 100, 0});
    resolver->run_frame(frame);
    EXPECT_EQ(probe->cancels, 1);
}

TEST_F(Resolver_test, HintAndPopoverAreNeverShownTogether) {
    make();
    run({316, 240});
    request_open(world.environment->hint_slot, request({10, 10, 20, 20}, 50, 30));
    run({316, 240});
    ASSERT_TRUE(resolver->hint());
    // Whichever is open first wins. With the hint showing, the pop-over is refused; once the hint
    // is closed the pop-over opens, and then it is the hint that is refused.
    request_open(world.environment->popover_slot, request({10, 10, 20, 20}, 50, 30));
    run({316, 240});
    EXPECT_FALSE(resolver->popover());
    request_close(world.environment->hint_slot);
    run({316, 240});
    request_open(world.environment->popover_slot, request({10, 10, 20, 20}, 50, 30));
    run({316, 240});
    request_open(world.environment->hint_slot, request({10, 10, 20, 20}, 50, 30));
    run({316, 240});
    EXPECT_TRUE(resolver->popover());
    EXPECT_FALSE(resolver->hint());
}

TEST_F(Resolver_test, ResizeClosesPopoverAndHintAndCentresTheModalAgain) {
    make();
    run({316, 240});
    request_open(world.environment->popover_slot, request({10, 10, 20, 20}, 50, 30));
    request_open(world.environment->modal_slot,
                 Modal_request{100, 50, [](Layout_context) { return Node{Box{}}; }});
    run({316, 240});
    ASSERT_TRUE(resolver->popover());
    ASSERT_TRUE(resolver->modal());
    // The pop-over's anchor was given for the old window, so the new size closes it. The modal
    // depends on the window alone and is placed again: 100 x 50 at scale 2 is 200 x 100, centred
    // at (216, 190).
    run({632, 480});
    EXPECT_FALSE(resolver->popover());
    ASSERT_TRUE(resolver->modal());
    EXPECT_DOUBLE_EQ(resolver->modal()->rect.x, (632 - 200) / 2.0);
    EXPECT_DOUBLE_EQ(resolver->modal()->rect.h, 100);
    // An outside click asks the modal to close at the end of that frame.
    run({632, 480}, {click(5, 5)});
    // The click at (5, 5) lies outside the modal's rectangle.
    EXPECT_FALSE(resolver->modal());
}

TEST_F(Resolver_test, ShadowImagesGoWhenTheirOverlayCloses) {
    make();
    Test_canvas canvas(632, 480);
    // Events go into the first of the n frames alone, so a click is not repeated while the later
    // frames draw.
    const auto frames = [&](int n, std::vector<moxa::Pointer_event> events = {}) {
        for (int i = 0; i < n; ++i)
            run({632, 480}, i == 0 ? events : std::vector<moxa::Pointer_event>{}, canvas.canvas());
    };
    frames(1);
    EXPECT_EQ(resolver->shadow_bytes(), 0u);
    // Opened at the end of one frame, drawn in the next.
    request_open(world.environment->modal_slot,
                 Modal_request{100, 50, [](Layout_context) { return Node{Box{}}; }});
    frames(2);
    // 632 * 480 * 4 is 1213440 bytes, one picture of the whole window at four bytes a pixel. The
    // modal needs at least that, where the smaller overlays are checked just for more than
    // nothing.
    EXPECT_GE(resolver->shadow_bytes(), 632u * 480 * 4) << "the modal's backdrop covers the window";
    request_close(world.environment->modal_slot);
    // One frame is enough both to close the overlay and to drop its images, so no memory stays
    // behind until a later overlay opens.
    frames(1);
    EXPECT_EQ(resolver->shadow_bytes(), 0u) << "after the modal";

    request_open(world.environment->popover_slot, request({300, 10, 20, 20}, 100, 60));
    frames(2);
    EXPECT_GT(resolver->shadow_bytes(), 0u);
    // At scale 2 this pop-over covers x 210 to 410 and y 40 to 160, so the click is well outside
    // and closes it.
    frames(1, {click(600, 450)});
    ASSERT_FALSE(resolver->popover());
    EXPECT_EQ(resolver->shadow_bytes(), 0u) << "after the pop-over";

    request_open(world.environment->hint_slot, request({300, 10, 20, 20}, 100, 20));
    frames(2);
    EXPECT_GT(resolver->shadow_bytes(), 0u);
    request_close(world.environment->hint_slot);
    frames(1);
    EXPECT_EQ(resolver->shadow_bytes(), 0u) << "after the hint";

    // A window of another size closes the pop-over without a request.
    request_open(world.environment->popover_slot, request({300, 10, 20, 20}, 100, 60));
    frames(2);
    EXPECT_GT(resolver->shadow_bytes(), 0u);
    // The canvas keeps its size; what closes the pop-over is the window size passed with the
    // frame.
    run({600, 480}, {}, canvas.canvas());
    EXPECT_EQ(resolver->shadow_bytes(), 0u) << "after the resize";
}

TEST_F(Resolver_test, ZeroSizedWindowLaysOutAndDrawsNothing) {
    make();
    // The canvas starts in an unusual colour, so even a clear to black or white would show in the
    // pixel check at the end.
    Test_canvas canvas(8, 8, {1, 2, 3, 255});
    // Either side being zero or negative is enough to skip the frame. The click is not delivered,
    // and the scale keeps its value of 1, so no size derived from it becomes zero.
    for (moxa::View_size size : {moxa::View_size{0, 0}, moxa::View_size{0, 240}, moxa::View_size{316, -5}}) {
        run(size, {click(0, 0)}, canvas.canvas());
        EXPECT_EQ(probe->draws, 0);
        EXPECT_EQ(probe->updates, 0);
        EXPECT_DOUBLE_EQ(world.environment->scale, 1.0);
    }
    EXPECT_EQ(canvas.pixel(4, 4), (Color{1, 2, 3, 255}));
}

// Differs from the base fixture in the format alone, which is what brings the resize grip into
// play.
struct Grip_test : Resolver_test {
    Grip_test() : Resolver_test(moxa::Format_code::aax) {}
};

TEST_F(Grip_test, DragEmitsSizesAndTheReleaseKeepsTheLast) {
    make();
    run({316, 240});
    // The pointer travels 84 to the right and 60 down, and 316 + 84 by 240 + 60 is 400 x 300. The
    // move and the release each emit a resize, hence the same size twice.
    run({316, 240}, {down(304, 228), move(388, 288)});
    run({316, 240}, {up(388, 288)});
    EXPECT_EQ(describe(world.take_actions()), (std::vector<std::string>{"resize 400 300", "resize 400 300"}));
    EXPECT_EQ(resolver->stored_size(), (moxa::View_size{400, 300}));
    EXPECT_EQ(probe->unconsumed, 0) << "the grip takes its press, moves and release";
    // The next drag starts from the stored size; the host resizing the window mid-drag does not stop it.
    run({400, 300}, {down(390, 290), move(380, 280)});
    // Sizes are measured from the press and from the size stored at that time. From (390, 290) to
    // (370, 290) is 20 less in width, so 400 x 300 becomes 380 x 300, although the window is 500
    // wide by now.
    run({500, 300}, {move(370, 290)});
    EXPECT_EQ(describe(world.take_actions()), (std::vector<std::string>{"resize 390 290", "resize 380 300"}));
}

TEST_F(Grip_test, NeverAsksForLessThanAQuarterOfTheDesign) {
    make();
    run({316, 240});
    // The pointer ends far beyond the upper left corner, which would give a negative size. The
    // result stops at 316 / 4 = 79 by 240 / 4 = 60, for the move as well as for the release.
    run({316, 240}, {down(310, 234), move(-500, -400), up(-500, -400)});
    EXPECT_EQ(describe(world.take_actions()), (std::vector<std::string>{"resize 79 60", "resize 79 60"}));
    EXPECT_EQ(resolver->stored_size(), (moxa::View_size{79, 60}));
}

TEST_F(Grip_test, IsDrawnInTheCorner) {
    make();
    Test_canvas canvas(316, 240);
    run({316, 240}, {}, canvas.canvas());
    // The first point lies on a mark of the grip. The second is close to it and stays black, so
    // the grip is not a filled patch.
    EXPECT_EQ(canvas.pixel(310, 230), (Color{0x88, 0x88, 0x88, 0xff}));
    EXPECT_EQ(canvas.pixel(311, 235), (Color{0, 0, 0, 0xff}));
}

TEST_F(Resolver_test, VstViewHasNoGripAndDragsInTheCornerReachTheRoot) {
    make();
    Test_canvas canvas(316, 240);
    // The press is in the corner where the other format has its grip. All five events must reach
    // the root unconsumed, and the pixel that is grey with a grip stays black.
    run({316, 240}, {down(310, 234), move(250, 220), move(200, 200), up(200, 200), click(310, 234)},
        canvas.canvas());
    EXPECT_TRUE(world.take_actions().empty());
    EXPECT_EQ(probe->unconsumed, 5) << "the press, both moves, the release and the click";
    EXPECT_EQ(canvas.pixel(310, 230), (Color{0, 0, 0, 0xff}));
}

TEST_F(Resolver_test, DismissClickRefusesAPopoverRequestedInTheSameFrame) {
    struct Opener final : Ui_element {
        Layout_resolver* resolver = nullptr;
        std::shared_ptr<const Environment> environment;
        void on_environment(std::shared_ptr<const Environment> env) override { environment = std::move(env); }
        void set_bounds(const Rect&) override {}
        // Asks for a pop-over at each update, as an element might that keeps wanting its list
        // open.
        void update(Frame_context&) override {
            request_open(
                environment->popover_slot,
                Popover_request{{10, 10, 20, 20}, 50, 30, [](Layout_context) { return Node{Box{}}; }});
        }
        void draw(const Frame_context&) override {}
    };
    resolver = std::make_unique<Layout_resolver>(world.environment, [&](Layout_context context) {
        return Node{Box{.element = context.elements().add<Opener>()}};
    });
    run({316, 240});
    ASSERT_TRUE(resolver->popover());
    // The click dismisses the open pop-over, while the root, still updated in the frame after an
    // opening, asks for a new one. That request has to be refused, or the pop-over would be back
    // at once and a click could not close it.
    run({316, 240}, {click(300, 200)});
    EXPECT_FALSE(resolver->popover());
}

} // namespace
} // namespace zui

namespace zui {
namespace {

TEST(Grip, AppearsWhenTheFormatArrivesAfterTheFirstLayout) {
    testing::Test_world world(moxa::Format_code::vst3);
    Layout_resolver resolver(world.environment, [](Layout_context) { return Node{Box{}}; });
    Frame_context first = world.frame({316, 240});
    resolver.run_frame(first);
    // The format changes after a frame has already been laid out without a grip, so the grip must
    // not depend on what was known at the first layout. The drag then moves by 20 and 16, from 316
    // x 240 to 336 x 256, and with no release there is one resize.
    world.environment->edit_context.format = moxa::Format_code::aax;
    Frame_context drag = world.frame({316, 240}, {testing::down(310, 234), testing::move(330, 250)});
    resolver.run_frame(drag);
    EXPECT_EQ(testing::describe(world.take_actions()), (std::vector<std::string>{"resize 336 256"}));
}

} // namespace
} // namespace zui

namespace zui {
namespace {

TEST(LayoutState, PendingChangesOfTheSameKindRebuildTheLayout) {
    testing::Test_world world;
    int builds = 0;
    std::int64_t seen = 0;
    Layout_resolver resolver(
        world.environment,
        [&](Layout_context context) {
            ++builds;
            // Both calls throw if the key is absent or holds another kind of value. A layout can
            // read its state this directly because changes keep the kind of each value.
            seen = std::get<std::int64_t>(context.state->values.at("page"));
            return Node{Box{}};
        },
        Layout_state{{"page", std::int64_t{1}}});
    Frame_context f = world.frame({316, 240});
    resolver.run_frame(f);
    EXPECT_EQ(builds, 1);
    // Three changes wait for the next frame. The first has a known key and the right kind and is
    // applied, the second offers a string where an integer is stored, and the third names a key
    // that the initial state lacks. Together they cause one rebuild, which sees the value 2.
    world.environment->layout_state->change("page", std::int64_t{2});
    world.environment->layout_state->change("page", std::string("wrong kind"));
    world.environment->layout_state->change("missing", true);
    resolver.run_frame(f);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(world.environment->layout_state->values.contains("missing"));
    // With nothing pending the layout is kept as it is.
    resolver.run_frame(f);
    EXPECT_EQ(builds, 2);
}

TEST(Resolver, DebugOutlinesEveryPlacedRectangle) {
    testing::Test_world world;
    Layout_resolver resolver(world.environment, [](Layout_context) {
        return Node{Row{.padding = {10, 10, 10, 10}, .children = {Box{}}}};
    });
    testing::Test_canvas canvas(316, 240);
    Frame_context f = world.frame({316, 240}, {}, canvas.canvas());
    // The second argument turns the outlines on. At scale 1 the padding puts the box's left edge
    // at x 10, where the red line must be, while x 20 stays black because the rectangle is
    // outlined and not filled.
    resolver.run_frame(f, true);
    EXPECT_EQ(canvas.pixel(10, 100), (Color{0xff, 0, 0, 0xff}));
    EXPECT_EQ(canvas.pixel(20, 100), (Color{0, 0, 0, 0xff}));
}

} // namespace
} // namespace zui

namespace zui {
namespace {

TEST(Modal, PanelIsOneColourRightUpToItsRoundedCorners) {
    testing::Test_world world;
    Layout_resolver resolver(world.environment, [](Layout_context) { return Node{Box{}}; });
    request_open(world.environment->modal_slot,
                 Modal_request{240, 210, [](Layout_context) { return Node{Box{}}; }});
    testing::Test_canvas canvas(632, 480);
    // The first frame opens the modal and the second draws it.
    for (int i = 0; i < 2; ++i) {
        Frame_context f = world.frame({632, 480}, {}, canvas.canvas());
        resolver.run_frame(f);
    }
    const Rect r = resolver.modal()->rect; // {76, 30, 480, 420}
    const Color surface = world.environment->palette[Palette_entry::surface];
    const int top = static_cast<int>(r.y);
    const int left = static_cast<int>(r.x);
    // Walks inwards from the left, top and right edges, starting one pixel inside and keeping away
    // from the corners. A border, a gap or a bit of shadow showing along an edge would differ from
    // the surface colour, and the printed d tells how deep it lies.
    for (int d = 1; d < 40; ++d) {
        EXPECT_EQ(canvas.pixel(left + d, top + 240), surface) << d;
        EXPECT_EQ(canvas.pixel(left + 240, top + d), surface) << d;
        EXPECT_EQ(canvas.pixel(left + 479 - d, top + 419 - 100), surface) << d;
    }
    EXPECT_NE(canvas.pixel(left, top), surface); // the corner is rounded
}

} // namespace
} // namespace zui
