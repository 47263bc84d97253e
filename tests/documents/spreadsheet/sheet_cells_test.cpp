#include "documents/spreadsheet/sheet_cells.hpp"

#include <gtest/gtest.h>

#include "common/json.hpp"
#include "documents/spreadsheet/read_workbook.hpp"

namespace od::documents {
namespace {

std::size_t width_of(const od::Json& rows) { return rows.empty() ? 0 : rows[0].size(); }

TEST(SheetBlock, DataFromC5StartsWithNullRowsAndColumns) {
  SheetCells cells;
  cells.add(4, 2, std::string("eerste"));
  cells.add(6, 3, std::int64_t{7});
  const SheetPreview sheet = cells.finish("Blad1", false);
  ASSERT_EQ(sheet.rows.size(), 7u);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(sheet.rows[r].dump(), "[null,null,null,null]");
  EXPECT_EQ(sheet.rows[4].dump(), R"([null,null,"eerste",null])");
  EXPECT_EQ(sheet.rows[6].dump(), "[null,null,null,7]");
  EXPECT_EQ(sheet.total_rows, 7u);
  EXPECT_EQ(sheet.total_columns, 4u);
}

TEST(SheetBlock, LimitsOfRowsColumnsAndLead) {
  struct Case {
    const char* what;
    std::uint64_t first_row, rows, first_col, cols;
    std::size_t shown_rows, shown_cols;
    std::uint64_t total_rows, total_cols;
    std::size_t first_value_row, first_value_col;
  };
  const Case cases[] = {
      {"5,000 rows from row 51", 50, 5000, 0, 2, 2000, 2, 5050, 2, 50, 0},
      {"data from row 1,000", 999, 10, 0, 1, 60, 1, 1009, 1, 50, 0},
      {"300 columns from A", 0, 3, 0, 300, 3, 100, 3, 300, 0, 0},
      {"columns from BZ", 0, 1, 77, 200, 1, 100, 1, 277, 0, 50},
      {"exactly 2,000 rows", 0, 2000, 0, 1, 2000, 1, 2000, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SheetCells cells;
    for (std::uint64_t r = 0; r < c.rows; ++r)
      for (std::uint64_t col = 0; col < c.cols; ++col)
        cells.add(c.first_row + r, c.first_col + col, std::int64_t(r * 1000 + col));
    const SheetPreview sheet = cells.finish("S", false);
    EXPECT_EQ(sheet.rows.size(), c.shown_rows) << c.what;
    EXPECT_EQ(width_of(sheet.rows), c.shown_cols) << c.what;
    EXPECT_EQ(sheet.total_rows, c.total_rows) << c.what;
    EXPECT_EQ(sheet.total_columns, c.total_cols) << c.what;
    EXPECT_EQ(sheet.rows[c.first_value_row][c.first_value_col], 0) << c.what;
    if (c.first_value_row > 0) {
      EXPECT_TRUE(sheet.rows[c.first_value_row - 1][c.first_value_col].is_null()) << c.what;
    }
  }
}

TEST(SheetBlock, TrailingRowsWithoutShownValuesAreTrimmed) {
  SheetCells cells;
  cells.add(0, 0, std::string("a"));
  cells.add(3, 0, std::monostate{});    // a non-finite number: counted, shown as null
  cells.add(4, 150, std::string("z"));  // beyond the hundredth column
  const SheetPreview sheet = cells.finish("S", false);
  ASSERT_EQ(sheet.rows.size(), 1u);  // rows 2..5 show nothing
  EXPECT_EQ(width_of(sheet.rows), 100u);
  EXPECT_EQ(sheet.rows[0][0], "a");
  EXPECT_EQ(sheet.total_rows, 5u);
  EXPECT_EQ(sheet.total_columns, 151u);
}

TEST(SheetBlock, EmptySheetIsStillASheet) {
  SheetCells cells;
  const od::Json json = cells.finish("Leeg", true);
  EXPECT_EQ(json.dump(), R"({"name":"Leeg","hidden":true,"rows":[],"totalRows":0,"totalColumns":0})");
}

TEST(SheetBlock, SparseCornersCostNothing) {
  SheetCells cells;
  cells.add(0, 0, std::int64_t{1});
  cells.add(1048575, 16383, std::int64_t{2});
  const SheetPreview sheet = cells.finish("S", false);
  EXPECT_EQ(sheet.total_rows, 1048576u);
  EXPECT_EQ(sheet.total_columns, 16384u);
  std::string expected = "[[1";
  for (int i = 0; i < 99; ++i) expected += ",null";
  EXPECT_EQ(sheet.rows.dump(), expected + "]]");
}

TEST(SheetBlock, CellsArrivingAboveAndLeftMoveTheWindow) {
  // xls cells need not come in order: the corner moves up and left after cells were kept.
  SheetCells cells;
  for (std::uint64_t r = 0; r < 2500; ++r) cells.add(3000 + r, 200, std::int64_t(r));
  cells.add(1000, 150, std::string("later, hoger"));
  const SheetPreview sheet = cells.finish("S", false);
  EXPECT_EQ(sheet.total_rows, 5500u);
  EXPECT_EQ(sheet.total_columns, 201u);
  ASSERT_EQ(sheet.rows.size(), 50u + 1u);  // rows 1000.. hold only the early cell in reach
  EXPECT_EQ(sheet.rows[50][50], "later, hoger");
  EXPECT_EQ(width_of(sheet.rows), 100u);
}

TEST(SheetBlock, RepeatedBlocksAreClippedNotExpanded) {
  SheetCells cells;
  cells.add_block(0, 1'000'000'000, 0, 3, std::string("x"));
  const SheetPreview sheet = cells.finish("S", false);
  EXPECT_EQ(sheet.rows.size(), 2000u);
  EXPECT_EQ(sheet.total_rows, 1'000'000'000u);
  EXPECT_EQ(sheet.rows[1999].dump(), R"(["x","x","x"])");
}

}  // namespace
}  // namespace od::documents
