/*
 * Splits a JPEG into marker segments and a PNG into chunks, and finds the XMP packet among them.
 * Both walkers check each length against the file before stepping over it and give nothing if the
 * structure breaks off early. The XMP readers run on their result and return offsets of the whole
 * segment or chunk, so that a caller can cut it out and splice in another. The views point into
 * the caller's bytes, which must outlive them.
 */
#include "vat/image_segments.hpp"

namespace od::vat {

namespace {

std::size_t be16(std::string_view b, std::size_t p) {
  return static_cast<std::size_t>(static_cast<unsigned char>(b[p])) << 8 |
         static_cast<unsigned char>(b[p + 1]);
}

std::size_t be32(std::string_view b, std::size_t p) {
  std::size_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(b[p + i]);
  return v;
}

}  // namespace

std::optional<std::vector<JpegSegment>> jpeg_segments(std::string_view bytes) {
  std::vector<JpegSegment> segments;
  std::size_t pos = 2;
  for (;;) {
    if (pos + 1 >= bytes.size() || static_cast<unsigned char>(bytes[pos]) != 0xFF) return std::nullopt;
    auto marker = static_cast<unsigned char>(bytes[pos + 1]);
    if (marker == 0xFF) {
      ++pos;  // fill byte
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) {
      segments.push_back({pos, marker, pos});
      return segments;
    }
    if (pos + 4 > bytes.size()) return std::nullopt;
    // The length field counts its own two bytes but not the marker: a length of 16 at pos 2 ends
    // the segment at 20.
    std::size_t end = pos + 2 + be16(bytes, pos + 2);
    // The next marker must follow inside the file.
    if (end >= bytes.size()) return std::nullopt;
    segments.push_back({pos, marker, end});
    pos = end;
  }
}

std::optional<XmpLocation> read_jpeg_xmp(std::string_view bytes) {
  auto segments = jpeg_segments(bytes);
  if (!segments) return std::nullopt;
  for (const auto& s : *segments) {
    // A length field of 0 or 1 ends the segment before start + 4, and the subtraction below would
    // wrap.
    if (s.marker != 0xE1 || s.end < s.start + 4) continue;
    std::string_view payload = bytes.substr(s.start + 4, s.end - s.start - 4);
    if (payload.size() > 28 && payload.substr(0, kXmpJpegSignature.size()) == kXmpJpegSignature) {
      return XmpLocation{s.start, s.end, payload.substr(kXmpJpegSignature.size())};
    }
  }
  return std::nullopt;
}

std::optional<std::vector<PngChunk>> png_chunks(std::string_view bytes) {
  std::vector<PngChunk> chunks;
  std::size_t pos = 8;
  // Twelve bytes are the length, type and CRC of an empty chunk. Testing pos first keeps the
  // subtraction from wrapping on input shorter than 8 bytes.
  while (pos <= bytes.size() && bytes.size() - pos >= 12) {
    std::size_t length = be32(bytes, pos);
    if (length > bytes.size() - pos - 12) return std::nullopt;
    std::size_t end = pos + length + 12;
    chunks.push_back({pos, bytes.substr(pos + 4, 4), end});
    if (chunks.back().type == "IEND") return chunks;
    pos = end;
  }
  return std::nullopt;
}

namespace {

// Cuts off the length and type in front and the CRC behind; the CRC itself is not checked.
std::string_view chunk_data(std::string_view bytes, const PngChunk& c) {
  return bytes.substr(c.start + 8, c.end - c.start - 12);
}

}  // namespace

std::optional<XmpLocation> read_png_xmp(std::string_view bytes) {
  auto chunks = png_chunks(bytes);
  if (!chunks) return std::nullopt;
  for (const auto& c : *chunks) {
    if (c.type != "iTXt") continue;
    std::string_view data = chunk_data(bytes, c);
    if (data.size() < 17 || data.substr(0, 17) != kXmpPngKeyword) continue;
    std::size_t p = 17;
    if (p >= data.size() || data[p] != '\0') continue;
    ++p;
    if (p >= data.size() || data[p] != '\0') continue;  // compressed
    p += 2;                                             // flag and method
    if (p > data.size()) continue;
    // Two NUL-terminated fields, language and translated keyword, precede the text. When both are
    // empty their NULs sit at 20 and 21 and the text starts at 22.
    auto language_end = data.find('\0', p);
    if (language_end == std::string_view::npos) continue;
    auto translated_end = data.find('\0', language_end + 1);
    if (translated_end == std::string_view::npos) continue;
    return XmpLocation{c.start, c.end, data.substr(translated_end + 1)};
  }
  return std::nullopt;
}

bool png_has_xmp_chunk(std::string_view bytes, const std::vector<PngChunk>& chunks) {
  for (const auto& c : chunks) {
    // Compares the keyword alone, so a compressed chunk that read_png_xmp passes over still
    // counts.
    if (c.type == "iTXt" && chunk_data(bytes, c).substr(0, 17) == kXmpPngKeyword) return true;
  }
  return false;
}

}  // namespace od::vat
