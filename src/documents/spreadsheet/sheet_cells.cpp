#include "documents/spreadsheet/sheet_cells.hpp"

#include <algorithm>
#include <vector>

#include "documents/spreadsheet/workbook_error.hpp"

namespace od::documents {

namespace {

std::size_t text_size(const DisplayCell& cell) {
  const auto* s = std::get_if<std::string>(&cell);
  return s != nullptr ? s->size() : 0;
}

od::Json cell_json(const DisplayCell& cell) {
  if (const auto* i = std::get_if<std::int64_t>(&cell)) return *i;
  if (const auto* d = std::get_if<double>(&cell)) return *d;
  if (const auto* s = std::get_if<std::string>(&cell)) return *s;
  return nullptr;
}

}  // namespace

od::Json preview_json(const SheetPreview& sheet) {
  od::Json out = od::Json::object();
  out["name"] = sheet.name;
  out["hidden"] = sheet.hidden;
  out["rows"] = sheet.rows;
  out["totalRows"] = sheet.total_rows;
  out["totalColumns"] = sheet.total_columns;
  return out;
}

bool SheetCells::in_window(std::uint64_t row, std::uint64_t col) const {
  return row - min_row_ < kPreviewMaxRows && col - min_col_ < kPreviewMaxColumns;
}

void SheetCells::extend(std::uint64_t row, std::uint64_t col, std::uint64_t last_row,
                        std::uint64_t last_col) {
  if (!any_) {
    any_ = true;
    min_row_ = row;
    min_col_ = col;
    max_row_ = last_row;
    max_col_ = last_col;
    return;
  }
  min_row_ = std::min(min_row_, row);
  min_col_ = std::min(min_col_, col);
  max_row_ = std::max(max_row_, last_row);
  max_col_ = std::max(max_col_, last_col);
}

bool SheetCells::note(std::uint64_t row, std::uint64_t col) {
  extend(row, col, row, col);
  return in_window(row, col);
}

void SheetCells::keep(std::uint64_t row, std::uint64_t col, DisplayCell cell) {
  const std::size_t bytes = text_size(cell);
  auto [it, inserted] = kept_.try_emplace({row, col});
  if (!inserted) text_bytes_ -= text_size(it->second);
  it->second = std::move(cell);
  text_bytes_ += bytes;
  // Cells left behind by a corner that moved are dropped in bulk, so each add stays cheap.
  if (kept_.size() > 2 * std::size_t{kPreviewMaxRows} * kPreviewMaxColumns || text_bytes_ > kMaxSheetText)
    prune();
  if (text_bytes_ > kMaxSheetText) throw ReadingTooLarge();
}

void SheetCells::add(std::uint64_t row, std::uint64_t col, DisplayCell cell) {
  if (note(row, col)) keep(row, col, std::move(cell));
}

void SheetCells::add_block(std::uint64_t row, std::uint64_t row_count, std::uint64_t col,
                           std::uint64_t col_count, const DisplayCell& cell) {
  if (row_count == 0 || col_count == 0) return;
  extend(row, col, row + row_count - 1, col + col_count - 1);
  const std::uint64_t row_end = std::min(row + row_count, min_row_ + kPreviewMaxRows);
  const std::uint64_t col_end = std::min(col + col_count, min_col_ + kPreviewMaxColumns);
  for (std::uint64_t r = row; r < row_end; ++r)
    for (std::uint64_t c = col; c < col_end; ++c) add(r, c, cell);
}

void SheetCells::prune() {
  for (auto it = kept_.begin(); it != kept_.end();) {
    if (in_window(it->first.first, it->first.second)) {
      ++it;
    } else {
      text_bytes_ -= text_size(it->second);
      it = kept_.erase(it);
    }
  }
}

SheetPreview SheetCells::finish(std::string name, bool hidden, std::size_t memory_left) {
  SheetPreview sheet;
  sheet.name = std::move(name);
  sheet.hidden = hidden;
  if (!any_) return sheet;
  prune();
  const std::uint64_t height = max_row_ - min_row_ + 1;
  const std::uint64_t width = max_col_ - min_col_ + 1;
  const std::uint64_t lead_rows = std::min<std::uint64_t>(min_row_, kPreviewMaxLead);
  const std::uint64_t lead_cols = std::min<std::uint64_t>(min_col_, kPreviewMaxLead);
  const std::uint64_t shown_cols = std::min<std::uint64_t>(width + lead_cols, kPreviewMaxColumns);
  const std::uint64_t range_rows = std::min<std::uint64_t>(height, kPreviewMaxRows - lead_rows);
  const std::uint64_t range_cols = shown_cols - std::min(lead_cols, shown_cols);

  // Only rows up to the last one holding a shown value are built; trailing null rows go.
  std::uint64_t shown_rows = 0;
  for (const auto& [pos, cell] : kept_) {
    const std::uint64_t r = pos.first - min_row_;
    if (r < range_rows && pos.second - min_col_ < range_cols && !std::holds_alternative<std::monostate>(cell))
      shown_rows = std::max(shown_rows, lead_rows + r + 1);
  }
  const std::size_t memory =
      shown_rows * (shown_cols * sizeof(od::Json) + sizeof(std::vector<od::Json>)) + text_bytes_;
  if (memory > memory_left) throw ReadingTooLarge();
  std::vector<od::Json> grid(shown_rows, od::Json(std::vector<od::Json>(shown_cols, nullptr)));
  for (const auto& [pos, cell] : kept_) {
    const std::uint64_t r = pos.first - min_row_;
    const std::uint64_t c = pos.second - min_col_;
    if (r >= range_rows || c >= range_cols) continue;
    if (std::holds_alternative<std::monostate>(cell)) continue;
    grid[lead_rows + r][lead_cols + c] = cell_json(cell);
  }
  sheet.rows = od::Json(std::move(grid));
  sheet.memory = memory;
  sheet.total_rows = height + min_row_;
  sheet.total_columns = width + min_col_;
  return sheet;
}

}  // namespace od::documents
