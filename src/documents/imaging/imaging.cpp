#include "documents/imaging/imaging.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <string_view>

#include "documents/imaging/vips_support.hpp"

namespace od::documents {
namespace {

// Loaders for the formats the program calls images; PDF, SVG and the scientific formats stay out.
constexpr std::array<std::string_view, 7> kAllowedLoaders = {
    "VipsForeignLoadJpegBuffer", "VipsForeignLoadPngBuffer",  "VipsForeignLoadNsgifBuffer",
    "VipsForeignLoadGifBuffer",  "VipsForeignLoadWebpBuffer", "VipsForeignLoadTiffBuffer",
    "VipsForeignLoadHeifBuffer",
};
// ImageMagick reads far more than images; it is let in only for BMP, which nothing else here reads.
constexpr std::string_view kMagickLoader = "VipsForeignLoadMagickBuffer";

// Windows reports 96 dpi for an image that states no resolution; vips then gives 1 pixel per mm (or 0).
std::uint16_t dpi_from(double pixels_per_mm) {
  if (!(pixels_per_mm > 0.0) || pixels_per_mm == 1.0) return 96;
  double dpi = std::round(pixels_per_mm * 25.4);
  return static_cast<std::uint16_t>(std::clamp(dpi, 1.0, 65535.0));
}

// The encoder gets pixels only (metadata stripped); the density goes back in as a JFIF APP0 segment.
ImageBytes with_jfif_density(const std::uint8_t* jpeg, std::size_t size, std::uint16_t dpi_x,
                             std::uint16_t dpi_y) {
  ImageBytes out;
  out.reserve(size + 18);
  out.insert(out.end(), jpeg, jpeg + 2);
  const std::uint8_t app0[] = {0xFF,
                               0xE0,
                               0x00,
                               0x10,
                               'J',
                               'F',
                               'I',
                               'F',
                               0x00,
                               0x01,
                               0x01,
                               0x01,
                               static_cast<std::uint8_t>(dpi_x >> 8),
                               static_cast<std::uint8_t>(dpi_x),
                               static_cast<std::uint8_t>(dpi_y >> 8),
                               static_cast<std::uint8_t>(dpi_y),
                               0x00,
                               0x00};
  bool has_app0 = size >= 4 && jpeg[2] == 0xFF && jpeg[3] == 0xE0;
  if (!has_app0) out.insert(out.end(), std::begin(app0), std::end(app0));
  out.insert(out.end(), jpeg + 2, jpeg + size);
  return out;
}

ImageResult<ImageBytes> save_jpeg(VipsImage* image, std::uint16_t dpi_x, std::uint16_t dpi_y) {
  void* buffer = nullptr;
  size_t length = 0;
  if (vips_jpegsave_buffer(image, &buffer, &length, "Q", 90, "strip", TRUE, "subsample_mode",
                           VIPS_FOREIGN_SUBSAMPLE_ON, nullptr) != 0) {
    return vips_failure();
  }
  std::unique_ptr<void, decltype(&g_free)> owned(buffer, &g_free);
  const auto* data = static_cast<const std::uint8_t*>(buffer);
  if (length < 4 || data[0] != 0xFF || data[1] != 0xD8) {
    return ImageError{ImageErrorKind::Other, "de JPEG-encoder gaf geen geldige uitvoer"};
  }
  return with_jfif_density(data, length, dpi_x, dpi_y);
}

}  // namespace

std::vector<std::uint8_t> flatten_rgba_onto_white(std::span<const std::uint8_t> rgba) {
  std::vector<std::uint8_t> rgb(rgba.size() / 4 * 3);
  std::size_t o = 0;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    std::uint8_t a = rgba[i + 3];
    for (int c = 0; c < 3; ++c) rgb[o++] = a == 255 ? rgba[i + c] : flatten_channel(rgba[i + c], a);
  }
  return rgb;
}

std::string allowed_loader(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || !vips_ready()) return {};
  const char* name = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
  if (!name) {
    vips_error_clear();
    return {};
  }
  std::string_view loader(name);
  if (std::find(kAllowedLoaders.begin(), kAllowedLoaders.end(), loader) != kAllowedLoaders.end()) {
    return std::string(loader);
  }
  if (loader == kMagickLoader && bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
    return std::string(loader);
  return {};
}

ImageResult<ImageBytes> reencode_as_jpeg(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  if (bytes.size() > limits.max_input_bytes) {
    return ImageError{ImageErrorKind::TooLarge, "het bestand is te groot"};
  }
  if (!vips_ready()) return ImageError{ImageErrorKind::Other, "de beeldbibliotheek kon niet starten"};
  std::string loader = allowed_loader(bytes);
  if (loader.empty()) return ImageError{ImageErrorKind::Unrecognised, "onbekend formaat"};

  // Opening reads only the header, so the size is known before any pixel is decoded.
  Image image = load(bytes, VIPS_ACCESS_RANDOM);
  if (!image) return vips_failure();
  std::uint64_t pixels = std::uint64_t(image->Xsize) * std::uint64_t(image->Ysize);
  if (pixels > limits.max_pixels) {
    return ImageError{ImageErrorKind::TooLarge,
                      "de afbeelding is te groot (" + std::to_string(image->Xsize) + " × " +
                          std::to_string(image->Ysize) + " pixels; maximaal " +
                          std::to_string(limits.max_pixels / 1'000'000) + " megapixel)"};
  }
  std::uint16_t dpi_x = dpi_from(image->Xres);
  std::uint16_t dpi_y = dpi_from(image->Yres);

  // libheif has already applied the container's rotation and mirroring; an EXIF orientation inside a
  // HEIF file must not turn the picture a second time.
  int orientation = loader == kHeifLoader ? 1 : orientation_of(image.get());
  VipsImage* out = nullptr;
  if (orientation == 1) {
    // Nothing to rotate: stream the pixels straight through to the encoder.
    image = load(bytes, VIPS_ACCESS_SEQUENTIAL);
    if (!image) return vips_failure();
    if (vips_copy(image.get(), &out, nullptr) != 0) return vips_failure();
    image.reset(out);
    vips_image_remove(image.get(), VIPS_META_ORIENTATION);
  } else {
    if (vips_autorot(image.get(), &out, nullptr) != 0) return vips_failure();
    image.reset(out);
  }

  auto srgb = to_srgb8(std::move(image));
  if (auto* error = std::get_if<ImageError>(&srgb)) return *error;
  image = std::move(std::get<Image>(srgb));

  if (image->Bands == 3) return save_jpeg(image.get(), dpi_x, dpi_y);

  // Alpha: flatten by hand, since the exact integer formula decides the colour of every half-transparent
  // pixel.
  size_t size = 0;
  std::unique_ptr<void, decltype(&g_free)> rgba(vips_image_write_to_memory(image.get(), &size), &g_free);
  if (!rgba) return vips_failure();
  int width = image->Xsize;
  int height = image->Ysize;
  image.reset();
  std::vector<std::uint8_t> rgb =
      flatten_rgba_onto_white(std::span(static_cast<const std::uint8_t*>(rgba.get()), size));
  rgba.reset();
  Image flat(vips_image_new_from_memory(rgb.data(), rgb.size(), width, height, 3, VIPS_FORMAT_UCHAR));
  if (!flat) return vips_failure();
  flat->Type = VIPS_INTERPRETATION_sRGB;
  return save_jpeg(flat.get(), dpi_x, dpi_y);
}

}  // namespace od::documents
