#pragma once
// Collects the cells of one sheet while it streams past and keeps only what the preview can show.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>

#include "common/json.hpp"

namespace od::documents {

// A display value: null (a value that cannot be shown, e.g. a non-finite number), integer, float or text.
using DisplayCell = std::variant<std::monostate, std::int64_t, double, std::string>;

struct SheetPreview {
  std::string name;
  bool hidden = false;
  od::Json rows = od::Json::array();
  std::uint64_t total_rows = 0;
  std::uint64_t total_columns = 0;
  std::size_t memory = 0;  // what the preview holds, roughly, for the reading's cap
};

od::Json preview_json(const SheetPreview& sheet);

inline constexpr std::uint32_t kPreviewMaxRows = 2000;
inline constexpr std::uint32_t kPreviewMaxColumns = 100;
inline constexpr std::uint32_t kPreviewMaxLead = 50;

// Tracks the used range of every cell that holds a value and keeps only the cells inside the
// 2,000 x 100 window that starts at the current top-left corner. The corner only moves up or
// left, so the window only shrinks and a discarded cell can never be needed later: memory stays
// bounded however large the sheet says it is.
class SheetCells {
 public:
  void add(std::uint64_t row, std::uint64_t col, DisplayCell cell);
  // The same, building the value with `make` only when the cell is kept: most cells of a long sheet
  // only widen the used range, and their values need not be converted at all.
  template <class Make>
  void add_with(std::uint64_t row, std::uint64_t col, Make&& make) {
    if (note(row, col)) keep(row, col, make());
  }
  // The same value in a rectangle (ODS repeats); only the part inside the window is stored.
  void add_block(std::uint64_t row, std::uint64_t row_count, std::uint64_t col, std::uint64_t col_count,
                 const DisplayCell& cell);
  bool empty() const { return !any_; }
  // Throws ReadingTooLarge, before building anything, when the preview would hold more than memory_left.
  SheetPreview finish(std::string name, bool hidden, std::size_t memory_left = SIZE_MAX);

 private:
  bool in_window(std::uint64_t row, std::uint64_t col) const;
  // Widens the used range by the cell; true when the cell falls in the window.
  bool note(std::uint64_t row, std::uint64_t col);
  void keep(std::uint64_t row, std::uint64_t col, DisplayCell cell);
  void extend(std::uint64_t row, std::uint64_t col, std::uint64_t last_row, std::uint64_t last_col);
  void prune();

  bool any_ = false;
  std::uint64_t min_row_ = 0, max_row_ = 0, min_col_ = 0, max_col_ = 0;
  std::map<std::pair<std::uint64_t, std::uint64_t>, DisplayCell> kept_;  // (row, col)
  std::size_t text_bytes_ = 0;                                           // of the texts in kept_
};

}  // namespace od::documents
