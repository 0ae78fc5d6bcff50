#pragma once
// The one-line text dialog, built in memory and coloured by the light or dark setting.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win/win32.h"

namespace moxa {

/// Control ids in the dialog.
inline constexpr int dialog_label_id = 200;
inline constexpr int dialog_edit_id = 201;

/// Longest answer, in UTF-16 units with the terminator.
inline constexpr int dialog_answer_units = 256;

struct Label_extent {
    std::int32_t width = 0;
    std::int32_t height = 0; ///< Lines × line height.
};

/// In pixels of the dialog's font, used directly as dialog units.
Label_extent measure_dialog_label(const std::string& label);

/// [worker thread] Shows the dialog over the owner until it ends; the text when the user confirmed.
std::optional<std::string> run_text_input_dialog(HWND owner, const std::string& title,
                                                 const std::string& label);

} // namespace moxa
