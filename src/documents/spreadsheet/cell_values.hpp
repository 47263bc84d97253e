#pragma once
#include "common/unicode.hpp"
// Turning stored cell values into display values: numbers, dates, durations, booleans, errors.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "documents/spreadsheet/sheet_cells.hpp"

namespace od::documents {

enum class NumberKind : std::uint8_t { plain, date, duration };

// What a number format makes of a number: built-in ids and custom format codes.
NumberKind builtin_format_kind(std::uint32_t id);
NumberKind format_code_kind(std::string_view code);

// Number formats of a workbook, by format id, and the cell styles that point at them.
class NumberStyles {
 public:
  void add_format(std::uint32_t id, std::string_view code);
  void add_style(std::uint32_t format_id) { style_formats_.push_back(format_id); }
  NumberKind kind_of_style(std::uint32_t style) const;

 private:
  std::vector<std::pair<std::uint32_t, NumberKind>> custom_;
  std::vector<std::uint32_t> style_formats_;
  mutable std::vector<std::int8_t> cache_;
};

// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM"; empty when the serial is no valid date.
std::string date_text(double serial, bool date1904);

DisplayCell number_cell(double value, NumberKind kind, bool date1904);
DisplayCell integer_cell(std::int64_t value, NumberKind kind, bool date1904);
// Shown for a formula whose result the writer left for Excel to compute: no figure is known.
inline constexpr std::string_view kUncalculatedFormula = "formule niet berekend";
inline DisplayCell bool_cell(bool value) { return std::string(value ? "WAAR" : "ONWAAR"); }
// Error texts as the workbook stores them (OOXML, ODS); "#GETTING_DATA" reads "#DATA!".
DisplayCell error_text_cell(std::string text);
// Binary error codes (xls, xlsb); an unknown code cannot be shown and gives null.
DisplayCell error_code_cell(std::uint8_t code);

// Little-endian UTF-16 code units to UTF-8; unpaired surrogates become U+FFFD.
void append_utf16(std::string& out, const unsigned char* bytes, std::size_t count);
using od::append_utf8;

}  // namespace od::documents
