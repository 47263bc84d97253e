// Reading the clipboard for the explorer: the file list with its cut marker, the number of files it holds,
// and files offered with their contents.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "explorer/clipboard/virtual_files.hpp"
#include "platform/clipboard.hpp"

namespace od::explorer {

using platform::ClipboardFiles;

class ClipboardBackend {
 public:
  virtual ~ClipboardBackend() = default;
  // An empty list when the clipboard holds no file list.
  virtual Result<ClipboardFiles> read_files() = 0;
  virtual bool has_virtual_files() = 0;
  // The offered files; the error is "Het klembord is niet te lezen: {}".
  virtual Result<std::unique_ptr<VirtualFileSource>> virtual_files() = 0;
  // After a cut was pasted; a failure is ignored.
  virtual void clear() = 0;
};

// The desktop's clipboard, read on the main thread where it lives. No program here offers files with
// their contents, so there are never virtual files.
std::unique_ptr<ClipboardBackend> system_clipboard(std::function<void(std::function<void()>)> post_main);

// Files that are not folders among the offered ones; 0 on every failure.
std::uint64_t count_virtual_files(ClipboardBackend& clipboard);

// The file list's length when it has entries, else the offered files. Never fails.
std::uint64_t clipboard_file_count(ClipboardBackend& clipboard);

// The 32-bit little-endian drop effect from the first (at most 4) bytes; cut means "move" without "copy".
bool cut_from_drop_effect(const std::optional<Bytes>& drop_effect);

}  // namespace od::explorer
