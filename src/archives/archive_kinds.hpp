// The six archive kinds, detection, listing and the single top-level folder of an archive.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace od::archives {

enum class ArchiveKind { Zip, SevenZip, Rar, Tar, TarGz, Gz };

std::string_view format_name(ArchiveKind kind);

struct ArchiveEntry {
  std::string name;
  bool dir = false;
  std::uint64_t size = 0;
};

// The single top-level folder of the entries seen so far, worked out one entry at a time: the first
// non-empty component of every name (a leading "." followed by more of the name passed over) is the same
// folder, which holds something below it, and an entry of just that name is a folder.
class SingleRoot {
 public:
  void add(const ArchiveEntry& entry);
  std::optional<std::string> result() const { return possible_ && below_ ? root_ : std::nullopt; }

 private:
  std::optional<std::string> root_;
  bool below_ = false;
  bool possible_ = true;
};

struct Listing {
  std::vector<ArchiveEntry> entries;  // the first `keep` entries in the archive's order
  std::uint64_t count = 0;            // every entry, also those not kept
  std::size_t keep = SIZE_MAX;
  bool encrypted = false;
  // 7-Zip encryption (never reported as `encrypted`): only the 7-Zip program can decode the archive.
  bool seven_zip_encrypted = false;
  // Over every entry, also those not kept.
  std::uint64_t files = 0, folders = 0, total_size = 0;
  SingleRoot root;

  void add(ArchiveEntry entry) {
    ++count;
    (entry.dir ? folders : files) += 1;
    total_size += entry.size;
    root.add(entry);
    if (entries.size() < keep) entries.push_back(std::move(entry));
  }
};

// Content first (at most 512 bytes in one read), then the extension of the Unicode lower-cased name.
std::optional<ArchiveKind> detect_archive_kind(const std::string& path);
// `keep` bounds the entries held (the rest are counted), so a huge archive costs no memory beyond what the
// caller can use.
Result<Listing> list_archive(const std::string& path, ArchiveKind kind,
                             const std::optional<std::string>& password, std::size_t keep = SIZE_MAX);
std::optional<std::string> single_root(const std::vector<ArchiveEntry>& entries);
std::string gz_member_name(const std::string& path);

}  // namespace od::archives
