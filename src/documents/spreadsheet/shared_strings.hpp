#pragma once
// The shared-string table of an xlsx or xlsb workbook, kept no larger than the preview can use. A table
// can list far more strings than any preview shows (a small compressed part can name a hundred million
// empty ones), so only the first ones are kept: at most what every sheet's window could show, within a
// text budget. The rest are counted, and a shown cell that needs one of them gets a marker that a second,
// targeted pass over the table fills in after the sheets are read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "documents/spreadsheet/sheet_cells.hpp"

namespace od::documents {

inline constexpr std::size_t kSharedTextBudget = std::size_t{64} << 20;

class SharedStrings {
 public:
  explicit SharedStrings(std::size_t sheets, std::size_t text_budget = kSharedTextBudget);

  // Whether the next string is still kept, and how much text it may bring.
  bool keeping() const { return keeping_; }
  std::size_t room() const;
  // The next string of the table: kept while there is room, else only counted.
  void add(std::string_view text);
  // The next string, too long to keep: counted, and nothing after it is kept.
  void add_unkept();

  std::size_t count() const { return count_; }
  // The cell for index: the kept text, a marker for a counted one, none for an index beyond the table.
  std::optional<DisplayCell> cell(std::uint32_t index) const;

 private:
  std::size_t max_kept_, budget_;
  bool keeping_ = true;
  std::size_t count_ = 0;
  std::string text_;
  std::vector<std::uint32_t> ends_;
};

// The indices whose markers the previews hold, ascending, without repeats.
std::vector<std::uint32_t> marked_indices(const std::vector<SheetPreview>& sheets);
// Puts the texts in place of the markers; a marker without a text becomes null.
void fill_marked(std::vector<SheetPreview>& sheets,
                 const std::unordered_map<std::uint32_t, std::string>& texts);

// Collects the texts of the wanted indices during the second pass, within the same budget.
class WantedStrings {
 public:
  explicit WantedStrings(std::vector<std::uint32_t> wanted, std::size_t text_budget = kSharedTextBudget)
      : wanted_(std::move(wanted)), budget_(text_budget) {}
  // Whether the string at index is wanted; every index up to the last wanted one comes in order.
  bool wants(std::uint32_t index) const;
  bool done(std::uint32_t next_index) const { return wanted_.empty() || next_index > wanted_.back(); }
  // Adds a wanted text; throws ReadingTooLarge past the budget.
  void add(std::uint32_t index, std::string text);
  std::size_t room() const { return budget_ - used_; }
  const std::unordered_map<std::uint32_t, std::string>& texts() const { return texts_; }

 private:
  std::vector<std::uint32_t> wanted_;
  std::size_t budget_, used_ = 0;
  std::unordered_map<std::uint32_t, std::string> texts_;
};

}  // namespace od::documents
