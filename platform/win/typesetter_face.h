#pragma once
// Which font file DirectWrite really used for a key: the check that the font table and the files agree.

#include <optional>
#include <string>

namespace moxa {

struct Laid_out_face {
    std::string full_name;  ///< The file's own full name, e.g. "Nunito Medium Italic".
    bool simulated = false; ///< DirectWrite made the style or weight up from another file.
};

/// The face of the text's first glyph run; none for an unknown key or an empty text.
std::optional<Laid_out_face> laid_out_face(const std::string& text, const std::string& key, double size);

} // namespace moxa
