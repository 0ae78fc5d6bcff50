/*
 * Compiles twelve font files into the module and describes them in one constant table. Each
 * `#embed` turns a file into a byte array, and a table row ties that array and its size to a
 * lookup key, the real family name, a weight and an oblique flag. Callers get a view of the table,
 * so nothing is read from disk, copied or allocated here.
 */
#include "platform/win/embedded_fonts.h"

#include <array>

namespace moxa {

namespace {

#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wc23-extensions"
// The array holds exactly the file's bytes with no terminator added, so `sizeof` in the table is
// the file's length.
constexpr unsigned char host_grotesk_light[] = {
#embed "resources/fonts/HostGrotesk_300Light.ttf"
};
constexpr unsigned char host_grotesk_medium[] = {
#embed "resources/fonts/HostGrotesk_500Medium.ttf"
};
constexpr unsigned char host_grotesk_regular[] = {
#embed "resources/fonts/HostGrotesk_400Regular.ttf"
};
constexpr unsigned char source_code_pro_light[] = {
#embed "resources/fonts/SourceCodePro_300Light.ttf"
};
constexpr unsigned char source_code_pro_medium[] = {
#embed "resources/fonts/SourceCodePro_500Medium.ttf"
};
constexpr unsigned char source_code_pro_regular[] = {
#embed "resources/fonts/SourceCodePro_400Regular.ttf"
};
// This and the five arrays after it sit under keys that differ from their file names: the Nunito
// and DM Mono files answer to the GT_Maru keys.
constexpr unsigned char nunito_medium_italic[] = {
#embed "resources/fonts/Nunito_500Medium_Italic.ttf"
};
constexpr unsigned char nunito_medium[] = {
#embed "resources/fonts/Nunito_500Medium.ttf"
};
constexpr unsigned char dm_mono_light_italic[] = {
#embed "resources/fonts/DMMono_300Light_Italic.ttf"
};
constexpr unsigned char dm_mono_light[] = {
#embed "resources/fonts/DMMono_300Light.ttf"
};
constexpr unsigned char dm_mono_regular_italic[] = {
#embed "resources/fonts/DMMono_400Regular_Italic.ttf"
};
constexpr unsigned char dm_mono_regular[] = {
#embed "resources/fonts/DMMono_400Regular.ttf"
};
#pragma clang diagnostic pop

// The keys are the names the widgets ask for; the family is what each file really is. Replacing a file
// means replacing it here and in the family column, nothing else.
constexpr std::array<Embedded_font, 12> table{{
    {"HostGrotesk_Light", "Host Grotesk", 300, false, host_grotesk_light, sizeof host_grotesk_light},
    {"HostGrotesk_Medium", "Host Grotesk", 500, false, host_grotesk_medium, sizeof host_grotesk_medium},
    {"HostGrotesk_Regular", "Host Grotesk", 400, false, host_grotesk_regular, sizeof host_grotesk_regular},
    {"SourceCodePro_Light", "Source Code Pro", 300, false, source_code_pro_light,
     sizeof source_code_pro_light},
    {"SourceCodePro_Medium", "Source Code Pro", 500, false, source_code_pro_medium,
     sizeof source_code_pro_medium},
    {"SourceCodePro_Regular", "Source Code Pro", 400, false, source_code_pro_regular,
     sizeof source_code_pro_regular},
    {"GT_Maru_Medium_Oblique", "Nunito", 500, true, nunito_medium_italic, sizeof nunito_medium_italic},
    {"GT_Maru_Medium", "Nunito", 500, false, nunito_medium, sizeof nunito_medium},
    {"GT_Maru_Mono_Light_Oblique", "DM Mono", 300, true, dm_mono_light_italic, sizeof dm_mono_light_italic},
    {"GT_Maru_Mono_Light", "DM Mono", 300, false, dm_mono_light, sizeof dm_mono_light},
    {"GT_Maru_Mono_Regular_Oblique", "DM Mono", 400, true, dm_mono_regular_italic,
     sizeof dm_mono_regular_italic},
    {"GT_Maru_Mono_Regular", "DM Mono", 400, false, dm_mono_regular, sizeof dm_mono_regular},
}};

} // namespace

// The span points at the constant table itself, so it and the pointers in its rows stay valid
// while the module is loaded. The array's declared count sets the span's length: dropping a row
// without lowering 12 would leave a zeroed last row with null pointers.
std::span<const Embedded_font> embedded_fonts() {
    return table;
}

} // namespace moxa
