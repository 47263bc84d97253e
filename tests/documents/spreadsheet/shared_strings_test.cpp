// Shared-string tables far larger than any preview shows, and the caps on what one reading may hold.
#include "documents/spreadsheet/shared_strings.hpp"

#include <gtest/gtest.h>

#include "documents/spreadsheet/workbook_error.hpp"
#include "documents/spreadsheet/workbook_formats.hpp"
#include "workbook_fixtures.hpp"

namespace od::documents {
namespace {

using namespace fixtures;

std::string sst(std::size_t count, const std::function<std::string(std::size_t)>& text) {
  std::string out =
      R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
  for (std::size_t i = 0; i < count; ++i) {
    std::string t = text(i);
    out += t.empty() ? "<si/>" : "<si><t>" + t + "</t></si>";
  }
  return out + "</sst>";
}

std::string shared_cells(const std::vector<std::size_t>& indices) {
  std::string row = R"(<row r="1">)";
  char col = 'A';
  for (auto i : indices)
    row += std::string("<c r=\"") + col++ + "1\" t=\"s\"><v>" + std::to_string(i) + "</v></c>";
  return row + "</row>";
}

TEST(SharedStrings, TablesBeyondWhatThePreviewShows) {
  struct Case {
    const char* what;
    std::size_t count;
    std::function<std::string(std::size_t)> text;
    std::vector<std::size_t> cells;
    std::string want_row;
  } cases[] = {
      // A small part that names a million empty strings keeps only what the sheet's window could show.
      {"a million empty strings",
       1'000'000,
       [](std::size_t) { return std::string(); },
       {0, 999'999, 1'000'000},
       R"(["",""])"},
      // Shown cells that need strings past the kept ones get them from a second pass.
      {"texts past the kept ones",
       300'000,
       [](std::size_t i) { return "t" + std::to_string(i); },
       {0, 199'999, 200'000, 299'999, 300'000, 250'000},
       R"(["t0","t199999","t200000","t299999",null,"t250000"])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.file("bom.xlsx");
    write_zip(path, xlsx_parts({{"Blad1", "", sheet_xml(shared_cells(c.cells))}}, sst(c.count, c.text)));
    const od::Json sheets = read_json(path);
    ASSERT_TRUE(sheets.is_array()) << sheets;
    EXPECT_EQ(sheets[0]["rows"][0].dump(), c.want_row);
  }
}

TEST(SharedStrings, KeepsWithinItsBudgetAndMarksTheRest) {
  SharedStrings strings(1, 16);
  strings.add("abc");      // 3 + 4 bytes
  strings.add("");         // 4 bytes
  strings.add("te veel");  // no room: from here on only counted
  strings.add("x");
  EXPECT_FALSE(strings.keeping());
  EXPECT_EQ(strings.count(), 4u);
  EXPECT_EQ(std::get<std::string>(*strings.cell(0)), "abc");
  EXPECT_EQ(std::get<std::string>(*strings.cell(1)), "");
  EXPECT_FALSE(strings.cell(4));

  // Markers for the counted ones are filled from the wanted texts, within the same kind of budget.
  SheetCells cells;
  cells.add(0, 0, *strings.cell(0));
  cells.add(0, 1, *strings.cell(3));
  cells.add(0, 2, *strings.cell(2));
  std::vector<SheetPreview> previews{cells.finish("Blad1", false)};
  EXPECT_EQ(marked_indices(previews), (std::vector<std::uint32_t>{2, 3}));
  WantedStrings wanted(marked_indices(previews), 8);
  EXPECT_TRUE(wanted.wants(3));
  EXPECT_FALSE(wanted.done(3));
  wanted.add(3, "x");
  fill_marked(previews, wanted.texts());
  EXPECT_EQ(previews[0].rows[0].dump(), R"(["abc","x",null])");
  EXPECT_THROW(wanted.add(2, "veel te veel"), ReadingTooLarge);
}

TEST(SharedStrings, OneReadingHoldsNoMoreThanItsCap) {
  // A sheet whose shown cells carry more text than one reading may hold fails the whole reading.
  TempDir dir;
  const std::string mib(1 << 20, 'm');
  std::string row = R"(<row r="1">)";
  for (int i = 0; i < 70; ++i)
    row += "<c r=\"" + std::string(1, static_cast<char>('A' + i / 26)) +
           std::string(1, static_cast<char>('A' + i % 26)) + "1\" t=\"inlineStr\"><is><t>" + mib +
           "</t></is></c>";
  const std::string path = dir.file("tekst.xlsx");
  write_zip(path, xlsx_parts({{"Blad1", "", sheet_xml(row + "</row>")}, {"Blad2", "", sheet_xml("")}}));
  EXPECT_EQ(read_json(path),
            "Het werkboek is niet te lezen: te groot voor een voorbeeld (te veel cellen of tekst)");

  // The previews of all sheets together: refused before the grid that would pass the cap is built.
  WorkbookSheets out;
  out.memory = kMaxReadingMemory - 1000;
  auto corners = [](SheetCells& cells) {
    cells.add(0, 0, std::int64_t{1});
    cells.add(1999, 99, std::int64_t{2});
  };
  EXPECT_THROW(add_sheet(out, "vol", false, corners), ReadingTooLarge);
  EXPECT_TRUE(out.sheets.empty());
  out.memory = 0;
  add_sheet(out, "vol", false, corners);
  ASSERT_EQ(out.sheets.size(), 1u);
  EXPECT_GT(out.memory, 2000u * 100 * sizeof(od::Json));
}

}  // namespace
}  // namespace od::documents
