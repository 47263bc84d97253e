// One folder enumeration shared by the listing, the search and the transfers: opendir/readdir plus one
// fstatat per entry (nothing is opened). Dot-files count as hidden and can be skipped before any stat.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

namespace od::platform {

struct DirEntryInfo {
  std::string name;           // raw bytes as the file system gives them
  bool hidden = false;        // the name starts with "."
  bool is_link = false;       // a symbolic link
  bool is_dir = false;        // a folder; for a link: its target is a folder (false when dangling)
  bool has_metadata = false;  // size, time and identity below were read
  std::uint64_t size = 0;     // the entry's own size (a link's own length)
  std::int64_t mtime_sec = 0;
  std::int64_t mtime_nsec = 0;
  dev_t device = 0;
  ino_t inode = 0;
};

struct EnumOptions {
  bool skip_hidden = true;
  bool follow_links_for_dir = true;  // one extra stat per link to learn whether it leads to a folder
  // false: only the type the folder record gives (a stat only when it gives none); has_metadata stays
  // false for the others.
  bool read_metadata = true;
};

struct EnumOutcome {
  int open_error = 0;  // errno of opening the folder; nothing was visited
  int read_error = 0;  // errno that ended the enumeration early; the entries before it were visited
};

// Calls visit for every entry except "." and ".."; visit returns false to stop.
EnumOutcome enumerate_dir(const std::string& folder, const EnumOptions& options,
                          const std::function<bool(const DirEntryInfo&)>& visit);

}  // namespace od::platform
