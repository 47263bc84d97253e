#pragma once
// The OLE compound file container: xls workbooks and encrypted OOXML packages live in one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace od::documents {

bool is_compound_file(std::string_view head);

class CompoundFile {
 public:
  explicit CompoundFile(std::string data);  // throws WorkbookError
  // A stream directly below the root, by name (ASCII case ignored); nullopt when absent.
  std::optional<std::string> stream(std::string_view name) const;
  bool has_stream(std::string_view name) const;

 private:
  struct Entry {
    std::string name;
    std::uint8_t type = 0;
    std::uint32_t left = 0, right = 0, child = 0, start = 0;
    std::uint64_t size = 0;
  };
  std::uint32_t sector(std::uint32_t index) const;
  std::string read_chain(std::uint32_t start, std::uint64_t size, bool mini) const;
  const Entry* find(std::string_view name) const;

  std::string data_;
  std::uint32_t sector_size_ = 512;
  std::uint32_t mini_cutoff_ = 4096;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
  std::vector<Entry> entries_;
  std::string mini_stream_;
};

// Reads a whole workbook file, refusing files above the cap with the workbook's own error texts.
std::string read_workbook_file(const std::string& path, std::size_t cap);

}  // namespace od::documents
