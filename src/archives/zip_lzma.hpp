// ZIP method 14: the entry's data is a small header (version, size of the properties), the LZMA properties
// and a raw LZMA stream, decoded through liblzma up to the entry's known size (an end marker may follow).
#pragma once
#include <lzma.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archives/byte_reader.hpp"

namespace od::archives {

class ZipLzmaReader final : public ByteReader {
 public:
  ZipLzmaReader(ByteReader& source, std::uint64_t size);
  ~ZipLzmaReader() override;
  ZipLzmaReader(const ZipLzmaReader&) = delete;
  ZipLzmaReader& operator=(const ZipLzmaReader&) = delete;
  Result<std::size_t> read(std::uint8_t* out, std::size_t max) override;
  // The last failure came from the source, not from the compressed data.
  bool source_failed() const { return source_failed_; }

 private:
  Result<void> start();

  ByteReader& source_;
  std::uint64_t size_;
  lzma_stream z_ = LZMA_STREAM_INIT;
  std::vector<std::uint8_t> in_;
  bool started_ = false, source_done_ = false, done_ = false, source_failed_ = false;
};

}  // namespace od::archives
