// Copy, move and paste into a folder: one transfer at a time, refused when a folder would go into itself,
// items already in the destination folder skipped, an account of what appeared, and the statuses of moved
// items carried along. Progress goes to every window as "transfer-progress".
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/events.hpp"
#include "common/json.hpp"
#include "common/paths.hpp"
#include "common/result.hpp"
#include "explorer/clipboard/clipboard_files.hpp"
#include "explorer/status_store.hpp"
#include "explorer/transfer/transfer_engine.hpp"
#include "explorer/transfer/transfer_progress.hpp"

namespace od::explorer {

inline constexpr std::string_view kTransferBusyText =
    "Er loopt al een kopieer- of verplaatsactie. Wacht tot die klaar is.";
inline constexpr std::string_view kNoClipboardFilesText =
    "Er staan geen bestanden op het klembord. Kopieer eerst bestanden, hier of in bestandsbeheer.";
inline constexpr std::string_view kIntoItselfText =
    "Een map kan niet in zichzelf of in een van zijn submappen worden geplakt";

struct TransferResult {
  std::vector<std::string> created;
  bool moved = false;
  std::vector<std::pair<std::string, std::string>> relocated;
  std::uint64_t count = 0;
  std::uint64_t skipped = 0;
  bool cancelled = false;
  // The items moved, but their statuses could not follow; shown to the user apart from the result.
  std::optional<std::string> status_error;
};

void to_json(Json& j, const TransferResult& r);

// The process-wide single transfer slot.
std::atomic<bool>& transfer_busy();

// The comparison key: display path without trailing separators; Windows folds case, POSIX keeps it
// (its file systems tell "A" and "a" apart).
std::string path_key(std::string_view path, PathStyle style = kNativePathStyle);
// A name in the destination snapshot, keyed the same way.
std::string name_key(std::string_view name, PathStyle style = kNativePathStyle);

// Keys: the destination is the folder itself or lies below it.
bool is_inside_folder_key(std::string_view destination_key, std::string_view folder_key, PathStyle style);

struct KeptSources {
  std::vector<std::string> kept;
  std::uint64_t skipped = 0;
};
// With skip_same_folder, drops the sources whose parent folder is the destination (a source without a
// parent stays).
KeptSources drop_sources_in_destination(const std::vector<std::string>& sources,
                                        std::string_view destination_key, bool skip_same_folder,
                                        PathStyle style = kNativePathStyle);

struct Destination {
  std::string path;   // canonical, native
  std::string shown;  // display form
};
// The canonical folder, or "Map niet gevonden: {}" with the destination as passed.
Result<Destination> ensure_destination_dir(const std::string& destination);

using NameSnapshot = std::unordered_set<std::string>;
// Keys of the names directly in the folder; empty when it cannot be listed.
NameSnapshot snapshot_names(const std::string& folder);
// Display paths of the entries whose key is not in the snapshot, sorted by bytes.
std::vector<std::string> new_entries(const std::string& folder, const NameSnapshot& snapshot);

// The candidates whose name has the shape of a renamed copy: "{stem} (" ... ")" + ".ext" when there is one.
std::vector<std::string> find_renamed_copy(const std::vector<std::string>& candidates, std::string_view stem,
                                           const std::optional<std::string>& extension,
                                           PathStyle style = kNativePathStyle);

// The engine: the kept sources, the final destination, the progress, moving.
using FileOperation =
    std::function<EngineOutcome(const std::vector<std::string>& sources, const std::string& destination,
                                const ProgressFn& progress, bool moving)>;
FileOperation default_file_operation();

struct TransferJob {
  std::vector<std::string> sources;
  std::string destination;
  StatusStore* statuses = nullptr;
  ProgressReporter* progress = nullptr;
  bool moving = false;
  bool skip_same_folder = true;
};

Result<TransferResult> run_transfer(const TransferJob& job,
                                    const FileOperation& operation = default_file_operation());

// What the two commands share with the rest of the program.
struct TransferServices {
  StatusStore* statuses = nullptr;
  EventSink* events = nullptr;
  std::atomic<bool>* busy = &transfer_busy();
  FileOperation operation = default_file_operation();
  SteadyClock clock = system_steady_clock();
};

Result<TransferResult> copy_into(const TransferServices& services, const std::vector<std::string>& paths,
                                 const std::string& destination, bool moving);

Result<TransferResult> paste_files(const TransferServices& services, ClipboardBackend& clipboard,
                                   const std::string& destination);

}  // namespace od::explorer
