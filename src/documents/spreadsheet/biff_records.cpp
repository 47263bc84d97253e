#include "documents/spreadsheet/biff_records.hpp"

#include "documents/spreadsheet/cell_values.hpp"
#include "documents/spreadsheet/workbook_error.hpp"

namespace od::documents {

bool SegmentReader::next_segment() {
  while (seg_ < segments_.size() && off_ >= segments_[seg_].size()) {
    if (seg_ + 1 >= segments_.size()) return false;
    ++seg_;
    off_ = 0;
  }
  return seg_ < segments_.size() && off_ < segments_[seg_].size();
}

bool SegmentReader::at_end() { return !next_segment(); }

std::uint8_t SegmentReader::u8() {
  if (!next_segment()) fail_unreadable("record afgekapt");
  return static_cast<std::uint8_t>(segments_[seg_][off_++]);
}

double SegmentReader::f64() {
  unsigned char raw[8];
  for (auto& b : raw) b = u8();
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | raw[i];
  double out;
  std::memcpy(&out, &bits, sizeof out);
  return out;
}

void SegmentReader::skip(std::uint64_t n) {
  while (n > 0) {
    if (!next_segment()) fail_unreadable("record afgekapt");
    const std::uint64_t take = std::min<std::uint64_t>(n, segments_[seg_].size() - off_);
    off_ += take;
    n -= take;
  }
}

std::string SegmentReader::chars(std::size_t count, bool wide) {
  std::string out;
  out.reserve(count);
  std::vector<unsigned char> units;
  while (count > 0) {
    if (seg_ < segments_.size() && off_ >= segments_[seg_].size()) {
      if (seg_ + 1 >= segments_.size()) fail_unreadable("tekst afgekapt");
      ++seg_;
      off_ = 0;
      if (segments_[seg_].empty()) continue;
      wide = (static_cast<unsigned char>(segments_[seg_][off_++]) & 0x01) != 0;
      continue;
    }
    if (seg_ >= segments_.size()) fail_unreadable("tekst afgekapt");
    const std::string_view s = segments_[seg_];
    const std::size_t width = wide ? 2 : 1;
    const std::size_t here = std::min(count, (s.size() - off_) / width);
    if (here == 0) fail_unreadable("tekst afgekapt");  // half a character at a boundary
    units.clear();
    for (std::size_t i = 0; i < here; ++i) {
      units.push_back(static_cast<unsigned char>(s[off_ + i * width]));
      units.push_back(wide ? static_cast<unsigned char>(s[off_ + i * width + 1]) : 0);
    }
    append_utf16(out, units.data(), here);
    off_ += here * width;
    count -= here;
  }
  return out;
}

std::string SegmentReader::unicode_string(bool short_count) {
  const std::size_t count = short_count ? u8() : u16();
  const std::uint8_t flags = u8();
  std::uint16_t runs = 0;
  std::uint32_t ext = 0;
  if (flags & 0x08) runs = u16();
  if (flags & 0x04) ext = u32();
  std::string text = chars(count, (flags & 0x01) != 0);
  skip(std::uint64_t{runs} * 4 + ext);
  return text;
}

RkValue decode_rk(std::uint32_t rk) {
  const bool times100 = (rk & 0x01) != 0;
  if (rk & 0x02) {
    const std::int64_t value = static_cast<std::int32_t>(rk) >> 2;
    if (!times100) return {true, value, 0};
    return {false, 0, static_cast<double>(value) / 100.0};
  }
  const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
  double number;
  std::memcpy(&number, &bits, sizeof number);
  if (times100) number /= 100.0;
  return {false, 0, number};
}

}  // namespace od::documents
