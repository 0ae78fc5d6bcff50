#pragma once

#include "ui/zui/element.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace zui {

struct Layout_state;

/// Takes a share of the free space along the parent's axis, in proportion to its weight; across the axis the
/// whole available size.
struct Flex {
    std::uint64_t weight = 1;
};
/// A size in design units (times the layout scale) when scaled, else in layout units.
struct Fixed {
    double size = 0;
    bool scaled = true;
};
/// A share of a reference size: the parent's rectangle, or the free length of the parent's axis.
struct Fraction {
    double fraction = 1;
};
/// Asked again at every placement (text boxes return the size of their sample text).
struct Computed {
    std::function<double()> size = {};
    bool scaled = true;
};
using Size_rule = std::variant<Flex, Fixed, Fraction, Computed>;

struct Padding {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool scaled = true;
};

/// The space after each child of a Column or Row.
struct Gap {
    double size = 0;
    bool scaled = true;
};

enum class Align : std::int32_t { start = 0, centre = 1, end = 2 };

enum class Axis : std::int32_t { vertical, horizontal };

template <Axis axis>
struct Line;
struct Box;
/// A Column stacks its children top to bottom, a Row left to right.
using Column = Line<Axis::vertical>;
using Row = Line<Axis::horizontal>;
/// One node of a layout tree; an empty Column is the empty tree. (Node itself has no default constructor:
/// Column's children are Nodes.)
using Node = std::variant<Column, Row, Box>;

struct Box {
    Size_rule width = Flex{};
    Size_rule height = Flex{};
    Align align_x = Align::centre;
    Align align_y = Align::centre;
    Padding padding = {};
    std::optional<std::int32_t> z = {}; // replaces the stacking order the parent gives
    Ui_element* overlay = nullptr;      // just above the element
    Ui_element* background = nullptr;   // just below the element
    Ui_element* element = nullptr;
};

/// The children of a Column or Row, in order. (A class of its own so that a Line can default its children
/// while Node, which contains Lines, is still incomplete.)
class Node_list {
public:
    Node_list();
    Node_list(std::initializer_list<Node> nodes);
    Node_list(const Node_list&);
    Node_list(Node_list&&) noexcept;
    Node_list& operator=(const Node_list&);
    Node_list& operator=(Node_list&&) noexcept;
    ~Node_list();

    void push_back(Node node);
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    const Node& operator[](std::size_t i) const;
    const Node* begin() const;
    const Node* end() const;

private:
    std::vector<Node> _nodes;
};

template <Axis axis>
struct Line {
    Size_rule width = Flex{};
    Size_rule height = Flex{};
    Align align_x = Align::centre;
    Align align_y = Align::centre;
    Padding padding = {};
    Gap gap = {};
    Ui_element* overlay = nullptr;    // above everything of the node
    Ui_element* background = nullptr; // below the children, over the node's padded rectangle
    Node_list children = {};
};

/// One entry of a placement: a rectangle, its stacking order and what is drawn there (may be null).
struct Placed_element {
    Rect bounds;
    std::int32_t z = 0;
    Ui_element* element = nullptr;
};

using Element_store = std::vector<std::unique_ptr<Ui_element>>;

namespace Layout {

/// The element store of the layer being built. Widgets made through it live until that layer is built again.
class Ui_elements {
public:
    explicit Ui_elements(Element_store& store) : _store(&store) {}

    template <class Widget, class... Args>
    Widget* add(Args&&... args) {
        auto widget = std::make_unique<Widget>(std::forward<Args>(args)...);
        Widget* raw = widget.get();
        _store->push_back(std::move(widget));
        return raw;
    }

private:
    Element_store* _store;
};

} // namespace Layout

/// The elements and the placement of one layout tree. [UI thread]
class Element_layer {
public:
    Element_store store;
    std::vector<Placed_element> placed; // ascending z; equal z in placement order
    Node root = Column{};

    /// Destroys every element and forgets the tree.
    void clear();
    /// Places the root into rect and gives every element its bounds. Records without an element are kept
    /// (for outlining) unless drop_empty is set.
    void layout(const Rect& rect, double scale, bool drop_empty);
    /// Topmost first, so that upper elements see the pointer events first.
    void update(Frame_context& frame);
    /// Bottom first.
    void draw(const Frame_context& frame);
};

/// The argument of every layout function.
struct Layout_context {
    Element_layer* layer = nullptr;
    Layout_state* state = nullptr;

    Layout::Ui_elements elements() const { return Layout::Ui_elements{layer->store}; }
};

using Layout_function = std::function<Node(Layout_context)>;

/// The size a rule gives for an available size and a reference size, limited to [0, available] (Flex is the
/// available size itself).
double eval_rule(const Size_rule& rule, double scale, double available, double reference);
/// The node's rectangle inside its slot, with the slot's z and no element.
Placed_element node_rect(const Node& node, const Placed_element& slot, const Rect& parent, double scale);
/// Appends the records of the node and of its subtree.
void place_node(const Node& node, const Placed_element& slot, const Rect& parent, double scale,
                std::vector<Placed_element>& placed);
void place_children(const Node_list& children, Axis axis, const Placed_element& parent, const Gap& gap,
                    double scale, std::vector<Placed_element>& placed);
/// Gives every element of the tree its own copy of the shared Environment.
void pass_environment(const Node& node, const std::shared_ptr<const Environment>& environment);

} // namespace zui
