// The six archive kinds, detection, listing and the single top-level folder of an archive.
#pragma once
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

struct Listing {
  std::vector<ArchiveEntry> entries;
  bool encrypted = false;
  // 7-Zip encryption (never reported as `encrypted`): only the 7-Zip program can decode the archive.
  bool seven_zip_encrypted = false;
};

// Content first (at most 512 bytes in one read), then the extension of the Unicode lower-cased name.
std::optional<ArchiveKind> detect_archive_kind(const std::string& path);
Result<Listing> list_archive(const std::string& path, ArchiveKind kind,
                             const std::optional<std::string>& password);
std::optional<std::string> single_root(const std::vector<ArchiveEntry>& entries);
std::string gz_member_name(const std::string& path);

}  // namespace od::archives
