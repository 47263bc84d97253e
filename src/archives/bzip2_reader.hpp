// A bzip2 stream through libbz2, for ZIP entries whose data we decode ourselves.
#pragma once
#include <bzlib.h>

#include <vector>

#include "archives/byte_reader.hpp"

namespace od::archives {

class Bzip2Reader final : public ByteReader {
 public:
  explicit Bzip2Reader(ByteReader& source);
  ~Bzip2Reader() override;
  Bzip2Reader(const Bzip2Reader&) = delete;
  Bzip2Reader& operator=(const Bzip2Reader&) = delete;
  Result<std::size_t> read(std::uint8_t* out, std::size_t max) override;
  // The last failure came from the source, not from the compressed data.
  bool source_failed() const { return source_failed_; }

 private:
  ByteReader& source_;
  bz_stream z_{};
  std::vector<char> in_;
  bool ready_ = false, done_ = false, source_failed_ = false;
};

}  // namespace od::archives
