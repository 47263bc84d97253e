#pragma once
// The VAT check in the XMP packet of a JPEG (APP1) or PNG (iTXt) image.
#include <optional>
#include <string>
#include <string_view>

#include "vat/store_outcome.hpp"

namespace od::vat {

// The whole new image with the check in its XMP, verified in memory; nothing
// when the check cannot be placed in this image.
std::optional<std::string> build_jpeg_with_check(std::string_view bytes, std::string_view text);
std::optional<std::string> build_png_with_check(std::string_view bytes, std::string_view text);

std::optional<std::string> read_jpeg_vat_check(std::string_view bytes);
std::optional<std::string> read_png_vat_check(std::string_view bytes);

// Replaces the image at path through a staged file that takes its place only when whole.
// An image with several hard links cannot be placed: renaming would split them.
PlaceResult store_image_vat_check(const std::string& path, std::string_view bytes, const FileStamp& stamp,
                                  std::string_view text, bool png);

}  // namespace od::vat
