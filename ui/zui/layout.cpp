/*
 * Sizes and positions a tree of boxes, rows and columns, and runs the elements it holds.
 * Element_layer::layout walks the tree through place_node and place_children, which call each
 * other and append records to one flat list; the list is then sorted by z and hands each element
 * its bounds. Update walks that list from the front element to the back and draw the other way, so
 * both show the state of the last layout.
 */
#include "ui/zui/layout.h"

#include "ui/zui/environment.h"
#include "ui/zui/overloaded.h"

#include <algorithm>
#include <variant>

namespace zui {

namespace {

/// Every node type keeps its common members under the same names.
template <class F>
decltype(auto) with_node(const Node& node, F&& f) {
    // decltype(auto) lets a reference pass through, which axis_rule relies on to return a rule
    // inside the node instead of a copy.
    return std::visit([&](const auto& n) -> decltype(auto) { return f(n); }, node);
}

const Size_rule& axis_rule(const Node& node, Axis axis) {
    return with_node(
        node, [&](const auto& n) -> const Size_rule& { return axis == Axis::vertical ? n.height : n.width; });
}

// The upper bound is tested first, so a negative available wins over the floor of zero: limit(10,
// -5) gives -5.
double limit(double v, double available) {
    return v > available ? available : (v < 0 ? 0 : v);
}

/// The unclamped size of a non-flex rule, with Fraction taken of the reference.
double raw_size(const Size_rule& rule, double scale, double reference) {
    // Fraction is not scaled, because its reference is already in layout units. A Computed size()
    // is called more than once per layout and has to return the same value each time, or slot and
    // node would disagree.
    return std::visit(Overloaded{
                          [](const Flex&) { return 0.0; },
                          [&](const Fixed& r) { return r.size * (r.scaled ? scale : 1.0); },
                          [&](const Fraction& r) { return r.fraction * reference; },
                          [&](const Computed& r) { return r.size() * (r.scaled ? scale : 1.0); },
                      },
                      rule);
}

double align_offset(Align align, double free) {
    switch (align) {
    case Align::start:
        return 0;
    case Align::end:
        return free;
    default:
        return free * 0.5;
    }
}

} // namespace

// Nodes contain lists and lists hold nodes, so these members are defined here, where Node is
// complete.
Node_list::Node_list() = default;
Node_list::Node_list(std::initializer_list<Node> nodes) : _nodes(nodes) {}
Node_list::Node_list(const Node_list&) = default;
Node_list::Node_list(Node_list&&) noexcept = default;
Node_list& Node_list::operator=(const Node_list&) = default;
Node_list& Node_list::operator=(Node_list&&) noexcept = default;
Node_list::~Node_list() = default;

void Node_list::push_back(Node node) {
    _nodes.push_back(std::move(node));
}
std::size_t Node_list::size() const {
    return _nodes.size();
}
const Node& Node_list::operator[](std::size_t i) const {
    return _nodes[i];
}
// Plain pointers into the storage, enough for a range-based for; a push_back may move the nodes
// and make them stale.
const Node* Node_list::begin() const {
    return _nodes.data();
}
const Node* Node_list::end() const {
    return _nodes.data() + _nodes.size();
}

// Flex fills whatever is available. A scaled Fixed of 50 at scale 1.5 gives 75, or 60 if only 60
// is available.
double eval_rule(const Size_rule& rule, double scale, double available, double reference) {
    if (std::holds_alternative<Flex>(rule))
        return available;
    return limit(raw_size(rule, scale, reference), available);
}

Placed_element node_rect(const Node& node, const Placed_element& slot, const Rect& parent, double scale) {
    return with_node(node, [&](const auto& n) {
        // A Fraction is taken of the whole parent here but of the length without gaps in
        // place_children; the limit to the slot brings them together. For two halves of a 110 long
        // row with gap 10, each slot is 50, and 55 is cut to 50.
        const double w = eval_rule(n.width, scale, slot.bounds.w, parent.w);
        const double h = eval_rule(n.height, scale, slot.bounds.h, parent.h);
        const double k = n.padding.scaled ? scale : 1.0;
        const Padding& p = n.padding;
        // Padding larger than the size leaves a negative extent; nothing clamps it.
        return Placed_element{
            .bounds = {slot.bounds.x + align_offset(n.align_x, slot.bounds.w - w) + p.left * k,
                       slot.bounds.y + align_offset(n.align_y, slot.bounds.h - h) + p.top * k,
                       w - (p.left + p.right) * k, h - (p.top + p.bottom) * k},
            .z = slot.z,
        };
    });
}

// Records go in from back to front within a node, which the tie-break in layout depends on. Null
// elements are recorded too.
void place_node(const Node& node, const Placed_element& slot, const Rect& parent, double scale,
                std::vector<Placed_element>& placed) {
    const Placed_element r = node_rect(node, slot, parent, scale);
    std::visit(Overloaded{
                   [&](const Box& box) {
                       // An explicit z replaces the inherited one. A plain child of a line at z 0
                       // has z 1, so its background lands on 0, level with the line's own
                       // background but placed after it.
                       const std::int32_t z = box.z.value_or(r.z);
                       if (box.background)
                           placed.push_back({r.bounds, z - 1, box.background});
                       placed.push_back({r.bounds, z, box.element});
                       if (box.overlay)
                           placed.push_back({r.bounds, z + 1, box.overlay});
                   },
                   [&](const auto& line) -> void {
                       // An index rather than an iterator, since the pushes below can reallocate
                       // the vector.
                       const std::size_t first = placed.size();
                       placed.push_back({r.bounds, r.z, line.background});
                       place_children(line.children,
                                      std::is_same_v<std::decay_t<decltype(line)>, Column> ? Axis::vertical
                                                                                           : Axis::horizontal,
                                      r, line.gap, scale, placed);
                       if (line.overlay) {
                           // Looks through everything this subtree has placed, so the overlay also
                           // covers children with a raised z: if a child box has z 10 and an
                           // overlay at 11, this one gets 12.
                           std::int32_t top = r.z;
                           for (std::size_t i = first; i < placed.size(); ++i)
                               top = std::max(top, placed[i].z);
                           placed.push_back({r.bounds, top + 1, line.overlay});
                       }
                   },
               },
               node);
}

// Works in two passes, as flex children share what the others leave. With length 320, gap 10 and
// children Fixed 60, Flex 1 and Flex 2, avail is 300 and flex_space 240, so the sizes are 60, 80
// and 160 at offsets 0, 70 and 160.
void place_children(const Node_list& children, Axis axis, const Placed_element& parent, const Gap& gap,
                    double scale, std::vector<Placed_element>& placed) {
    const bool vertical = axis == Axis::vertical;
    const Rect& r = parent.bounds;
    const double length = vertical ? r.h : r.w;

    std::uint64_t weights = 0;
    for (const Node& child : children)
        if (const auto* flex = std::get_if<Flex>(&axis_rule(child, axis)))
            weights += flex->weight;

    const double g = gap.size * (gap.scaled ? scale : 1.0);
    const double n = static_cast<double>(children.size());
    // Gaps lie only between children. An empty list is handled apart, because n - 1 would be -1
    // and add a gap.
    const double avail = children.empty() ? length : length - (n - 1) * g;

    double fixed_total = 0;
    for (const Node& child : children) {
        const Size_rule& rule = axis_rule(child, axis);
        if (!std::holds_alternative<Flex>(rule))
            fixed_total += limit(raw_size(rule, scale, avail), avail);
    }
    // Fixed children that overflow leave flex children zero, not a negative size.
    const double flex_space = std::max(avail - fixed_total, 0.0);

    Placed_element slot{.bounds = {r.x, r.y, vertical ? r.w : 0, vertical ? 0 : r.h}, .z = parent.z + 1};
    // Starts from the full length, since each step below takes off a gap together with the size.
    double remaining = length;
    for (const Node& child : children) {
        const Size_rule& rule = axis_rule(child, axis);
        double size;
        // Guards the division when all flex weights are zero.
        if (const auto* flex = std::get_if<Flex>(&rule))
            size = weights == 0
                       ? 0.0
                       : static_cast<double>(flex->weight) * flex_space / static_cast<double>(weights);
        else
            size = limit(raw_size(rule, scale, avail), remaining);
        (vertical ? slot.bounds.h : slot.bounds.w) = size;
        place_node(child, slot, r, scale, placed);
        // Later children get what is left: two Fixed 70 in a length of 100 without gap become 70
        // and 30, and a third would get 0.
        remaining = std::max(remaining - (g + size), 0.0);
        (vertical ? slot.bounds.y : slot.bounds.x) += g + size;
    }
}

// Visits the whole tree rather than the placed list, so it works before the first layout.
void pass_environment(const Node& node, const std::shared_ptr<const Environment>& environment) {
    const auto give = [&](Ui_element* element) {
        if (element)
            element->on_environment(environment);
    };
    std::visit(Overloaded{
                   [&](const Box& box) {
                       give(box.background);
                       give(box.overlay);
                       give(box.element);
                   },
                   [&](const auto& line) -> void {
                       for (const Node& child : line.children)
                           pass_environment(child, environment);
                       give(line.background);
                       give(line.overlay);
                   },
               },
               node);
}

// root and placed hold raw element pointers, so they are emptied before the store. The empty
// Column keeps a later layout valid.
void Element_layer::clear() {
    root = Column{};
    placed.clear();
    store.clear();
}

void Element_layer::layout(const Rect& rect, double scale, bool drop_empty) {
    placed.clear();
    place_node(root, Placed_element{.bounds = rect, .z = 0}, rect, scale, placed);
    // Records of equal z keep their placement order: backgrounds stay under what they back.
    std::vector<std::size_t> order(placed.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // std::sort is not stable, so the index serves as the tie-break.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return placed[a].z != placed[b].z ? placed[a].z < placed[b].z : a < b;
    });
    std::vector<Placed_element> sorted;
    sorted.reserve(placed.size());
    for (std::size_t i : order)
        sorted.push_back(placed[i]);
    placed = std::move(sorted);
    if (drop_empty)
        std::erase_if(placed, [](const Placed_element& p) { return p.element == nullptr; });
    // Called on every layout, even if a rectangle did not change; elements that pass it on to a
    // recogniser such as Over_recognizer lose their hover by it.
    for (const Placed_element& p : placed)
        if (p.element)
            p.element->set_bounds(p.bounds);
}

// Topmost first, so that an element in front can consume an event before those behind it see it.
// An element must not trigger layout or clear from here, as that would invalidate the iterators.
void Element_layer::update(Frame_context& frame) {
    for (auto it = placed.rbegin(); it != placed.rend(); ++it)
        if (it->element)
            it->element->update(frame);
}

// Ascending z paints the back first and lets later elements cover it.
void Element_layer::draw(const Frame_context& frame) {
    for (const Placed_element& p : placed)
        if (p.element)
            p.element->draw(frame);
}

} // namespace zui
