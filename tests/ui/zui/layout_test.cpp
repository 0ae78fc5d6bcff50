/*
 * Builds small trees of rows, columns and boxes around probe elements, lays them out in a given
 * rectangle and checks the bounds, depths and drawing order that result. Elements are added
 * through the store of a layer, and the tree refers to them by pointer. A layout turns the tree
 * into the list of placed records, which draw and update then work from, so it has to run before
 * either of them. The same layer can be laid out again, with other settings or changed sizes.
 */
#include "ui/zui/layout.h"

#include "ui/zui/environment.h"

#include <gtest/gtest.h>

#include <vector>

namespace zui {
namespace {

/// Remembers the bounds it was given and the order it was drawn in.
struct Probe final : Ui_element {
    // The list of drawn ids is optional; without one, drawing leaves no trace. The list belongs to
    // the test and must outlive the probe.
    explicit Probe(std::vector<int>* drawn = nullptr, int id = 0) : drawn(drawn), id(id) {}
    void on_environment(std::shared_ptr<const Environment>) override { ++environments; }
    void set_bounds(const Rect& b) override { bounds = b; }
    void update(Frame_context&) override {}
    void draw(const Frame_context&) override {
        if (drawn)
            drawn->push_back(id);
    }
    Rect bounds;
    // Counts the calls, so an environment passed twice to one element would show.
    int environments = 0;
    std::vector<int>* drawn;
    int id;
};

TEST(Layout, ColumnSharesFreeSpaceByWeightAfterFixedChildrenAndGaps) {
    Element_layer layer;
    auto* a = Layout::Ui_elements(layer.store).add<Probe>();
    auto* b = Layout::Ui_elements(layer.store).add<Probe>();
    auto* c = Layout::Ui_elements(layer.store).add<Probe>();
    layer.root =
        Column{.gap = {4},
               .children = {Box{.height = Fixed{20}, .element = a}, Box{.height = Flex{1}, .element = b},
                            Box{.height = Flex{3}, .element = c}}};
    // Of 200, the fixed child takes 20 and the two gaps 8, which leaves 172. Four shares of 43
    // give 43 to the second child and 129 to the third, which starts at 24 + 43 + 4 = 71.
    layer.layout({0, 0, 100, 200}, 1.0, true);
    EXPECT_DOUBLE_EQ(a->bounds.y, 0);
    EXPECT_DOUBLE_EQ(a->bounds.h, 20);
    EXPECT_DOUBLE_EQ(b->bounds.y, 24);
    EXPECT_DOUBLE_EQ(b->bounds.h, 43);
    EXPECT_DOUBLE_EQ(c->bounds.y, 71);
    EXPECT_DOUBLE_EQ(c->bounds.h, 129);
    EXPECT_DOUBLE_EQ(c->bounds.w, 100);
}

TEST(Layout, FixedChildrenAreCutToTheRemainingSpace) {
    Element_layer layer;
    Layout::Ui_elements elements(layer.store);
    auto* a = elements.add<Probe>();
    auto* b = elements.add<Probe>();
    auto* c = elements.add<Probe>();
    layer.root =
        Row{.children = {Box{.width = Fixed{60}, .element = a}, Box{.width = Fixed{60}, .element = b},
                         Box{.width = Fixed{10}, .element = c}}};
    // Space is handed out in child order: 60 of 100 go to the first, the second asks for 60 and
    // gets the remaining 40, and the third gets width 0 at the far end.
    layer.layout({0, 0, 100, 50}, 1.0, true);
    EXPECT_DOUBLE_EQ(a->bounds.w, 60);
    EXPECT_DOUBLE_EQ(b->bounds.w, 40);
    EXPECT_DOUBLE_EQ(c->bounds.w, 0);
    EXPECT_DOUBLE_EQ(c->bounds.x, 100);
}

TEST(Layout, ScaleMultipliesScaledRulesAndPaddingOnly) {
    Element_layer layer;
    Layout::Ui_elements elements(layer.store);
    auto* a = elements.add<Probe>();
    auto* b = elements.add<Probe>();
    layer.root =
        Row{.children = {Box{.width = Fixed{10}, .padding = {1, 2, 3, 4}, .element = a},
                         Box{.width = Fixed{10, false}, .padding = {1, 2, 3, 4, false}, .element = b}}};
    // At scale 2 the first box is 20 wide with padding 2, 4, 6 and 8 for left, top, right and
    // bottom. The second opts out in both its width and its padding, so it stays 10 wide and loses
    // 1 + 3.
    layer.layout({0, 0, 300, 100}, 2.0, true);
    EXPECT_DOUBLE_EQ(a->bounds.x, 2);
    EXPECT_DOUBLE_EQ(a->bounds.y, 4);
    EXPECT_DOUBLE_EQ(a->bounds.w, 20 - 8);
    EXPECT_DOUBLE_EQ(a->bounds.h, 100 - 12);
    EXPECT_DOUBLE_EQ(b->bounds.x, 20 + 1);
    EXPECT_DOUBLE_EQ(b->bounds.w, 10 - 4);
}

// The width is 10 - 16 = -6 and is not raised to zero, so an element has to cope with a negative
// extent in its bounds.
TEST(Layout, PaddingLargerThanTheNodeLeavesANegativeExtent) {
    Element_layer layer;
    auto* a = Layout::Ui_elements(layer.store).add<Probe>();
    layer.root = Box{.width = Fixed{10}, .padding = {8, 0, 8, 0}, .element = a};
    layer.layout({0, 0, 100, 100}, 1.0, true);
    EXPECT_DOUBLE_EQ(a->bounds.w, -6);
}

TEST(Layout, AlignmentPlacesAChildInsideItsSlot) {
    struct Case {
        Align x, y;
        double left, top;
    };
    // Centring leaves half of the free space in front, (100 - 20) / 2 = 40 and (100 - 10) / 2 =
    // 45; aligning to the end leaves all of it, 80 and 90.
    for (const Case c : {Case{Align::start, Align::start, 0, 0}, Case{Align::centre, Align::centre, 40, 45},
                         Case{Align::end, Align::end, 80, 90}}) {
        Element_layer layer;
        auto* a = Layout::Ui_elements(layer.store).add<Probe>();
        layer.root =
            Box{.width = Fixed{20}, .height = Fixed{10}, .align_x = c.x, .align_y = c.y, .element = a};
        layer.layout({0, 0, 100, 100}, 1.0, true);
        EXPECT_DOUBLE_EQ(a->bounds.x, c.left);
        EXPECT_DOUBLE_EQ(a->bounds.y, c.top);
    }
}

TEST(Layout, BoxZReplacesTheDepthAndFramesItsElement) {
    Element_layer layer;
    Layout::Ui_elements elements(layer.store);
    auto* back = elements.add<Probe>();
    auto* element = elements.add<Probe>();
    auto* over = elements.add<Probe>();
    layer.root =
        Column{.children = {
                   Row{.children = {Box{.z = 5, .overlay = over, .background = back, .element = element}}}}};
    // The column and the row around the box add nothing to its depth of 5. The background goes one
    // below the element and the overlay one above.
    layer.layout({0, 0, 100, 100}, 1.0, true);
    std::vector<std::pair<Ui_element*, int>> placed;
    for (const Placed_element& p : layer.placed)
        placed.emplace_back(p.element, p.z);
    EXPECT_EQ(placed, (std::vector<std::pair<Ui_element*, int>>{{back, 4}, {element, 5}, {over, 6}}));
}

TEST(Layout, ColumnOverlayStandsAboveItsWholeSubtree) {
    Element_layer layer;
    Layout::Ui_elements elements(layer.store);
    auto* deep = elements.add<Probe>();
    auto* over = elements.add<Probe>();
    layer.root = Column{.overlay = over, .children = {Box{.z = 7, .element = deep}, Box{}}};
    layer.layout({0, 0, 100, 100}, 1.0, false);
    // The deepest record below the column is at 7, so its overlay gets 8 and also comes last in
    // the list.
    EXPECT_EQ(layer.placed.back().element, over);
    EXPECT_EQ(layer.placed.back().z, 8);
}

TEST(Layout, EmptyRecordsStayOnlyWhenAskedForAndAreNeverDrawn) {
    std::vector<int> drawn;
    Element_layer layer;
    auto* a = Layout::Ui_elements(layer.store).add<Probe>(&drawn, 1);
    layer.root = Column{.children = {Box{}, Box{.element = a}}};
    layer.layout({0, 0, 100, 100}, 1.0, false);
    EXPECT_EQ(layer.placed.size(), 3u); // the column's own record and two boxes
    // A default frame has no canvas, which is enough because the probe does not paint. The two
    // records without an element must be skipped by both calls.
    Frame_context frame;
    layer.draw(frame);
    layer.update(frame);
    EXPECT_EQ(drawn, std::vector<int>{1});
    layer.layout({0, 0, 100, 100}, 1.0, true);
    EXPECT_EQ(layer.placed.size(), 1u);
}

TEST(Layout, RecordsOfEqualDepthKeepTheirPlacementOrderInLargeLayers) {
    // More than 32 records at one depth: each background must stay under the panel it backs.
    std::vector<int> drawn;
    Element_layer layer;
    Layout::Ui_elements elements(layer.store);
    Row row;
    // Forty is past the length at which common sort implementations fall back to insertion sort,
    // which keeps equal items in order. With a short list an unstable sort could pass by accident.
    for (int i = 0; i < 40; ++i)
        row.children.push_back(Box{.element = elements.add<Probe>(&drawn, i)});
    layer.root = row;
    layer.layout({0, 0, 400, 10}, 1.0, true);
    Frame_context frame;
    layer.draw(frame);
    std::vector<int> expected;
    for (int i = 0; i < 40; ++i)
        expected.push_back(i);
    EXPECT_EQ(drawn, expected);
}

TEST(Layout, PassEnvironmentReachesEveryElementOnce) {
    Element_layer layer;
    Layout::Ui_elements elements(layer.store);
    auto* a = elements.add<Probe>();
    auto* b = elements.add<Probe>();
    auto* c = elements.add<Probe>();
    // The three probes sit in a background, a nested overlay and a nested element, so the walk has
    // to look at all of these places and go down into children. It works on the tree and needs no
    // layout first.
    layer.root = Column{.background = a, .children = {Row{.overlay = b, .children = {Box{.element = c}}}}};
    pass_environment(layer.root, std::make_shared<const Environment>());
    EXPECT_EQ(a->environments + b->environments + c->environments, 3);
}

TEST(Layout, ComputedRulesAreAskedAtEveryPlacement) {
    double width = 10;
    Element_layer layer;
    auto* a = Layout::Ui_elements(layer.store).add<Probe>();
    // The rule holds a reference to width, so changing the variable is enough for the next layout
    // to see it. The result is scaled like a fixed size: 10 becomes 20 and 30 becomes 60.
    layer.root = Row{.children = {Box{.width = Computed{[&] { return width; }}, .element = a}}};
    layer.layout({0, 0, 100, 100}, 2.0, true);
    EXPECT_DOUBLE_EQ(a->bounds.w, 20);
    width = 30;
    layer.layout({0, 0, 100, 100}, 2.0, true);
    EXPECT_DOUBLE_EQ(a->bounds.w, 60);
}

} // namespace
} // namespace zui
