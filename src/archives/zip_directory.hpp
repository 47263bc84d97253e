// Our own reader of a ZIP central directory: the raw DOS date and time, flags and attributes that the ZIP
// library normalises or hides. Works on the whole directory held in memory.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace od::archives {

struct ZipDirEntry {
  std::string name;  // raw bytes as stored
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t dos_time = 0;
  std::uint16_t dos_date = 0;
  std::uint32_t external_attributes = 0;
  std::uint16_t made_by = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t size = 0;
  std::uint64_t local_offset = 0;
  std::string central_record;  // the whole central header as stored (for raw copies)
};

// The end record's comment and whether the archive uses ZIP64 end records.
struct ZipTail {
  std::string comment;
  bool zip64 = false;
};

// Parses the central directory from the tail of a file of `file_size` bytes; `read_at` reads bytes at an
// offset. Fails with a short description on any inconsistency.
using ReadAt = Result<std::string> (*)(void* context, std::uint64_t offset, std::size_t length);
Result<std::vector<ZipDirEntry>> read_zip_directory(std::uint64_t file_size, ReadAt read_at, void* context,
                                                    ZipTail* tail = nullptr);

// The same one entry at a time, reading the directory in pieces: visit answers false to stop early (the
// entry it gets is reused for the next). Answers the number of entries the end record gives; a count above
// max_count fails.
using ZipEntryVisitor = std::function<bool(ZipDirEntry&)>;
Result<std::uint64_t> walk_zip_directory(std::uint64_t file_size, ReadAt read_at, void* context,
                                         const ZipEntryVisitor& visit, std::uint64_t max_count = UINT64_MAX,
                                         ZipTail* tail = nullptr);

// The entry's name as the ZIP library gives it: UTF-8 when flagged (none when the flagged name is no
// UTF-8, which makes the library refuse the archive), else from an Info-ZIP Unicode path field whose
// checksum matches, else the raw bytes when they read as UTF-8 and code page 437 otherwise. A NUL in the
// stored name reads as a space; one in a Unicode path field ends the name.
std::optional<std::string> zip_entry_name(const ZipDirEntry& entry);

// Exactly `length` bytes at `offset` (pread); a short file is a failure.
Result<std::string> pread_exact(int fd, std::uint64_t offset, std::size_t length);

// Where the extra field `id` starts in a header record as stored (local: fixed part 30 bytes, central: 46),
// or npos.
std::size_t find_extra_field(const std::string& record, std::size_t fixed, std::uint16_t id);

// From a file descriptor (pread).
Result<std::vector<ZipDirEntry>> read_zip_directory_fd(int fd, ZipTail* tail = nullptr);

}  // namespace od::archives
