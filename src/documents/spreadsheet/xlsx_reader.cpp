// Office Open XML workbooks (xlsx, xlsm, xlam): streamed sheet XML, shared strings, styles.

#include <charconv>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "documents/spreadsheet/cell_values.hpp"
#include "documents/spreadsheet/ooxml_package.hpp"
#include "documents/spreadsheet/shared_strings.hpp"
#include "documents/spreadsheet/workbook_error.hpp"
#include "documents/spreadsheet/workbook_formats.hpp"

namespace od::documents {

namespace {

bool is_true(const char* v) {
  return v != nullptr && (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0);
}

std::uint32_t to_u32(const char* v, std::uint32_t fallback = 0) {
  if (v == nullptr) return fallback;
  std::uint32_t out = fallback;
  const auto end = v + std::strlen(v);
  if (std::from_chars(v, end, out).ec != std::errc{}) return fallback;
  return out;
}

struct SheetEntry {
  std::string name;
  bool hidden = false;
  std::string rel_id;
};

class WorkbookHandler : public XmlHandler {
 public:
  std::vector<SheetEntry> sheets;
  bool date1904 = false;
  bool recalc_on_load = false;  // the writer left the formulas' results for the next program to compute

  void start(std::string_view name, const char** a) override {
    if (name == "sheet") {
      const char* sheet_name = attribute(a, "name");
      const char* state = attribute(a, "state");
      const char* id = attribute(a, "id");
      sheets.push_back({sheet_name != nullptr ? sheet_name : "",
                        state != nullptr && std::strcmp(state, "visible") != 0, id != nullptr ? id : ""});
    } else if (name == "workbookPr") {
      date1904 = is_true(attribute(a, "date1904"));
    } else if (name == "calcPr") {
      recalc_on_load = is_true(attribute(a, "fullCalcOnLoad"));
    }
  }
  void end(std::string_view) override {}
};

class StylesHandler : public XmlHandler {
 public:
  NumberStyles styles;

  void start(std::string_view name, const char** a) override {
    // Conditional and table formats (dxfs) carry numFmts whose ids need not match the table's (Excel
    // writes a dxf's "dd/mm/yyyy" under id 19, a time): only <numFmts> defines what cells point at.
    if (name == "numFmt" && in_num_fmts_) {
      const char* code = attribute(a, "formatCode");
      styles.add_format(to_u32(attribute(a, "numFmtId")), code != nullptr ? code : "");
    } else if (name == "numFmts") {
      in_num_fmts_ = true;
    } else if (name == "cellXfs") {
      in_cell_xfs_ = true;
    } else if (name == "xf" && in_cell_xfs_) {
      styles.add_style(to_u32(attribute(a, "numFmtId")));
    }
  }
  void end(std::string_view name) override {
    if (name == "cellXfs") in_cell_xfs_ = false;
    else if (name == "numFmts") in_num_fmts_ = false;
  }

 private:
  bool in_cell_xfs_ = false;
  bool in_num_fmts_ = false;
};

// Text of <si> or <is>: the <t> runs, leaving out phonetic runs.
class RichTextCollector {
 public:
  void start(std::string_view name) {
    if (name == "rPh") ++phonetic_;
    else if (name == "t" && phonetic_ == 0) capturing_ = true;
  }
  void end(std::string_view name) {
    if (name == "rPh" && phonetic_ > 0) --phonetic_;
    else if (name == "t") capturing_ = false;
  }
  void text(std::string_view chunk) {
    if (capturing_) text_.append(chunk);
  }
  std::size_t size() const { return text_.size(); }
  std::string take() {
    std::string out = decode_ooxml_escapes(std::move(text_));
    text_.clear();
    phonetic_ = 0;
    capturing_ = false;
    return out;
  }

 private:
  std::string text_;
  int phonetic_ = 0;
  bool capturing_ = false;
};

// The table's <si> items in order. For each, `room` says how much text to collect (none: the item is only
// counted); `take` gets the text, or none when it was not collected or outgrew its room.
class SharedStringsHandler : public XmlHandler {
 public:
  using Room = std::function<std::optional<std::size_t>(std::uint32_t index)>;
  using Take = std::function<void(std::uint32_t index, std::optional<std::string> text)>;
  SharedStringsHandler(Room room, Take take) : room_(std::move(room)), take_(std::move(take)) {}

  void start(std::string_view name, const char**) override {
    if (name == "si") {
      in_item_ = true;
      room_left_ = room_(index_);
    } else if (in_item_ && room_left_) {
      text_.start(name);
    }
  }
  void end(std::string_view name) override {
    if (name == "si") {
      std::optional<std::string> text;
      if (room_left_) text = text_.take();
      in_item_ = false;
      take_(index_++, std::move(text));
    } else if (in_item_ && room_left_) {
      text_.end(name);
    }
  }
  void text(std::string_view chunk) override {
    if (!in_item_ || !room_left_) return;
    text_.text(chunk);
    if (text_.size() > *room_left_) {
      text_.take();
      room_left_.reset();
    }
  }

 private:
  Room room_;
  Take take_;
  RichTextCollector text_;
  std::optional<std::size_t> room_left_;
  std::uint32_t index_ = 0;
  bool in_item_ = false;
};

struct StopReading {};

// The second pass: the texts of the strings that shown cells marked, read up to the last of them.
std::unordered_map<std::uint32_t, std::string> read_marked_strings(const ZipPackage& package,
                                                                   const std::string& part,
                                                                   std::vector<std::uint32_t> wanted) {
  WantedStrings strings(std::move(wanted));
  SharedStringsHandler handler(
      [&](std::uint32_t i) -> std::optional<std::size_t> {
        if (!strings.wants(i)) return std::nullopt;
        return strings.room();
      },
      [&](std::uint32_t i, std::optional<std::string> text) {
        if (strings.wants(i)) {
          if (!text) throw ReadingTooLarge();
          strings.add(i, std::move(*text));
        }
        if (strings.done(i + 1)) throw StopReading{};
      });
  try {
    parse_xml_part(package, part, kStringsPartCap, handler, Namespaces::Off);
  } catch (const StopReading&) {}
  return strings.texts();
}

// "C5" -> row 4, column 2. False when the reference is malformed.
bool parse_reference(const char* ref, std::uint64_t& row, std::uint64_t& col) {
  std::uint64_t c = 0, r = 0;
  const char* p = ref;
  int letters = 0;
  for (; (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'); ++p) {
    if (++letters > 4) return false;
    c = c * 26 + static_cast<std::uint64_t>((*p | 0x20) - 'a' + 1);
  }
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (++digits > 10) return false;
    r = r * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  if (*p != '\0' || letters == 0 || digits == 0 || r == 0) return false;
  row = r - 1;
  col = c - 1;
  return true;
}

enum class CellType { Number, Shared, InlineString, Formula, Boolean, Error, IsoDate };

// The "t" attribute of a cell; anything unknown counts as a number, as before any type existed.
CellType cell_type(const char* t) {
  if (t == nullptr) return CellType::Number;
  const std::string_view v(t);
  if (v == "s") return CellType::Shared;
  if (v == "inlineStr") return CellType::InlineString;
  if (v == "str") return CellType::Formula;
  if (v == "b") return CellType::Boolean;
  if (v == "e") return CellType::Error;
  if (v == "d") return CellType::IsoDate;
  return CellType::Number;
}

class SheetHandler : public XmlHandler {
 public:
  SheetHandler(SheetCells& cells, const SharedStrings& strings, const NumberStyles& styles, bool date1904,
               bool recalc_on_load)
      : cells_(cells),
        strings_(strings),
        styles_(styles),
        date1904_(date1904),
        recalc_on_load_(recalc_on_load) {}

  void start(std::string_view name, const char** a) override {
    if (in_cell_) {
      if (name == "v") {
        in_value_ = true;
      } else if (name == "f") {
        has_formula_ = true;
        note_array_formula(a);
      } else if (name == "is") {
        in_inline_ = true;
        has_inline_ = true;
      } else if (in_inline_) {
        inline_.start(name);
      }
      return;
    }
    if (name == "sheetData") {
      in_data_ = true;
    } else if (!in_data_) {
      return;
    } else if (name == "c") {
      start_cell(a);
    } else if (name == "row") {
      if (!array_ranges_.empty()) drop_passed_array_ranges();
      const char* r = attribute(a, "r");
      std::uint64_t n = 0;
      if (r != nullptr) {
        const auto end = r + std::strlen(r);
        if (std::from_chars(r, end, n).ec != std::errc{} || n == 0) fail_unreadable("ongeldig rijnummer");
        row_ = n - 1;
      } else {
        row_ = started_ ? row_ + 1 : 0;
      }
      started_ = true;
      next_col_ = 0;
    }
  }

  void end(std::string_view name) override {
    if (name == "sheetData") in_data_ = false;
    if (!in_cell_) return;
    if (name == "c") {
      finish_cell();
    } else if (name == "v") {
      in_value_ = false;
    } else if (name == "is") {
      in_inline_ = false;
    } else if (in_inline_) {
      inline_.end(name);
    }
  }

  void text(std::string_view chunk) override {
    if (in_value_) value_.append(chunk);
    else if (in_inline_) inline_.text(chunk);
  }

 private:
  void start_cell(const char** a) {
    in_cell_ = true;
    value_.clear();
    has_inline_ = false;
    has_formula_ = false;
    const char* ref = attribute(a, "r");
    if (ref != nullptr) {
      if (!parse_reference(ref, cell_row_, cell_col_)) fail_unreadable("ongeldige celverwijzing");
    } else {
      cell_row_ = started_ ? row_ : 0;  // cells without a reference run on from the last
      cell_col_ = next_col_;
    }
    next_col_ = cell_col_ + 1;
    type_ = cell_type(attribute(a, "t"));
    style_ = to_u32(attribute(a, "s"));
  }

  void finish_cell() {
    in_cell_ = false;
    in_value_ = false;
    in_inline_ = false;
    const std::uint64_t r = cell_row_, c = cell_col_;
    // An <is> is this cell's alone, whatever its type: taken here so that it never runs on into the next.
    std::string inline_text = has_inline_ ? inline_.take() : std::string();
    if (recalc_on_load_ && (has_formula_ || in_array_range(r, c)) && placeholder_result()) {
      cells_.add(r, c, std::string(kUncalculatedFormula));
      return;
    }
    switch (type_) {
      case CellType::InlineString:
        if (has_inline_) cells_.add(r, c, std::move(inline_text));
        return;
      case CellType::Shared: {
        if (value_.empty()) return;
        const std::uint32_t index = to_u32(value_.c_str(), UINT32_MAX);
        if (index < strings_.count()) cells_.add_with(r, c, [&] { return *strings_.cell(index); });
        return;
      }
      case CellType::Formula:
        cells_.add_with(r, c, [&] { return decode_ooxml_escapes(value_); });
        return;
      case CellType::Boolean:
        if (!value_.empty()) cells_.add_with(r, c, [&] { return bool_cell(is_true(value_.c_str())); });
        return;
      case CellType::Error:
        if (!value_.empty()) cells_.add_with(r, c, [&] { return error_text_cell(value_); });
        return;
      case CellType::IsoDate:  // ISO date stored as text
        if (!value_.empty()) cells_.add_with(r, c, [&] { return DisplayCell(value_); });
        return;
      case CellType::Number:
        break;
    }
    if (value_.empty()) return;
    cells_.add_with(r, c, [&]() -> DisplayCell {
      double number = 0;
      const char* begin = value_.data();
      const char* end = begin + value_.size();
      while (begin < end && (*begin == ' ' || *begin == '+')) ++begin;
      while (end > begin && end[-1] == ' ') --end;
      const auto parsed = std::from_chars(begin, end, number);
      // Not a number after all: shown as stored.
      if (parsed.ec != std::errc{} || parsed.ptr != end) return value_;
      return number_cell(number, styles_.kind_of_style(style_), date1904_);
    });
  }

  // The other cells of an array formula carry no formula of their own; XlsxWriter stores 0 in them.
  struct CellRange {
    std::uint64_t first_row, first_col, last_row, last_col;
  };

  void note_array_formula(const char** a) {
    if (!recalc_on_load_) return;
    const char* t = attribute(a, "t");
    const char* ref = attribute(a, "ref");
    if (t == nullptr || ref == nullptr || std::strcmp(t, "array") != 0) return;
    const char* colon = std::strchr(ref, ':');
    if (colon == nullptr) return;  // one cell: the formula's own
    CellRange range{};
    const std::string first(ref, colon);
    if (!parse_reference(first.c_str(), range.first_row, range.first_col) ||
        !parse_reference(colon + 1, range.last_row, range.last_col))
      return;
    array_ranges_.push_back(range);
  }

  bool in_array_range(std::uint64_t row, std::uint64_t col) const {
    for (const CellRange& range : array_ranges_)
      if (row >= range.first_row && row <= range.last_row && col >= range.first_col && col <= range.last_col)
        return true;
    return false;
  }

  // Rows arrive in order, so ranges above the next row are done with.
  void drop_passed_array_ranges() {
    const std::uint64_t next = started_ ? row_ + 1 : 0;
    std::erase_if(array_ranges_, [&](const CellRange& range) { return range.last_row < next; });
  }

  // A writer that asks for recalculation on load stores nothing or 0 for a formula it did not compute
  // (XlsxWriter, openpyxl): that 0 is no result, and a total shown as 0 would look certain.
  bool placeholder_result() const {
    if (value_.empty()) return true;
    if (type_ != CellType::Number) return false;
    double number = 1;
    const auto parsed = std::from_chars(value_.data(), value_.data() + value_.size(), number);
    return parsed.ec == std::errc{} && parsed.ptr == value_.data() + value_.size() && number == 0;
  }

  SheetCells& cells_;
  const SharedStrings& strings_;
  const NumberStyles& styles_;
  bool date1904_;
  bool recalc_on_load_;

  bool in_data_ = false;
  bool started_ = false;
  std::uint64_t row_ = 0, next_col_ = 0;
  bool in_cell_ = false, in_value_ = false, in_inline_ = false, has_inline_ = false, has_formula_ = false;
  std::uint64_t cell_row_ = 0, cell_col_ = 0;
  CellType type_ = CellType::Number;
  std::uint32_t style_ = 0;
  std::string value_;
  RichTextCollector inline_;
  std::vector<CellRange> array_ranges_;
};

}  // namespace

WorkbookSheets read_xlsx(const std::string& path) {
  ZipPackage package(path);
  const std::string workbook = main_document(package, "xl/workbook.xml");
  const auto rels = read_relationships(package, workbook);

  WorkbookHandler book;
  parse_xml_part(package, workbook, kSmallPartCap, book);

  StylesHandler styles;
  if (const auto* rel = find_relationship(rels, "styles"); rel != nullptr && package.find(rel->target))
    parse_xml_part(package, rel->target, kSmallPartCap, styles);

  SharedStrings strings(book.sheets.size());
  const auto* strings_rel = find_relationship(rels, "sharedStrings");
  if (strings_rel != nullptr && !package.find(strings_rel->target)) strings_rel = nullptr;
  if (strings_rel != nullptr) {
    SharedStringsHandler handler(
        [&](std::uint32_t) -> std::optional<std::size_t> {
          if (!strings.keeping()) return std::nullopt;
          return strings.room();
        },
        [&](std::uint32_t, std::optional<std::string> text) {
          if (text) strings.add(*text);
          else strings.add_unkept();
        });
    parse_xml_part(package, strings_rel->target, kStringsPartCap, handler, Namespaces::Off);
  }

  WorkbookSheets out;
  out.listed = book.sheets.size();
  for (const auto& entry : book.sheets) {
    add_sheet(out, entry.name, entry.hidden, [&](SheetCells& cells) {
      const Relationship* target = nullptr;
      for (const auto& rel : rels)
        if (rel.id == entry.rel_id) target = &rel;
      if (target == nullptr) fail_unreadable("werkblad zonder onderdeel");
      SheetHandler handler(cells, strings, styles.styles, book.date1904, book.recalc_on_load);
      parse_xml_part(package, target->target, kSheetPartCap, handler, Namespaces::Off);
    });
  }
  if (strings_rel != nullptr && !strings.keeping()) {
    if (auto wanted = marked_indices(out.sheets); !wanted.empty())
      fill_marked(out.sheets, read_marked_strings(package, strings_rel->target, std::move(wanted)));
  }
  return out;
}

}  // namespace od::documents
