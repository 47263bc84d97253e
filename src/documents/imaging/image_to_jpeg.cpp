#include "documents/imaging/image_to_jpeg.hpp"

#include "common/io_error.hpp"
#include "common/paths.hpp"

namespace od::documents {

std::optional<std::string> store_extension_text(ImageErrorKind kind) {
  switch (kind) {
    case ImageErrorKind::Unrecognised:
      return kImageUnreadableText;
    case ImageErrorKind::CodecMissing:
      return kHevcMissingText;
    case ImageErrorKind::TooLarge:
    case ImageErrorKind::Other:
      break;
  }
  return std::nullopt;
}

std::string image_error_text(const ImageError& error) {
  if (auto text = store_extension_text(error.kind)) return *text;
  return "Omzetten naar JPG mislukt: " + error.description;
}

Result<std::vector<std::uint8_t>> image_to_jpeg(std::span<const std::uint8_t> bytes,
                                                const ImageLimits& limits) {
  auto result = reencode_as_jpeg(bytes, limits);
  if (auto* error = std::get_if<ImageError>(&result)) return fail(image_error_text(*error));
  return std::move(std::get<ImageBytes>(result));
}

Result<std::vector<std::uint8_t>> file_to_jpeg(const UserFile& file, const ImageLimits& limits) {
  auto result = reencode_file_as_jpeg(file, limits);
  if (auto* error = std::get_if<ImageError>(&result)) return fail(image_error_text(*error));
  return std::move(std::get<ImageBytes>(result));
}

Result<std::vector<std::uint8_t>> image_as_jpg(const std::string& path, const ImageLimits& limits) {
  UserFile file;
  if (auto error = file.open(path)) return fail(describe_io_error(display_path(path), error));
  return file_to_jpeg(file, limits);
}

}  // namespace od::documents
