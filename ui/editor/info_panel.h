#pragma once
// The modal about the product, with its link to the maker's other product.

#include "ui/zui/environment.h"
#include "ui/zui/layout.h"

namespace moxa {

/// The modal's size in design units, whatever the window's.
inline constexpr int info_width = 240;
inline constexpr int info_height = 210;

/// Title bar with the close button, the about text and the link.
zui::Node info_content(zui::Layout_context context);

/// Asks for the modal, replacing any pending request.
void open_info(const zui::Action_context& context);
/// Asks for the modal to close, replacing any pending request.
void close_info(const zui::Action_context& context);

} // namespace moxa
