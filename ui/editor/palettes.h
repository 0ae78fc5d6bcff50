#pragma once
// The product's two colour schemes.

#include "ui/zui/palette.h"

namespace moxa {

/// The light scheme when dark is false.
zui::Palette make_palette(bool dark);

} // namespace moxa
