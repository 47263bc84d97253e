#include "documents/imaging/imaging.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "common/memory_budget.hpp"
#include "documents/imaging/vips_support.hpp"

namespace od::documents {
namespace {

// Loaders for the formats the program calls images; PDF, SVG and the scientific formats stay out. The names
// without their "Buffer" or "Source" ending.
constexpr std::array<std::string_view, 7> kAllowedLoaders = {
    "VipsForeignLoadJpeg", "VipsForeignLoadPng",  "VipsForeignLoadNsgif", "VipsForeignLoadGif",
    "VipsForeignLoadWebp", "VipsForeignLoadTiff", "VipsForeignLoadHeif",
};

// "VipsForeignLoadPngBuffer" -> "VipsForeignLoadPng".
std::string_view loader_base(std::string_view name) {
  for (std::string_view end : {"Buffer", "Source", "File"})
    if (name.ends_with(end)) return name.substr(0, name.size() - end.size());
  return name;
}

bool is_allowed(std::string_view name) {
  return std::find(kAllowedLoaders.begin(), kAllowedLoaders.end(), loader_base(name)) !=
         kAllowedLoaders.end();
}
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

// An SVG drawing: XML text whose first element, within its first kilobytes, is <svg.
bool is_svg(std::span<const std::uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()),
                        std::min<std::size_t>(bytes.size(), 4096));
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const auto start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || text[start] != '<') return false;
  std::size_t at = start;
  // Past the declaration, comments and a DOCTYPE to the first element.
  while ((at = text.find('<', at)) != std::string_view::npos && at + 1 < text.size() &&
         (text[at + 1] == '?' || text[at + 1] == '!'))
    ++at;
  return at != std::string_view::npos && text.substr(at, 4) == "<svg";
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
  if (is_allowed(loader)) return std::string(loader);
  if (loader == kMagickLoader && bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
    return std::string(loader);
  return {};
}

namespace {

// Opens the image: the header only until pixels are asked for.
using Open = std::function<Image(VipsAccess)>;

// What a conversion holds at its largest: the JPEG and its copy with the density (at worst three bytes a
// pixel), and the whole decoded image when it must be turned, since turning reads it in any order.
std::uint64_t memory_estimate(const VipsImage* header, bool turned) {
  const std::uint64_t pixels = std::uint64_t(header->Xsize) * std::uint64_t(header->Ysize);
  std::uint64_t bytes = pixels * 3 + (16u << 20);
  if (turned) bytes += pixels * std::uint64_t(header->Bands) * vips_format_sizeof(header->BandFmt);
  return bytes;
}

// Straight alpha over white with the exact integer formula, as a table of every (alpha, value) pair that
// the pixels stream through: no second copy of the image is ever made.
ImageResult<Image> flatten_onto_white(Image image) {
  static const std::vector<std::uint8_t> kWhiteOver = [] {
    std::vector<std::uint8_t> t(65536);
    for (unsigned a = 0; a < 256; ++a)
      for (unsigned c = 0; c < 256; ++c)
        t[a << 8 | c] = a == 255
                            ? static_cast<std::uint8_t>(c)
                            : flatten_channel(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(a));
    return t;
  }();
  VipsImage* out = nullptr;
  auto step = [&](int status) -> Image {
    if (status != 0) return nullptr;
    return Image(out);
  };
  Image colour = step(vips_extract_band(image.get(), &out, 0, "n", 3, nullptr));
  Image alpha = colour ? step(vips_extract_band(image.get(), &out, 3, nullptr)) : nullptr;
  Image alpha16 = alpha ? step(vips_cast_ushort(alpha.get(), &out, nullptr)) : nullptr;
  Image high = alpha16 ? step(vips_lshift_const1(alpha16.get(), &out, 8, nullptr)) : nullptr;
  Image colour16 = high ? step(vips_cast_ushort(colour.get(), &out, nullptr)) : nullptr;
  Image index = colour16 ? step(vips_orimage(high.get(), colour16.get(), &out, nullptr)) : nullptr;
  Image lut(
      index ? vips_image_new_from_memory(kWhiteOver.data(), kWhiteOver.size(), 65536, 1, 1, VIPS_FORMAT_UCHAR)
            : nullptr);
  Image mapped = lut ? step(vips_maplut(index.get(), &out, lut.get(), nullptr)) : nullptr;
  Image flat = mapped
                   ? step(vips_copy(mapped.get(), &out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr))
                   : nullptr;
  if (!flat) return vips_failure();
  return flat;
}

ImageResult<ImageBytes> reencode(std::string_view loader, const Open& open, const ImageLimits& limits) {
  Image image = open(VIPS_ACCESS_RANDOM);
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
  int orientation = loader_base(loader) == loader_base(kHeifLoader) ? 1 : orientation_of(image.get());
  // Many conversions at once take turns for the memory (thumbnails of a folder of photos, say).
  MemoryBudget::Lease lease = job_memory().reserve(memory_estimate(image.get(), orientation != 1));
  VipsImage* out = nullptr;
  if (orientation == 1) {
    // Nothing to rotate: stream the pixels straight through to the encoder.
    image = open(VIPS_ACCESS_SEQUENTIAL);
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
  if (image->Bands == 4) {
    auto flat = flatten_onto_white(std::move(image));
    if (auto* error = std::get_if<ImageError>(&flat)) return *error;
    image = std::move(std::get<Image>(flat));
  }
  return save_jpeg(image.get(), dpi_x, dpi_y);
}

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

}  // namespace

ImageResult<ImageBytes> reencode_as_jpeg(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  if (bytes.size() > limits.max_input_bytes) {
    return ImageError{ImageErrorKind::TooLarge, "het bestand is te groot"};
  }
  if (!vips_ready()) return ImageError{ImageErrorKind::Other, "de beeldbibliotheek kon niet starten"};
  std::string loader = allowed_loader(bytes);
  // A drawing is no photo whose codec is missing: the HEIC advice would send the user astray.
  if (loader.empty() && is_svg(bytes)) return ImageError{ImageErrorKind::Other, kSvgRefusedText};
  if (loader.empty()) return ImageError{ImageErrorKind::Unrecognised, "onbekend formaat"};
  return reencode(
      loader, [&](VipsAccess access) { return load(bytes, access); }, limits);
}

ImageResult<ImageBytes> reencode_file_as_jpeg(const UserFile& file, const ImageLimits& limits) {
  if (file.size() > limits.max_input_bytes) {
    return ImageError{ImageErrorKind::TooLarge, "het bestand is te groot"};
  }
  if (!vips_ready()) return ImageError{ImageErrorKind::Other, "de beeldbibliotheek kon niet starten"};
  // Read from the file as decoding goes, never whole into memory.
  std::unique_ptr<VipsSource, ObjectUnref> source(vips_source_new_from_descriptor(file.fd()));
  if (!source) return vips_failure();
  const char* found = vips_foreign_find_load_source(source.get());
  if (!found) vips_error_clear();
  if (found && is_allowed(found)) {
    const std::string loader = found;
    return reencode(
        loader,
        [&](VipsAccess access) {
          return Image(vips_image_new_from_source(source.get(), "", "access", access, "fail_on",
                                                  VIPS_FAIL_ON_TRUNCATED, nullptr));
        },
        limits);
  }
  // No loader of ours reads it from a file: BMP (read only from memory here), or no image at all, which its
  // first bytes tell.
  std::vector<std::uint8_t> prefix;
  if (auto error = file.read_prefix(64 * 1024, prefix))
    return ImageError{ImageErrorKind::Other, error.message()};
  if (allowed_loader(prefix).empty() || prefix.size() == file.size()) return reencode_as_jpeg(prefix, limits);
  MemoryBudget::Lease lease = job_memory().reserve(file.size());
  std::vector<std::uint8_t> whole;
  if (auto error = file.read_prefix(file.size(), whole))
    return ImageError{ImageErrorKind::Other, error.message()};
  return reencode_as_jpeg(whole, limits);
}

}  // namespace od::documents
