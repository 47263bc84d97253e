// The first frame of an image decoded once (orientation applied, sRGB), then drawn at any size and quarter
// turn as 32-bit BGRA with premultiplied alpha: the bitmaps text recognition reads.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "documents/imaging/imaging.hpp"

namespace od::documents {

class FrameRenderer {
 public:
  static ImageResult<FrameRenderer> open(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {});

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  // An EXIF orientation other than the default was found and applied.
  bool camera_oriented() const { return camera_oriented_; }
  // Scaled to width x height, then turned clockwise by quarter_turns x 90 degrees.
  ImageResult<std::vector<std::uint8_t>> render_bgra(std::uint32_t width, std::uint32_t height,
                                                     int quarter_turns) const;

 private:
  struct Frame;
  std::shared_ptr<Frame> frame_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  bool camera_oriented_ = false;
  ImageLimits limits_;
};

}  // namespace od::documents
