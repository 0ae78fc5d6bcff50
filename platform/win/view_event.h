#pragma once
// Events the platform sends to the editor outside the frame.

#include <variant>

namespace moxa {

struct Dark_mode_changed {
    bool dark = false; ///< Windows is set to dark mode for applications.
};

using View_event = std::variant<Dark_mode_changed>;

} // namespace moxa
