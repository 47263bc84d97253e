/*
 * Reduces BGRA pixels to 8-bit grey with integer weights and stretches contrast from a histogram
 * of those greys. The stretch ignores alpha when measuring; only grey_over_white lets transparency
 * affect the result.
 */
#include "documents/ocr/grey_stretch.hpp"

#include <algorithm>
#include <array>

namespace od::documents::ocr {

std::vector<std::uint8_t> to_grayscale(std::span<const std::uint8_t> bgra) {
  std::vector<std::uint8_t> grey(bgra.size() / 4);
  for (std::size_t i = 0; i < grey.size(); ++i) {
    const std::uint8_t* p = &bgra[i * 4];
    // The weights sum to 1000, so white stays exactly 255.
    grey[i] = static_cast<std::uint8_t>((114u * p[0] + 587u * p[1] + 299u * p[2]) / 1000u);
  }
  return grey;
}

std::vector<std::uint8_t> grey_over_white(const Bitmap& bitmap) {
  std::vector<std::uint8_t> grey(std::size_t(bitmap.width) * bitmap.height);
  for (std::size_t i = 0; i < grey.size(); ++i) {
    const std::uint8_t* p = &bitmap.bgra[i * 4];
    // Adding 255 - alpha composes premultiplied colour over white: black at alpha 128 gives 127.
    // The caps below stop colour larger than its alpha from exceeding 255.
    unsigned white = 255u - p[3];
    unsigned b = std::min(255u, p[0] + white), g = std::min(255u, p[1] + white),
             r = std::min(255u, p[2] + white);
    grey[i] = static_cast<std::uint8_t>((114u * b + 587u * g + 299u * r) / 1000u);
  }
  return grey;
}

namespace {

// The first level whose running count exceeds the target; 255 when none does.
int level_above(const std::array<std::uint64_t, 256>& count, std::uint64_t target) {
  std::uint64_t running = 0;
  for (int v = 0; v < 256; ++v) {
    running += count[v];
    if (running > target) return v;
  }
  return 255;
}

}  // namespace

Bitmap stretch_contrast(const Bitmap& bitmap) {
  Bitmap out = bitmap;
  std::vector<std::uint8_t> grey = to_grayscale(bitmap.bgra);
  std::array<std::uint64_t, 256> count{};
  for (std::uint8_t g : grey) ++count[g];
  const double n = static_cast<double>(grey.size());
  // With 1000 pixels the target is 20, so low is the 21st darkest pixel's level.
  const int low = level_above(count, static_cast<std::uint64_t>(n * 0.02));
  const int high = level_above(count, static_cast<std::uint64_t>(n * 0.98));
  // At least 1, so a flat image never divides by zero.
  const float width = std::max(static_cast<float>(high - low), 1.0f);
  for (std::size_t i = 0; i < grey.size(); ++i) {
    float value = static_cast<float>(grey[i] - low) / width * 255.0f;
    // Levels outside low..high must be clamped before the cast, which is undefined out of range.
    // With low 50 and high 200, 125 becomes 127.
    auto v = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
    out.bgra[i * 4] = out.bgra[i * 4 + 1] = out.bgra[i * 4 + 2] = v;
  }
  return out;
}

}  // namespace od::documents::ocr
