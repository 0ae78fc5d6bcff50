#pragma once

namespace zui {

/// A rectangle in layout units (window coordinates); (x, y) is the top-left corner.
struct Rect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};

/// Every hit test of the toolkit includes all four edges.
constexpr bool contains(const Rect& r, double px, double py) {
    return r.x <= px && px <= r.x + r.w && r.y <= py && py <= r.y + r.h;
}

} // namespace zui
