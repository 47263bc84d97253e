/*
 * Builds image bytes for tests that need to choose which metadata a file holds and where it sits.
 * The JPEG comes from cjpeg and is then cut or extended by helpers that take the end of APP0 from
 * its length field, so APP0 must directly follow SOI when they look for it. The PNG is put
 * together here chunk by chunk, and an XMP chunk can be handed in to land before the image data.
 */
#pragma once
// Small JPEG and PNG fixtures for the XMP tests.
#include <zlib.h>

#include <string>

#include "vat/vat_test_support.hpp"

namespace od::vat::test {

// Writes the highest byte first and drops bits above the width: be(300, 2) gives 01 2C.
inline std::string be(std::size_t value, int width) {
  std::string out;
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
  return out;
}

inline std::string jpeg_segment(unsigned char marker, const std::string& payload) {
  // The length field counts its own two bytes but not the marker, so a payload of 3 bytes stores
  // 5.
  return std::string("\xFF") + static_cast<char>(marker) + be(payload.size() + 2, 2) + payload;
}

// A 4x4 JPEG from cjpeg: SOI, APP0 (JFIF), DQT, ...; empty when cjpeg is missing.
inline std::string make_jpeg(const TempDir& dir) {
  std::string ppm = "P6\n4 4\n255\n";
  for (int i = 0; i < 48; ++i) ppm += static_cast<char>(i * 5);
  write_file(dir.file("in.ppm"), ppm);
  if (run("cjpeg '" + dir.file("in.ppm") + "' > '" + dir.file("base.jpg") + "'").status != 0) return {};
  return read_file(dir.file("base.jpg"));
}

// The same image without its APP0, so DQT comes first.
inline std::string without_app0(const std::string& jpeg) {
  // The length excludes the two marker bytes: with a length of 16 the segment runs from 2 to 20,
  // and copying resumes at 4 + 16.
  std::size_t length = static_cast<unsigned char>(jpeg[4]) << 8 | static_cast<unsigned char>(jpeg[5]);
  return jpeg.substr(0, 2) + jpeg.substr(4 + length);
}

// Inserts segments right after SOI.
inline std::string with_segments(const std::string& jpeg, const std::string& segments,
                                 bool after_app0 = true) {
  std::size_t at = 2;
  if (after_app0) at = 4 + (static_cast<unsigned char>(jpeg[4]) << 8 | static_cast<unsigned char>(jpeg[5]));
  return jpeg.substr(0, at) + segments + jpeg.substr(at);
}

inline std::string png_chunk(const std::string& type, const std::string& data) {
  std::string body = type + data;
  // The checksum covers type and data but not the length field.
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return be(data.size(), 4) + body + be(crc, 4);
}

// A 2x2 grey PNG; the extra chunks go before IDAT.
inline std::string make_png(const std::string& before_idat = {}, bool with_idat = true) {
  // Each row starts with filter byte 0 before its two pixels. The explicit lengths keep those
  // nulls in the strings.
  std::string raw = std::string("\0\x10\x20", 3) + std::string("\0\x30\x40", 3);
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           raw.size());
  // compress has lowered size from the upper bound to the bytes it really wrote.
  packed.resize(size);
  std::string ihdr = be(2, 4) + be(2, 4) + std::string("\x08\x00\x00\x00\x00", 5);
  std::string out("\x89PNG\r\n\x1A\n", 8);
  out += png_chunk("IHDR", ihdr) + before_idat;
  if (with_idat) out += png_chunk("IDAT", packed);
  out += png_chunk("IEND", "");
  return out;
}

inline std::string png_xmp_chunk(const std::string& packet, bool compressed = false) {
  // Compressed sets the flag byte alone; the packet bytes go in as given.
  std::string data = std::string("XML:com.adobe.xmp") + std::string(1, '\0') + (compressed ? '\x01' : '\0') +
                     std::string(3, '\0') + packet;
  return png_chunk("iTXt", data);
}

inline std::string xmp_packet_with_title(const std::string& title_description) {
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n" +
         title_description + "\n</rdf:RDF></x:xmpmeta>\n" + std::string(100, ' ') + "\n<?xpacket end=\"w\"?>";
}

}  // namespace od::vat::test
