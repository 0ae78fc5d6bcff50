#pragma once

#include "ui/zui/geometry.h"

#include <memory>

namespace zui {

struct Environment;
struct Frame_context;

/// Every widget. Elements are owned by the element store of the layer that built them (or by the widget that
/// embeds them) and are called only by their layer or their owner, on the UI thread inside the editor frame.
class Ui_element {
public:
    /// Once, after the layer was built and before the first placement; owners pass it to what they embed.
    virtual void on_environment(std::shared_ptr<const Environment> environment) = 0;
    /// The rectangle chosen by the layout pass, in layout units.
    virtual void set_bounds(const Rect& bounds) = 0;
    /// Once per frame before any drawing, topmost element first: pointer input and state-driven content.
    virtual void update(Frame_context& frame) = 0;
    /// Once per frame, bottom element first, onto the frame's canvas.
    virtual void draw(const Frame_context& frame) = 0;
    virtual ~Ui_element() = default;
};

} // namespace zui
