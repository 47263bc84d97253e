// Our own copy and move engine. Folders are copied recursively, links are re-created as links and never
// followed, FIFOs, sockets and devices are skipped (reading a FIFO would block for ever), mode and times are
// kept. Nothing is ever replaced: an item whose name is taken in the destination gets the next free name
// "name (2).ext". A move renames without replacing and, across file systems, copies first and removes the
// source only after its copy fully succeeded.
//
// A copy never shows a cut item under a real name, even when the program is killed: each item (a file, or a
// folder with all it holds) is written under a hidden temporary name beside its target, the file system is
// synced, and only then is the item renamed to its free name. Files are copied by several threads at once.
// The first failure stops the work; finished items stay, unfinished ones are removed again.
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
  // In place of renameat2(RENAME_NOREPLACE) of a move: answers 0 or an errno.
  std::function<int(const std::string& from, const std::string& to)> rename;
  // Asked before each piece of file data is copied to `target` (the path the file will have once its item
  // is done); a non-zero errno fails the copy there.
  std::function<int(const std::string& target, std::uint64_t written)> before_write;
  // Threads that copy files; 0 picks by the machine. One makes the order of the work fixed.
  unsigned workers = 0;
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
// item; in between at most one call per 50 ms. `destination` is an existing folder.
EngineOutcome perform_file_operation(const std::vector<std::string>& sources, const std::string& destination,
                                     const ProgressFn& progress, bool moving,
                                     const EngineFaults& faults = {});

// "{Kopiëren|Verplaatsen} mislukt: {what}. Is een bestand nog geopend in een ander programma?"
std::string transfer_failed_text(bool moving, const std::string& what);

// The Dutch sentence for a failed call on path; a full disk and a full quota get their own words.
std::string describe_transfer_error(int err, const std::string& path);

}  // namespace od::explorer
