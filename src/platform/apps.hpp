// Programs for a file type, after the desktop's associations (desktop files and mimeapps.list, GIO).
// Launching goes through GIO with file URIs; never through a shell.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

typedef struct _GError GError;

namespace od::platform {

// The answer when the desktop has no program for a file's type; the interface offers the chooser then.
inline constexpr const char* kNoProgramText = "Er is geen programma ingesteld om dit bestand te openen";

// The user's sentence for a failed launch of `path`: GIO's own texts are English.
std::string launch_failure_text(const GError* error, const std::string& path);

struct AppEntry {
  std::string id;    // the desktop file id, e.g. "org.gnome.TextEditor.desktop"
  std::string name;  // display name
};

struct AppsForType {
  std::vector<AppEntry> recommended;  // in the desktop's order
  std::optional<std::string> default_name;
};

// The type is guessed from the file name alone (as an extension look-up does).
AppsForType apps_for_file_name(const std::string& file_name);

// Opens path with the recommended program `id`; false when no recommended program has that id.
Result<bool> launch_recommended(const std::string& path, const std::string& id);

// Opens path (a file or folder) with the desktop's default program.
Result<void> launch_default(const std::string& path);

// Shows the desktop's "open with" chooser for path over `parent` (a GtkWindow*), on the main thread, and
// launches the chosen program. Calls `done` once with the outcome; cancelling is success.
void choose_and_launch(void* parent, const std::string& path, std::function<void(Result<void>)> done);

}  // namespace od::platform
