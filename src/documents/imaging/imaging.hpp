// The imaging layer over libvips: decode the first frame of an image from its bytes (content decides the
// format, only an allow-list of loaders), EXIF orientation, sRGB, and JPEG encoding with a JFIF density.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "common/user_file.hpp"

namespace od::documents {

enum class ImageErrorKind {
  Unrecognised,  // no loader on the allow-list recognises the bytes
  CodecMissing,  // a HEIF container whose codec cannot be decoded
  TooLarge,      // over the input or pixel cap
  Other,
};

struct ImageError {
  ImageErrorKind kind;
  std::string description;
};

inline constexpr const char* kSvgRefusedText = "een SVG-tekening wordt niet omgezet";

struct ImageLimits {
  // The in-memory stream of the original takes at most a 32-bit length.
  std::uint64_t max_input_bytes = 0xFFFFFFFFull;
  // A decoded bitmap above this would need gigabytes; a small file can announce that many pixels.
  std::uint64_t max_pixels = 100'000'000;
};

template <class T>
using ImageResult = std::variant<T, ImageError>;

using ImageBytes = std::vector<std::uint8_t>;

// ((255 - a) * 255 + a * c) / 255 with the remainder dropped: a straight-alpha channel over white.
constexpr std::uint8_t flatten_channel(std::uint8_t c, std::uint8_t a) {
  return static_cast<std::uint8_t>(((255u - a) * 255u + static_cast<unsigned>(a) * c) / 255u);
}

// RGBA (straight alpha) to RGB over white; opaque pixels keep their values.
std::vector<std::uint8_t> flatten_rgba_onto_white(std::span<const std::uint8_t> rgba);

// Decode (first frame, orientation applied, sRGB), flatten onto white and encode as JPEG quality 90 with
// the source's resolution as JFIF density; no other metadata is written.
ImageResult<ImageBytes> reencode_as_jpeg(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {});

// The same for an opened file, read as decoding goes (the file is never held whole in memory).
ImageResult<ImageBytes> reencode_file_as_jpeg(const UserFile& file, const ImageLimits& limits = {});

// The loader that would read these bytes, or "" when none on the allow-list does.
std::string allowed_loader(std::span<const std::uint8_t> bytes);

}  // namespace od::documents
