#include "ui/editor/tooltips.h"

#include <array>
#include <string_view>

namespace moxa {
namespace {

// The hint font is monospaced: the padding in the grade lines puts rates and units in columns.
constexpr std::array<std::string_view, 5> hints = {
    "Enables Pelmot.",
    "Sets the amount of compression.",
    "Sets the amount of vinyl noise and crackle.",
    "Sets the converters input drive.",
    "Selects the sample grade.\n"
    "- Hifi: 44.1  kHz.\n"
    "- Lo-1: 22.05 kHz.\n"
    "- Lo-2: 11.03 kHz.\n"
    "- Dirt:  5.51 kHz.",
};

} // namespace

std::string tooltip_text(unsigned id) {
    return id < hints.size() ? std::string(hints[id]) : std::string();
}

} // namespace moxa
