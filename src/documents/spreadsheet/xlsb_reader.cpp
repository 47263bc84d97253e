// Excel binary workbooks (xlsb): BIFF12 records in the parts of an OOXML package.

#include <cstring>
#include <string>
#include <vector>

#include "documents/spreadsheet/biff_records.hpp"
#include "documents/spreadsheet/cell_values.hpp"
#include "documents/spreadsheet/ooxml_package.hpp"
#include "documents/spreadsheet/shared_strings.hpp"
#include "documents/spreadsheet/workbook_error.hpp"
#include "documents/spreadsheet/workbook_formats.hpp"

namespace od::documents {

namespace {

enum : std::uint32_t {
  brt_row_hdr = 0,
  brt_cell_blank = 1,
  brt_cell_rk = 2,
  brt_cell_error = 3,
  brt_cell_bool = 4,
  brt_cell_real = 5,
  brt_cell_st = 6,
  brt_cell_isst = 7,
  brt_fmla_string = 8,
  brt_fmla_num = 9,
  brt_fmla_bool = 10,
  brt_fmla_error = 11,
  brt_short_blank = 12,
  brt_short_isst = 18,
  brt_sst_item = 19,
  brt_fmt = 44,
  brt_xf = 47,
  brt_wb_prop = 153,
  brt_bundle_sh = 156,
  brt_begin_cell_xfs = 617,
  brt_end_cell_xfs = 618,
};

constexpr std::size_t kMaxRecord = std::size_t{64} << 20;

// Reads the records of one part as they come out of the archive.
class RecordReader {
 public:
  RecordReader(const ZipPackage& package, std::string_view part, std::size_t cap)
      : part_(package, part, cap) {}

  bool next(std::uint32_t& type, std::string& body) {
    int b0 = byte();
    if (b0 < 0) return false;
    type = static_cast<std::uint32_t>(b0 & 0x7F);
    if (b0 & 0x80) {
      const int b1 = byte();
      if (b1 < 0) fail_unreadable("record afgekapt");
      type |= static_cast<std::uint32_t>(b1 & 0x7F) << 7;
    }
    std::size_t size = 0;
    for (int i = 0;; ++i) {
      const int b = byte();
      if (b < 0 || i == 4) fail_unreadable("record afgekapt");
      size |= static_cast<std::size_t>(b & 0x7F) << (7 * i);
      if ((b & 0x80) == 0) break;
    }
    if (size > kMaxRecord) fail_unreadable("record te groot");
    body.resize(size);
    if (!take(body.data(), size)) fail_unreadable("record afgekapt");
    return true;
  }

 private:
  int byte() {
    if (pos_ == end_ && !fill()) return -1;
    return static_cast<unsigned char>(buffer_[pos_++]);
  }
  bool take(char* out, std::size_t n) {
    while (n > 0) {
      if (pos_ == end_ && !fill()) return false;
      const std::size_t k = std::min(n, end_ - pos_);
      std::memcpy(out, buffer_ + pos_, k);
      out += k;
      pos_ += k;
      n -= k;
    }
    return true;
  }
  bool fill() {
    end_ = part_.read(buffer_, sizeof buffer_);
    pos_ = 0;
    return end_ > 0;
  }
  ZipPartReader part_;
  char buffer_[1 << 16];
  std::size_t pos_ = 0, end_ = 0;
};

// XLWideString: a 32-bit count of UTF-16 units.
std::string wide_string(SegmentReader& r, std::size_t remaining) {
  const std::uint32_t count = r.u32();
  if (static_cast<std::uint64_t>(count) * 2 > remaining) fail_unreadable("tekst afgekapt");
  std::string units(count * 2, '\0');
  for (auto& c : units) c = static_cast<char>(r.u8());
  std::string out;
  append_utf16(out, reinterpret_cast<const unsigned char*>(units.data()), count);
  return out;
}

struct BookSheet {
  std::string name;
  bool hidden;
  std::string rel_id;
};

class SheetReader {
 public:
  SheetReader(SheetCells& cells, const SharedStrings& strings, const NumberStyles& styles, bool date1904)
      : cells_(cells), strings_(strings), styles_(styles), date1904_(date1904) {}

  void record(std::uint32_t type, const std::string& body) {
    if (type == brt_row_hdr) {
      SegmentReader r({body});
      row_ = r.u32();
      next_col_ = 0;
      return;
    }
    std::uint32_t kind = type;
    const bool is_short = type >= brt_short_blank && type <= brt_short_isst;
    if (type > brt_fmla_error && !is_short) return;
    SegmentReader r({body});
    std::uint32_t col = next_col_;
    if (is_short) {
      kind = type - brt_short_blank + brt_cell_blank;  // same layout without the column
    } else {
      col = r.u32();
    }
    const std::uint32_t style = r.u32() & 0xFFFFFF;
    next_col_ = col + 1;
    const std::size_t header = is_short ? 4 : 8;
    switch (kind) {
      case brt_cell_rk: {
        const RkValue v = decode_rk(r.u32());
        if (v.is_integer)
          cells_.add(row_, col, integer_cell(v.integer, styles_.kind_of_style(style), date1904_));
        else cells_.add(row_, col, number_cell(v.number, styles_.kind_of_style(style), date1904_));
        break;
      }
      case brt_cell_error:
      case brt_fmla_error:
        cells_.add(row_, col, error_code_cell(r.u8()));
        break;
      case brt_cell_bool:
      case brt_fmla_bool:
        cells_.add(row_, col, bool_cell(r.u8() != 0));
        break;
      case brt_cell_real:
      case brt_fmla_num:
        cells_.add(row_, col, number_cell(r.f64(), styles_.kind_of_style(style), date1904_));
        break;
      case brt_cell_st:
      case brt_fmla_string:
        cells_.add(row_, col, wide_string(r, body.size() - header - 4));
        break;
      case brt_cell_isst: {
        const std::uint32_t index = r.u32();
        if (auto cell = strings_.cell(index)) cells_.add(row_, col, std::move(*cell));
        break;
      }
      default:
        break;
    }
  }

 private:
  SheetCells& cells_;
  const SharedStrings& strings_;
  const NumberStyles& styles_;
  bool date1904_;
  std::uint32_t row_ = 0, next_col_ = 0;
};

// The BrtSSTItem records of the shared-string table in order, each with its index.
template <class Fn>
void each_shared_string(const ZipPackage& package, const std::string& part, Fn&& fn) {
  RecordReader records(package, part, kStringsPartCap);
  std::uint32_t type = 0, index = 0;
  std::string body;
  while (records.next(type, body)) {
    if (type != brt_sst_item) continue;
    if (!fn(index++, body)) return;
  }
}

// The text of a BrtSSTItem; the rich text and phonetic runs after it are not needed.
std::string sst_item_text(const std::string& body) {
  SegmentReader r({body});
  r.u8();
  return wide_string(r, body.size());
}

}  // namespace

WorkbookSheets read_xlsb(const std::string& path) {
  ZipPackage package(path);
  const std::string workbook = main_document(package, "xl/workbook.bin");
  const auto rels = read_relationships(package, workbook);

  bool date1904 = false;
  std::vector<BookSheet> sheets;
  {
    RecordReader records(package, workbook, kSmallPartCap);
    std::uint32_t type = 0;
    std::string body;
    while (records.next(type, body)) {
      SegmentReader r({body});
      if (type == brt_wb_prop) {
        date1904 = (r.u32() & 0x01) != 0;
      } else if (type == brt_bundle_sh) {
        BookSheet sheet;
        sheet.hidden = r.u32() != 0;
        r.u32();
        const std::uint32_t id_count = r.u32();
        if (id_count != 0xFFFFFFFF) {
          if (std::uint64_t{id_count} * 2 > body.size()) fail_unreadable("tekst afgekapt");
          std::string units(id_count * 2, '\0');
          for (auto& c : units) c = static_cast<char>(r.u8());
          append_utf16(sheet.rel_id, reinterpret_cast<const unsigned char*>(units.data()), id_count);
        }
        sheet.name = wide_string(r, body.size());
        sheets.push_back(std::move(sheet));
      }
    }
  }

  NumberStyles styles;
  if (const auto* rel = find_relationship(rels, "styles"); rel != nullptr && package.find(rel->target)) {
    RecordReader records(package, rel->target, kSmallPartCap);
    std::uint32_t type = 0;
    std::string body;
    bool in_cell_xfs = false;
    while (records.next(type, body)) {
      SegmentReader r({body});
      if (type == brt_begin_cell_xfs) {
        in_cell_xfs = true;
      } else if (type == brt_end_cell_xfs) {
        in_cell_xfs = false;
      } else if (type == brt_xf && in_cell_xfs) {
        r.u16();
        styles.add_style(r.u16());
      } else if (type == brt_fmt) {
        const std::uint16_t id = r.u16();
        styles.add_format(id, wide_string(r, body.size()));
      }
    }
  }

  SharedStrings strings(sheets.size());
  const auto* strings_rel = find_relationship(rels, "sharedStrings");
  if (strings_rel != nullptr && !package.find(strings_rel->target)) strings_rel = nullptr;
  if (strings_rel != nullptr) {
    each_shared_string(package, strings_rel->target, [&](std::uint32_t, const std::string& body) {
      // As UTF-8, UTF-16 text takes at most one and a half times its size: the record bounds the text.
      if (strings.keeping() && body.size() * 3 / 2 <= strings.room()) strings.add(sst_item_text(body));
      else strings.add_unkept();
      return true;
    });
  }

  WorkbookSheets out;
  out.listed = sheets.size();
  for (const auto& sheet : sheets) {
    add_sheet(out, sheet.name, sheet.hidden, [&](SheetCells& cells) {
      const Relationship* target = nullptr;
      for (const auto& rel : rels)
        if (rel.id == sheet.rel_id) target = &rel;
      if (target == nullptr) fail_unreadable("werkblad zonder onderdeel");
      SheetReader reader(cells, strings, styles, date1904);
      RecordReader records(package, target->target, kSheetPartCap);
      std::uint32_t type = 0;
      std::string body;
      while (records.next(type, body)) reader.record(type, body);
    });
  }
  if (strings_rel != nullptr && !strings.keeping()) {
    if (auto wanted = marked_indices(out.sheets); !wanted.empty()) {
      WantedStrings texts(std::move(wanted));
      each_shared_string(package, strings_rel->target, [&](std::uint32_t i, const std::string& body) {
        if (texts.wants(i)) texts.add(i, sst_item_text(body));
        return !texts.done(i + 1);
      });
      fill_marked(out.sheets, texts.texts());
    }
  }
  return out;
}

}  // namespace od::documents
