// Excel 97-2003 workbooks (xls, xla): BIFF8 records inside an OLE compound file.

#include <string>
#include <vector>

#include "documents/spreadsheet/biff_records.hpp"
#include "documents/spreadsheet/cell_values.hpp"
#include "documents/spreadsheet/compound_file.hpp"
#include "documents/spreadsheet/workbook_error.hpp"
#include "documents/spreadsheet/workbook_formats.hpp"

namespace od::documents {

namespace {

constexpr std::size_t kXlsFileCap = std::size_t{1} << 30;

enum : std::uint16_t {
  rec_formula = 0x0006,
  rec_eof = 0x000A,
  rec_datemode = 0x0022,
  rec_filepass = 0x002F,
  rec_continue = 0x003C,
  rec_boundsheet = 0x0085,
  rec_mulrk = 0x00BD,
  rec_rstring = 0x00D6,
  rec_xf = 0x00E0,
  rec_sst = 0x00FC,
  rec_labelsst = 0x00FD,
  rec_number = 0x0203,
  rec_label = 0x0204,
  rec_boolerr = 0x0205,
  rec_string = 0x0207,
  rec_rk = 0x027E,
  rec_format = 0x041E,
  rec_bof = 0x0809,
};

struct Record {
  std::uint16_t type = 0;
  std::vector<std::string_view> parts;  // the record's data, then its CONTINUE records
};

// Walks the records of a stream; a record takes the CONTINUE records that follow it.
class RecordStream {
 public:
  RecordStream(std::string_view data, std::size_t at) : data_(data), at_(at) {}

  bool next(Record& out) {
    if (at_ + 4 > data_.size()) return false;
    out.type = header_u16(at_);
    out.parts.clear();
    out.parts.push_back(body());
    while (at_ + 4 <= data_.size() && header_u16(at_) == rec_continue) out.parts.push_back(body());
    return true;
  }

 private:
  std::uint16_t header_u16(std::size_t at) const {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(data_[at]) |
                                      static_cast<unsigned char>(data_[at + 1]) << 8);
  }
  std::string_view body() {
    const std::size_t size = header_u16(at_ + 2);
    if (at_ + 4 + size > data_.size()) fail_unreadable("record afgekapt");
    const std::string_view out = data_.substr(at_ + 4, size);
    at_ += 4 + size;
    return out;
  }
  std::string_view data_;
  std::size_t at_;
};

struct BoundSheet {
  std::uint32_t offset;
  bool hidden;
  std::string name;
};

struct Globals {
  bool date1904 = false;
  std::vector<BoundSheet> sheets;
  std::vector<std::string> strings;
  NumberStyles styles;
};

Globals read_globals(std::string_view stream) {
  RecordStream records(stream, 0);
  Record rec;
  if (!records.next(rec) || rec.type != rec_bof) fail_unreadable("geen Excel-werkboek");
  {
    SegmentReader r(rec.parts);
    const std::uint16_t version = r.u16();
    if (version != 0x0600) fail_unreadable("alleen Excel 97-2003-werkboeken (BIFF8) worden gelezen");
  }
  Globals g;
  while (records.next(rec) && rec.type != rec_eof) {
    SegmentReader r(rec.parts);
    switch (rec.type) {
      case rec_filepass:
        fail_encrypted("het werkboek is beveiligd met een password");
      case rec_datemode:
        g.date1904 = r.u16() == 1;
        break;
      case rec_boundsheet: {
        BoundSheet sheet{};
        sheet.offset = r.u32();
        sheet.hidden = (r.u8() & 0x03) != 0;
        const std::uint8_t kind = r.u8();
        sheet.name = r.unicode_string(true);
        if (kind != 0x06) g.sheets.push_back(std::move(sheet));  // 6: a VBA module, no sheet
        break;
      }
      case rec_sst: {
        r.u32();
        const std::uint32_t unique = r.u32();
        g.strings.reserve(std::min<std::uint32_t>(unique, 1u << 20));
        for (std::uint32_t i = 0; i < unique && !r.at_end(); ++i)
          g.strings.push_back(r.unicode_string(false));
        break;
      }
      case rec_format: {
        const std::uint16_t id = r.u16();
        g.styles.add_format(id, r.unicode_string(false));
        break;
      }
      case rec_xf:
        r.u16();
        g.styles.add_style(r.u16());
        break;
      default:
        break;
    }
  }
  return g;
}

class SheetReader {
 public:
  SheetReader(const Globals& g, SheetCells& cells) : g_(g), cells_(cells) {}

  void read(std::string_view stream, std::uint32_t offset) {
    if (offset >= stream.size()) fail_unreadable("werkblad buiten de stroom");
    RecordStream records(stream, offset);
    Record rec;
    if (!records.next(rec) || rec.type != rec_bof) fail_unreadable("werkblad zonder begin");
    int depth = 1;  // charts inside a sheet bring their own BOF..EOF
    while (depth > 0 && records.next(rec)) {
      if (rec.type == rec_bof) {
        ++depth;
      } else if (rec.type == rec_eof) {
        --depth;
      } else if (depth == 1) {
        cell_record(rec);
      }
    }
  }

 private:
  void number(std::uint16_t row, std::uint16_t col, std::uint16_t xf, double value) {
    cells_.add(row, col, number_cell(value, g_.styles.kind_of_style(xf), g_.date1904));
  }
  void rk(std::uint16_t row, std::uint16_t col, std::uint16_t xf, std::uint32_t raw) {
    const RkValue v = decode_rk(raw);
    if (v.is_integer) cells_.add(row, col, integer_cell(v.integer, g_.styles.kind_of_style(xf), g_.date1904));
    else number(row, col, xf, v.number);
  }

  void cell_record(const Record& rec) {
    SegmentReader r(rec.parts);
    if (rec.type == rec_string) {
      if (pending_string_) cells_.add(pending_row_, pending_col_, r.unicode_string(false));
      pending_string_ = false;
      return;
    }
    switch (rec.type) {
      case rec_number:
      case rec_rk:
      case rec_labelsst:
      case rec_label:
      case rec_rstring:
      case rec_boolerr:
      case rec_formula:
      case rec_mulrk:
        break;
      default:
        return;
    }
    pending_string_ = false;
    const std::uint16_t row = r.u16();
    const std::uint16_t col = r.u16();
    if (rec.type == rec_mulrk) {
      const std::size_t size = rec.parts.front().size();
      if (size < 6) fail_unreadable("record afgekapt");
      const std::size_t count = (size - 6) / 6;
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t xf = r.u16();
        rk(row, static_cast<std::uint16_t>(col + i), xf, r.u32());
      }
      return;
    }
    const std::uint16_t xf = r.u16();
    switch (rec.type) {
      case rec_number:
        number(row, col, xf, r.f64());
        break;
      case rec_rk:
        rk(row, col, xf, r.u32());
        break;
      case rec_labelsst: {
        const std::uint32_t index = r.u32();
        if (index < g_.strings.size()) cells_.add(row, col, g_.strings[index]);
        break;
      }
      case rec_label:
      case rec_rstring:
        cells_.add(row, col, r.unicode_string(false));
        break;
      case rec_boolerr: {
        const std::uint8_t value = r.u8();
        if (r.u8() != 0) cells_.add(row, col, error_code_cell(value));
        else cells_.add(row, col, bool_cell(value != 0));
        break;
      }
      case rec_formula: {
        unsigned char v[8];
        for (auto& b : v) b = r.u8();
        if (v[6] == 0xFF && v[7] == 0xFF) {
          switch (v[0]) {
            case 0:  // text result: the STRING record that follows holds it
              pending_string_ = true;
              pending_row_ = row;
              pending_col_ = col;
              break;
            case 1:
              cells_.add(row, col, bool_cell(v[2] != 0));
              break;
            case 2:
              cells_.add(row, col, error_code_cell(v[2]));
              break;
            case 3:
              cells_.add(row, col, std::string());
              break;
            default:
              break;
          }
        } else {
          SegmentReader value({std::string_view(reinterpret_cast<const char*>(v), 8)});
          const double result = value.f64();
          // "Calculate on open" (a bit Excel leaves clear) with a 0: the writer (Spreadsheet::
          // WriteExcel and its heirs) did not compute the formula and left 0 in its place.
          if (result == 0 && (r.u16() & 0x0002) != 0) cells_.add(row, col, std::string(kUncalculatedFormula));
          else number(row, col, xf, result);
        }
        break;
      }
      default:
        break;
    }
  }

  const Globals& g_;
  SheetCells& cells_;
  bool pending_string_ = false;
  std::uint16_t pending_row_ = 0, pending_col_ = 0;
};

}  // namespace

WorkbookSheets read_xls(const std::string& path) {
  const CompoundFile file(read_workbook_file(path, kXlsFileCap));
  if (file.has_stream("EncryptedPackage")) fail_encrypted("het werkboek is versleuteld (encrypted)");
  auto stream = file.stream("Workbook");
  if (!stream) {
    if (file.has_stream("Book")) fail_unreadable("Excel 5.0/95-werkboeken worden niet ondersteund");
    fail_unreadable("het OLE-bestand bevat geen werkboek");
  }
  const Globals globals = read_globals(*stream);
  WorkbookSheets out;
  out.listed = globals.sheets.size();
  for (const auto& sheet : globals.sheets) {
    add_sheet(out, sheet.name, sheet.hidden, [&](SheetCells& cells) {
      SheetReader reader(globals, cells);
      reader.read(*stream, sheet.offset);
    });
  }
  return out;
}

}  // namespace od::documents
