// list_dir: the contents of one folder as DirEntry records, each with its status, in enumeration order.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command.hpp"
#include "common/json.hpp"
#include "common/result.hpp"

namespace od::explorer {

class StatusStore;

struct DirEntry {
  std::string name;
  std::string path;
  bool is_dir = false;
  std::uint64_t size = 0;
  std::optional<std::uint64_t> modified_ms;
  std::optional<std::string> status;
  // For an .xml file told by its first bytes: "bank" for a CAMT.053 statement, "ubl-invoice" or
  // "ubl-credit-note" for an e-invoice; absent otherwise, when the interface reads the kind from the name.
  std::optional<std::string> kind;
};

struct DirListing {
  std::string path;
  std::vector<DirEntry> entries;
};

void to_json(Json& j, const DirEntry& e);
void to_json(Json& j, const DirListing& l);

// Errors: the file-error text for the path as passed when it cannot be resolved, "Dit is geen map: " +
// the path as passed, or the file-error text for the resolved path when the folder cannot be opened.
// An enumeration that fails midway answers what was read (and logs the failure).
Result<DirListing> list_dir(std::string_view path, const StatusStore* statuses);

// The same listing as JSON text (the text to_json gives), written in pieces of about 64 KiB while the
// folder is read, so the first entries can travel before the last are read. The same errors as list_dir,
// all before any piece; a folder that cannot be opened when the writer runs fails the writer.
Result<JsonPieces> list_dir_pieces(std::string_view path, std::shared_ptr<const StatusStore> statuses);

// Last-write time in ms since 1970 from a FILETIME (100 ns since 1601, signed); none before 1970.
std::optional<std::uint64_t> modified_ms_from_filetime(std::int64_t filetime);
// The same from a POSIX time: none for a negative second count.
std::optional<std::uint64_t> modified_ms_from_timespec(std::int64_t sec, std::int64_t nsec);

// Windows style: a bare drive "X:" (exactly two bytes, colon second) becomes "X:\"; anything else is kept.
std::string with_bare_drive_root(std::string_view path);

}  // namespace od::explorer
