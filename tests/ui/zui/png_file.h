#pragma once
// Pictures of rendered frames for people to look at: PNG files without compression.

#include <cstdint>
#include <filesystem>
#include <span>

namespace moxa::testing {

/// Writes pixels given as 0xAARRGGBB, row by row. False when the file cannot be written.
bool write_png(const std::filesystem::path& file, int width, int height, std::span<const std::uint32_t> argb);

} // namespace moxa::testing
