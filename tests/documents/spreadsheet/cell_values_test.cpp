#include "documents/spreadsheet/cell_values.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/json.hpp"
#include "documents/spreadsheet/read_workbook.hpp"

namespace od::documents {
namespace {

TEST(DateText, SerialsOfBothDateSystems) {
  struct Case {
    double serial;
    bool date1904;
    const char* text;
  };
  const Case cases[] = {
      {45356, false, "2024-03-05"},
      {45356.6043403, false, "2024-03-05T14:30"},   // 14:30:15, seconds never shown
      {45356 + 30.0 / 86400, false, "2024-03-05"},  // 00:00:30 shows the date alone
      {60, false, "1900-02-29"},                    // the leap day Excel keeps
      {61, false, "1900-03-01"},
      {59, false, "1900-02-28"},
      {1, false, "1900-01-01"},
      {0, true, "1904-01-01"},
      {1, true, "1904-01-02"},
      {45356.999999999, false, "2024-03-06"},                // rounds to midnight, carries into the next day
      {45356 + 59.9996 / 86400, false, "2024-03-05T00:01"},  // 999.6 ms carries into a minute
      {2958465.5, false, "9999-12-31T12:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(date_text(c.serial, c.date1904), c.text) << c.serial;
}

TEST(DateText, NoDateOutsideTheCalendar) {
  for (double serial :
       {-1.0, 2958466.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(date_text(serial, false), "") << serial;
}

TEST(NumberFormats, WhatAFormatMakesOfANumber) {
  struct Case {
    const char* code;
    NumberKind kind;
  };
  const Case cases[] = {
      {"General", NumberKind::plain},
      {"0.00", NumberKind::plain},
      {"#,##0.00 \"dagen\"", NumberKind::plain},  // letters inside quotes do not count
      {"0.00E+00", NumberKind::plain},
      {"[Red]0.00;[Blue]-0.00", NumberKind::plain},
      {"0\\d", NumberKind::plain},
      {"dd-mm-yyyy", NumberKind::date},
      {"[$-413]d mmmm yyyy;@", NumberKind::date},
      {"mmm", NumberKind::date},
      {"yyyy-mm-dd hh:mm", NumberKind::date},
      {"[h]:mm:ss", NumberKind::duration},
      {"[mm]:ss", NumberKind::duration},
      {"hh:mm", NumberKind::duration},  // time of day alone: the raw serial
      {"h:mm AM/PM", NumberKind::duration},
      {"0.00;\"d\"yyyy", NumberKind::plain},  // only the first section decides
  };
  for (const auto& c : cases) EXPECT_EQ(format_code_kind(c.code), c.kind) << c.code;

  struct Builtin {
    std::uint32_t id;
    NumberKind kind;
  };
  const Builtin builtins[] = {
      {0, NumberKind::plain},     {13, NumberKind::plain},    {14, NumberKind::date}, {17, NumberKind::date},
      {18, NumberKind::duration}, {21, NumberKind::duration}, {22, NumberKind::date}, {44, NumberKind::plain},
      {46, NumberKind::duration}, {47, NumberKind::duration}, {48, NumberKind::plain}};
  for (const auto& b : builtins) EXPECT_EQ(builtin_format_kind(b.id), b.kind) << b.id;
}

TEST(NumberFormats, AWorkbookMayRedefineABuiltInId) {
  NumberStyles styles;
  styles.add_style(14);
  styles.add_style(164);
  styles.add_style(999);  // unknown format id
  styles.add_format(14, "0.00");
  styles.add_format(164, "d-m-yy");
  EXPECT_EQ(styles.kind_of_style(0), NumberKind::plain);
  EXPECT_EQ(styles.kind_of_style(1), NumberKind::date);
  EXPECT_EQ(styles.kind_of_style(2), NumberKind::plain);
  EXPECT_EQ(styles.kind_of_style(7), NumberKind::plain);  // style index beyond the table
}

TEST(CellJson, NumbersKeepTheirKind) {
  SheetCells cells;
  cells.add(0, 0, number_cell(3.0, NumberKind::plain, false));
  cells.add(0, 1, integer_cell(3, NumberKind::plain, false));
  cells.add(0, 2, number_cell(std::nan(""), NumberKind::plain, false));
  cells.add(0, 3, number_cell(0.1, NumberKind::plain, false));
  cells.add(0, 4, number_cell(0.25, NumberKind::duration, false));
  cells.add(0, 5, integer_cell(45356, NumberKind::date, false));
  cells.add(0, 6, bool_cell(true));
  cells.add(0, 7, bool_cell(false));
  cells.add(0, 8, error_text_cell("#GETTING_DATA"));
  cells.add(0, 9, error_code_cell(0x07));
  cells.add(0, 10, number_cell(-1.0, NumberKind::date, false));  // no date: the number stays
  od::Json json = cells.finish("Blad1", false);
  EXPECT_EQ(json["rows"].dump(),
            R"([[3.0,3,null,0.1,0.25,"2024-03-05","WAAR","ONWAAR","#DATA!","#DIV/0!",-1.0]])");
}

TEST(CellJson, BinaryErrorCodes) {
  const std::pair<std::uint8_t, const char*> codes[] = {
      {0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"}, {0x17, "#REF!"},
      {0x1D, "#NAME?"}, {0x24, "#NUM!"},   {0x2A, "#N/A"},    {0x2B, "#DATA!"}};
  for (const auto& [code, text] : codes) EXPECT_EQ(std::get<std::string>(error_code_cell(code)), text);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(error_code_cell(0x99)));
}

}  // namespace
}  // namespace od::documents
