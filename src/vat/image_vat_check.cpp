/*
 * Writes a text into the XMP packet of a JPEG or PNG and reads it back. The builders locate an
 * existing packet, have a new one made from it, wrap that in a segment or chunk, and splice it
 * over the old one or into a fresh place. Each builder then runs the matching reader on its result
 * and returns the image only if the same text comes out. The store function picks the builder and
 * hands the finished image to the file replacement together with the stamp of the file as it was
 * read.
 */
#include "vat/image_vat_check.hpp"

#include <zlib.h>

#include "common/unicode.hpp"
#include "platform/replace_file.hpp"
#include "vat/image_segments.hpp"
#include "vat/vat_stream.hpp"
#include "vat/xmp_packet.hpp"

namespace od::vat {

namespace {

constexpr std::size_t kMaxJpegPacket = 65504;  // length field 65535 = packet + 31

// Writes the lowest width bytes of value, highest first: 300 with width 2 gives 01 2C.
void put_be(std::string& out, std::size_t value, int width) {
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

bool is_mpf(std::string_view bytes, const JpegSegment& s) {
  // The length test makes sure four bytes follow the marker and length field.
  return s.marker == 0xE2 && s.end >= s.start + 8 &&
         bytes.substr(s.start + 4, 4) == std::string_view("MPF\0", 4);
}

std::optional<std::string> read_value(std::optional<XmpLocation> xmp) {
  if (!xmp) return std::nullopt;
  return extract_btw_value(lossy_utf8(xmp->text));
}

}  // namespace

std::optional<std::string> build_jpeg_with_check(std::string_view bytes, std::string_view text) {
  auto segments = jpeg_segments(bytes);
  if (!segments) return std::nullopt;
  auto existing = read_jpeg_xmp(bytes);
  auto packet = build_xmp_packet(existing ? std::optional(existing->text) : std::nullopt, text);
  if (!packet || packet->size() > kMaxJpegPacket) return std::nullopt;

  std::string segment = "\xFF\xE1";
  // 31 is the two length bytes plus the 29-byte signature; the two marker bytes are not counted.
  put_be(segment, packet->size() + 31, 2);
  segment += kXmpJpegSignature;
  segment += *packet;

  std::size_t from = 2, to = 2;
  if (existing) {
    from = existing->start;
    to = existing->end;
    // Multi-picture offsets count from the MPF header: a resize after it
    // would lose the embedded pictures.
    if (segment.size() != to - from) {
      for (const auto& s : *segments) {
        if (s.start < from && is_mpf(bytes, s)) return std::nullopt;
      }
    }
  } else {
    // A new segment goes behind the leading run of APP0 and APP1, or directly after the first two
    // bytes if there is none. An MPF header is APP2 and ends the run, so it shifts together with
    // everything behind it and its relative offsets still hold.
    for (const auto& s : *segments) {
      if (s.marker != 0xE0 && s.marker != 0xE1) break;
      from = to = s.end;
    }
  }
  std::string out;
  out.reserve(bytes.size() + segment.size());
  out.append(bytes.substr(0, from)).append(segment).append(bytes.substr(to));
  if (read_jpeg_vat_check(out) != std::optional<std::string>(text)) return std::nullopt;
  return out;
}

std::optional<std::string> build_png_with_check(std::string_view bytes, std::string_view text) {
  auto chunks = png_chunks(bytes);
  if (!chunks) return std::nullopt;
  auto existing = read_png_xmp(bytes);
  // An XMP chunk we cannot read (compressed) is neither overwritten nor duplicated.
  if (!existing && png_has_xmp_chunk(bytes, *chunks)) return std::nullopt;
  auto packet = build_xmp_packet(existing ? std::optional(existing->text) : std::nullopt, text);
  if (!packet) return std::nullopt;

  std::string body = "iTXt";
  body += kXmpPngKeyword;
  // Keyword terminator, compression flag 0, method 0, empty language and empty translated keyword,
  // as read_png_xmp expects them.
  body.append(5, '\0');
  body += *packet;
  // The PNG length field leaves out the four type bytes and may not exceed 2^31 - 1.
  if (body.size() - 4 > 0x7FFFFFFF) return std::nullopt;
  std::string chunk;
  put_be(chunk, body.size() - 4, 4);
  chunk += body;
  // The CRC covers type and data but not the length field, which is why body starts with the type.
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  put_be(chunk, crc, 4);

  std::size_t from, to;
  if (existing) {
    from = existing->start;
    to = existing->end;
  } else {
    // A new chunk goes before the first IDAT; a PNG without one is refused.
    std::optional<std::size_t> idat;
    for (const auto& c : *chunks) {
      if (c.type == "IDAT") {
        idat = c.start;
        break;
      }
    }
    if (!idat) return std::nullopt;
    from = to = *idat;
  }
  std::string out;
  out.reserve(bytes.size() + chunk.size());
  out.append(bytes.substr(0, from)).append(chunk).append(bytes.substr(to));
  if (read_png_vat_check(out) != std::optional<std::string>(text)) return std::nullopt;
  return out;
}

std::optional<std::string> read_jpeg_vat_check(std::string_view bytes) {
  return read_value(read_jpeg_xmp(bytes));
}

std::optional<std::string> read_png_vat_check(std::string_view bytes) {
  return read_value(read_png_xmp(bytes));
}

PlaceResult store_image_vat_check(const std::string& path, std::string_view bytes, const FileStamp& stamp,
                                  std::string_view text, bool png) {
  auto image = png ? build_png_with_check(bytes, text) : build_jpeg_with_check(bytes, text);
  if (!image) return cannot_place();
  platform::ReplaceOptions options;
  options.expected_size = stamp.size;
  options.expected_mtime = stamp.mtime;
  // The new file never carries a stream value that would shadow the new check.
  options.skip_xattrs = {std::string(kVatStreamAttribute)};
  auto error = platform::replace_file(path, *image, options);
  // Several hard links mean this image cannot take the check, which is reported apart from a
  // failed write.
  if (error == platform::ReplaceErrc::multiple_links) return cannot_place();
  if (error) return write_failed(error);
  return placed();
}

}  // namespace od::vat
