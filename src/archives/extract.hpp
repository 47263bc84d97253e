// Extraction of an archive into a folder: the plan of one call, the selection, safe entry paths and the
// file writer that every kind shares. Nothing is overwritten; no entry name reaches outside the location.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "archives/archive_kinds.hpp"
#include "archives/byte_reader.hpp"
#include "archives/parallel_writes.hpp"
#include "common/fd.hpp"
#include "common/json.hpp"
#include "common/result.hpp"

namespace od::archives {

struct ExtractOptions {
  std::string target;
  std::optional<std::string> folder;
  std::optional<std::vector<std::string>> only;
  std::optional<std::string> password;
};

struct ExtractResult {
  std::string location;
  std::optional<std::string> folder;
  std::uint64_t files = 0;
  std::vector<std::string> skipped;
  std::vector<std::string> items;
};
void to_json(Json& j, const ExtractResult& r);

using ProgressFn = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Free bytes for the user and the size of the file system holding fd; none when unknown.
struct FreeSpace {
  std::uint64_t available = 0;
  std::uint64_t size = 0;
};
using FreeSpaceFn = std::function<std::optional<FreeSpace>(int fd)>;
std::optional<FreeSpace> file_system_space(int fd);

// Guards against archive bombs: what one extraction may write in all.
struct ExtractLimits {
  std::uint64_t min_bytes = 1ull << 30;  // always allowed
  std::uint64_t ratio = 1000;            // beyond min_bytes: at most ratio x the archive's size
  std::uint64_t max_entries = 1'000'000;
  // The free space an extraction leaves on the target's file system: this share of its size, at most
  // max_free_margin. Checked before the first file and then after every check_every bytes written.
  std::uint64_t free_margin_divisor = 20;
  std::uint64_t max_free_margin = 512ull << 20;
  std::uint64_t check_every = 4ull << 20;
  FreeSpaceFn free_space = file_system_space;
};

struct ExtractPlan {
  std::string location;
  std::vector<std::string> wanted;
  std::vector<std::string> skipped;
  std::vector<std::string> items;
  std::optional<std::string> root;
  ProgressFn progress;
  std::uint64_t files = 0;
  std::uint64_t reported = 0;  // the files progress has counted
  std::uint64_t total = 0;
  std::uint64_t written = 0;
  std::uint64_t byte_limit = UINT64_MAX;
  // The free-space guard: the next check when `written` reaches it.
  const ExtractLimits* limits = nullptr;
  std::uint64_t next_space_check = 0;
  std::unordered_set<std::string> item_set;  // `items`, for a lookup per file
  std::unordered_set<std::string> cleaned;   // folders whose leftovers were cleared
  std::vector<std::uint8_t> buffer;          // for the entries' data, reused
  std::unordered_set<std::string> made;      // folders made or found as folders
  // Small entries go to writers on other threads (see ParallelWrites); what the plan records of them
  // waits in `pending` by slot until finish_writes.
  struct Pending {
    std::size_t item = SIZE_MAX;  // its place in `items`, for a file at the top
    std::string name;             // as the archive names it, for `skipped`
  };
  std::unique_ptr<ParallelWrites> writes;
  std::vector<Pending> pending;
  Fd location_fd;  // for the free-space guard of the small entries
};

inline constexpr std::string_view kTooLargeText =
    "Dit archief pakt uit tot veel meer dan het zelf groot is; het uitpakken is gestopt";
inline constexpr std::string_view kTooManyEntriesText =
    "Dit archief heeft meer dan 1.000.000 items; zoveel pakt de app niet in één keer uit";
inline constexpr std::string_view kDiskFullText =
    "Het uitpakken is gestopt: er zou te weinig vrije ruimte overblijven op de schijf";

std::string normalize_entry_name(std::string_view name);
std::vector<std::string> select_entries(const std::optional<std::vector<std::string>>& only);
std::optional<std::string> match_selection(const std::vector<std::string>& wanted, std::string_view name);
std::optional<std::string> safe_entry_path(ExtractPlan& plan, std::string_view name);
Result<void> make_entry_dir(ExtractPlan& plan, std::string_view name);
void record_top_item(ExtractPlan& plan, const std::string& path);
// Writes the entry under a free name; the data is not read when the entry is refused or not selected.
// The modification time is a file time: 100-ns ticks since 1601-01-01 UTC.
Result<void> write_entry_file(ExtractPlan& plan, std::string_view name, ByteReader& data,
                              std::optional<std::uint64_t> filetime);

inline constexpr std::uint64_t kFiletime1970 = 116'444'736'000'000'000ull;
// A local DOS date and time as a file time; none for impossible or pre-1970 values.
std::optional<std::uint64_t> dos_time_to_filetime(int year, int month, int day, int hour, int minute,
                                                  int second);
// The packed fields of a ZIP or RAR header.
std::optional<std::uint64_t> dos_fields_to_filetime(std::uint16_t date, std::uint16_t time);
std::optional<std::uint64_t> unix_to_filetime(std::int64_t seconds, std::int64_t nanoseconds = 0);

// Waits for the small entries' writers and records what they did in archive order: the files, the items,
// the entries left out; fails with the first failure.
Result<void> finish_writes(ExtractPlan& plan);

// Creates `path`, or the first free numbered candidate, exclusively (an existing folder is never taken over).
Result<std::string> create_unique_dir(const std::string& path, unsigned mode);

Result<ExtractResult> extract_archive_to(const std::string& path, const ExtractOptions& options,
                                         const ProgressFn& progress, const ExtractLimits& limits = {});

}  // namespace od::archives
