#include "documents/spreadsheet/shared_strings.hpp"

#include <algorithm>

#include "documents/spreadsheet/workbook_error.hpp"

namespace od::documents {

namespace {

// Bytes no cell text can hold (every text is valid UTF-8), then the index.
constexpr std::string_view kMarkerHead = "\xFF\xFE";
constexpr std::size_t kMarkerSize = kMarkerHead.size() + 4;

std::string marker(std::uint32_t index) {
  std::string out(kMarkerHead);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((index >> shift) & 0xFF);
  return out;
}

std::optional<std::uint32_t> marked_index(const od::Json& cell) {
  if (!cell.is_string()) return std::nullopt;
  const auto& text = cell.get_ref<const std::string&>();
  if (text.size() != kMarkerSize || text.compare(0, kMarkerHead.size(), kMarkerHead) != 0)
    return std::nullopt;
  std::uint32_t index = 0;
  for (std::size_t i = kMarkerHead.size(); i < kMarkerSize; ++i)
    index = (index << 8) | static_cast<std::uint8_t>(text[i]);
  return index;
}

template <class Fn>
void each_cell(std::vector<SheetPreview>& sheets, Fn&& fn) {
  for (auto& sheet : sheets)
    for (auto& row : sheet.rows)
      for (auto& cell : row) fn(cell);
}

}  // namespace

SharedStrings::SharedStrings(std::size_t sheets, std::size_t text_budget)
    : max_kept_(std::max<std::size_t>(sheets, 1) * kPreviewMaxRows * kPreviewMaxColumns),
      budget_(text_budget) {}

std::size_t SharedStrings::room() const {
  const std::size_t used = text_.size() + ends_.size() * sizeof(std::uint32_t);
  return used < budget_ ? budget_ - used : 0;
}

void SharedStrings::add(std::string_view text) {
  if (keeping_ && ends_.size() < max_kept_ && text.size() + sizeof(std::uint32_t) <= room()) {
    text_.append(text);
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
  } else {
    keeping_ = false;
  }
  ++count_;
}

void SharedStrings::add_unkept() {
  keeping_ = false;
  ++count_;
}

std::optional<DisplayCell> SharedStrings::cell(std::uint32_t index) const {
  if (index < ends_.size()) {
    const std::uint32_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string(text_, begin, ends_[index] - begin);
  }
  if (index < count_) return marker(index);
  return std::nullopt;
}

std::vector<std::uint32_t> marked_indices(const std::vector<SheetPreview>& sheets) {
  std::vector<std::uint32_t> out;
  for (const auto& sheet : sheets)
    for (const auto& row : sheet.rows)
      for (const auto& cell : row)
        if (auto index = marked_index(cell)) out.push_back(*index);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void fill_marked(std::vector<SheetPreview>& sheets,
                 const std::unordered_map<std::uint32_t, std::string>& texts) {
  each_cell(sheets, [&](od::Json& cell) {
    auto index = marked_index(cell);
    if (!index) return;
    auto it = texts.find(*index);
    cell = it == texts.end() ? od::Json(nullptr) : od::Json(it->second);
  });
}

bool WantedStrings::wants(std::uint32_t index) const {
  return std::binary_search(wanted_.begin(), wanted_.end(), index);
}

void WantedStrings::add(std::uint32_t index, std::string text) {
  used_ += text.size();
  if (used_ > budget_) throw ReadingTooLarge();
  texts_.emplace(index, std::move(text));
}

}  // namespace od::documents
