#pragma once
// The controls inside the editor's enable panel.

#include "ui/zui/layout.h"

namespace moxa {

/// Slam over the upper two thirds; Noise, Drive and Grade side by side below.
zui::Node layout_controls(zui::Layout_context context);

} // namespace moxa
