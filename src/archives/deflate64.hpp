// A decoder for ZIP method 9 ("enhanced deflate"): deflate with a 64 KiB window, length code 285 meaning
// 3 plus 16 extra bits, and distance codes 30 and 31. No library on this platform reads it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archives/byte_reader.hpp"

namespace od::archives {

class Deflate64Reader final : public ByteReader {
 public:
  explicit Deflate64Reader(ByteReader& source);
  Deflate64Reader(const Deflate64Reader&) = delete;
  Deflate64Reader& operator=(const Deflate64Reader&) = delete;
  Result<std::size_t> read(std::uint8_t* out, std::size_t max) override;
  // The last failure came from the source, not from the compressed data.
  bool source_failed() const { return source_failed_; }

  // A canonical Huffman code as one lookup over the next 15 bits: symbol and code length (0: no such code).
  struct Code {
    std::vector<std::uint16_t> symbol;
    std::vector<std::uint8_t> length;
  };

 private:
  enum class State { Header, Stored, Codes, Done };

  bool fill(int bits);
  std::uint32_t bits(int n);
  int decode(const Code& code);
  bool read_header();
  bool read_dynamic_codes();

  ByteReader& source_;
  std::vector<std::uint8_t> in_;
  std::size_t in_pos_ = 0, in_end_ = 0;
  bool source_done_ = false;
  std::uint64_t bit_buffer_ = 0;
  int bit_count_ = 0;
  int missing_bits_ = 0;  // bits asked for past the end of the input
  std::string error_;
  bool source_failed_ = false;

  std::vector<std::uint8_t> window_;
  std::uint64_t produced_ = 0;
  State state_ = State::Header;
  bool last_block_ = false;
  std::uint32_t stored_left_ = 0;
  std::uint32_t copy_left_ = 0, copy_distance_ = 0;
  Code literals_, distances_;
  const Code* literal_code_ = &literals_;
  const Code* distance_code_ = &distances_;
};

}  // namespace od::archives
