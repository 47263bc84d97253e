/*
 * Decodes one bzip2 stream from a source reader, pulling input in blocks of 8192 bytes and keeping
 * the unused part for the next read(). Data after the end of the stream is ignored, though some of
 * it may already have been taken from the source.
 */
#include "archives/bzip2_reader.hpp"

#include <algorithm>

namespace od::archives {

Bzip2Reader::Bzip2Reader(ByteReader& source) : source_(source), in_(8192) {
  ready_ = BZ2_bzDecompressInit(&z_, 0, 0) == BZ_OK;
}

Bzip2Reader::~Bzip2Reader() {
  if (ready_) BZ2_bzDecompressEnd(&z_);
}

Result<std::size_t> Bzip2Reader::read(std::uint8_t* out, std::size_t max) {
  if (!ready_) return fail("bzip2 kon niet starten");
  if (done_ || max == 0) return std::size_t{0};
  auto room = static_cast<unsigned>(std::min<std::size_t>(max, 1u << 30));
  z_.next_out = reinterpret_cast<char*>(out);
  z_.avail_out = room;
  // Keeps going until some output appears, because 0 means the end and a bzip2 block yields
  // nothing before enough of it is in.
  while (z_.avail_out == room) {
    if (z_.avail_in == 0) {
      auto r = source_.read(reinterpret_cast<std::uint8_t*>(in_.data()), in_.size());
      if (!r) {
        source_failed_ = true;
        return fail(r.error());
      }
      if (*r == 0) return fail("onverwacht einde van de bzip2-gegevens");
      z_.next_in = in_.data();
      z_.avail_in = static_cast<unsigned>(*r);
    }
    int rc = BZ2_bzDecompress(&z_);
    if (rc == BZ_STREAM_END) {
      done_ = true;
      break;
    }
    if (rc != BZ_OK) return fail("ongeldige bzip2-gegevens");
  }
  return static_cast<std::size_t>(room - z_.avail_out);
}

}  // namespace od::archives
