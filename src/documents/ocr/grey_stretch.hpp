// The grey, contrast-stretched copy of a bitmap that gives faint scans a second chance.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "documents/ocr/ocr_platform.hpp"

namespace od::documents::ocr {

// (114 B + 587 G + 299 R) / 1000 per BGRA pixel, in whole numbers.
std::vector<std::uint8_t> to_grayscale(std::span<const std::uint8_t> bgra);

// Composed over white paper first, so a transparent background reads as paper.
std::vector<std::uint8_t> grey_over_white(const Bitmap& bitmap);

// Grey levels stretched so the 2 % point becomes 0 and the 98 % point 255, written to B, G and R; alpha kept.
Bitmap stretch_contrast(const Bitmap& bitmap);

}  // namespace od::documents::ocr
