#pragma once
// The product's names, ids, version and addresses: every module, adapter and panel reads them here.

#include "core/product_build.h"

#include <cstdint>

namespace moxa::product {

/// A four-character code as hosts read it: the first character in the highest byte.
constexpr std::uint32_t four_cc(const char (&code)[5]) {
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

inline constexpr const char* maker = "Quorbel Audio";
inline constexpr const char* name = "Pelmot";
/// The name hosts list the plug-in under.
inline constexpr const char* full_name = "Tessly 01 - Pelmot";
inline constexpr const char* short_name = "Pelm";
inline constexpr const char* version = build::version;
inline constexpr const char* maker_url = build::maker_url;
inline constexpr const char* maker_email = build::maker_email;
/// The info panel's link to the maker's other product.
inline constexpr const char* info_link_url = build::info_link_url;

/// The plug-in framework's code, the maker's and the product's; with the class codes they make the
/// class ids.
inline constexpr std::uint32_t framework_code = four_cc("moxa");
inline constexpr std::uint32_t maker_code = four_cc("Qrbl");
inline constexpr std::uint32_t product_code = four_cc("pelm");
inline constexpr std::uint32_t processor_class_code = four_cc("proc");
inline constexpr std::uint32_t controller_class_code = four_cc("ctrl");

inline constexpr const char* aax_effect_id = "com.quorbel-audio.Pelmot";
inline constexpr std::uint32_t aax_package_version = 356;

/// The settings folder under the user's application-data folder: maker, then product.
inline constexpr const char* prefs_maker_folder = maker;
inline constexpr const char* prefs_product_folder = name;

} // namespace moxa::product
