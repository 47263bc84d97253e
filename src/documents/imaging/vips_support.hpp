// libvips plumbing shared by the imaging layer's users: start-up, owned images, errors, loading and sRGB.
#pragma once
#include <vips/vips.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "documents/imaging/imaging.hpp"

namespace od::documents {

struct ImageUnref {
  void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Image = std::unique_ptr<VipsImage, ImageUnref>;

inline constexpr std::string_view kHeifLoader = "VipsForeignLoadHeifBuffer";

bool vips_ready();
// The last failed vips call on this thread as an error; a missing HEIF codec gets its own kind.
ImageError vips_failure();
// Opens the bytes (the header only until pixels are asked for); the bytes must outlive the image.
Image load(std::span<const std::uint8_t> bytes, VipsAccess access);
// The EXIF orientation (1 to 8), 1 when absent or unreadable.
int orientation_of(VipsImage* image);
// sRGB, 8 bits per sample, three colour bands plus an optional alpha band.
ImageResult<Image> to_srgb8(Image image);

}  // namespace od::documents
