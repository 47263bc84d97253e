#include "documents/imaging/frame_renderer.hpp"

#include <algorithm>
#include <string>

#include "documents/imaging/vips_support.hpp"

namespace od::documents {

struct FrameRenderer::Frame {
  Image image;  // in memory, 3 or 4 bands of 8 bits
};

ImageResult<FrameRenderer> FrameRenderer::open(std::span<const std::uint8_t> bytes,
                                               const ImageLimits& limits) {
  if (bytes.size() > limits.max_input_bytes)
    return ImageError{ImageErrorKind::TooLarge, "het bestand is te groot"};
  if (!vips_ready()) return ImageError{ImageErrorKind::Other, "de beeldbibliotheek kon niet starten"};
  std::string loader = allowed_loader(bytes);
  if (loader.empty()) return ImageError{ImageErrorKind::Unrecognised, "onbekend formaat"};

  Image image = load(bytes, VIPS_ACCESS_RANDOM);
  if (!image) return vips_failure();
  if (std::uint64_t(image->Xsize) * std::uint64_t(image->Ysize) > limits.max_pixels)
    return ImageError{ImageErrorKind::TooLarge, "de afbeelding is te groot"};
  VipsImage* out = nullptr;
  // libheif has already applied the container's rotation and mirroring.
  const bool turned = loader != kHeifLoader && orientation_of(image.get()) != 1;
  if (turned) {
    if (vips_autorot(image.get(), &out, nullptr) != 0) return vips_failure();
    image.reset(out);
  }
  auto srgb = to_srgb8(std::move(image));
  if (auto* error = std::get_if<ImageError>(&srgb)) return *error;
  image = std::move(std::get<Image>(srgb));
  // Decoded once here; every reading of the search draws from these pixels, and the bytes may go.
  out = vips_image_copy_memory(image.get());
  if (!out) return vips_failure();

  FrameRenderer renderer;
  renderer.frame_ = std::make_shared<Frame>(Frame{Image(out)});
  renderer.width_ = static_cast<std::uint32_t>(out->Xsize);
  renderer.height_ = static_cast<std::uint32_t>(out->Ysize);
  renderer.camera_oriented_ = turned;
  renderer.limits_ = limits;
  return renderer;
}

ImageResult<std::vector<std::uint8_t>> FrameRenderer::render_bgra(std::uint32_t width, std::uint32_t height,
                                                                  int quarter_turns) const {
  if (width == 0 || height == 0 || std::uint64_t(width) * height > limits_.max_pixels)
    return ImageError{ImageErrorKind::TooLarge, "de afbeelding is te groot"};
  VipsImage* source = frame_->image.get();
  g_object_ref(source);
  Image image(source);
  VipsImage* out = nullptr;
  if (width != width_ || height != height_) {
    double hscale = double(width) / width_, vscale = double(height) / height_;
    if (vips_resize(image.get(), &out, hscale, "vscale", vscale, nullptr) != 0) return vips_failure();
    image.reset(out);
    // Rounding inside the resize may leave a pixel more or less than asked for.
    if (std::uint32_t(image->Xsize) != width || std::uint32_t(image->Ysize) != height) {
      if (vips_gravity(image.get(), &out, VIPS_COMPASS_DIRECTION_NORTH_WEST, int(width), int(height),
                       "extend", VIPS_EXTEND_COPY, nullptr) != 0)
        return vips_failure();
      image.reset(out);
    }
  }
  static constexpr VipsAngle kAngles[] = {VIPS_ANGLE_D0, VIPS_ANGLE_D90, VIPS_ANGLE_D180, VIPS_ANGLE_D270};
  if (quarter_turns % 4 != 0) {
    if (vips_rot(image.get(), &out, kAngles[((quarter_turns % 4) + 4) % 4], nullptr) != 0)
      return vips_failure();
    image.reset(out);
  }
  size_t size = 0;
  std::unique_ptr<void, decltype(&g_free)> pixels(vips_image_write_to_memory(image.get(), &size), &g_free);
  if (!pixels) return vips_failure();
  const int bands = image->Bands;
  const auto* p = static_cast<const std::uint8_t*>(pixels.get());
  const std::size_t count = std::size_t(image->Xsize) * std::size_t(image->Ysize);
  if (size < count * std::size_t(bands))
    return ImageError{ImageErrorKind::Other, "onvolledige beeldgegevens"};
  std::vector<std::uint8_t> bgra(count * 4);
  for (std::size_t i = 0; i < count; ++i, p += bands) {
    std::uint8_t* q = &bgra[i * 4];
    if (bands == 4) {
      unsigned a = p[3];
      q[0] = static_cast<std::uint8_t>((p[2] * a + 127) / 255);
      q[1] = static_cast<std::uint8_t>((p[1] * a + 127) / 255);
      q[2] = static_cast<std::uint8_t>((p[0] * a + 127) / 255);
      q[3] = static_cast<std::uint8_t>(a);
    } else {
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
      q[3] = 255;
    }
  }
  return bgra;
}

}  // namespace od::documents
