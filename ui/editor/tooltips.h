#pragma once
// The hint shown when the pointer rests on a control.

#include <string>

namespace moxa {

/// The hint of a parameter id; empty for ids that have none.
std::string tooltip_text(unsigned id);

} // namespace moxa
