// Our own copy and move engine. Folders are copied recursively, links are re-created as links and never
// followed, FIFOs, sockets and devices are skipped (reading a FIFO would block for ever), mode and times are
// kept. Nothing is ever replaced: an item whose name is taken in the destination gets the next free name
// "name (2).ext". A move renames without replacing and, across file systems, copies first and removes the
// source only after its copy fully succeeded. The first failure stops the work; finished items stay, the
// item in progress is removed again.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace od::explorer {

using ProgressFn = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Seams for tests: faults that a real disk gives only by chance.
struct EngineFaults {
  // In place of renameat2(RENAME_NOREPLACE): answers 0 or an errno.
  std::function<int(const std::string& from, const std::string& to)> rename;
  // Asked before each piece of file data is copied to `target`; a non-zero errno fails the copy there.
  std::function<int(const std::string& target, std::uint64_t written)> before_write;
};

struct EngineOutcome {
  // Never set: this engine has no cancel.
  bool cancelled = false;
  // Per source, in order: the native path where the item now is, once it was done.
  std::vector<std::optional<std::string>> placed;
  // The first failure as the user's text; the work finished before it stays.
  std::optional<std::string> error;
};

// Progress is in bytes of file data: progress(0, total) first, and progress(total, total) after the last
// item. `destination` is an existing folder.
EngineOutcome perform_file_operation(const std::vector<std::string>& sources, const std::string& destination,
                                     const ProgressFn& progress, bool moving,
                                     const EngineFaults& faults = {});

// "{Kopiëren|Verplaatsen} mislukt: {what}. Is een bestand nog geopend in een ander programma?"
std::string transfer_failed_text(bool moving, const std::string& what);

// The Dutch sentence for a failed call on path; a full disk and a full quota get their own words.
std::string describe_transfer_error(int err, const std::string& path);

}  // namespace od::explorer
