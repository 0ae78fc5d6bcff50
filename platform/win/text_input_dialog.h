#pragma once
// The one-line text dialog, built in memory and coloured by the light or dark setting.

#include <atomic>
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

/// Ends a dialog from another thread, whether it is up yet or not: it ends as a cancel, and one that
/// is still to open ends as it opens.
class Dialog_ending {
public:
    /// [any thread]
    void request();
    bool requested() const { return _requested.load(); }

    /// [worker thread] The dialog procedure gives its window as it opens and null as it goes; true when
    /// the dialog is to end at once.
    bool shown(HWND dialog);

private:
    std::atomic<HWND> _dialog{nullptr};
    std::atomic<bool> _requested{false};
};

/// [worker thread] Shows the dialog over the owner until it ends; the text when the user confirmed.
std::optional<std::string> run_text_input_dialog(HWND owner, const std::string& title,
                                                 const std::string& label, Dialog_ending& ending);

} // namespace moxa
