// One kept file or folder of a search scan, with the lower-cased texts the filter compares already made,
// and the list of a scan's entries. The texts point into storage owned by the list.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace od::explorer {

// Whether an entry's size and time are known. The walk reads only names and types (a stat per entry
// would cost more than the whole rest of the walk); a search reads them the first time it needs them.
enum class Metadata : std::uint8_t { Ready, Unread, Reading, Gone };

// An atomic that copies by value, so entries stay plain values.
struct MetadataState {
  std::atomic<Metadata> value{Metadata::Ready};
  MetadataState() = default;
  explicit MetadataState(Metadata m) : value(m) {}
  MetadataState(const MetadataState& o) : value(o.value.load(std::memory_order_acquire)) {}
  MetadataState& operator=(const MetadataState& o) {
    value.store(o.value.load(std::memory_order_acquire), std::memory_order_release);
    return *this;
  }
};

struct ScanEntry {
  std::string_view path;       // display path
  std::string_view name;       // lower-cased file name
  std::string_view relative;   // lower-cased path below the root; empty when it cannot be cut
  std::string_view extension;  // files: after the last "." of name; folders: empty
  // Written once, by whoever reads the metadata first (see read_entry_metadata); read after `metadata`
  // says Ready.
  mutable std::optional<std::uint64_t> modified_ms;  // none before 1970
  mutable std::uint64_t size = 0;                    // folders: 0
  bool is_dir = false;
  mutable MetadataState metadata;
};

// A scan's entries folder by folder, in the order the folders were listed.
class ScanList {
 public:
  ScanList() = default;
  // One chunk whose texts the caller keeps alive.
  ScanList(std::vector<ScanEntry> entries);  // NOLINT(google-explicit-constructor): tests pass plain lists

  void add(std::vector<ScanEntry> chunk, std::unique_ptr<char[]> texts);
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  class const_iterator {
   public:
    using value_type = ScanEntry;
    using difference_type = std::ptrdiff_t;
    using reference = const ScanEntry&;
    using pointer = const ScanEntry*;
    using iterator_category = std::forward_iterator_tag;

    const_iterator() = default;
    reference operator*() const { return (*chunks_)[chunk_][index_]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++index_ == (*chunks_)[chunk_].size()) {
        index_ = 0;
        ++chunk_;
        skip_empty();
      }
      return *this;
    }
    const_iterator operator++(int) {
      auto old = *this;
      ++*this;
      return old;
    }
    bool operator==(const const_iterator& o) const { return chunk_ == o.chunk_ && index_ == o.index_; }

   private:
    friend class ScanList;
    const_iterator(const std::vector<std::vector<ScanEntry>>* chunks, std::size_t chunk)
        : chunks_(chunks), chunk_(chunk) {
      skip_empty();
    }
    void skip_empty() {
      while (chunk_ < chunks_->size() && (*chunks_)[chunk_].empty()) ++chunk_;
    }
    const std::vector<std::vector<ScanEntry>>* chunks_ = nullptr;
    std::size_t chunk_ = 0;
    std::size_t index_ = 0;
  };

  const_iterator begin() const { return {&chunks_, 0}; }
  const_iterator end() const { return {&chunks_, chunks_.size()}; }

 private:
  std::vector<std::vector<ScanEntry>> chunks_;
  std::vector<std::unique_ptr<char[]>> texts_;
  std::size_t size_ = 0;
};

}  // namespace od::explorer
