// A PDF's first page drawn at a given pixel width, for the preview to show while its own renderer is still
// parsing the document: poppler draws a small page in a fraction of the time the renderer needs to start.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace od::documents {

// The answer: a header of kFirstPageHeaderBytes (little-endian: the pixel width and height as 32-bit
// numbers, then the page's width and height in points as 64-bit floats, turned as the page is shown),
// followed by width x height opaque RGBA pixels, row after row.
inline constexpr std::size_t kFirstPageHeaderBytes = 24;
inline constexpr std::uint32_t kFirstPageMaxWidth = 8192;
inline constexpr std::uint64_t kFirstPageMaxPixels = 16u << 20;

inline constexpr const char* kFirstPageEncryptedText = "De PDF is beveiligd met een wachtwoord";
inline constexpr const char* kFirstPageFormText = "De eerste pagina heeft formuliervelden";

// The visible page box (the crop box within the media box) with its /Rotate, scaled to `pixel_width`.
// Refused, so that the preview keeps its own route: an unreadable or encrypted file, a page with form fields
// (the preview's renderer leaves them out), a width of 0 or above kFirstPageMaxWidth, or a page that would
// need more than kFirstPageMaxPixels.
Result<std::vector<std::uint8_t>> pdf_first_page(const std::string& path, std::uint32_t pixel_width);

}  // namespace od::documents
