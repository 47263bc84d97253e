// OpenDocument spreadsheets (ods): content.xml streamed; repeats are never expanded.

#include <charconv>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "documents/spreadsheet/cell_values.hpp"
#include "documents/spreadsheet/ooxml_package.hpp"
#include "documents/spreadsheet/workbook_error.hpp"
#include "documents/spreadsheet/workbook_formats.hpp"

namespace od::documents {

namespace {

constexpr std::string_view kCalcextNs =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";
constexpr std::size_t kMaxCellText = std::size_t{1} << 20;
constexpr std::uint64_t kMaxRepeat = std::uint64_t{1} << 32;

std::uint64_t repeat_count(const char* v) {
  if (v == nullptr) return 1;
  std::uint64_t n = 1;
  if (std::from_chars(v, v + std::strlen(v), n).ec != std::errc{} || n == 0) return 1;
  return std::min(n, kMaxRepeat);
}

struct Run {
  std::uint64_t col, count;
  DisplayCell cell;
};

class ContentHandler : public XmlHandler {
 public:
  explicit ContentHandler(WorkbookSheets& out) : out_(out) {}

  void start(std::string_view name, const char** a) override {
    if (in_cell_) {
      cell_child_start(name, a);
      return;
    }
    if (name == "table") {
      if (++table_depth_ == 1) start_table(a);
      return;
    }
    if (table_depth_ == 0) {
      style_start(name, a);
      return;
    }
    if (table_depth_ != 1) return;
    if (name == "table-row") {
      row_repeat_ = repeat_count(attribute(a, "number-rows-repeated"));
      col_ = 0;
      runs_.clear();
    } else if (name == "table-cell" || name == "covered-table-cell") {
      start_cell(a);
    }
  }

  void end(std::string_view name) override {
    if (in_cell_) {
      if (name == "table-cell" || name == "covered-table-cell") {
        if (cell_depth_ == 0) {
          finish_cell();
          return;
        }
      }
      cell_child_end(name);
      return;
    }
    if (name == "table") {
      if (table_depth_ == 1) finish_table();
      if (table_depth_ > 0) --table_depth_;
    } else if (name == "table-row" && table_depth_ == 1) {
      for (const Run& run : runs_) cells_.add_block(row_, row_repeat_, run.col, run.count, run.cell);
      row_ += row_repeat_;
      runs_.clear();
    } else if (name == "style") {
      style_name_.clear();
    }
  }

  void text(std::string_view chunk) override {
    if (in_cell_ && paragraph_depth_ > 0 && ignored_depth_ == 0) append(chunk);
  }

 private:
  void style_start(std::string_view name, const char** a) {
    if (name == "style") {
      const char* family = attribute(a, "family");
      const char* style = attribute(a, "name");
      style_name_ = family != nullptr && std::strcmp(family, "table") == 0 && style != nullptr ? style : "";
    } else if (name == "table-properties" && !style_name_.empty()) {
      const char* display = attribute(a, "display");
      if (display != nullptr && std::strcmp(display, "false") == 0) hidden_styles_.insert(style_name_);
    }
  }

  void start_table(const char** a) {
    const char* name = attribute(a, "name");
    const char* style = attribute(a, "style-name");
    table_name_ = name != nullptr ? name : "";
    table_hidden_ = style != nullptr && hidden_styles_.count(style) != 0;
    cells_ = SheetCells();
    row_ = 0;
    ++out_.listed;
  }

  void finish_table() {
    // A table that cannot be read throws out of the whole content part; nothing is left
    // half-read here.
    out_.sheets.push_back(cells_.finish(table_name_, table_hidden_, kMaxReadingMemory - out_.memory));
    out_.memory += out_.sheets.back().memory;
  }

  void start_cell(const char** a) {
    in_cell_ = true;
    cell_depth_ = 0;
    paragraph_depth_ = 0;
    ignored_depth_ = 0;
    paragraphs_ = 0;
    text_.clear();
    col_repeat_ = repeat_count(attribute(a, "number-columns-repeated"));
    value_.clear();
    has_value_ = false;
    has_formula_ = attribute(a, "formula") != nullptr;
    kind_ = Kind::none;
    const char* type = attribute(a, "value-type", "urn:oasis:names:tc:opendocument:xmlns:office:1.0");
    const char* calc_type = attribute(a, "value-type", kCalcextNs);
    if (calc_type != nullptr && std::strcmp(calc_type, "error") == 0) {
      kind_ = Kind::error;
      return;
    }
    if (type == nullptr) return;
    const std::string_view t = type;
    const char* v = nullptr;
    if (t == "float" || t == "percentage" || t == "currency") {
      kind_ = Kind::number;
      v = attribute(a, "value");
    } else if (t == "date") {
      kind_ = Kind::stored_text;
      v = attribute(a, "date-value");
    } else if (t == "time") {
      kind_ = Kind::stored_text;
      v = attribute(a, "time-value");
    } else if (t == "boolean") {
      kind_ = Kind::boolean;
      v = attribute(a, "boolean-value");
    } else if (t == "string") {
      kind_ = Kind::text;
      v = attribute(a, "string-value");
    }
    if (v != nullptr) {
      value_ = v;
      has_value_ = true;
    }
  }

  void cell_child_start(std::string_view name, const char** a) {
    ++cell_depth_;
    if (ignored_depth_ > 0) {
      ++ignored_depth_;
      return;
    }
    // Only the cell's own paragraphs are its text, as LibreOffice reads it: a note's, a shape's or text
    // box's anchored to the cell, a list's or a footnote's are not.
    const bool paragraph = name == "p" || name == "h";
    if (name == "annotation" || (paragraph && cell_depth_ != 1)) {
      ignored_depth_ = 1;
      return;
    }
    if (paragraph) {
      if (paragraphs_++ > 0) append("\n");
      ++paragraph_depth_;
    } else if (paragraph_depth_ > 0) {
      if (name == "s") {
        const std::uint64_t n = repeat_count(attribute(a, "c"));
        append(std::string(static_cast<std::size_t>(std::min<std::uint64_t>(n, kMaxCellText)), ' '));
      } else if (name == "tab") {
        append("\t");
      } else if (name == "line-break") {
        append("\n");
      }
    }
  }

  void cell_child_end(std::string_view name) {
    if (cell_depth_ > 0) --cell_depth_;
    if (ignored_depth_ > 0) --ignored_depth_;
    else if ((name == "p" || name == "h") && paragraph_depth_ > 0) --paragraph_depth_;
  }

  void append(std::string_view chunk) {
    if (text_.size() >= kMaxCellText) return;
    text_.append(chunk.substr(0, kMaxCellText - text_.size()));
  }

  void finish_cell() {
    in_cell_ = false;
    const std::uint64_t col = col_;
    col_ += col_repeat_;  // covered cells and empty cells take their columns too
    DisplayCell cell;
    // A formula without a result: the writer (odfpy and the like) left it for the next program to compute.
    if (has_formula_ && !has_value_ && kind_ != Kind::text && kind_ != Kind::error) {
      runs_.push_back({col, col_repeat_, std::string(kUncalculatedFormula)});
      return;
    }
    // A typed cell without its value (report exporters write office:value-type="float" with only the text
    // "4.131,79", a date with only "01/09/2026"): the text the writer shows is all that is known. LibreOffice
    // makes such a cell 0; a number read from localised text could be off by a factor of a thousand.
    if (!has_value_ && (kind_ == Kind::number || kind_ == Kind::stored_text || kind_ == Kind::boolean)) {
      if (!text_.empty()) runs_.push_back({col, col_repeat_, text_});
      return;
    }
    switch (kind_) {
      case Kind::none:
        // No value type: LibreOffice reads the paragraphs as text (odfpy's TableCell(), files written by
        // hand or by XSLT); digits stay text, as they were never typed as a number.
        if (text_.empty()) return;
        cell = text_;
        break;
      case Kind::number: {
        const char* begin = value_.data();
        const char* end = begin + value_.size();
        while (begin < end && (*begin == ' ' || *begin == '+')) ++begin;
        while (end > begin && end[-1] == ' ') --end;
        double number = 0;
        const auto parsed = std::from_chars(begin, end, number);
        // A value that is no plain number ("1.234,56", "21%") would read as its first digits only, off by a
        // factor of a thousand or a hundred: the text the writer shows is all that is certain.
        if (parsed.ec != std::errc{} || parsed.ptr != end) {
          if (text_.empty() && value_.empty()) return;
          cell = text_.empty() ? value_ : text_;
          break;
        }
        cell = number_cell(number, NumberKind::plain, false);
        break;
      }
      case Kind::stored_text:
        cell = value_;
        break;
      case Kind::boolean:
        cell = bool_cell(value_ == "true" || value_ == "1");
        break;
      case Kind::text:
        cell = has_value_ ? value_ : text_;
        break;
      case Kind::error:
        cell = error_text_cell(text_);
        break;
    }
    runs_.push_back({col, col_repeat_, std::move(cell)});
  }

  enum class Kind { none, number, stored_text, boolean, text, error };

  WorkbookSheets& out_;
  std::set<std::string, std::less<>> hidden_styles_;
  std::string style_name_;
  int table_depth_ = 0;
  std::string table_name_;
  bool table_hidden_ = false;
  SheetCells cells_;
  std::uint64_t row_ = 0, row_repeat_ = 1, col_ = 0, col_repeat_ = 1;
  std::vector<Run> runs_;
  bool in_cell_ = false;
  int cell_depth_ = 0, paragraph_depth_ = 0, ignored_depth_ = 0, paragraphs_ = 0;
  Kind kind_ = Kind::none;
  std::string value_, text_;
  bool has_value_ = false, has_formula_ = false;
};

class ManifestHandler : public XmlHandler {
 public:
  bool encrypted = false;
  void start(std::string_view name, const char**) override {
    if (name == "encryption-data") encrypted = true;
  }
  void end(std::string_view) override {}
};

}  // namespace

WorkbookSheets read_ods(const std::string& path) {
  ZipPackage package(path);
  if (package.find("META-INF/manifest.xml")) {
    ManifestHandler manifest;
    parse_xml_part(package, "META-INF/manifest.xml", kSmallPartCap, manifest);
    if (manifest.encrypted) fail_encrypted("het werkboek is versleuteld (encrypted)");
  }
  if (!package.find("content.xml")) fail_unreadable("content.xml ontbreekt");
  WorkbookSheets out;
  ContentHandler handler(out);
  parse_xml_part(package, "content.xml", kSheetPartCap, handler);
  return out;
}

}  // namespace od::documents
