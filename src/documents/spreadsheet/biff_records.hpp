#pragma once
// Little-endian reading over record data that may run on into CONTINUE records, as BIFF8
// strings do.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace od::documents {

class SegmentReader {
 public:
  explicit SegmentReader(std::vector<std::string_view> segments) : segments_(std::move(segments)) {}

  std::uint8_t u8();
  std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | u8() << 8); }
  std::uint32_t u32() {
    const std::uint32_t lo = u16();
    return lo | static_cast<std::uint32_t>(u16()) << 16;
  }
  double f64();
  void skip(std::uint64_t n);
  // `count` characters, one or two bytes each; where they cross into the next segment, that
  // segment starts with a fresh flag byte that says which.
  std::string chars(std::size_t count, bool wide);
  // XLUnicodeString (16-bit count) or ShortXLUnicodeString (8-bit count).
  std::string unicode_string(bool short_count);
  bool at_end();

 private:
  bool next_segment();
  std::vector<std::string_view> segments_;
  std::size_t seg_ = 0, off_ = 0;
};

// The RK number encoding of xls and xlsb: either an integer or the high half of a double,
// optionally times 100.
struct RkValue {
  bool is_integer;
  std::int64_t integer;
  double number;
};
RkValue decode_rk(std::uint32_t rk);

}  // namespace od::documents
