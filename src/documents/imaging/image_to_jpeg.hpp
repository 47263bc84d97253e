// Any image the platform reads, re-encoded as JPEG: for the HEIC preview and the "jpg" conversion.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "documents/imaging/imaging.hpp"

namespace od::documents {

// An image no loader reads, and a HEIC photo whose HEVC decoder libheif lacks.
inline constexpr const char* kImageUnreadableText = "Dit afbeeldingsformaat kan niet worden gelezen";
inline constexpr const char* kHevcMissingText =
    "Voor deze HEIC-foto ontbreekt de HEVC-decoder van libheif op dit systeem";

// The fixed text of an unreadable format or a missing HEVC codec; nothing for the other kinds.
std::optional<std::string> store_extension_text(ImageErrorKind kind);

std::string image_error_text(const ImageError& error);

Result<std::vector<std::uint8_t>> image_to_jpeg(std::span<const std::uint8_t> bytes,
                                                const ImageLimits& limits = {});

// An opened file converted as it is read.
Result<std::vector<std::uint8_t>> file_to_jpeg(const UserFile& file, const ImageLimits& limits = {});

// The command's work: the file opened and converted as it is read.
Result<std::vector<std::uint8_t>> image_as_jpg(const std::string& path, const ImageLimits& limits = {});

}  // namespace od::documents
