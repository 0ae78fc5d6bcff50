/*
 * Keeps the reference files as constant bytes in the program and finds them by name. Each #embed
 * fills one array at build time, the files table ties a file name to its array, and the cases
 * table lists the names that tests run over. Lookups return views into this static data, so
 * nothing is copied and the views stay valid for the whole run. A new case needs its arrays, its
 * entries in both tables and their new counts.
 */
#include "tests/dsp/reference_data.h"

#include <array>
#include <utility>

#pragma clang diagnostic ignored "-Wc23-extensions"

namespace pelmot_test {

namespace {

// The array takes its length from the file, and that length travels with the span. No terminating
// zero is added, so text must be read by size.
const unsigned char file_0[] = {
#embed "reference/automation-48000.out.wav"
};
const unsigned char file_1[] = {
#embed "reference/automation-48000.txt"
};
const unsigned char file_2[] = {
#embed "reference/defaults-44100.out.wav"
};
const unsigned char file_3[] = {
#embed "reference/defaults-44100.txt"
};
const unsigned char file_4[] = {
#embed "reference/dirt-44100.out.wav"
};
const unsigned char file_5[] = {
#embed "reference/dirt-44100.txt"
};
// Inputs stand apart from the cases because a case's text names its input, which lets several
// cases use the same one.
const unsigned char file_6[] = {
#embed "reference/input-192000-stereo.wav"
};
const unsigned char file_7[] = {
#embed "reference/input-44100-mono.wav"
};
const unsigned char file_8[] = {
#embed "reference/input-44100-stereo.wav"
};
const unsigned char file_9[] = {
#embed "reference/input-48000-stereo.wav"
};
const unsigned char file_10[] = {
#embed "reference/input-96000-stereo.wav"
};
const unsigned char file_11[] = {
#embed "reference/lo1-192000.out.wav"
};
const unsigned char file_12[] = {
#embed "reference/lo1-192000.txt"
};
const unsigned char file_13[] = {
#embed "reference/lo2-96000.out.wav"
};
const unsigned char file_14[] = {
#embed "reference/lo2-96000.txt"
};
const unsigned char file_15[] = {
#embed "reference/mono-44100.out.wav"
};
const unsigned char file_16[] = {
#embed "reference/mono-44100.txt"
};
const unsigned char file_17[] = {
#embed "reference/noise-48000.out.wav"
};
const unsigned char file_18[] = {
#embed "reference/noise-48000.txt"
};
const unsigned char file_19[] = {
#embed "reference/slam-48000.out.wav"
};
const unsigned char file_20[] = {
#embed "reference/slam-48000.txt"
};

// Names and arrays are matched by hand, and a mismatched pair still compiles. A count above the
// number of entries would leave empty names with empty spans at the end.
const std::array<std::pair<std::string_view, std::span<const unsigned char>>, 21> files{{
    {"automation-48000.out.wav", file_0}, {"automation-48000.txt", file_1},
    {"defaults-44100.out.wav", file_2},   {"defaults-44100.txt", file_3},
    {"dirt-44100.out.wav", file_4},       {"dirt-44100.txt", file_5},
    {"input-192000-stereo.wav", file_6},  {"input-44100-mono.wav", file_7},
    {"input-44100-stereo.wav", file_8},   {"input-48000-stereo.wav", file_9},
    {"input-96000-stereo.wav", file_10},  {"lo1-192000.out.wav", file_11},
    {"lo1-192000.txt", file_12},          {"lo2-96000.out.wav", file_13},
    {"lo2-96000.txt", file_14},           {"mono-44100.out.wav", file_15},
    {"mono-44100.txt", file_16},          {"noise-48000.out.wav", file_17},
    {"noise-48000.txt", file_18},         {"slam-48000.out.wav", file_19},
    {"slam-48000.txt", file_20},
}};

// Each name here needs both NAME.txt and NAME.out.wav in the table above: 8 cases give 16 files,
// and the 5 inputs make 21.
const std::array<std::string_view, 8> cases{"automation-48000", "defaults-44100", "dirt-44100",
                                            "lo1-192000",       "lo2-96000",      "mono-44100",
                                            "noise-48000",      "slam-48000"};

} // namespace

// Matches the whole name, extension included: "slam-48000.txt" is found, "slam-48000" is not.
std::span<const unsigned char> reference_file(std::string_view name) {
    for (const auto& [n, bytes] : files)
        if (n == name)
            return bytes;
    return {};
}

std::span<const std::string_view> reference_case_names() {
    return cases;
}

} // namespace pelmot_test
