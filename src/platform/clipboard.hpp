// File lists on the clipboard, marked as copy or cut. With a desktop session the GTK clipboard is used
// (x-special/gnome-copied-files, text/uri-list, application/x-kde-cutselection and plain text, so file
// managers paste a cut as a move); without one, a clipboard inside this process.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace od::platform {

struct ClipboardFiles {
  std::vector<std::string> paths;
  bool cut = false;
};

class FileClipboard {
 public:
  virtual ~FileClipboard() = default;
  virtual Result<void> set_files(const ClipboardFiles& files) = 0;
  // None when the clipboard holds no file list.
  virtual std::optional<ClipboardFiles> files() = 0;
  // Empties the clipboard (after a cut was pasted, the list must not paste a second time).
  virtual void clear() = 0;
};

// The clipboard in use; the process-local one until use_gtk_clipboard() is called.
FileClipboard& file_clipboard();
// Main thread, after GTK is initialised.
void use_gtk_clipboard();

// The clipboard formats, as pure functions.
std::string file_uri(const std::string& path);
std::string gnome_copied_files(const ClipboardFiles& files);
std::string uri_list(const std::vector<std::string>& paths);
// Paths from a text/uri-list or gnome-copied-files body (comments, non-file URIs and file URIs naming
// another host skipped).
ClipboardFiles parse_copied_files(const std::string& body, bool gnome_format);

}  // namespace od::platform
