/*
 * Lays out shared pop-overs and an enable panel without a window, then checks cell rectangles,
 * recorded gestures and canvas pixels. The interaction tests build a node tree in an
 * Element_layer, pass it the environment, lay it out, and only then make a frame from the
 * Test_world and send it through the layer. Parameter values are set before that frame is made.
 * Clicks reach the tests as recorded start, set and end actions, and do not change world.values.
 */
#include "ui/zui/item_cell.h"
#include "ui/zui/panels.h"
#include "ui/zui/shared_layouts.h"

#include "core/product_params.h"
#include "tests/ui/zui/zui_fixture.h"

#include "include/core/SkCanvas.h"

#include <gtest/gtest.h>

namespace zui {
namespace {

using namespace zui::testing;

// Keeps the placement order, so an index into the result is a row number. The cast drops
// backgrounds, separators and other elements that are not cells.
std::vector<Rect> cell_bounds(const Element_layer& layer) {
    std::vector<Rect> out;
    for (const Placed_element& p : layer.placed)
        if (dynamic_cast<Item_cell*>(p.element))
            out.push_back(p.bounds);
    return out;
}

TEST(ControlActionsPopover, HasTwoRowsOfThirtyUnitsBetweenItsPaddings) {
    Test_world world;
    Element_layer layer;
    layer.root = Shared_layouts::control_actions_popover(Layout::Ui_elements(layer.store), 1, std::nullopt);
    pass_environment(layer.root, world.environment);
    // The height is 12 + 2 * 30 + 12 = 84. Across, the cells run from 12 to 194, which leaves 6
    // units at the right.
    layer.layout({0, 0, 200, 84}, 1.0, true);
    const std::vector<Rect> cells = cell_bounds(layer);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_DOUBLE_EQ(cells[0].y, 12);
    EXPECT_DOUBLE_EQ(cells[0].h, 30);
    EXPECT_DOUBLE_EQ(cells[1].y, 42);
    EXPECT_DOUBLE_EQ(cells[0].x, 12);
    EXPECT_DOUBLE_EQ(cells[0].w, 182);
    // Restore default, on the second row.
    world.values[1] = 0.7;
    // y = 50 falls in the second row, which spans 42 to 72.
    Frame_context f = world.frame({316, 240}, {click(100, 50)});
    layer.update(f);
    EXPECT_EQ(describe(world.take_actions()), (std::vector<std::string>{"start 1", "set 1 0", "end 1"}));
}

/// The pop-over of parameter 1 with parameter 2 as its second, laid out.
struct Two_param_popover {
    Two_param_popover() {
        layer.root = Shared_layouts::control_actions_popover(Layout::Ui_elements(layer.store), 1, 2u);
        pass_environment(layer.root, world.environment);
        // Five rows, two paddings of 12 and a gap of 9 after the second row give 150 + 24 + 9 =
        // 183. The bounds exist only after this call, so the cells are collected last.
        layer.layout({0, 0, 200, 183}, 1.0, true);
        cells = cell_bounds(layer);
    }
    Test_world world;
    Element_layer layer;
    std::vector<Rect> cells;
};

TEST(ControlActionsPopover, WithASecondParameterOffersSyncAndSwap) {
    Two_param_popover popover;
    // The names bind to the members in declaration order, so reordering the struct's members would
    // break this.
    auto& [world, layer, cells] = popover;
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_DOUBLE_EQ(cells[2].y, 12 + 30 + 30 + 9);
    world.values[1] = 0.25;
    world.values[2] = 0.75;
    // The last row swaps. Both gestures open before either value is set, and both old values must
    // be read first, or 0.75 would end up in both parameters.
    Frame_context f = world.frame({316, 240}, {click(100, cells[4].y + 15)});
    layer.update(f);
    EXPECT_EQ(describe(world.take_actions()),
              (std::vector<std::string>{"start 1", "start 2", "set 1 0.75", "set 2 0.25", "end 1", "end 2"}));
}

TEST(ControlActionsPopover, SyncToParamCopiesThisValueThereAndSyncToMorphCopiesItHere) {
    struct Case {
        std::size_t row;
        std::vector<std::string> actions;
    };
    for (const Case& c :
         {Case{2, {"start 2", "set 2 0.25", "end 2"}}, Case{3, {"start 1", "set 1 0.75", "end 1"}}}) {
        // A fresh pop-over per case keeps pointer state and recorded actions of one row out of the
        // next.
        Two_param_popover popover;
        auto& [world, layer, cells] = popover;
        ASSERT_EQ(cells.size(), 5u);
        world.values[1] = 0.25;
        world.values[2] = 0.75;
        Frame_context f = world.frame({316, 240}, {click(100, cells[c.row].y + 15)});
        layer.update(f);
        EXPECT_EQ(describe(world.take_actions()), c.actions) << "row " << c.row;
    }
}

TEST(ChoiceList, ChecksTheCurrentChoiceAndSendsThePickedOne) {
    Test_world world;
    Element_layer layer;
    layer.root =
        Shared_layouts::list_actions_popover(Layout::Ui_elements(layer.store), moxa::params_by_id[4]);
    pass_environment(layer.root, world.environment);
    layer.layout({0, 0, 200, 144}, 1.0, true);
    ASSERT_EQ(cell_bounds(layer).size(), 4u);
    // Four choices lie at 0, 1/3, 2/3 and 1, so this is the second row, and a click on the last
    // row sends 1.
    world.values[4] = 1.0 / 3; // "Lo-1"
    Test_canvas canvas(200, 144);
    Frame_context f = world.frame({316, 240}, {click(100, 12 + 3 * 30 + 15)}, canvas.canvas());
    layer.update(f);
    // The click was only recorded, so the value is still 1/3 here and the check mark must stay on
    // the second row.
    layer.draw(f);
    EXPECT_EQ(describe(world.take_actions()), (std::vector<std::string>{"start 4", "set 4 1", "end 4"}));
    // The check mark, in the accent, stands in the icon column of the second row only.
    const Color accent = world.environment->palette[Palette_entry::accent];
    // Looks for one exact accent pixel in the row's icon column. For row 1 that is x 14 to 27 and
    // y 50 to 63.
    const auto marked = [&](int row) {
        for (int y = 12 + row * 30 + 8; y < 12 + row * 30 + 22; ++y)
            for (int x = 14; x < 28; ++x)
                if (canvas.pixel(x, y) == accent)
                    return true;
        return false;
    };
    EXPECT_FALSE(marked(0));
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(3));
}

TEST(ChoiceList, IsEmptyForOtherKinds) {
    Element_layer layer;
    // The node itself is inspected, so no environment or layout is needed. A parameter that is not
    // a list gives a Box without an element.
    const Node node =
        Shared_layouts::list_actions_popover(Layout::Ui_elements(layer.store), moxa::params_by_id[1]);
    ASSERT_TRUE(std::holds_alternative<Box>(node));
    EXPECT_EQ(std::get<Box>(node).element, nullptr);
}

TEST(EnablePanel, VeilShowsWhileItsOwnSwitchOrTheMasterPowerIsOff) {
    struct Case {
        double own, master;
        bool veiled;
    };
    for (const Case c : {Case{1, 1, false}, Case{0, 1, true}, Case{1, 0, true}}) {
        Test_world world;
        Element_layer layer;
        layer.root = Shared_layouts::enable_panel(
            "Panel", 2, [](Layout_context) { return Node{Box{}}; }, Layout_context{&layer, nullptr});
        pass_environment(layer.root, world.environment);
        layer.layout({0, 0, 200, 200}, 1.0, true);
        world.values[0] = c.master;
        world.values[2] = c.own;
        Test_canvas canvas(200, 200);
        Frame_context f = world.frame({316, 240}, {}, canvas.canvas());
        layer.draw(f);
        const Color panel = world.environment->palette[Palette_entry::panel];
        // The panel's content is an empty box, so this pixel has the plain panel colour unless the
        // veil tints it.
        EXPECT_EQ(canvas.pixel(100, 150) == panel, !c.veiled) << c.own << ' ' << c.master;
        // The overlay is placed last, after the content it has to cover, and is there even while
        // nothing is veiled.
        ASSERT_NE(dynamic_cast<Disabled_overlay*>(layer.placed.back().element), nullptr);
    }
}

} // namespace
} // namespace zui
