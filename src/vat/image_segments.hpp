#pragma once
// Walkers over JPEG marker segments and PNG chunks, and the XMP packet they carry.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace od::vat {

struct JpegSegment {
  std::size_t start;  // offset of the FF of the marker
  unsigned char marker;
  std::size_t end;  // start + 2 + length; equal to start for SOS and EOI
};

struct PngChunk {
  std::size_t start;
  std::string_view type;  // 4 bytes
  std::size_t end;        // start + 12 + data length
};

// A located XMP packet; text holds the raw packet bytes.
struct XmpLocation {
  std::size_t start;
  std::size_t end;
  std::string_view text;
};

inline constexpr std::string_view kXmpJpegSignature{"http://ns.adobe.com/xap/1.0/\0", 29};
inline constexpr std::string_view kXmpPngKeyword = "XML:com.adobe.xmp";

std::optional<std::vector<JpegSegment>> jpeg_segments(std::string_view bytes);
std::optional<XmpLocation> read_jpeg_xmp(std::string_view bytes);
std::optional<std::vector<PngChunk>> png_chunks(std::string_view bytes);
std::optional<XmpLocation> read_png_xmp(std::string_view bytes);
// Whether the PNG has an iTXt chunk that is meant as XMP, readable or not.
bool png_has_xmp_chunk(std::string_view bytes, const std::vector<PngChunk>& chunks);

}  // namespace od::vat
